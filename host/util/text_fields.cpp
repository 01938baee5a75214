// Numbers and escaped texts as the host's text files keep them.
#include "host/util/text_fields.h"

#include <algorithm>
#include <charconv>

namespace yrlhost {

std::string number_text(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string escape_text(const std::string& text, bool one_word) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool edge = i == 0 || i + 1 == text.size();
    if (c == '%' || c < 0x20 || c == 0x7f || (c == ' ' && (one_word || edge))) {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool unescape_text(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return false;
    auto result = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (result.ec != std::errc() || result.ptr != text.data() + i + 3) return false;
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

namespace {

// The length of the valid UTF-8 character at text[at], 0 when none starts there.
std::size_t utf8_length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  // The length by the first byte, and the range of the second byte (the shortest form
  // only, and no UTF-16 surrogate, nothing past U+10FFFF).
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string shown_text(const std::string& text, std::size_t limit) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = utf8_length(text, at);
    if (at + std::max<std::size_t>(length, 1) > limit) break;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // A control character: C0, DEL, or C1 (0xC2 0x80 to 0xC2 0x9F).
    const bool control = lead < 0x20 || lead == 0x7f || (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0);
    if (length == 0 || control) {
      for (std::size_t i = at; i < at + std::max<std::size_t>(length, 1); ++i) {
        out += "\\x";
        out += digits[static_cast<unsigned char>(text[i]) >> 4];
        out += digits[static_cast<unsigned char>(text[i]) & 15];
      }
    } else {
      out.append(text, at, length);
    }
    at += std::max<std::size_t>(length, 1);
  }
  if (at < text.size()) out += " ... (" + std::to_string(text.size() - at) + " bytes more)";
  return out;
}

}  // namespace yrlhost
