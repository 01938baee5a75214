// The string lists xtext and xwtext: search and sort against the standard library, list
// files through the portable file utilities.
#include "runtime/text/xtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileaccess/backends/pfu.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "runtime/memory/xar_ptr.h"
#include "runtime/text/lang.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ascii_text.h"

namespace {

using yrltest::live_blocks;

// Each test starts from the base runtime setup and then from the English language setting,
// whatever language an earlier test left in place.
class XtextTest : public yrltest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    vek::set_language(vek::LANG_ENGLISH);
  }
};

// Appends each string with index -1, starting from a null list so the first insert creates the
// array; an empty vector therefore gives a null list.
vek::xtext make_list(const std::vector<std::string>& strings) {
  vek::xtext list = nullptr;
  for (const std::string& s : strings) vek::xtext_insert(&list, -1, s.c_str());
  return list;
}

vek::xwtext make_wlist(const std::vector<std::u16string>& strings) {
  vek::xwtext list = nullptr;
  for (const std::u16string& s : strings) vek::xwtext_insert(&list, -1, s.c_str());
  return list;
}

// Null elements become "<null>" so a released slot shows up in comparisons instead of being
// skipped; xar_count takes the list's address, not the list.
std::vector<std::string> strings_of(vek::xtext list) {
  std::vector<std::string> out;
  for (int i = 0, n = vek::xar_count(&list); i < n; ++i) out.push_back(list[i] ? list[i] : "<null>");
  return out;
}

std::vector<std::u16string> strings_of(vek::xwtext list) {
  std::vector<std::u16string> out;
  for (int i = 0, n = vek::xar_count(&list); i < n; ++i)
    out.push_back(list[i] ? list[i] : u"<null>");
  return out;
}

// Each length is drawn from 0 to max_length inclusive, e.g. max_length 5 gives lengths 0 to 5, so
// empty strings are part of every run; characters come from a fixed 7-character alphabet.
std::vector<std::string> random_strings(std::mt19937& random, int count, int max_length) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string s(random() % static_cast<unsigned>(max_length + 1), ' ');
    // Bytes from 0x80 up too: the order is that of unsigned bytes, as strcmp's.
    for (char& c : s) c = static_cast<char>("abAB\x80\xe9z"[random() % 7]);
    out.push_back(s);
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Making, copying, searching and sorting

