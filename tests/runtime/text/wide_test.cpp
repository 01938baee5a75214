/*
 * Checks the runtime's wide and narrow text conversions against iconv, one language at a time.
 * Every test calls set_language first, because each conversion reads the language current at the
 * moment of the call. The helpers narrow_by_wstostr and wide_by_strtows run the unbounded
 * converters into buffers exactly as large as the room each converter promises, with one canary
 * element after that room, so any write past it fails a check. The tests cover the fixed English
 * and Hebrew maps, Japanese EUC through code page 932, the code-page languages, bounded and exact
 * conversions, single characters, the EUC, JIS and Shift_JIS helpers, and small wide-string
 * utilities.
 */
#include "runtime/text/wide.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/w32/codepage.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/getmem.h"
#include "runtime/text/lang.h"
#include "tests/platform/iconv_reference.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"

namespace {

using yrltest::iconv_decode;
using yrltest::iconv_encode;

// Adds nothing to RuntimeTest, so each test sets its own language and, where it needs one, its own
// system code page.
class WideTest : public yrltest::RuntimeTest {};

// The canaries are compared with the last buffer element after a conversion. A converter that
// keeps within its promised room never touches that element.
constexpr char kCanary = '#';
constexpr char16_t kWideCanary = u'#';

// wstostr into exactly the room it promises to need, with a canary behind it.
std::string narrow_by_wstostr(const std::u16string& wide) {
  // The promised room is four bytes per unit plus a terminator, 4n+1, and one more element holds
  // the canary. For a 3-unit text that is 14 elements, and index 13 must still be '#'.
  std::vector<char> buffer(4 * wide.size() + 2, kCanary);
  char* result = vek::wstostr(buffer.data(), wide.c_str());
  EXPECT_EQ(result, buffer.data());
  EXPECT_EQ(buffer.back(), kCanary) << "wstostr wrote past its room";
  // Construction stops at the first zero byte, so a conversion that wrote a 0 in mid-text shows up
  // as a shortened result.
  return std::string(buffer.data());
}

// strtows into exactly the room it promises to need, with a canary behind it.
std::u16string wide_by_strtows(const std::string& narrow) {
  // The promised room is one unit per byte plus a terminator. For "abc" that is 4 units, and the
  // fifth element holds the canary.
  std::vector<char16_t> buffer(narrow.size() + 2, kWideCanary);
  VynWchar* result = vek::strtows(buffer.data(), narrow.c_str());
  EXPECT_EQ(result, buffer.data());
  EXPECT_EQ(buffer.back(), kWideCanary) << "strtows wrote past its room";
  return std::u16string(buffer.data());
}

// The cast keeps the low eight bits, so byte(0xE9) is the single byte 0xE9 even where char is
// signed.
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

// Setting the high bit of each JIS byte gives the EUC code-set-1 pair. Row 4, cell 2 is (0x24,
// 0x22), which becomes A4 A2.
std::string euc_of_jis(int c1, int c2) { return byte(c1 | 0x80) + byte(c2 | 0x80); }

// The two bytes of a JIS cell in Shift_JIS by jis2sjis.
std::string sjis_of_jis(int c1, int c2) {
  // jis2sjis rewrites both ints in place through the pointers, so the by-value copies c1 and c2
  // end up holding the Shift_JIS bytes.
  vek::jis2sjis(&c1, &c2);
  return byte(c1) + byte(c2);
}

// Whether bytes are EUC as the Japanese strtows reads it: ASCII, code-set-1 pairs and
// code-set-2 half-width katakana.
bool is_euc(const std::string& bytes) {
  // A byte of 0x80 or more starts a two-byte unit, and the loop consumes its second byte with ++i.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) continue;
    // A high byte in the last position has no partner, so the text is not EUC.
    if (i + 1 >= bytes.size()) return false;
    unsigned char c2 = static_cast<unsigned char>(bytes[++i]);
    // A 0x8E lead needs a trail in A1..DF. Any other lead and its trail must both lie in A1..FE. A
    // 0x8F lead fails that range, so code-set-3 text counts as not EUC.
    if (c == 0x8E ? !(c2 >= 0xA1 && c2 <= 0xDF)
                  : !(c >= 0xA1 && c <= 0xFE && c2 >= 0xA1 && c2 <= 0xFE))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// English and Hebrew: the fixed maps

TEST_F(WideTest, EnglishIsLatin1WithTheEuroSignAtByte0x80) {
  vek::set_language(vek::LANG_ENGLISH);
  EXPECT_EQ(wide_by_strtows("caf\xE9\x80"), u"caf\u00E9\u20AC");
  EXPECT_EQ(narrow_by_wstostr(u"caf\u00E9\u20AC"), "caf\xE9\x80");
  // Byte 0 is skipped because it would end the text.
  for (int b = 1; b < 256; ++b) {
    std::u16string unit = wide_by_strtows(byte(b));
    // Only 0x80 leaves the identity map: it becomes U+20AC, and every other byte becomes the unit
    // of the same value.
    EXPECT_EQ(unit, std::u16string(1, b == 0x80 ? u'\u20AC' : static_cast<char16_t>(b))) << b;
    if (b != 0x80) {
      // Byte 0x80 is left out of the iconv check because Latin-1 decodes it as a control
      // character, not the euro sign.
      EXPECT_EQ(iconv_decode("ISO-8859-1", byte(b)), unit) << b;
    }
    // Every byte must also survive the way back, 0x80 included.
    EXPECT_EQ(narrow_by_wstostr(unit), byte(b));
  }
  // Beyond Latin-1 only '?' comes out: never a low byte, never a 0 that cuts the text.
  EXPECT_EQ(narrow_by_wstostr(u"a\u0141b\u4E00c\u0100d\uFFFF"), "a?b?c?d?");
}

TEST_F(WideTest, HebrewMapsItsLettersAndKeepsTheOtherBytes) {
  vek::set_language(vek::LANG_HEBREW);
  for (int b = 1; b < 256; ++b) {
    std::u16string unit = wide_by_strtows(byte(b));
    // Only bytes E0..FA are looked up in ISO-8859-8. Every other byte passes through as the unit
    // of its own value.
    if (b >= 0xE0 && b <= 0xFA) {
      EXPECT_EQ(unit, iconv_decode("ISO-8859-8", byte(b))) << b;
    } else {
      EXPECT_EQ(unit, std::u16string(1, static_cast<char16_t>(b))) << b;
    }
    EXPECT_EQ(narrow_by_wstostr(unit), byte(b)) << b;
  }
  // Byte E0 becomes a Hebrew letter, while FB, just past the mapped range, stays U+00FB.
  EXPECT_EQ(wide_by_strtows("\xE0\xFB"), u"\u05D0\u00FB");
  // Outside the map nothing above U+00FF survives as a byte of its own.
  EXPECT_EQ(narrow_by_wstostr(u"\u05EB\u05CF\u20AC\u05D0"), "???\xE0");
}

// ---------------------------------------------------------------------------------------
// Japanese: EUC through code page 932

TEST_F(WideTest, JisAndShiftJisArithmeticRoundTripsTheWholeGridAsIconvDoes) {
  int defined = 0;
  // The loops cover the whole 94×94 JIS grid, 0x21..0x7E in each byte.
  for (int c1 = 0x21; c1 <= 0x7E; ++c1) {
    for (int c2 = 0x21; c2 <= 0x7E; ++c2) {
      int s1 = c1;
      int s2 = c2;
      vek::jis2sjis(&s1, &s2);
      // Lead bytes must fall in Shift_JIS's two lead ranges, and trail bytes in 40..FC without
      // 0x7F.
      ASSERT_TRUE((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF)) << c1 << " " << c2;
      ASSERT_TRUE(s2 >= 0x40 && s2 <= 0xFC && s2 != 0x7F) << c1 << " " << c2;
      int j1 = s1;
      int j2 = s2;
      // sjis2jis must invert jis2sjis exactly for every cell, undefined ones included.
      vek::sjis2jis(&j1, &j2);
      ASSERT_EQ(j1, c1);
      ASSERT_EQ(j2, c2);
      // The same JIS X 0208 character in its EUC and its Shift_JIS form.
      std::optional<std::u16string> from_euc = iconv_decode("EUC-JP", euc_of_jis(c1, c2));
      std::optional<std::u16string> from_sjis = iconv_decode("SHIFT_JIS", byte(s1) + byte(s2));
      // Both optionals must agree, so a cell iconv leaves undefined in one encoding must be
      // undefined in the other too.
      ASSERT_EQ(from_euc, from_sjis) << c1 << " " << c2;
      if (from_euc) ++defined;
    }
  }
  // The lower bound keeps the loop from passing vacuously if iconv decodes no cells at all.
  EXPECT_GT(defined, 6800);
  int zero = 0;
  int other = 0x41;
  // The pair (0, 0x41), run through jis2sjis and then sjis2jis, must come back as it went in.
  vek::jis2sjis(&zero, &other);
  vek::sjis2jis(&zero, &other);
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(other, 0x41);
}

TEST_F(WideTest, JapaneseReadsEveryEucCellAsCodePage932Does) {
  vek::set_language(vek::LANG_JAPANESE);
  for (int c1 = 0x21; c1 <= 0x7E; ++c1) {
    for (int c2 = 0x21; c2 <= 0x7E; ++c2) {
      std::u16string got = wide_by_strtows(euc_of_jis(c1, c2));
      // Rows 1 to 84 as the Microsoft flavour of EUC has them; the rest, where that
      // flavour puts private-use characters, as code page 932 has them: empty but for
      // the NEC-selected rows 89 to 92.
      std::optional<std::u16string> expected = c1 - 0x20 <= 84
                                                   ? iconv_decode("EUC-JP-MS", euc_of_jis(c1, c2))
                                                   : iconv_decode("CP932", sjis_of_jis(c1, c2));
      // A cell iconv cannot decode must read as exactly one U+FFFD.
      ASSERT_EQ(got, expected.value_or(u"\uFFFD")) << "row " << c1 - 0x20 << " cell " << c2 - 0x20;
    }
  }
  // The cell of row 4, cell 2 and back.
  EXPECT_EQ(wide_by_strtows("\xA4\xA2"), u"\u3042");
  EXPECT_EQ(narrow_by_wstostr(u"\u3042"), "\xA4\xA2");
}

TEST_F(WideTest, JapaneseWritesEveryCharacterAsEucThatReadsBack) {
  vek::set_language(vek::LANG_JAPANESE);
  int checked = 0;
  // The loop runs over the whole Basic Multilingual Plane except the surrogate range, which holds
  // no characters of its own.
  for (int c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string unit(1, static_cast<char16_t>(c));
    std::string euc = narrow_by_wstostr(unit);
    // Whatever is written must be ASCII, code set 1 or code set 2. Code set 3 never comes out.
    ASSERT_TRUE(is_euc(euc)) << std::hex << c;
    std::optional<std::string> in_932 = iconv_encode("CP932", unit);
    // E000..F8FF is the private-use range.
    if (!in_932 || (c >= 0xE000 && c <= 0xF8FF)) {
      // Not in the code page, or in its user-defined rows, which EUC has no room for.
      ASSERT_EQ(euc, "?") << std::hex << c;
      continue;
    }
    ++checked;
    // Back comes the character, or the one code page 932 reads from its code (U+00A2
    // is written as the code of U+FFE0).
    ASSERT_EQ(wide_by_strtows(euc), iconv_decode("CP932", *in_932)) << std::hex << c;
    // Where the Microsoft flavour of EUC has the character in code set 1 or 2, the
    // bytes are the same.
    std::optional<std::string> reference = iconv_encode("EUC-JP-MS", unit);
    // References that start with 0x8F are skipped, because they are code set 3 and wstostr never
    // writes it.
    if (reference && static_cast<unsigned char>((*reference)[0]) != 0x8F) {
      ASSERT_EQ(euc, *reference) << std::hex << c;
    }
  }
  // A lower bound, so the comparison cannot pass with only a few characters checked.
  EXPECT_GT(checked, 7500);
  // Half-width katakana are code set 2.
  EXPECT_EQ(narrow_by_wstostr(u"\uFF71"), "\x8E\xB1");
  EXPECT_EQ(wide_by_strtows("\x8E\xB1"), u"\uFF71");
}

TEST_F(WideTest, JapaneseGivesTheIbmExtensionsTheirNecSelectedEucCells) {
  vek::set_language(vek::LANG_JAPANESE);
  int count = 0;
  for (int lead = 0xFA; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      std::optional<std::u16string> unit = iconv_decode("CP932", byte(lead) + byte(trail));
      // Codes in these rows that iconv does not decode are skipped.
      if (!unit) continue;
      ++count;
      std::string euc = narrow_by_wstostr(*unit);
      EXPECT_EQ(euc.size(), 2u) << std::hex << lead << trail;
      EXPECT_TRUE(is_euc(euc)) << std::hex << lead << trail;
      EXPECT_EQ(wide_by_strtows(euc), *unit) << std::hex << lead << trail;
    }
  }
  // The exact count ties the test to iconv's table for lead bytes FA..FC, so a different table is
  // noticed.
  EXPECT_EQ(count, 388);
  // A name that needs one: the IBM code 0xFBFC would give bytes that are not EUC. Its
  // NEC-selected twin 0xEEE0 is JIS row 92, cell 66.
  ASSERT_EQ(iconv_decode("CP932", "\xEE\xE0"), u"\u9AD9");
  EXPECT_EQ(narrow_by_wstostr(u"\u9AD9\u6A4B"), euc_of_jis(92 + 0x20, 66 + 0x20) + "\xB6\xB6");
  // U+FA11 from the same extension rows must also come back as itself after a trip through EUC.
  EXPECT_EQ(wide_by_strtows(narrow_by_wstostr(u"\uFA11")), u"\uFA11");
}

TEST_F(WideTest, JapaneseReadsBrokenEucAsReplacementsNeverAsZeroUnits) {
  vek::set_language(vek::LANG_JAPANESE);
  struct Case {
    std::string euc;
    std::u16string expected;
  };
  // Each case maps bytes in to units out. A zero unit would cut the result in wide_by_strtows and
  // fail the comparison, so no case may produce one.
  const Case cases[] = {
      {"\xA4", u"\uFFFD"},  // first byte without its second
      {"a\xA4\xA2\xA4", u"a\u3042\uFFFD"},
      {"\x8E", u"\uFFFD"},
      {"\x8E\xB1\x8E", u"\uFF71\uFFFD"},
      {"\xA4"
       "a"
       "b",
       u"\uFFFD"
       "b"},  // the pair code page 932 reads as two
      {"\x8F\xB0\xA1x",
       u"\uFFFD"
       "x"},  // code set 3 has no code-page-932 form
      {"\x80"
       "x",
       u"\uFFFD"
       "x"},
      {"\xA4\xA2\xFF\xA4\xA2", u"\u3042"},  // 0xFF ends the text
      {"\xA4\xFF\xA4\xA2", u"\uFFFD"},
      {"\xF5\xA1", u"\uFFFD"},  // rows 85 to 88 are empty
      {"\xA1\xC1", u"\uFF5E"},  // code page 932 flavour of the wave dash
  };
  for (const Case& c : cases) EXPECT_EQ(wide_by_strtows(c.euc), c.expected) << c.euc;
}

TEST_F(WideTest, JapaneseWritesCharactersOutsideCodePage932AsQuestionMarks) {
  vek::set_language(vek::LANG_JAPANESE);
  // A lone surrogate cannot be written as a u"" escape, so it is built by a cast.
  const std::u16string lone_surrogate(1, static_cast<char16_t>(0xD800));
  // The euro sign, U+0141, private-use U+E000 and the lone surrogate each become one '?'.
  EXPECT_EQ(narrow_by_wstostr(u"a\u20ACb\u0141\uE000" + lone_surrogate + u"c"), "a?b???c");
  // For common kanji, the output must match plain EUC-JP byte for byte.
  EXPECT_EQ(narrow_by_wstostr(u"\u65E5\u672C\u8A9E"), *iconv_encode("EUC-JP", u"\u65E5\u672C\u8A9E"));
}

// ---------------------------------------------------------------------------------------
// The code-page languages and the system code page

TEST_F(WideTest, CodePageLanguagesConvertAsIconv) {
  struct Case {
    int language;
    const char* encoding;
    std::u16string text;
  };
  const Case cases[] = {
      {vek::LANG_RUSSIAN, "CP1251",
       u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440 \u2116"},
      {vek::LANG_KOREAN, "CP949", u"\uD55C\uAD6D\uC5B4 abc \uAC02"},
      {vek::LANG_CHINESE_TRADITIONAL, "CP950", u"\u4E2D\u6587 \u7E41\u9AD4"},
      {vek::LANG_CHINESE_SIMPLIFIED, "CP936", u"\u4E2D\u6587 \u7B80\u4F53 \u20AC"},
      {vek::LANG_GENERIC_MULTIBYTE, "CP1252", u"d\u00E9j\u00E0 \u20AC"},
  };
  for (const Case& c : cases) {
    vek::set_language(c.language);
    // Dereferencing assumes iconv can encode every test text. An empty optional would be undefined
    // behaviour, not a failed check.
    std::string bytes = *iconv_encode(c.encoding, c.text);
    EXPECT_EQ(narrow_by_wstostr(c.text), bytes) << c.encoding;
    EXPECT_EQ(wide_by_strtows(bytes), c.text) << c.encoding;
  }
  vek::set_language(vek::LANG_KOREAN);
  // A Hebrew letter is not in code page 949 and is written as '?'.
  EXPECT_EQ(narrow_by_wstostr(u"a\u05D0b"), "a?b");
  // The literal is split because "\x41b" would parse as one hex escape. The broken pair C9 41 and
  // the lone trailing 0x81 each give one U+FFFD.
  EXPECT_EQ(wide_by_strtows("a\xC9\x41"
                 "b\x81"),
            u"a\uFFFDb\uFFFD");
}

TEST_F(WideTest, OtherLanguagesGoCharacterByCharacterThroughTheSystemCodePage) {
  vek::set_language(vek::LANG_FRENCH);
  // French has no map of its own, so these bytes follow the system code page set for the test.
  EXPECT_EQ(wide_by_strtows("\x80\xE9\x81"), u"\u20AC\u00E9\u0081");
  EXPECT_EQ(narrow_by_wstostr(u"\u20AC\u00E9\u0081\u4E00x"), "\x80\xE9\x81?x");
  // The same calls then follow code page 1251. set_system_code_page returns true when the switch
  // succeeds.
  ASSERT_TRUE(w32::set_system_code_page(1251));
  EXPECT_EQ(wide_by_strtows("\xC0\xE0"), u"\u0410\u0430");
  // U+00E9 is not in 1251 and comes out as '?'.
  EXPECT_EQ(narrow_by_wstostr(u"\u0410\u00E9"), "\xC0?");
  // A double-byte system code page: a lead byte with nothing behind it ends the text.
  ASSERT_TRUE(w32::set_system_code_page(932));
  vek::set_language(vek::LANG_GENERIC_SINGLE_BYTE);
  yrltest::ConsoleCapture console;
  // The trailing 0x96 is a lead byte with no trail, so the text ends after 'a'.
  EXPECT_EQ(wide_by_strtows("\x93\xFA"
                 "a\x96"),
            u"\u65E5a");
  EXPECT_EQ(narrow_by_wstostr(u"\u65E5a"),
            "\x93\xFA"
            "a");
}

TEST_F(WideTest, EveryPathFollowsTheLanguageOfTheMoment) {
  vek::set_language(vek::LANG_ENGLISH);
  EXPECT_EQ(wide_by_strtows("\xE0\x80"), u"\u00E0\u20AC");
  VynWchar out = 0;
  // Under English, wc_to_sigma_wc returns 1 and copies the unit unchanged.
  EXPECT_EQ(vek::wc_to_sigma_wc(&out, u'\u3042'), 1);
  EXPECT_EQ(out, u'\u3042');
  VynWchar code = 0xA4A2;
  // wc16towc32 rewrites its argument in place. Under English it leaves 0xA4A2 alone, and under
  // Japanese it turns that packed EUC code into U+3042.
  vek::wc16towc32(&code);
  EXPECT_EQ(code, 0xA4A2);

  vek::set_language(vek::LANG_HEBREW);
  EXPECT_EQ(wide_by_strtows("\xE0\x80"), u"\u05D0\u0080");
  vek::set_language(vek::LANG_JAPANESE);
  EXPECT_EQ(wide_by_strtows("\xA4\xA2"), u"\u3042");
  vek::wc16towc32(&code);
  EXPECT_EQ(code, u'\u3042');
  vek::set_language(vek::LANG_KOREAN);
  EXPECT_EQ(vek::wc_to_sigma_wc(&out, u'\uD55C'), 1);
  // Korean gives the code-page-949 bytes of U+D55C packed into one value.
  EXPECT_EQ(out, 0xC7D1);
}

// ---------------------------------------------------------------------------------------
// Destinations with a capacity

TEST_F(WideTest, BoundedConversionsCutAfterWholeCharacters) {
  struct Case {
    int language;
    std::u16string text;
    std::size_t capacity;
    std::string expected;
  };
  const Case narrow_cases[] = {
      {vek::LANG_JAPANESE, u"\u3042\u3044", 4, "\xA4\xA2"},
      {vek::LANG_JAPANESE, u"a\uFF71", 3, "a"},
      {vek::LANG_KOREAN, u"\uD55C\uAD6D", 4, "\xC7\xD1"},
      {vek::LANG_KOREAN, u"\uD55C\uAD6D", 2, ""},
      {vek::LANG_ENGLISH, u"abcdef", 4, "abc"},
      {vek::LANG_FRENCH, u"abc", 1, ""},
  };
  for (const Case& c : narrow_cases) {
    vek::set_language(c.language);
    // One element past the capacity holds the canary, which the converter must never reach.
    std::vector<char> buffer(c.capacity + 1, kCanary);
    // A return of 1 reports that the text was cut.
    EXPECT_EQ(vek::wstostr_bounded(buffer.data(), c.capacity, c.text.c_str()), 1);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(buffer.back(), kCanary);
  }
  vek::set_language(vek::LANG_KOREAN);
  char exact[5];
  // Five bytes hold both Korean characters and the terminator exactly, so the return is 0.
  EXPECT_EQ(vek::wstostr_bounded(exact, sizeof exact, u"\uD55C\uAD6D"), 0);
  EXPECT_EQ(std::string(exact), iconv_encode("CP949", u"\uD55C\uAD6D"));
  vek::set_language(vek::LANG_JAPANESE);
  EXPECT_EQ(vek::wstostr_bounded(exact, sizeof exact, u"\u3042\u3044"), 0);
  EXPECT_STREQ(exact, "\xA4\xA2\xA4\xA4");
  EXPECT_EQ(vek::wstostr_bounded(exact, 0, u"x"), 1);

  vek::set_language(vek::LANG_CHINESE_SIMPLIFIED);
  std::vector<char16_t> units(4, kWideCanary);
  // Capacity 3 holds the two Chinese characters and the terminator. The trailing 'x' is cut, and
  // the return is 1.
  EXPECT_EQ(vek::strtows_bounded(units.data(), 3, "\xD6\xD0\xCE\xC4x"), 1);
  EXPECT_EQ(std::u16string(units.data()), u"\u4E2D\u6587");
  EXPECT_EQ(units[3], kWideCanary);
  vek::set_language(vek::LANG_JAPANESE);
  EXPECT_EQ(vek::strtows_bounded(units.data(), 2, "\xA4\xA2\xA4\xA4"), 1);
  EXPECT_EQ(std::u16string(units.data()), u"\u3042");
  // Three units fit both characters and the terminator, so the return is 0.
  EXPECT_EQ(vek::strtows_bounded(units.data(), 3, "\xA4\xA2\xA4\xA4"), 0);
}

// An exact conversion is one that comes back: what ends the text early, is replaced or
// dropped, or does not fit is refused with an empty destination; what comes back is
// converted as iconv converts it.
TEST_F(WideTest, ExactConversionsRefuseWhatDoesNotComeBack) {
  struct ToWide {
    int language;
    std::string narrow;
    const char* code_page;  // iconv's name of the session's encoding; null: refused
  };
  const ToWide to_wide[] = {
      {vek::LANG_JAPANESE, "C:\\keep\\\xA4\xA2.bak", "EUC-JP"},
      {vek::LANG_JAPANESE, "\x8E\xB1x", "EUC-JP"},
      {vek::LANG_JAPANESE, "C:\\keep\\\xFF.bak", nullptr},  // 0xFF ends the text
      {vek::LANG_JAPANESE, "x\xA4", nullptr},                  // both become U+FFFD
      {vek::LANG_JAPANESE, "x\xA5", nullptr},
      {vek::LANG_JAPANESE, "\x8F\xB0\xA1", nullptr},          // code set 3: not in 932
      {vek::LANG_ENGLISH, "caf\xE9", "CP1252"},
      {vek::LANG_KOREAN, "\xC7\xD1", "CP949"},
  };
  for (const ToWide& c : to_wide) {
    SCOPED_TRACE(c.narrow);
    vek::set_language(c.language);
    std::vector<char16_t> units(c.narrow.size() + 1, kWideCanary);
    // A return of 1 means refused.
    int refused = vek::strtows_exact(units.data(), units.size(), c.narrow.c_str());
    EXPECT_EQ(refused, c.code_page ? 0 : 1);
    // A refused conversion must leave an empty string, not a partial one.
    EXPECT_EQ(std::u16string(units.data()), c.code_page ? iconv_decode(c.code_page, c.narrow) : u"");
  }
  struct ToNarrow {
    int language;
    std::u16string wide;
    const char* code_page;
  };
  const ToNarrow to_narrow[] = {
      {vek::LANG_JAPANESE, u"C:\\\u5171\u6709\\a?b", "EUC-JP"},
      {vek::LANG_JAPANESE, u"caf\u00E9.txt", nullptr},  // no form in code page 932
      {vek::LANG_JAPANESE, u"x\uFFFD", nullptr},
      {vek::LANG_ENGLISH, u"caf\u00E9.txt", "CP1252"},
      {vek::LANG_ENGLISH, u"C:\\\u5171", nullptr},
  };
  for (const ToNarrow& c : to_narrow) {
    vek::set_language(c.language);
    // The destination gets the full room of 4n+1 bytes, so a refusal here comes from the text
    // itself, not from lack of space.
    std::vector<char> bytes(4 * c.wide.size() + 1, kCanary);
    int refused = vek::wstostr_exact(bytes.data(), bytes.size(), c.wide.c_str());
    EXPECT_EQ(refused, c.code_page ? 0 : 1) << c.wide.size();
    EXPECT_EQ(std::string(bytes.data()), c.code_page ? iconv_encode(c.code_page, c.wide) : "");
  }
  // A text that does not fit is no exact conversion either.
  vek::set_language(vek::LANG_JAPANESE);
  // Two units cannot hold two characters plus a terminator.
  std::vector<char16_t> units(2, kWideCanary);
  EXPECT_EQ(vek::strtows_exact(units.data(), units.size(), "\xA4\xA2\xA4\xA4"), 1);
  // Even a refusal for lack of room empties the destination.
  EXPECT_EQ(units[0], 0);
  char bytes[3];
  EXPECT_EQ(vek::wstostr_exact(bytes, sizeof bytes, u"\u3042\u3044"), 1);
  EXPECT_EQ(bytes[0], '\0');
  EXPECT_EQ(vek::wstostr_exact(bytes, 0, u"x"), 1);
  // After all these conversions no counted block may still be live.
  EXPECT_EQ(yrltest::live_blocks(), 0);
}

TEST_F(WideTest, NullArgumentsAreReportedAndLeaveTheDestinationEmpty) {
  vek::set_language(vek::LANG_ENGLISH);
  yrltest::ConsoleCapture console;
  char narrow_buffer[16] = "xyz";
  // A null source still empties the destination and returns it.
  EXPECT_EQ(vek::wstostr(narrow_buffer, nullptr), narrow_buffer);
  EXPECT_STREQ(narrow_buffer, "");
  EXPECT_EQ(vek::wstostr(nullptr, u"a"), nullptr);
  VynWchar wide_buffer[4] = {u'x', 0};
  EXPECT_EQ(vek::strtows(wide_buffer, nullptr), wide_buffer);
  EXPECT_EQ(wide_buffer[0], 0);
  EXPECT_EQ(vek::strtows(nullptr, "a"), nullptr);
  // One report per null call, in call order, with no newline between them.
  EXPECT_EQ(console.out(),
            "WSTOSTR :  Illegal NULL pointer !!!WSTOSTR :  Illegal NULL pointer !!!"
            "STRTOWS :  Illegal NULL pointer !!!STRTOWS :  Illegal NULL pointer !!!");
  // The other names of the pair.
  EXPECT_EQ(vek::vyn_str_to_wstr(wide_buffer, "ab"), wide_buffer);
  EXPECT_EQ(std::u16string(wide_buffer), u"ab");
  EXPECT_STREQ(vek::vyn_wstr_to_str(narrow_buffer, u"cd"), "cd");
}

// ---------------------------------------------------------------------------------------
// Single characters

TEST_F(WideTest, WctombUsesTheCodePageOrThePackedEucCode) {
  char mb[4];
  vek::set_language(vek::LANG_KOREAN);
  // The return is the number of bytes written.
  ASSERT_EQ(vek::vyn_wctomb(mb, u'\uD55C'), 2);
  EXPECT_EQ(std::string(mb, 2), *iconv_encode("CP949", u"\uD55C"));
  // A character outside code page 949 is written as the single byte '?', and the return is 1.
  EXPECT_EQ(vek::vyn_wctomb(mb, u'\u05D0'), 1);
  EXPECT_EQ(mb[0], '?');
  EXPECT_EQ(vek::vyn_wctomb(nullptr, u'a'), -1);

  vek::set_language(vek::LANG_JAPANESE);  // sets the packed-code flag
  EXPECT_EQ(vek::get_japanese_for_wchar_conv(), 1);
  // With the Japanese flag set, the argument is read as a packed EUC code, not as Unicode. 0xA4A2
  // gives A4 A2, and 0xB1 gives the code-set-2 pair 8E B1.
  ASSERT_EQ(vek::vyn_wctomb(mb, 0xA4A2), 2);
  EXPECT_EQ(std::string(mb, 2), "\xA4\xA2");
  ASSERT_EQ(vek::vyn_wctomb(mb, 0xB1), 2);
  EXPECT_EQ(std::string(mb, 2), "\x8E\xB1");
  vek::set_language(vek::LANG_ENGLISH);
  EXPECT_EQ(vek::get_japanese_for_wchar_conv(), 0);
  // The flag can be set under English too; the call returns 0 here.
  EXPECT_EQ(vek::set_japanese_for_wchar_conv(1), 0);
  // 0x8430 becomes the three bytes 8F 84 B0. The high byte goes out as it is, and the low byte
  // gets its high bit set.
  EXPECT_EQ(vek::vyn_wctomb(mb, 0x8430), 3);
  EXPECT_EQ(std::string(mb, 3), "\x8F\x84\xB0");
}

TEST_F(WideTest, MbtowcReadsNoByteBeyondTheOnesItWasGiven) {
  VynWchar wc = 0;
  // A null source returns -1.
  EXPECT_EQ(vek::vyn_mbtowc(&wc, nullptr, 3), -1);
  // Without wc: the EUC length of the character.
  EXPECT_EQ(vek::vyn_mbtowc(nullptr, "\x8F", 1), 3);
  EXPECT_EQ(vek::vyn_mbtowc(nullptr, "\xA4", 1), 2);
  EXPECT_EQ(vek::vyn_mbtowc(nullptr, "a", 1), 1);

  vek::set_language(vek::LANG_CHINESE_TRADITIONAL);
  // Exactly the bytes given, in blocks of their own so that a read past them is seen.
  std::vector<char> lead_only = {'\xA4'};
  // Verbose and run mode 1 make the length mismatch below print a report.
  vek::set_verbose_mode(1);
  vek::set_run_mode(1);
  {
    yrltest::ConsoleCapture console;
    // The lead alone, with n = 1, is refused with -1 rather than read past.
    EXPECT_EQ(vek::vyn_mbtowc(&wc, lead_only.data(), 1), -1);
    EXPECT_EQ(console.out(),
              "vyn_mbtowc:  input spec says convert <=1 bytes; local rule says convert more (2) "
              "(ORDER_DEBUG)\n");
  }
  std::vector<char> character = {'\xA4', '\x40'};
  EXPECT_EQ(vek::vyn_mbtowc(&wc, character.data(), 2), 2);
  EXPECT_EQ(std::u16string(1, wc), iconv_decode("CP950", "\xA4\x40"));
  std::vector<char> ascii = {'z'};
  EXPECT_EQ(vek::vyn_mbtowc(&wc, ascii.data(), 1), 1);
  EXPECT_EQ(wc, u'z');
  // n = -1 sets no byte limit and reads up to the terminator.
  EXPECT_EQ(vek::vyn_mbtowc(&wc, "\xA4\x40", -1), 2);
  {
    yrltest::ConsoleCapture console;
    // Here the terminator follows the lead, so the conversion fails with -1 and a report.
    EXPECT_EQ(vek::vyn_mbtowc(&wc, "\xA4", -1), -1);  // the terminator is no trail byte
    EXPECT_EQ(console.out(), "vyn_mbtowc:Error - 122\n");
  }

  vek::set_language(vek::LANG_JAPANESE);
  std::vector<char> euc = {'\xA4', '\xA2'};
  EXPECT_EQ(vek::vyn_mbtowc(&wc, euc.data(), 2), 2);
  // Under Japanese the result is the packed EUC code, not the Unicode value.
  EXPECT_EQ(wc, 0xA4A2);
  // One byte is too short for the pair, so the call returns -1.
  EXPECT_EQ(vek::vyn_mbtowc(&wc, euc.data(), 1), -1);
  EXPECT_EQ(vek::vyn_mbtowc(&wc, "\x8E\xB1", -1), 2);
  EXPECT_EQ(wc, 0xB1);
}

TEST_F(WideTest, PackedCodesOfTheLanguages) {
  vek::set_language(vek::LANG_JAPANESE);
  EXPECT_EQ(vek::unicode_to_wchar(u'\u3042'), 0xA4A2);
  // Half-width katakana pack as their EUC trail byte alone, 0xB1. ASCII and 0 stay as they are.
  EXPECT_EQ(vek::unicode_to_wchar(u'\uFF71'), 0xB1);
  EXPECT_EQ(vek::unicode_to_wchar(u'A'), u'A');
  EXPECT_EQ(vek::unicode_to_wchar(0), 0);
  vek::set_language(vek::LANG_HEBREW);
  EXPECT_EQ(vek::unicode_to_wchar(u'\u05D0'), 0xE0);
  vek::set_language(vek::LANG_KOREAN);
  EXPECT_EQ(vek::unicode_to_wchar(u'\uD55C'), 0xC7D1);
  vek::set_language(vek::LANG_RUSSIAN);
  // Russian returns the Unicode value unchanged, while Korean and Hebrew return their code-page
  // codes.
  EXPECT_EQ(vek::unicode_to_wchar(u'\u0410'), u'\u0410');
}

TEST_F(WideTest, HexJisTextRoundTripsEveryJapaneseCharacter) {
  vek::set_language(vek::LANG_JAPANESE);
  char text[5];
  VynWchar back = 0;
  const VynWchar a = u'\u3042';
  EXPECT_EQ(vek::wctohexjis(text, &a), 1);
  // The JIS code is written as four hex digits, lower-case, zero-padded for small values.
  EXPECT_STREQ(text, "2422");
  const VynWchar kana = u'\uFF71';
  vek::wctohexjis(text, &kana);
  EXPECT_STREQ(text, "00b1");
  const VynWchar letter = u'\n';
  vek::wctohexjis(text, &letter);
  EXPECT_STREQ(text, "000a");
  EXPECT_EQ(vek::hexjistowc(&back, "2422"), 1);
  EXPECT_EQ(back, u'\u3042');
  for (int c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    VynWchar unit = static_cast<VynWchar>(c);
    // Characters written as '?' have no JIS form and are skipped, except '?' itself.
    if (narrow_by_wstostr(std::u16string(1, unit)) == "?" && c != '?') continue;
    ASSERT_EQ(vek::wctohexjis(text, &unit), 1);
    ASSERT_EQ(vek::hexjistowc(&back, text), 1) << text;
    // Compared with a round trip through EUC, because some characters come back as another
    // character of the same code.
    ASSERT_EQ(std::u16string(1, back), wide_by_strtows(narrow_by_wstostr(std::u16string(1, unit))))
        << std::hex << c << " " << text;
  }
  // Fewer than four digits is refused with 0, and back is set to 0.
  EXPECT_EQ(vek::hexjistowc(&back, "24"), 0);
  EXPECT_EQ(back, 0);

  vek::set_language(vek::LANG_ENGLISH);
  back = 1;
  // Outside Japanese both directions refuse with 0, and wctohexjis writes "0000".
  EXPECT_EQ(vek::hexjistowc(&back, "2422"), 0);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(vek::wctohexjis(text, &a), 0);
  EXPECT_STREQ(text, "0000");
}

TEST_F(WideTest, CharacterClasses) {
  EXPECT_EQ(vek::_iswctype(0xA1A1, 8), 1);
  EXPECT_EQ(vek::_iswctype(' ', 8), 0);
  EXPECT_EQ(vek::_iswctype(0xA1A1, 1), 0);
  for (int c = -1; c < 300; ++c) {
    // Every value above 127 counts as printable and graphic. Negative values, such as -1, count as
    // neither.
    int expected_print = c > 127 ? 1 : c >= 0 && std::isprint(c) ? 1 : 0;
    int expected_graph = c > 127 ? 1 : c >= 0 && std::isgraph(c) ? 1 : 0;
    EXPECT_EQ(vek::vyn_iswprint(c), expected_print) << c;
    EXPECT_EQ(vek::vyn_iswgraph(c), expected_graph) << c;
  }
}

// ---------------------------------------------------------------------------------------
// EUC, JIS and Shift_JIS helpers

TEST_F(WideTest, EucBytesAndPackedCodes) {
  struct Case {
    std::string bytes;
    int n;
    int used;
    VynWchar code;
    // Only whole characters go back through euc_wc2mb.
    bool whole;  // a complete character, which euc_wc2mb gives back
  };
  const Case cases[] = {
      {"\xA4\xA2", 2, 2, 0xA4A2, true},
      {"\xA4\xA2", 1, 0, 0, false},
      {"\x8E\xB1", 2, 2, 0xB1, true},
      {"\x8F\xB0\xA1", 3, 3, 0xB021, true},
      {"\x8F\xB0\xA1", 2, 0, 0, false},
      {"A", 1, 1, u'A', true},
      // Cut short by the terminator: what is there, never a byte behind it.
      {"\xA4", 2, 1, 0xA4, false},
      {"\x8E", 2, 1, 0x8E, false},
      {"\x8F\xB0", 3, 2, 0xB0, false},
      {"\x8F", 3, 1, 0x8F, false},
  };
  for (const Case& c : cases) {
    VynWchar code = 0;
    // The return is the number of bytes used. An n too small for a whole character gives 0 and
    // code 0. A terminator before the character ends gives the bytes before it, with the last of
    // them as the code.
    EXPECT_EQ(vek::euc_mb2wc(&code, c.bytes.c_str(), c.n), c.used) << c.bytes;
    EXPECT_EQ(code, c.code) << c.bytes;
    if (c.whole) {
      char mb[4];
      ASSERT_EQ(vek::euc_wc2mb(mb, code), c.used);
      EXPECT_EQ(std::string(mb, static_cast<std::size_t>(c.used)), c.bytes);
    }
  }
  // wc_jis2euc sets the high bit of both bytes and leaves ASCII unchanged.
  EXPECT_EQ(vek::wc_jis2euc(0x2422), 0xA4A2);
  EXPECT_EQ(vek::wc_jis2euc(0x41), 0x41);
  // The code-set-3 form sets the high bit of the first byte only, 0x3021 to 0xB021. That matches
  // what euc_mb2wc returns for 8F B0 A1, and 0xB021 differs from a code-set-1 code like 0xA4A2 in
  // its low byte.
  EXPECT_EQ(vek::wc_jis2euc__codeset3(0x3021), 0xB021);
  EXPECT_EQ(vek::wc_euc2jis(0xA4A2), 0x2422);
  EXPECT_EQ(vek::wc_euc2jis(0xB1), 0xB1);
}

TEST_F(WideTest, SjisToEucConvertsWithinItsCapacity) {
  struct Case {
    std::string sjis;
    int capacity;
    int result;
    std::string euc;
    int count;
  };
  // Capacity counts the terminator. "a" + A4 A2 + 8E B1 + terminator needs 6 bytes. At 5 the kana
  // is cut, and at 3 only 'a' fits. count is the number of characters written, and the result is 1
  // when the text was cut.
  const Case cases[] = {
      {"a\x82\xA0\xB1", 16, 0, "a\xA4\xA2\x8E\xB1", 3},
      {"\x82", 16, 0, "\x82", 1},          // lead byte before the terminator
      {"\x82\x20", 16, 0, "\x82\x20", 1},  // a byte that is no trail byte
      {"a\x82\xA0\xB1", 3, 1, "a", 1},     // the pair and terminator need 3
      {"a\x82\xA0\xB1", 5, 1, "a\xA4\xA2", 2},
      {"a\x82\xA0\xB1", 6, 0, "a\xA4\xA2\x8E\xB1", 3},
      {"\xFB\xFC", 16, 0, euc_of_jis(92 + 0x20, 66 + 0x20), 1},  // IBM code: its NEC-selected cell
      {"\xF0\x40x", 16, 0, "?x", 2},                             // user-defined row: no EUC form
      {"", 1, 0, "", 0},
  };
  for (const Case& c : cases) {
    std::vector<char> dst(static_cast<std::size_t>(c.capacity) + 1, kCanary);
    // count starts at -1, so the empty case shows that it is set to 0.
    int count = -1;
    EXPECT_EQ(vek::sjis_to_euc(c.sjis.c_str(), c.capacity, dst.data(), &count), c.result) << c.sjis;
    EXPECT_EQ(std::string(dst.data()), c.euc) << c.sjis;
    EXPECT_EQ(count, c.count) << c.sjis;
    EXPECT_EQ(dst.back(), kCanary) << c.sjis;
  }
  vek::set_language(vek::LANG_JAPANESE);
  char euc[8];
  int count = 0;
  // The IBM code, converted to its NEC-selected cell, must read back under Japanese as U+9AD9.
  vek::sjis_to_euc("\xFB\xFC", sizeof euc, euc, &count);
  EXPECT_EQ(wide_by_strtows(euc), u"\u9AD9");
}

TEST_F(WideTest, MakeSjistoeucReturnsABlockOfTheTextsLength) {
  // A null source returns null.
  EXPECT_EQ(vek::make_sjistoeuc(nullptr), nullptr);
  int before = yrltest::live_blocks();
  char* euc = vek::make_sjistoeuc("\x93\xFA\x96\x7B x\xB1");
  EXPECT_STREQ(euc, "\xC6\xFC\xCB\xDC x\x8E\xB1");
  // The result is one new block that the caller must release with rlsmem, which brings the count
  // back.
  EXPECT_EQ(yrltest::live_blocks(), before + 1);
  vek::rlsmem(euc);
  EXPECT_EQ(yrltest::live_blocks(), before);
}

TEST_F(WideTest, WholeStringHelpersKeepTheirRoom) {
  // The room is four bytes per unit plus a terminator, 9 bytes, and the tenth byte is the canary.
  std::vector<char> euc(4 * 2 + 2, kCanary);
  EXPECT_STREQ(vek::unicode_str_to_euc_str(euc.data(), u"\u3042\uFF71"), "\xA4\xA2\x8E\xB1");
  EXPECT_EQ(euc.back(), kCanary);
  // The room is one unit per byte plus a terminator, 5 units, so units[5] is the canary.
  std::vector<char16_t> units(6, kWideCanary);
  vek::euc_str_to_unicode_str(units.data(), "\xA4\xA2\x8E\xB1");
  EXPECT_EQ(std::u16string(units.data()), u"\u3042\uFF71");
  EXPECT_EQ(units[5], kWideCanary);
  vek::set_language(vek::LANG_ITALIAN);
  std::vector<char> sbcs(4 * 3 + 2, kCanary);
  // Italian goes through the system code page: è and € each take one byte, and U+4E00 becomes '?'.
  EXPECT_STREQ(vek::unicode_str_to_multibyte_str(sbcs.data(), u"\u00E8\u20AC\u4E00"), "\xE8\x80?");
  EXPECT_EQ(sbcs.back(), kCanary);
}

// ---------------------------------------------------------------------------------------
// Small helpers

TEST_F(WideTest, ItowstrWritesDecimalIntoOneStaticBuffer) {
  // INT_MIN is included because its magnitude does not fit in an int.
  for (int n : {0, 7, -42, INT_MAX, INT_MIN}) {
    std::string expected = std::to_string(n);
    EXPECT_EQ(std::u16string(vek::itowstr(n)), std::u16string(expected.begin(), expected.end()));
  }
  VynWchar* first = vek::itowstr(1);
  // Every call returns the same static buffer, so the earlier result is overwritten and now reads
  // "2".
  EXPECT_EQ(vek::itowstr(2), first);
  EXPECT_EQ(std::u16string(first), u"2");
}

TEST_F(WideTest, WsSubWcReplacesEveryOccurrence) {
  VynWchar dst[16];
  EXPECT_EQ(vek::ws_sub_wc(u"a/b/c", dst, u'/', u'\\'), dst);
  EXPECT_EQ(std::u16string(dst), u"a\\b\\c");
  EXPECT_EQ(vek::ws_sub_wc(u"", dst, u'a', u'b'), dst);
  EXPECT_EQ(dst[0], 0);
  dst[0] = u'x';
  // A null source returns null and still empties dst.
  EXPECT_EQ(vek::ws_sub_wc(nullptr, dst, u'a', u'b'), nullptr);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(vek::ws_sub_wc(u"a", nullptr, u'a', u'b'), nullptr);
  VynWchar in_place[] = u"aXa";
  // Source and destination may be the same buffer.
  vek::ws_sub_wc(in_place, in_place, u'a', u'b');
  EXPECT_EQ(std::u16string(in_place), u"bXb");
}

TEST_F(WideTest, SearchwstrFindsTheFirstOccurrenceAsFindDoes) {
  const std::u16string texts[] = {u"", u"a", u"abcabc", u"aaab", u"\u3042\u3044\u3042"};
  const std::u16string subs[] = {u"", u"a", u"bc", u"c", u"aab", u"abcabcx", u"\u3044\u3042", u"z"};
  for (const std::u16string& s : texts) {
    for (const std::u16string& sub : subs) {
      std::size_t at = s.find(sub);
      // An empty text gives -1 even for an empty pattern, while an empty pattern in a non-empty
      // text gives 0, as find does.
      int expected = s.empty() || at == std::u16string::npos ? -1 : static_cast<int>(at);
      EXPECT_EQ(vek::searchwstr(s.c_str(), sub.c_str()), expected);
    }
  }
  EXPECT_EQ(vek::searchwstr(nullptr, u"a"), -1);
  EXPECT_EQ(vek::searchwstr(u"a", nullptr), -1);
}

}  // namespace
