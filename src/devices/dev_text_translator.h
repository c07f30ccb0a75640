#pragma once
// The run-time translation of texts by key (parameter names and descriptions). The application
// installs its localisation; without one nothing is translated.
#include <cstdint>
#include <string>

class TDevTextTranslator {
public:
  virtual ~TDevTextTranslator() = default;
  // The language the built-in texts are written in, and the one chosen now.
  virtual std::uint32_t NativeLanguageID() const = 0;
  virtual std::uint32_t CurrentLanguageID() const = 0;
  // The text of `key` in the current language; false when it has no translation.
  virtual bool Translate(const std::string& key, std::string& text) const = 0;
};

// The translator used by every descriptor (none by default; not owned).
void SetDevTextTranslator(TDevTextTranslator* translator);
TDevTextTranslator* DevTextTranslator();
