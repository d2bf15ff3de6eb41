/*
 * Declares a(), the one engine function that the dict side calls.
 */
#pragma once
void a();
