/*
 * Declares b(), the one dict function that the engine side calls.
 */
#pragma once
void b();
