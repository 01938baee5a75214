// The text of DXF files: its coding, its special codes and the formatting of mtext.
#include <cctype>
#include <string>

#include "host/dxf/dxf_read.h"
#include "host/util/text_read.h"
#include "host/util/utf16.h"

namespace yrlhost {
namespace {

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Builds what a text shows; control characters other than tab are dropped, so that a
// line holds no break and no NUL.
class ShownBuilder {
 public:
  void put(char16_t c) {
    if (c >= u' ' || c == u'\t') shown_.lines.back().push_back(DxfShownPiece{c, -1});
  }
  void stack(DxfStack stack) {
    shown_.lines.back().push_back(DxfShownPiece{0, static_cast<int>(shown_.stacks.size())});
    shown_.stacks.push_back(std::move(stack));
  }
  void line_break() { shown_.lines.emplace_back(); }
  DxfShownText take() { return std::move(shown_); }

 private:
  DxfShownText shown_{{{}}, {}};
};

// Collects the characters of a stack's upper or lower part.
class PartBuilder {
 public:
  void put(char16_t c) {
    if (c >= u' ' || c == u'\t') text_.push_back(c);
  }
  std::u16string take() { return std::move(text_); }

 private:
  std::u16string text_;
};

// The length of a special code (%%...) at text[at], putting what it stands for; 0 when
// there is none there.
template <class Out>
std::size_t special_code(const std::u16string& text, std::size_t at, Out& out) {
  if (at + 2 >= text.size() || text[at] != u'%' || text[at + 1] != u'%') return 0;
  switch (lower(text[at + 2])) {
    case u'd': out.put(u'\u00B0'); return 3;
    case u'p': out.put(u'\u00B1'); return 3;
    case u'c': out.put(u'\u2300'); return 3;
    case u'%': out.put(u'%'); return 3;
    case u'u':
    case u'o':
    case u'k': return 3;
    default: break;
  }
  if (at + 4 < text.size()) {
    int value = 0;
    for (std::size_t i = at + 2; i < at + 5; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return 0;
      value = value * 10 + (text[i] - u'0');
    }
    out.put(static_cast<char16_t>(value));
    return 5;
  }
  return 0;
}

// The length of a character by number (\U+XXXX) at text[at], putting it; 0 when there is
// none there.
template <class Out>
std::size_t unicode_escape(const std::u16string& text, std::size_t at, Out& out) {
  if (at + 6 >= text.size() || text[at] != u'\\' || lower(text[at + 1]) != u'u' || text[at + 2] != u'+')
    return 0;
  int value = 0;
  for (std::size_t i = at + 3; i < at + 7; ++i) {
    int digit = hex_digit(text[i]);
    if (digit < 0) return 0;
    value = value * 16 + digit;
  }
  out.put(static_cast<char16_t>(value));
  return 7;
}

// The position after the ';' that ends a code's argument at or after at (the text's
// end when there is none).
std::size_t after_argument(const std::u16string& text, std::size_t at) {
  std::size_t end = text.find(u';', at);
  return end == std::u16string::npos ? text.size() : end + 1;
}

// A stack's argument from at: upper part, '^', '/' or '#', lower part, up to its ';'
// (or the text's end); \; \^ \/ \# are the characters. A blank after '^' only sets the
// lower part off. The length of the argument with its ';'.
std::size_t stack_code(const std::u16string& text, std::size_t at, ShownBuilder& out) {
  DxfStack stack;
  PartBuilder parts[2];
  int part = 0;
  std::size_t i = at;
  while (i < text.size() && text[i] != u';') {
    const char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size() &&
        (text[i + 1] == u';' || text[i + 1] == u'^' || text[i + 1] == u'/' || text[i + 1] == u'#')) {
      parts[part].put(text[i + 1]);
      i += 2;
      continue;
    }
    if (part == 0 && (c == u'^' || c == u'/' || c == u'#')) {
      stack.kind = c;
      part = 1;
      ++i;
      if (c == u'^' && i < text.size() && text[i] == u' ') ++i;
      continue;
    }
    std::size_t length = special_code(text, i, parts[part]);
    if (length == 0) length = unicode_escape(text, i, parts[part]);
    if (length == 0) {
      parts[part].put(c);
      length = 1;
    }
    i += length;
  }
  stack.upper = parts[0].take();
  stack.lower = parts[1].take();
  out.stack(std::move(stack));
  return (i < text.size() ? i + 1 : i) - at;
}

// The length of an mtext code at text[at] (a backslash, a brace or a caret), putting
// what it stands for; 0 when the character there stands for itself.
std::size_t mtext_code(const std::u16string& text, std::size_t at, ShownBuilder& out) {
  char16_t c = text[at];
  if (c == u'{' || c == u'}') return 1;
  if (at + 1 >= text.size()) return 0;
  char16_t next = text[at + 1];
  if (c == u'^') {
    if (next == u'J') out.line_break();
    else if (next == u'I') out.put(u'\t');
    else if (next == u' ') out.put(u'^');
    else return 0;
    return 2;
  }
  if (c != u'\\') return 0;
  switch (next) {
    case u'P':
    case u'X':
    case u'N': out.line_break(); return 2;
    case u'~': out.put(u'\u00A0'); return 2;
    case u'\\':
    case u'{':
    case u'}': out.put(next); return 2;
    case u'L': case u'l': case u'O': case u'o': case u'K': case u'k': return 2;
    case u'S': return 2 + stack_code(text, at + 2, out);
    case u'A': case u'C': case u'c': case u'F': case u'f': case u'H': case u'Q': case u'T':
    case u'W': case u'p':
      return after_argument(text, at + 2) - at;
    default: return 0;
  }
}

bool ascii_alphanumeric(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

DxfTextCoding dxf_text_coding(const std::string& version, const std::string& code_page_name) {
  DxfTextCoding coding;
  int number = 0;
  if (version.size() > 2 && (version[0] == 'A' || version[0] == 'a') &&
      (version[1] == 'C' || version[1] == 'c') && number_from_text(version.substr(2), number))
    coding.utf8_always = number >= 1021;
  std::string prefix = code_page_name.substr(0, 5);
  for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  unsigned page = 0;
  std::u16string probe;
  // A code page the host cannot decode falls back to 1252.
  if (prefix == "ANSI_" && number_from_text(code_page_name.substr(5), page) &&
      utf16_from_text("A", probe, page))
    coding.code_page = page;
  return coding;
}

std::u16string dxf_text_decode(const std::string& raw, const DxfTextCoding& coding) {
  if (coding.utf8_always) return utf16_from_text(raw);
  std::u16string text;
  if (utf16_from_text(raw, text)) return text;
  return utf16_from_text(raw, coding.code_page);
}

DxfShownText dxf_text_shown(const std::u16string& text, bool mtext) {
  ShownBuilder out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = special_code(text, at, out);
    if (length == 0) length = unicode_escape(text, at, out);
    if (length == 0 && mtext) length = mtext_code(text, at, out);
    if (length == 0) {
      out.put(text[at]);
      length = 1;
    }
    at += length;
  }
  return out.take();
}

std::vector<std::u16string> dxf_text_lines(const std::u16string& text, bool mtext) {
  const DxfShownText shown = dxf_text_shown(text, mtext);
  std::vector<std::u16string> lines;
  for (const std::vector<DxfShownPiece>& pieces : shown.lines) {
    std::u16string& line = lines.emplace_back();
    for (const DxfShownPiece& piece : pieces) {
      if (piece.stack < 0) {
        line.push_back(piece.character);
        continue;
      }
      // A stack reads as "upper/lower", set off from a number or word it follows:
      // 40\S+0.1^-0.2; is "40 +0.1/-0.2", 1\S1/2; "1 1/2".
      const DxfStack& stack = shown.stacks[static_cast<std::size_t>(piece.stack)];
      if (!line.empty() && ascii_alphanumeric(line.back())) line.push_back(u' ');
      line += stack.upper;
      if (stack.kind != 0) line += u'/' + stack.lower;
    }
  }
  return lines;
}

}  // namespace yrlhost
