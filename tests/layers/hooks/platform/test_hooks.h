/*
 * Declares fail_writes(), a plain function that takes and returns nothing.
 */
#pragma once
void fail_writes();