TEST_F(XtextTest, InsertMakesTheListAndStoresCopies) {
  vek::xtext list = nullptr;
  char text[] = "b";
  // Inserting into a null list creates it, with pointer-sized elements and a step of 4, and stores
  // its own copy, which is why list[0] is a different address from text.
  vek::xtext_insert(&list, -1, text);
  ASSERT_NE(list, nullptr);
  int size = 0, step = 0;
  vek::xar_params(&list, &size, &step, nullptr, nullptr);
  EXPECT_EQ(size, static_cast<int>(sizeof(void*)));
  EXPECT_EQ(step, 4);
  EXPECT_NE(list[0], text);
  // Index 0 puts the string in front, index n puts it before the element now at n, -1 appends;
  // e.g. after a,b the insert at 2 gives a,b,d and the next gives a,b,c,d.
  vek::xtext_insert(&list, 0, "a");
  vek::xtext_insert(&list, 2, "d");
  vek::xtext_insert(&list, 2, "c");
  vek::xtext_insert(&list, -1, "e");
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // Frees the array together with its strings; the live_blocks check at the end shows neither
  // narrow nor wide list leaves a block behind.
  vek::xar_pblock_free(&list);

  vek::xwtext wlist = nullptr;
  vek::xwtext_insert(&wlist, -1, u"y");
  vek::xwtext_insert(&wlist, 0, u"x");
  EXPECT_EQ(strings_of(wlist), (std::vector<std::u16string>{u"x", u"y"}));
  vek::xar_pblock_free(&wlist);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(XtextTest, CopyIsDeepAndKeepsNullElements) {
  vek::xtext list = make_list({"one", "two", "three"});
  vek::relmem(&list[1]);  // a null element
  // The copy keeps the null slot at its index rather than dropping it, so its count stays 3.
  vek::xtext copy = vek::xtext_copy(list);
  ASSERT_EQ(vek::xar_count(&copy), 3);
  EXPECT_EQ(copy[1], nullptr);
  EXPECT_NE(copy[0], list[0]);
  // Freeing the original before reading the copy shows that the copy's strings own blocks of their
  // own.
  vek::xar_pblock_free(&list);
  EXPECT_EQ(strings_of(copy), (std::vector<std::string>{"one", "<null>", "three"}));
  vek::xar_pblock_free(&copy);

  vek::xwtext wlist = make_wlist({u"a", u"b"});
  vek::xwtext wcopy = vek::xwtext_copy(wlist);
  EXPECT_NE(wcopy[1], wlist[1]);
  EXPECT_EQ(strings_of(wcopy), strings_of(wlist));
  vek::xar_pblock_free(&wlist);
  vek::xar_pblock_free(&wcopy);
  EXPECT_EQ(vek::xtext_copy(nullptr), nullptr);
  EXPECT_EQ(live_blocks(), 0);
}

// Twenty rounds of up to 59 random strings each; std::sort on std::string compares chars as
// unsigned, the order xtext_sort must match.
TEST_F(XtextTest, SortAgreesWithStdSort) {
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> strings = random_strings(random, static_cast<int>(random() % 60), 5);
    vek::xtext list = make_list(strings);
    vek::xtext_sort(list);
    std::vector<std::string> expected = strings;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(strings_of(list), expected);
    vek::xar_pblock_free(&list);

    // Wide: units from 0x8000 up order above ASCII, as unsigned 16-bit values.
    std::vector<std::u16string> wide;
    for (const std::string& s : strings) {
      // Any unit equal to 0x80 after widening is raised to 0x9000, so the wide sort is checked on
      // units above the signed 16-bit range.
      std::u16string w = yrltest::widen(s);
      for (char16_t& c : w)
        if (c == 0x80) c = 0x9000;
      wide.push_back(w);
    }
    vek::xwtext wlist = make_wlist(wide);
    vek::xwtext_sort(wlist);
    std::sort(wide.begin(), wide.end());
    EXPECT_EQ(strings_of(wlist), wide);
    vek::xar_pblock_free(&wlist);
  }
}

// Keys come from the same alphabet as the list, so both hits and misses occur; the list is made
// unique first, as std::set removes duplicates.
TEST_F(XtextTest, BinarySearchAgreesWithLowerBound) {
  std::mt19937 random(5);
  std::vector<std::string> strings = random_strings(random, 80, 4);
  std::set<std::string> unique(strings.begin(), strings.end());
  std::vector<std::string> sorted(unique.begin(), unique.end());
  vek::xtext list = make_list(sorted);
  std::vector<std::u16string> wsorted;
  for (const std::string& s : sorted) wsorted.push_back(yrltest::widen(s));
  vek::xwtext wlist = make_wlist(wsorted);
  for (const std::string& key : random_strings(random, 300, 4)) {
    // The expected position is the insertion point: the index of the first element not less than
    // the key, e.g. list {"a","b"} and key "ab" give position 1 and not found.
    auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
    int expected_found = at != sorted.end() && *at == key;
    int expected_position = static_cast<int>(at - sorted.begin());
    int position = -1;
    EXPECT_EQ(vek::xtext_bin_search(list, key.c_str(), &position), expected_found) << key;
    EXPECT_EQ(position, expected_position) << key;
    position = -1;
    EXPECT_EQ(vek::xwtext_bin_search(wlist, yrltest::widen(key).c_str(), &position), expected_found);
    EXPECT_EQ(position, expected_position) << key;
  }
  // A null list counts as empty: not found, with insertion point 0.
  int position = -1;
  EXPECT_EQ(vek::xtext_bin_search(nullptr, "a", &position), 0);
  EXPECT_EQ(position, 0);
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wlist);
}

