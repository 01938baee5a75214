// Text as a report line shows it: control characters and bytes of no UTF-8 character
// escaped, long text cut at a whole character.
#include "host/util/text_fields.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

using yrlhost::shown_text;

TEST(HostShownText, ControlsAndBytesOfNoCharacterAreEscaped) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"plain text, caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "plain text, caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\x1b[31mb\x07", "a\\x1b[31mb\\x07"},
      {"tab\there\nnext\r", "tab\\x09here\\x0anext\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b csi, \xc2\xa0 nbsp", "c1 \\xc2\\x9b csi, \xc2\xa0 nbsp"},
      {"overlong \xc0\x80 \xe0\x80\xaf", "overlong \\xc0\\x80 \\xe0\\x80\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
      {"cut short \xe2\x82", "cut short \\xe2\\x82"},
      {"lone \x80\xbf \xff\xfe", "lone \\x80\\xbf \\xff\\xfe"},
      {"a backslash \\x41 stays", "a backslash \\x41 stays"},
      {std::string("nul\0!", 5), "nul\\x00!"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.text;
}

TEST(HostShownText, TextPastTheLimitIsCutAtAWholeCharacterAndToldByItsCount) {
  EXPECT_EQ(shown_text("abcdef", 6), "abcdef");
  EXPECT_EQ(shown_text("abcdefg", 6), "abcdef ... (1 bytes more)");
  // The euro sign (3 bytes) does not fit in 5: it goes whole to the count.
  EXPECT_EQ(shown_text("abc\xe2\x82\xac", 5), "abc ... (3 bytes more)");
  // An escaped byte counts as the one byte of the text it is.
  EXPECT_EQ(shown_text("\x1b\x1b\x1b", 2), "\\x1b\\x1b ... (1 bytes more)");
  EXPECT_EQ(shown_text("", 0), "");
  EXPECT_EQ(shown_text("a", 0), " ... (1 bytes more)");
  EXPECT_EQ(shown_text(std::string(10000, 'x')).size(), 4096 + std::string(" ... (5904 bytes more)").size());
}

// glibc's iconv, as a reference: a text of one or a few characters is shown as it is when
// iconv reads it as UTF-8 and it holds no control character; otherwise it is escaped.
TEST(HostShownText, ShownAsItIsExactlyWhenIconvReadsItAsPrintableUtf8) {
  iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
  auto printable_utf8 = [&](const std::string& text) {
    std::vector<char> out(4 * text.size() + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size(), out_left = out.size();
    char* at = out.data();
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder, &in, &in_left, &at, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) return false;
    for (char* c = out.data(); c < at; c += 4) {
      const unsigned char* u = reinterpret_cast<const unsigned char*>(c);
      const unsigned long code = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<unsigned long>(u[3]) << 24);
      if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return false;
    }
    return true;
  };
  std::vector<std::string> texts;
  for (int a = 0; a < 256; ++a) {
    texts.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (int lead = 0xE0; lead <= 0xF7; ++lead)
    for (int second = 0; second < 256; ++second)
      for (int third : {0x7f, 0x80, 0xbf, 0xc0})
        for (int fourth : {-1, 0x80, 0xbf, 0xc0}) {
          std::string text = {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
          if (fourth >= 0) text += static_cast<char>(fourth);
          texts.push_back(text);
        }
  int disagreements = 0;
  for (const std::string& text : texts) {
    const bool as_is = shown_text(text) == text;
    if (as_is != printable_utf8(text) && ++disagreements <= 10) {
      std::string bytes;
      for (unsigned char c : text) bytes += std::to_string(c) + " ";
      ADD_FAILURE() << "bytes " << bytes << (as_is ? "shown as they are" : "escaped");
    }
  }
  EXPECT_EQ(disagreements, 0);
  iconv_close(decoder);
}

}  // namespace
