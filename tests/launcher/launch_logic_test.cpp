// The launcher's decisions on their inputs: start directory, options, quoting of the
// passed-on arguments (checked against the stand-in's Windows command-line splitter),
// environment assignments, temporary names and the key path of a process-id file.
#include "launcher/launch_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/w32/codepage.h"
#include "platform/w32/commandline.h"

namespace {

using trovask::TEXT_SIZE;

// Each char becomes one char16_t of the same value, which suits the ASCII-only text these tests
// pass in.
std::u16string wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Keeps the low byte of each unit up to the first NUL, so wide results can be compared with plain
// std::string expectations.
std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text != u'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

// Each case runs complete_start_directory on a copy of dir against the given current directory; a
// relative name is joined to it with one backslash, as "medium" under "C:\\work" gives
// "C:\\work\\medium".
TEST(StartDirectory, CompletesEachKindOfDirectory) {
  struct Case {
    const char* dir;
    const char* current;  // null: the current directory cannot be read
    const char* expected;
  };
  // Nothing is collapsed when joining: "\\cd" under "C:\\work" keeps both backslashes and gives
  // "C:\\work\\\\cd". With a null current directory a relative name stays as it is, and the call
  // still reports success.
  const Case cases[] = {
      {"C:", "C:\\work", "C:\\"},                   // a bare drive gets its backslash
      {"d:", nullptr, "d:\\"},
      {"\\\\server\\share\\cd", "C:\\work", "\\\\server\\share\\cd"},  // network path
      {"//server/share", "C:\\work", "//server/share"},
      {"/\\server", "C:\\work", "/\\server"},
      {"E:\\cd\\disk1", "C:\\work", "E:\\cd\\disk1"},  // absolute
      {"e:/cd", "C:\\work", "e:/cd"},
      {".", "C:\\work", "C:\\work"},                 // the current directory itself
      {"medium", "C:\\work", "C:\\work\\medium"},   // relative, one directory
      {"..\\cd", "C:\\work", "C:\\work\\..\\cd"},
      {"C:cd", "C:\\work", "C:\\work\\C:cd"},       // drive-relative reads as relative
      {"\\cd", "C:\\work", "C:\\work\\\\cd"},
      {"1:\\cd", "C:\\work", "C:\\work\\1:\\cd"},   // no letter: relative
      {"medium", nullptr, "medium"},                // unreadable current directory
      {".", nullptr, "."},
  };
  for (const Case& c : cases) {
    // The function rewrites dir in place, so each case starts from a fresh TEXT_SIZE buffer
    // holding the input.
    char dir[TEXT_SIZE];
    std::strcpy(dir, c.dir);
    EXPECT_TRUE(trovask::complete_start_directory(dir, c.current)) << c.dir;
    EXPECT_STREQ(dir, c.expected) << c.dir;
  }
}

TEST(StartDirectory, DirectoryThatDoesNotFitIsLeftEmptyNotCut) {
  // A cut directory would name another one; an empty one is refused as unusable.
  std::string current = "C:\\" + std::string(1000, 'c');
  char dir[TEXT_SIZE];
  std::strcpy(dir, std::string(100, 'm').c_str());
  // A hundred 'm's joined to a current directory of over a thousand characters cannot fit. The
  // result is false, and dir is emptied rather than cut.
  EXPECT_FALSE(trovask::complete_start_directory(dir, current.c_str()));
  EXPECT_STREQ(dir, "");
  EXPECT_FALSE(trovask::is_usable_start_directory(dir));
  // A current directory of TEXT_SIZE - 1 characters fills the buffer exactly with its terminator.
  // So "." (which takes the current directory as it is) still fits and comes back unchanged.
  std::string longest(TEXT_SIZE - 1, 'c');
  longest[0] = 'C';
  longest[1] = ':';
  longest[2] = '\\';
  std::strcpy(dir, ".");
  EXPECT_TRUE(trovask::complete_start_directory(dir, longest.c_str()));
  EXPECT_EQ(std::string(dir), longest);
  // The current directory (TEXT_SIZE - 2 characters), plus the joining backslash, plus "m" makes
  // TEXT_SIZE characters, one more than the buffer holds beside its terminator. So the join is
  // refused and dir is emptied.
  std::strcpy(dir, "m");
  EXPECT_FALSE(trovask::complete_start_directory(dir, std::string(TEXT_SIZE - 2, 'c').c_str()));
  EXPECT_STREQ(dir, "");
}

// Usable means a drive letter, a colon and a slash of either kind, or two leading separators of
// either kind. So "//" counts, while "/", "C:" and "1:\\" do not.
TEST(StartDirectory, OnlyAbsoluteAndNetworkDirectoriesAreUsable) {
  struct Case {
    const char* dir;
    bool usable;
  };
  const Case cases[] = {
      {"C:\\", true},  {"z:/x", true},  {"\\\\h\\s", true}, {"//", true},
      {"C:", false},   {"C:x", false},  {"\\x", false},     {"medium", false},
      {"", false},     {"1:\\", false}, {".", false},       {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(trovask::is_usable_start_directory(c.dir), c.usable) << c.dir;
}

TEST(LauncherPath, SplitsAtTheLastBackslashOnly) {
  // Only a backslash splits the path. In u"C:\\cd/x\\trovask.exe" the last one follows the 7
  // characters "C:\\cd/x", so length is 7 and name points just past it. A path with only forward
  // slashes, or with no separator at all, is refused.
  std::size_t length = 0;
  const char16_t* name = nullptr;
  const char16_t path[] = u"C:\\cd/x\\trovask.exe";
  ASSERT_TRUE(trovask::split_launcher_path(path, &length, &name));
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(narrow(name), "trovask.exe");
  EXPECT_FALSE(trovask::split_launcher_path(u"C:/cd/trovask.exe", &length, &name));
  EXPECT_FALSE(trovask::split_launcher_path(u"trovask.exe", &length, &name));
}

// The comparison is exact and case-sensitive: a different case, a trailing blank or a missing
// extension all fail.
TEST(LauncherPath, OnlyTheExactOwnNameMeansUtility) {
  EXPECT_TRUE(trovask::is_utility_name(u"veksetup.exe"));
  EXPECT_FALSE(trovask::is_utility_name(u"VEKSETUP.EXE"));
  EXPECT_FALSE(trovask::is_utility_name(u"Veksetup.exe"));
  EXPECT_FALSE(trovask::is_utility_name(u"veksetup.exe "));
  EXPECT_FALSE(trovask::is_utility_name(u"veksetup"));
  EXPECT_FALSE(trovask::is_utility_name(u""));
}

// The parts of LaunchOptions that the option tests check, flattened into strings and flags.
struct Parsed {
  bool utility;
  std::string lang;  // "" when not given
  std::string passed;
  bool dropped;
};

// argv[0] is a fixed launcher path, so parse_options sees the arguments from index 1 on. The
// pointers are taken only after storage has stopped growing, so none of them dangles. lang reads
// "" unless lang_given is set.
Parsed parse(const std::vector<std::string>& args, bool utility = false) {
  std::vector<std::u16string> storage;
  storage.push_back(u"C:\\cd\\trovask.exe");
  for (const std::string& a : args) storage.push_back(wide(a));
  std::vector<const char16_t*> argv;
  for (const std::u16string& s : storage) argv.push_back(s.c_str());
  trovask::LaunchOptions options;
  options.utility = utility;
  trovask::parse_options(static_cast<int>(argv.size()), argv.data(), &options);
  return {options.utility, options.lang_given ? options.lang : "", options.passed, options.dropped};
}

TEST(Options, LangInAnyCaseSetsLangAndIsNotPassedOn) {
  for (const char* spelling : {"-lang", "-LANG", "-Lang", "-lAnG"}) {
    // passed holds each kept argument with a leading blank, so two kept words give " one two".
    Parsed p = parse({"one", spelling, "de_DE", "two"});
    EXPECT_EQ(p.lang, "LANG=de_DE") << spelling;
    EXPECT_EQ(p.passed, " one two") << spelling;
  }
  // A trailing -lang with no value is neither taken nor passed on. When -lang is given twice, the
  // last value wins.
  Parsed last = parse({"one", "-lang"});
  EXPECT_EQ(last.lang, "");
  EXPECT_EQ(last.passed, " one");
  Parsed twice = parse({"-lang", "fr", "-lang", "ja"});
  EXPECT_EQ(twice.lang, "LANG=ja");
  EXPECT_FALSE(twice.dropped);
  // A value too long for its assignment is not taken cut, and said to be dropped, as an
  // argument that does not fit is; the longest that fits is taken.
  for (std::size_t length : {TEXT_SIZE - 6, TEXT_SIZE - 5, TEXT_SIZE - 1, TEXT_SIZE, 3 * TEXT_SIZE}) {
    SCOPED_TRACE(length);
    std::string value(length, 'l');
    Parsed p = parse({"-lang", value});
    // The assignment is "LANG=" (5 characters) plus the value plus a terminator. So a value of
    // TEXT_SIZE - 6 characters is the longest that fits, and anything longer sets dropped and
    // leaves lang unset.
    bool fits = length <= TEXT_SIZE - 6;
    EXPECT_EQ(p.lang, fits ? "LANG=" + value : "");
    EXPECT_EQ(p.dropped, !fits);
  }
  std::string long_value(TEXT_SIZE - 3, 'l');
  // A later overlong value leaves the earlier "LANG=fr" in place, still sets dropped, and does not
  // swallow the next argument.
  Parsed after = parse({"-lang", "fr", "-lang", long_value, "two"});
  EXPECT_EQ(after.lang, "LANG=fr");
  EXPECT_EQ(after.passed, " two");
  EXPECT_TRUE(after.dropped);
  // Only the exact option, in any case, is taken; "-langx" and its following word are passed on as
  // ordinary arguments.
  EXPECT_EQ(parse({"-langx", "fr"}).passed, " -langx fr");
}

TEST(Options, VekutilSetsUtilityAndKeepsTheNextArgument) {
  // -vekutil in any case is passed on in lower case and sets utility. The argument after it is
  // passed on unparsed, while a later -lang is still taken. A utility flag already set before
  // parsing stays set.
  Parsed p = parse({"word", "-vekutil"});
  EXPECT_TRUE(p.utility);
  EXPECT_EQ(p.passed, " word -vekutil");
  Parsed next = parse({"-VEKUTIL", "after", "-lang", "de"});
  EXPECT_TRUE(next.utility);
  EXPECT_EQ(next.passed, " -vekutil after");
  EXPECT_EQ(next.lang, "LANG=de");
  EXPECT_FALSE(parse({"word"}).utility);
  EXPECT_TRUE(parse({"word"}, true).utility);
}

TEST(Options, ArgumentsThatNeedQuotesAreQuoted) {
  struct Case {
    const char* argument;
    const char* passed;
  };
  // Quotes are added only for an empty argument or one holding a blank, tab or quote. Backslashes
  // are doubled only before a quote, the closing one included. For a\\"b c, two backslashes before
  // the quote become four plus one escaping the quote, five in all.
  const Case cases[] = {
      {"plain", " plain"},
      {"two words", " \"two words\""},
      {"", " \"\""},
      {"tab\there", " \"tab\there\""},
      {"say\"hi\"", " \"say\\\"hi\\\"\""},
      {"C:\\dir\\", " C:\\dir\\"},
      {"C:\\my dir\\", " \"C:\\my dir\\\\\""},
      {"a\\\\\"b c", " \"a\\\\\\\\\\\"b c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(parse({c.argument}).passed, c.passed) << c.argument;
}

// Whatever the arguments, the Windows splitter gives them back from the command line.
TEST(Options, PassedOnArgumentsSplitBackWhole) {
  // The list covers an empty argument, lone quotes, trailing and doubled backslashes, and a
  // leading blank, the cases where the quoting rules differ.
  const std::vector<std::string> args = {"plain", "two words", "", "a\"b", "back\\",
                                         "back\\ space\\", "\\\\\"", "\"", " lead", "x\\\\y z"};
  Parsed p = parse(args);
  // "prog" stands in for the program name, so the split gives count = args + 1, and argument i
  // comes back at argv[i + 1].
  std::u16string line = u"prog" + wide(p.passed);
  int count = 0;
  char16_t** argv = w32::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(argv, nullptr);
  ASSERT_EQ(count, static_cast<int>(args.size()) + 1);
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(narrow(argv[i + 1]), args[i]) << i;
  // The array from CommandLineToArgvW is one allocation and is released with LocalFree.
  w32::LocalFree(argv);
}

TEST(Options, OverlongArgumentsAreDroppedWholeNotCutAndSaidSo) {
  std::string big(600, 'x');
  // " first" plus a blank and 600 x's fits. The quoted "big y" that would come next goes over
  // TEXT_SIZE, so it is skipped whole. "last" still fits after it.
  Parsed p = parse({"first", big, big + " y", "last"});
  // The first big one fits; the quoted second would not, so it is left out whole, and the
  // options say that one was.
  EXPECT_EQ(p.passed, " first " + big + " last");
  EXPECT_LT(p.passed.size(), TEXT_SIZE);
  EXPECT_TRUE(p.dropped);
  // A single argument of TEXT_SIZE characters cannot fit beside its leading blank and terminator.
  EXPECT_TRUE(parse({std::string(TEXT_SIZE, 'w')}).dropped);
  EXPECT_FALSE(parse({"first", big, "last"}).dropped);
}

TEST(Options, NarrowTextIsCutAndTerminated) {
  std::u16string long_text(2000, u'a');
  char buffer[TEXT_SIZE];
  // narrow_text returns false when it has to cut, and still terminates the buffer at TEXT_SIZE - 1
  // characters.
  EXPECT_FALSE(trovask::narrow_text(long_text.c_str(), buffer, sizeof buffer));
  EXPECT_EQ(std::strlen(buffer), TEXT_SIZE - 1);
  EXPECT_TRUE(trovask::narrow_text(u"caf\u00e9 \u4e2d", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "caf\xe9 ?");  // the system code page lacks the last one
}

TEST(Program, PathsWithBlanksAreQuoted) {
  char command[TEXT_SIZE] = "";
  // The program is quoted only when its path holds a blank.
  ASSERT_TRUE(trovask::append_program(command, sizeof command, "C:\\cd\\a.exe"));
  EXPECT_STREQ(command, "C:\\cd\\a.exe");
  command[0] = '\0';
  ASSERT_TRUE(trovask::append_program(command, sizeof command, "C:\\my cd\\a.exe"));
  EXPECT_STREQ(command, "\"C:\\my cd\\a.exe\"");
}

TEST(Program, SetupNamesKeepTheirFormat) {
  char name[TEXT_SIZE];
  // The parts are joined without checking for a trailing separator, so "D:\\" gives a doubled
  // backslash before dsrc. An empty machine type leaves two backslashes before obj. The program
  // name ends in a blank, ready for arguments to be appended.
  ASSERT_TRUE(trovask::setup_program_name("D:\\", "i486_nt", name, sizeof name));
  EXPECT_STREQ(name, "D:\\\\dsrc\\i486_nt\\obj\\veksetup.exe ");
  ASSERT_TRUE(trovask::setup_program_name("C:\\cd", "", name, sizeof name));
  EXPECT_STREQ(name, "C:\\cd\\dsrc\\\\obj\\veksetup.exe ");
  ASSERT_TRUE(trovask::setup_library_name("C:\\cd", "ia64_nt", name, sizeof name));
  EXPECT_STREQ(name, "C:\\cd\\dsrc\\ia64_nt\\obj\\mfc42.dll");
  // A medium path of 1020 characters leaves no room for the rest, so the name is refused.
  EXPECT_FALSE(trovask::setup_program_name(std::string(1020, 'x').c_str(), "i486_nt", name, sizeof name));
}

// Copies the first count entries of list.text.
std::vector<std::string> assignments(const trovask::Assignments& list) {
  return std::vector<std::string>(list.text, list.text + list.count);
}

TEST(Environment, AssignmentsInTheirOrder) {
  trovask::Assignments list;
  trovask::base_assignments("i486_nt", false, "C:\\cd", false, &list);
  EXPECT_EQ(assignments(list), (std::vector<std::string>{"VYN_MACHINE_TYPE=i486_nt", "VS_HELP=0"}));
  // Each call replaces the list rather than appending to it: the second result holds none of the
  // first call's entries.
  trovask::base_assignments("", true, "C:\\cd", true, &list);
  EXPECT_EQ(assignments(list),
            (std::vector<std::string>{"VYN_MACHINE_TYPE=", "VEK_CDHOME=C:\\cd\\",
                                      "DVS_DIRECTORY=C:\\cd\\dsrc", "VS_DIRECTORY=C:\\cd\\dsrc",
                                      "USE_NEW_SELECTION_TRAILING=0"}));
  // VEK_CDHOME gets the medium with a trailing backslash added; the two directory assignments add
  // "\\dsrc" to it instead.
  trovask::medium_assignments("\\\\h\\s", &list);
  EXPECT_EQ(assignments(list),
            (std::vector<std::string>{"VEK_CDHOME=\\\\h\\s\\", "DVS_DIRECTORY=\\\\h\\s\\dsrc",
                                      "VS_DIRECTORY=\\\\h\\s\\dsrc"}));
}

TEST(TempName, ExtensionTurnsIntoPartOfTheName) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // The dot becomes an underscore and ".exe" is appended. A name without a dot just gets ".exe",
  // and a leading dot turns into a leading underscore.
  const Case cases[] = {
      {"C:\\tmp\\vek1A.tmp", "C:\\tmp\\vek1A_tmp.exe"},
      {"C:\\tmp\\veksetup.exe", "C:\\tmp\\veksetup_exe.exe"},
      {"C:\\tmp\\name", "C:\\tmp\\name.exe"},
      {".abc", "_abc.exe"},
      {"ab", "ab.exe"},
  };
  for (const Case& c : cases) {
    char name[TEXT_SIZE];
    std::strcpy(name, c.name);
    EXPECT_TRUE(trovask::finish_temp_program_name(name, sizeof name));
    EXPECT_STREQ(name, c.expected);
  }
}

TEST(KeyPath, LinesBecomeKeysAndCarriageReturnsGo) {
  trovask::KeyPath path;
  trovask::key_path_start(&path);
  // The path starts from "SOFTWARE\\VEK\\VEK.Setup\\". Each newline closes a key with a backslash,
  // and carriage returns are dropped.
  for (char c : std::string("Disk 1\r\nv2\n")) trovask::key_path_add(&path, static_cast<unsigned char>(c));
  EXPECT_STREQ(path.text, "SOFTWARE\\VEK\\VEK.Setup\\Disk 1\\v2\\");
  EXPECT_FALSE(path.overflow);
}

TEST(KeyPath, OverlongPathIsMarkedAndStaysInItsBuffer) {
  trovask::KeyPath path;
  trovask::key_path_start(&path);
  // 400 characters run past KEY_PATH_SIZE. The text stops at KEY_PATH_SIZE - 1 characters with its
  // terminator, and overflow is set.
  for (int i = 0; i < 400; ++i) trovask::key_path_add(&path, 'k');
  EXPECT_TRUE(path.overflow);
  EXPECT_EQ(std::strlen(path.text), trovask::KEY_PATH_SIZE - 1);
}

TEST(StartFailure, TheMessageNamesTheProgramAndTheReason) {
  const struct {
    unsigned long code;
    bool too_long;
    const char* reason;
  } rows[] = {
      {2, false, "the program does not exist"},
      {3, false, "its folder does not exist"},
      {5, false, "it cannot be run (a folder, or access denied)"},
      {193, false, "it is not a program"},
      {206, false, "its name is too long"},
      {1455, false, "Windows error 1455"},
      {0, true, "the command line is longer than 1023 characters"},
      {2, true, "the command line is longer than 1023 characters"},
  };
  for (const auto& row : rows) {
    char text[2 * trovask::TEXT_SIZE];
    trovask::start_failure_text(text, sizeof text, "C:\\cd\\veksetup.exe", false, row.too_long,
                                row.code);
    EXPECT_EQ(std::string(text),
              std::string("Failed to start VEK.Setup. Could not start C:\\cd\\veksetup.exe: ") +
                  row.reason + ".")
        << row.code;
  }
  // A program name that was cut says so, and the longest text fits the buffer.
  std::string name(trovask::TEXT_SIZE - 1, 'n');
  char text[2 * trovask::TEXT_SIZE];
  // The cut flag adds "..." after the name. A 2 * TEXT_SIZE buffer holds the longest name together
  // with the longest reason.
  trovask::start_failure_text(text, sizeof text, name.c_str(), true, true, 0);
  EXPECT_EQ(std::string(text), "Failed to start VEK.Setup. Could not start " + name +
                                   "...: the command line is longer than 1023 characters.");
}

}  // namespace