// xtext_sorted_insert returns 1 when it adds the string at its sorted place and 0 when an equal
// string is already there; the std::set tracks which case each string should hit.
TEST_F(XtextTest, SortedInsertKeepsOneCopyOfEachString) {
  std::mt19937 random(9);
  std::vector<std::string> strings = random_strings(random, 200, 3);
  vek::xtext list = nullptr;
  vek::xwtext wlist = nullptr;
  std::set<std::string> reference;
  for (const std::string& s : strings) {
    bool fresh = reference.insert(s).second;
    int count = vek::xar_count(&list);
    // The first element's block is recorded before the call, so a duplicate can be shown to leave
    // the list's contents in place, not merely its count.
    char* first = count ? list[0] : nullptr;
    EXPECT_EQ(vek::xtext_sorted_insert(&list, s.c_str()), fresh ? 1 : 0) << s;
    EXPECT_EQ(vek::xwtext_sorted_insert(&wlist, yrltest::widen(s).c_str()), fresh ? 1 : 0) << s;
    if (!fresh) {  // unchanged: same count, same blocks
      EXPECT_EQ(vek::xar_count(&list), count);
      EXPECT_EQ(list[0], first);
    }
  }
  // After all inserts the list equals the set's sorted contents, one copy of each distinct string.
  EXPECT_EQ(strings_of(list), std::vector<std::string>(reference.begin(), reference.end()));
  std::vector<std::u16string> wexpected;
  for (const std::string& s : reference) wexpected.push_back(yrltest::widen(s));
  EXPECT_EQ(strings_of(wlist), wexpected);
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wlist);
}

// Linear search returns the index of the first equal element, or -1; the list need not be sorted.
TEST_F(XtextTest, LinearSearchFindsTheFirstEqualElement) {
  vek::xtext list = make_list({"b", "a", "b", "c"});
  vek::relmem(&list[3]);  // null elements never match, nor stop the search
  EXPECT_EQ(vek::xtext_lin_search(list, "b"), 0);
  EXPECT_EQ(vek::xtext_lin_search(list, "a"), 1);
  // "c" was the released fourth element, so it is not found.
  EXPECT_EQ(vek::xtext_lin_search(list, "c"), -1);
  EXPECT_EQ(vek::xtext_lin_search(nullptr, "a"), -1);
  const char* plain[] = {"x", "y", "y"};
  // The low-level form searches a plain pointer array with an explicit count; with count 1 only
  // "x" is examined, so "y" is not found.
  EXPECT_EQ(vek::xtext_lin_search_low(const_cast<char* const*>(plain), 3, "y"), 1);
  EXPECT_EQ(vek::xtext_lin_search_low(const_cast<char* const*>(plain), 1, "y"), -1);
  vek::xar_pblock_free(&list);

  vek::xwtext wlist = make_wlist({u"p", u"q", u"q"});
  EXPECT_EQ(vek::xwtext_lin_search(wlist, u"q"), 1);
  EXPECT_EQ(vek::xwtext_lin_search(wlist, u"r"), -1);
  vek::xar_pblock_free(&wlist);
}

// Null compares below every string, even the empty one, and two nulls compare equal; units compare
// as unsigned, so 0x9000 is above 'b'.
TEST_F(XtextTest, DummyWstrcmpOrdersLikeWscmpWithNullFirst) {
  EXPECT_LT(vek::dummy_wstrcmp(u"a", u"b"), 0);
  EXPECT_GT(vek::dummy_wstrcmp(u"\u9000", u"b"), 0);
  EXPECT_EQ(vek::dummy_wstrcmp(u"ab", u"ab"), 0);
  EXPECT_LT(vek::dummy_wstrcmp(nullptr, u""), 0);
  EXPECT_GT(vek::dummy_wstrcmp(u"", nullptr), 0);
  EXPECT_EQ(vek::dummy_wstrcmp(nullptr, nullptr), 0);
}

