/*
 * Declares b() in the shell directory for the ui code to call.
 */
#pragma once
void b();
