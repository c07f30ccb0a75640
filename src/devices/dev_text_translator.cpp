/*
 * Keeps one process-wide, non-owned translator pointer, set and read by the two functions below.
 */
#include "devices/dev_text_translator.h"

namespace {
TDevTextTranslator*& Installed() {
  static TDevTextTranslator* translator = nullptr;
  return translator;
}
}  // namespace

void SetDevTextTranslator(TDevTextTranslator* translator) { Installed() = translator; }
TDevTextTranslator* DevTextTranslator() { return Installed(); }