TEST_F(XtextTest, PrintShowsIndexAndText) {
  vek::xtext list = make_list({"alpha", "beta"});
  vek::xwtext wlist = make_wlist({u"caf\u00e9"});
  yrltest::ConsoleCapture console;
  vek::xtext_print(list);
  vek::xwtext_print(wlist);
  // Each element prints as its index, "::", its text and a newline; the wide element is printed in
  // its narrow form, byte 0xe9.
  EXPECT_EQ(console.out(), "0::alpha\n1::beta\n0::caf\xe9\n");
  console.clear();
  int not_a_list[4] = {1, 2, 3, 4};  // no array header in front of element 2
  // Print checks the array header first; a pointer without one, like null, prints "Bad xarray."
  // and an empty line instead of elements.
  vek::xtext_print(reinterpret_cast<vek::xtext>(not_a_list + 2));
  vek::xwtext_print(nullptr);
  EXPECT_EQ(console.out(), "Bad xarray.\n\nBad xarray.\n\n");
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wlist);
}

// ---------------------------------------------------------------------------------------
// Splitting and joining

TEST_F(XtextTest, FromStringGivesTheWordsAsStreamExtractionDoes) {
  // The expected words come from stream extraction, which splits on any whitespace, so leading,
  // trailing and repeated blanks yield no empty words.
  for (std::string text : {"  one two\tthree\nfour  ", "", "   ", "single", "a  b"}) {
    std::istringstream in(text);
    std::vector<std::string> expected;
    for (std::string word; in >> word;) expected.push_back(word);
    vek::xtext list = vek::xtext_from_string(text.c_str());
    // Even with no words the result is an empty list, not null.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(strings_of(list), expected) << text;
    vek::xwtext wlist = vek::xwtext_from_string(text.c_str());
    std::vector<std::u16string> wexpected;
    for (const std::string& w : expected) wexpected.push_back(yrltest::widen(w));
    EXPECT_EQ(strings_of(wlist), wexpected);
    vek::xar_pblock_free(&list);
    vek::xar_pblock_free(&wlist);
  }
  // A word longer than the 10,000-character buffer the words were once read into.
  std::string long_word(15000, 'w');
  // The 15,000-character word must come back whole.
  vek::xtext list = vek::xtext_from_string((" " + long_word + " x").c_str());
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{long_word, "x"}));
  vek::xar_pblock_free(&list);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(XtextTest, ToXwtextFillsANewOrEmptiedList) {
  vek::xtext list = make_list({"caf\xe9", "x"});
  vek::xwtext wide = nullptr;
  // Converting into a null list creates it with one wide string per narrow string.
  vek::xtext_to_xwtext(list, &wide);
  EXPECT_EQ(strings_of(wide), (std::vector<std::u16string>{u"caf\u00e9", u"x"}));
  vek::xwtext_insert(&wide, -1, u"old");
  // The list now holds three strings; converting again releases them and makes two, so the count
  // of live blocks drops by one.
  int blocks = live_blocks();
  vek::xtext_to_xwtext(list, &wide);
  EXPECT_EQ(strings_of(wide), (std::vector<std::u16string>{u"caf\u00e9", u"x"}));
  EXPECT_EQ(live_blocks(), blocks - 1);  // the old strings were released
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wide);
  EXPECT_EQ(live_blocks(), 0);
}

