// Numbers and texts as the host's text files keep them (model files, element tree lines,
// pictures): the shortest exact form of a double, and the %XX escapes of a text.
#pragma once

#include <cstddef>
#include <string>

namespace yrlhost {

// A double in the shortest decimal form that reads back to the same bits.
std::string number_text(double value);
// Text as the file keeps it: '%', control characters and DEL as %XX, and blanks as %20
// where reading would lose them (at either end, or anywhere in a one-word field).
std::string escape_text(const std::string& text, bool one_word);
// The text escape_text wrote; false for a '%' without two hex digits.
bool unescape_text(const std::string& text, std::string& out);

// The most of a text that a line of a report shows.
inline constexpr std::size_t shown_text_limit = 4096;
// Text as a report line shows it: each byte of a control character (below 0x20, DEL, and
// U+0080 to U+009F) and each byte that starts no valid UTF-8 character as \xHH, the rest
// as it is; past limit bytes of the text, cut at a whole character and ended with
// " ... (<n> bytes more)".
std::string shown_text(const std::string& text, std::size_t limit = shown_text_limit);

}  // namespace yrlhost
