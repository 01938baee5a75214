// Search paths per search group, files found and opened through them, and the error
// log "msgerror.txt".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "fileaccess/core/objtype.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/serious_reports.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ascii_text.h"

namespace {

// Reads every byte up to EOF and then closes the stream, so a caller must not use or close it
// again.
std::string read_stream(std::FILE* stream) {
  std::string text;
  int c;
  while ((c = std::fgetc(stream)) != EOF) text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

// Each test starts with two new, empty subdirectories, "one" and "two", under its own temporary
// directory; the tests register them as search paths.
class SpgPaths : public yrltest::FileaccessTest {
 protected:
  void SetUp() override {
    FileaccessTest::SetUp();
    first_ = dir_.path() + "/one";
    second_ = dir_.path() + "/two";
    ASSERT_EQ(::mkdir(first_.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(second_.c_str(), 0777), 0);
  }
  yrltest::TempDir dir_;
  std::string first_, second_;
};

// Only groups 1 to 7 accept a path: 0, 8 and -1 are refused, as are a null path and one of 260
// characters, while 259 still fits.
TEST_F(SpgPaths, OnlyTheSevenGroupsTakePathsThatFit) {
  struct Case {
    int group;
    std::u16string path;
    bool null_path;
    int result;
  } cases[] = {
      {0, u"C:\\a", false, 0},
      {8, u"C:\\a", false, 0},
      {-1, u"C:\\a", false, 0},
      {1, u"", true, 0},
      {1, std::u16string(260, u'a'), false, 0},
      {1, std::u16string(259, u'a'), false, 1},
      {7, u"C:\\a", false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vek::add_spgpath_to_array(c.group, c.null_path ? nullptr : c.path.c_str()),
              c.result)
        << c.group << " " << c.path.size();
  }
}

// b.prt lies in both paths of group 3, and the first path added gives the answer; d.prt exists
// only as a directory and so is not found.
TEST_F(SpgPaths, TheFirstPathOfTheGroupThatHoldsTheFileWins) {
  yrltest::write_file(second_ + "/a.prt", "second");
  yrltest::write_file(first_ + "/b.prt", "first");
  yrltest::write_file(second_ + "/b.prt", "second");
  ASSERT_EQ(::mkdir((first_ + "/d.prt").c_str(), 0777), 0);
  // The first path without a delimiter at its end, the second with one.
  ASSERT_EQ(vek::add_spgpath_to_array(3, yrltest::widen(first_).c_str()), 1);
  ASSERT_EQ(vek::add_spgpath_to_array(3, yrltest::widen(second_ + "/").c_str()), 1);
  ASSERT_EQ(vek::add_spgpath_to_array(4, yrltest::widen(first_).c_str()), 1);

  struct Case {
    const char* name;
    int group;
    int found;
    std::string where;
  } cases[] = {
      {"a.prt", 3, 1, second_ + "/a.prt"},
      {"b.prt", 3, 1, first_ + "\\b.prt"},
      {"a.prt", 4, 0, ""},
      {"d.prt", 3, 0, ""},  // a directory is no file
      {"c.prt", 3, 0, ""},
      {"a.prt", 5, 0, ""},  // a group without paths
      {"a.prt", 9, 0, ""},
  };
  for (const Case& c : cases) {
    // The buffer is filled in advance, so the check can show that a failed search leaves it as it
    // was.
    VynWchar out[260] = u"untouched";
    EXPECT_EQ(vek::search_for_spg_file(yrltest::widen(c.name).c_str(), c.group, out), c.found)
        << c.name << " in " << c.group;
    EXPECT_EQ(yrltest::narrow(out), c.found ? c.where : "untouched") << c.name;
  }
  // With no buffer, the search still answers whether the file was found; a null name always gives
  // 0.
  EXPECT_EQ(vek::search_for_spg_file(u"a.prt", 3, nullptr), 1);
  EXPECT_EQ(vek::search_for_spg_file(nullptr, 3, nullptr), 0);
}

TEST_F(SpgPaths, AJoinedNameThatWouldNotFitIsSkipped) {
  yrltest::write_file(second_ + "/a.prt", "x");
  // 255 characters of path, with the delimiter and "a.prt" 261.
  std::string deep = first_ + "/" + std::string(254 - first_.size(), 'd');
  ASSERT_EQ(deep.size(), 255u);
  ASSERT_EQ(vek::add_spgpath_to_array(2, yrltest::widen(deep).c_str()), 1);
  ASSERT_EQ(vek::add_spgpath_to_array(2, yrltest::widen(second_).c_str()), 1);
  VynWchar out[260];
  // The deep path joined to "a.prt" would be 261 characters, so it is skipped and the second path
  // finds the file.
  EXPECT_EQ(vek::search_for_spg_file(u"a.prt", 2, out), 1);
  EXPECT_EQ(yrltest::narrow(out), second_ + "\\a.prt");
}

TEST_F(SpgPaths, OpenTakesTheNameThenTheSearchAndReportsWhatItCannotFind) {
  yrltest::InTempDir here;
  yrltest::write_file(second_ + "/found.txt", "by search");
  yrltest::write_file(here.path() + "/local.txt", "here");
  ASSERT_EQ(vek::add_spgpath_to_array(1, yrltest::widen(second_).c_str()), 1);
  yrltest::ConsoleCapture console;

  // The bare name is tried first, relative to here.path(), and only then the search paths of group
  // 1; the last argument, 1, asks for a report if nothing is found.
  std::FILE* local = vek::open_spg_file(u"local.txt", 1, 1);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(read_stream(local), "here");
  std::FILE* found = vek::open_spg_file(u"found.txt", 1, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(read_stream(found), "by search");
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(vek::errors_in_file(), 0);

  // Not found without report: silent, nothing logged.
  EXPECT_EQ(vek::open_spg_file(u"missing.txt", 1, 0), nullptr);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(yrltest::read_file(here.path() + "/msgerror.txt"), "");

  // With report: the console line and the log entry, the log closed again.
  EXPECT_EQ(vek::open_spg_file(u"missing.txt", 1, 1), nullptr);
  // A report writes one console line and one log entry, and the count of errors in the file
  // becomes 1.
  EXPECT_EQ(console.out(), "Could not find file missing.txt\n");
  EXPECT_EQ(vek::errors_in_file(), 1);
  // Group 2 has no paths in this test, yet the failure is still logged.
  EXPECT_EQ(vek::open_spg_file(u"gone.txt", 2, 1), nullptr);
  // Each entry follows a "\nFile Not Found:\n" header, and both show when the file is read back,
  // so the log was closed after each write.
  EXPECT_EQ(yrltest::read_file(here.path() + "/msgerror.txt"),
            "\nFile Not Found:\nCould not find file missing.txt\n"
            "\nFile Not Found:\nCould not find file gone.txt\n");
  vek::msg_reset_error();
  EXPECT_EQ(vek::errors_in_file(), 0);
}

TEST_F(SpgPaths, TheLogAppendsAcrossClosesAndKeepsItsOwnFlag) {
  yrltest::InTempDir here;
  yrltest::write_file(here.path() + "/msgerror.txt", "old\n");
  // The log keeps the existing "old\n" and appends each message behind it.
  EXPECT_EQ(vek::msg_append_error(u"one\n"), 1);
  EXPECT_EQ(vek::msg_append_error(u"two\n"), 1);
  vek::msg_close_error();
  vek::msg_close_error();  // closing a closed log does nothing
  // Reopening after a close appends again rather than truncating.
  EXPECT_EQ(vek::msg_append_error(u"three\n"), 1);
  vek::msg_close_error();
  EXPECT_EQ(yrltest::read_file(here.path() + "/msgerror.txt"), "old\none\ntwo\nthree\n");
  EXPECT_EQ(vek::errors_in_file(), 1);
  // A null message writes nothing and returns 0.
  EXPECT_EQ(vek::msg_append_error(nullptr), 0);
}

TEST_F(SpgPaths, ALogThatCannotBeOpenedIsReportedOnceAndFailsQuietlyAfter) {
  yrltest::InTempDir here;
  // A directory of that name keeps the log from being opened.
  ASSERT_EQ(::mkdir((here.path() + "/msgerror.txt").c_str(), 0777), 0);
  yrltest::SeriousReports reports;
  EXPECT_EQ(vek::msg_append_error(u"one"), 0);
  EXPECT_EQ(vek::errors_in_file(), 1);
  EXPECT_EQ(vek::msg_append_error(u"two"), 0);
  EXPECT_EQ(vek::msg_append_error(u"three"), 0);
  // Three failed appends give a single serious report.
  ASSERT_EQ(reports.lines().size(), 1u);
  // The system report adds the name of the last system error.
  EXPECT_EQ(reports.lines()[0].rfind("msg_append_error:  Cannot open file to log errors!", 0), 0u)
      << reports.lines()[0];
  // Once the log can be made it is written.
  ASSERT_EQ(::rmdir((here.path() + "/msgerror.txt").c_str()), 0);
  // Once the directory is removed, the next append creates the file and writes the message to it.
  EXPECT_EQ(vek::msg_append_error(u"four"), 1);
  vek::msg_close_error();
  EXPECT_EQ(yrltest::read_file(here.path() + "/msgerror.txt"), "four");
}

}  // namespace