// Joins elements from start into out, reporting the index of the last one joined and whether all
// remaining elements fitted.
TEST_F(XtextTest, ToStringJoinsWhatFits) {
  vek::xtext list = make_list({"ab", "cd", "ef"});
  struct Case {
    int start;
    const char* sep;
    int size;
    const char* expected;
    // The index of the last element joined, or start - 1 when none was.
    int last;
    // 1 when every element from start to the end was joined, else 0.
    int all;
  };
  // With ", " each element needs 4 bytes, so three need 12 plus the terminator: size 13 joins all,
  // size 12 stops after "cd". Size 4 fits nothing. Starting at 3, at the end, counts as complete;
  // starting at 4 or -1 does not; a null separator acts as an empty one.
  for (Case c : {Case{0, ", ", 100, "ab, cd, ef", 2, 1}, Case{0, ", ", 13, "ab, cd, ef", 2, 1},
                 // Each element counts with its separator, the last one's too.
                 Case{0, ", ", 12, "ab, cd", 1, 0}, Case{1, "-", 100, "cd-ef", 2, 1},
                 Case{0, "", 7, "abcdef", 2, 1}, Case{0, "", 6, "abcd", 1, 0},
                 Case{0, ", ", 4, "", -1, 0}, Case{3, ", ", 10, "", 2, 1},
                 Case{2, nullptr, 10, "ef", 2, 1}, Case{4, ", ", 10, "", 3, 0},
                 Case{-1, ", ", 10, "", -2, 0}}) {
    char out[128];
    // Filling the buffer with 'z' first makes a missing terminator fail the string comparison.
    std::memset(out, 'z', sizeof out);
    int last = 99;
    EXPECT_EQ(vek::xtext_to_string(list, c.start, c.sep, c.size, out, &last), c.all)
        << c.start << " " << c.size;
    EXPECT_STREQ(out, c.expected) << c.start << " " << c.size;
    EXPECT_EQ(last, c.last) << c.start << " " << c.size;
    // Whatever was joined, the result with its terminator fits in size bytes.
    EXPECT_LT(std::strlen(out), static_cast<std::size_t>(c.size));
  }
  vek::xar_pblock_free(&list);
}

// ---------------------------------------------------------------------------------------
// List files

class XtextFileTest : public XtextTest {
 protected:
  // Opens the fixture's path and fails the test, not the program, when the open does not succeed;
  // a null file is returned then.
  vek::PF_File* open(int access, int mode = vek::PFU_TEXT) {
    vek::PF_File* file = nullptr;
    EXPECT_EQ(vek::pfu_fopen(path.c_str(), access, mode, 512, &file), vek::PFU_SUCCESS);
    return file;
  }
  void close(vek::PF_File** file) { EXPECT_EQ(vek::pfu_fclose(file), vek::PFU_SUCCESS); }

  // The file read by a record of its own.
  template <typename Read>
  auto read_with(Read read, int mode) {
    // The file is closed before the list is returned, so each test reads a file that is no longer
    // open.
    vek::PF_File* file = open(vek::PFU_ACCESS_READ, mode);
    auto list = read(file);
    close(&file);
    return list;
  }
  vek::xtext read_list(int mode = vek::PFU_TEXT) { return read_with(vek::xtext_read_file, mode); }
  vek::xwtext read_wlist(int mode = vek::PFU_TEXT) {
    return read_with(vek::xwtext_read_file, mode);
  }

  // dir is declared before path, so it is built first; the initializer of path calls dir.file and
  // would otherwise use an unbuilt member.
  yrltest::TempDir dir;
  std::string path = dir.file("list.txt");
};

