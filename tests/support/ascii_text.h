// Wide and narrow forms of the tests' ASCII texts: a byte a character, both ways.
#pragma once

#include <string>

namespace yrltest {

// Each character cut to its low byte; a null text is "".
inline std::string narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != u'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

inline std::string narrow(const std::u16string& text) { return narrow(text.c_str()); }

// The ASCII text of a wide output, "(null)" for none.
inline std::string narrow_or_null(const char16_t* text) { return text ? narrow(text) : "(null)"; }

// Each byte a character of its value (0-255).
inline std::u16string widen(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace yrltest
