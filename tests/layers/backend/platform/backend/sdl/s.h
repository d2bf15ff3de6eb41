/*
 * Declares the single function s() for callers that include this path.
 */
#pragma once
void s();