TEST_F(XtextFileTest, NarrowListRoundTrip) {
  // The list has an empty line, blanks at both ends and a byte above 0x7f, all of which must
  // survive the write and the read.
  vek::xtext list = make_list({"first line", "", "  blanks kept  ", "caf\xe9"});
  vek::PF_File* file = open(vek::PFU_ACCESS_CREATE_WRITE);
  EXPECT_EQ(vek::xtext_write_file(file, &list), vek::PFU_SUCCESS);
  close(&file);
  // Text files end their lines with CR LF on disk.
  EXPECT_EQ(yrltest::read_file(path), "first line\r\n\r\n  blanks kept  \r\ncaf\xe9\r\n");
  // Reading in text mode strips the CR LF again, so the lines match the originals.
  vek::xtext back = read_list();
  EXPECT_EQ(strings_of(back), strings_of(list));
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&back);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(XtextFileTest, WideListRoundTripInItsNarrowForm) {
  vek::xwtext list = make_wlist({u"caf\u00e9 \u20ac", u"", u"x"});
  // Binary mode writes a bare line feed after each line, and each wide character goes to disk as
  // one byte.
  vek::PF_File* file = open(vek::PFU_ACCESS_CREATE_WRITE, vek::PFU_BINARY);
  EXPECT_EQ(vek::xwtext_write_file(file, &list), vek::PFU_SUCCESS);
  close(&file);
  EXPECT_EQ(yrltest::read_file(path), "caf\xe9 \x80\n\nx\n");
  // Reading back in binary mode turns those bytes into the same wide strings.
  vek::xwtext back = read_wlist(vek::PFU_BINARY);
  EXPECT_EQ(strings_of(back), strings_of(list));
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&back);
}

TEST_F(XtextFileTest, BothReadersKeepALastLineWithoutLineFeed) {
  // In text mode both CR LF and bare LF end a line, and a final line with no line feed is still
  // kept.
  yrltest::write_file(path, "a\r\nb\nlast");
  vek::xtext list = read_list();
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"a", "b", "last"}));
  vek::xwtext wlist = read_wlist();
  EXPECT_EQ(strings_of(wlist), (std::vector<std::u16string>{u"a", u"b", u"last"}));
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wlist);
}

TEST_F(XtextFileTest, EmptyFileGivesAnEmptyList) {
  yrltest::write_file(path, "");
  vek::xtext list = read_list();
  // An empty file gives an empty list, not null.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(vek::xar_count(&list), 0);
  vek::xar_pblock_free(&list);
}

TEST_F(XtextFileTest, LongestLineIsReadAndALongerOneFailsTheRead) {
  std::string longest(9998, 'x');  // 9,999 bytes with its line feed
  yrltest::write_file(path, "a\n" + longest + "\n");
  // A line of 9,999 bytes with its line feed is read in full.
  vek::xtext list = read_list(vek::PFU_BINARY);
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"a", longest}));
  vek::xar_pblock_free(&list);

  // One byte more makes the whole read return null, even though the two short lines before it were
  // read.
  yrltest::write_file(path, "a\nb\n" + longest + "x\n");
  EXPECT_EQ(read_list(vek::PFU_BINARY), nullptr);
  EXPECT_EQ(read_wlist(vek::PFU_BINARY), nullptr);
  EXPECT_EQ(live_blocks(), 0);  // the lines read so far went with the list
}

TEST_F(XtextFileTest, WriteStopsAtTheFirstFailure) {
  vek::xtext list = make_list({"a"});
  // A write on a file opened only for reading returns PFU_TRAP, and the file stays empty.
  vek::PF_File* file = open(vek::PFU_ACCESS_READ);  // not open for writing
  EXPECT_EQ(vek::xtext_write_file(file, &list), vek::PFU_TRAP);
  vek::xwtext wlist = make_wlist({u"a"});
  EXPECT_EQ(vek::xwtext_write_file(file, &wlist), vek::PFU_TRAP);
  close(&file);
  EXPECT_EQ(yrltest::read_file(path), "");
  // Nothing to write succeeds without touching the file.
  vek::xtext empty = nullptr;
  // An empty list writes nothing, so even a null file gives PFU_SUCCESS.
  EXPECT_EQ(vek::xtext_write_file(nullptr, &empty), vek::PFU_SUCCESS);
  vek::xar_pblock_free(&list);
  vek::xar_pblock_free(&wlist);
}

TEST_F(XtextFileTest, ReadingFromNoFileGivesNull) {
  // With no file both readers return null without allocating, as the block count shows.
  EXPECT_EQ(vek::xtext_read_file(nullptr), nullptr);
  EXPECT_EQ(vek::xwtext_read_file(nullptr), nullptr);
  EXPECT_EQ(live_blocks(), 0);
}

}  // namespace
