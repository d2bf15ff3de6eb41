/*
 * Passes shown words to the installed backend; null text is dropped.
 */
#include "platform/shown_text.h"

#include "platform/backend.h"

void show_as_text(ShownText kind, const char* text) {
  if (text) platform_backend().shown_text(kind, text);
}
