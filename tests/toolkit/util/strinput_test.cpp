// The message, input, model-name and file utilities.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "platform/w32/codepage.h"
#include "platform/w32/fault_testing.h"
#include "platform/w32/path.h"
#include "platform/w32/volume.h"
#include "platform/w32/volume_testing.h"
#include "runtime/text/lang.h"
#include "tests/support/console_capture.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/platform/iconv_reference.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/toolkit_test.h"
#include "tests/toolkit/util/util_host_rows.h"
#include "toolkit/api/app_api.h"
#include "toolkit/testreport/testreport.h"
#include "toolkit/testreport/testreport_testing.h"
#include "toolkit/util/strinput.h"

namespace {

using utiltest::script;

class StrinputTest : public yrltest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    table_options.extra = utiltest::input_rows();
    bind_table();
  }
  static const std::pair<std::u16string, std::string> please_answer;
};

const std::pair<std::u16string, std::string> StrinputTest::please_answer = {
    u"gen_msg.txt", "UTIL Please answer Y or N : "};

TEST_F(StrinputTest, MsgPrintShowsTheKeyOfThePrefixsMessageFile) {
  int count = 3;
  EXPECT_EQ(VynUtilMsgPrint("yrlform", "USER %0s", "text", &count), 0);
  ASSERT_EQ(script().messages.size(), 1u);
  EXPECT_EQ(script().messages[0].first, u"yrlform_msg.txt");
  EXPECT_EQ(script().messages[0].second, "USER %0s");
  // A prefix too long for the file-name buffer is cut, the suffix kept.
  std::string long_prefix(400, 'p');
  EXPECT_EQ(VynUtilMsgPrint(long_prefix.c_str(), "K"), 0);
  std::u16string file = script().messages[1].first;
  EXPECT_EQ(file.size(), 259u);
  EXPECT_EQ(file.substr(file.size() - 8), u"_msg.txt");
}

TEST_F(StrinputTest, YesnoGetTakesTheFirstCharacterOfTheAnswer) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::u16string>> answers;
    const char* default_text;
    int expected;
    std::size_t reminders;  // "please answer Y or N" messages
  };
  const std::optional<std::u16string> nothing;
  const Case cases[] = {
      {"yes", {u"yes"}, "N", 1, 0},
      {"lower n", {u"n"}, "Y", 0, 0},
      {"No", {u"No"}, "Y", 0, 0},
      {"asks again", {u"maybe", u"?", u"y"}, "N", 1, 2},
      {"nothing: default Y", {nothing}, "Y", 1, 0},
      {"nothing: default y", {nothing}, "yes", 1, 0},
      {"nothing: default n", {nothing}, "n", 0, 0},
      {"empty answer: default", {u""}, "Y", 1, 0},
      {"nothing: null default", {nothing}, nullptr, 0, 0},
      {"nothing: unusable default", {nothing}, "x", 0, 0},
      {"nothing: empty default", {nothing}, "", 0, 0},
      {"garbage then nothing", {u"q", nothing}, "Y", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script() = utiltest::Script();
    script().strings.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(VynUtilYesnoGet(c.default_text), c.expected);
    using Messages = std::vector<std::pair<std::u16string, std::string>>;
    EXPECT_EQ(script().messages, Messages(c.reminders, please_answer));
    for (int max_length : script().string_max_lengths) EXPECT_EQ(max_length, 4);
  }
}

TEST_F(StrinputTest, YesnoGetGivesUpOnEndlessUnusableAnswers) {
  for (int i = 0; i < 1000; ++i) script().strings.push_back(u"what");
  EXPECT_EQ(VynUtilYesnoGet("y"), 1);
  EXPECT_EQ(script().string_max_lengths.size(), std::size_t{VYN_UTIL_YESNO_ATTEMPTS});
  script().strings.clear();
  for (int i = 0; i < 1000; ++i) script().strings.push_back(u"what");
  EXPECT_EQ(VynUtilYesnoGet(nullptr), 0);
}

TEST_F(StrinputTest, NumberInputTakesTheAnswerOrTheDefault) {
  int range[2] = {0, 10};
  int out = -1, fallback = 4;
  script().ints = {7, std::nullopt, std::nullopt};
  EXPECT_EQ(VynUtilIntGet(range, nullptr, &out), 1);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(VynUtilIntGet(range, &fallback, &out), 1);
  EXPECT_EQ(out, 4);
  out = -1;
  EXPECT_EQ(VynUtilIntGet(range, nullptr, &out), 0);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(VynUtilIntGet(range, &fallback, nullptr), 0);

  double d = -1, d_fallback = 0.25;
  script().doubles = {2.5, std::nullopt, std::nullopt};
  EXPECT_EQ(VynUtilDoubleGet(nullptr, nullptr, &d), 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(VynUtilDoubleGet(nullptr, &d_fallback, &d), 1);
  EXPECT_EQ(d, 0.25);
  d = -1;
  EXPECT_EQ(VynUtilDoubleGet(nullptr, nullptr, &d), 0);
  EXPECT_EQ(d, -1);
}

TEST_F(StrinputTest, StringInputKeepsEveryCharacterAndStaysWithinMaxLength) {
  VynWchar out[8];
  std::memset(out, 0xAB, sizeof out);
  script().strings = {u"\u4e2d\u6587 ok", u"much too long", std::nullopt, std::nullopt,
                      std::nullopt};
  EXPECT_EQ(VynUtilStringGet(out, nullptr, 7), 1);
  EXPECT_EQ(std::u16string(out), u"\u4e2d\u6587 ok");
  EXPECT_EQ(VynUtilStringGet(out, nullptr, 7), 1);
  EXPECT_EQ(std::u16string(out), u"much to");
  // The default is cut to the room given for an answer.
  EXPECT_EQ(VynUtilStringGet(out, u"default text", 7), 1);
  EXPECT_EQ(std::u16string(out), u"default");
  EXPECT_EQ(VynUtilStringGet(out, u"\u0101b", 7), 1);
  EXPECT_EQ(std::u16string(out), u"\u0101b");
  EXPECT_EQ(VynUtilStringGet(out, nullptr, 7), 0);
  EXPECT_EQ(std::u16string(out), u"\u0101b");
  EXPECT_EQ(script().string_max_lengths, std::vector<int>(5, 7));
  EXPECT_EQ(VynUtilStringGet(out, u"x", 0), 0);
  EXPECT_EQ(VynUtilStringGet(nullptr, u"x", 7), 0);
}

TEST_F(StrinputTest, StringInputFromAHostThatFillsTheWholeTextStaysWithinMaxLength) {
  VynWchar out[16];
  for (VynWchar& unit : out) unit = u'#';
  script().strings = {u"much too long"};
  script().strings_fill_whole = true;  // eight characters, no terminator
  EXPECT_EQ(VynUtilStringGet(out, nullptr, 7), 1);
  EXPECT_EQ(std::u16string(out), u"much to");
  EXPECT_EQ(std::u16string(out + 8, 8), std::u16string(8, u'#'));
}

TEST_F(StrinputTest, ModelnameGetGivesTheCurrentModelsNameAndTypeLowerCased) {
  VynMdl drawing = reinterpret_cast<VynMdl>(std::uintptr_t{0x4000});
  script().current = drawing;
  script().name = u"PLATE_01";
  script().type = u"DRW";
  VynMdl model = nullptr;
  char name[VYN_UTIL_MODELNAME_SIZE], type[VYN_UTIL_MODELNAME_SIZE];
  EXPECT_EQ(VynUtilModelnameGet(&model, name, type), name);
  EXPECT_EQ(model, drawing);
  EXPECT_STREQ(name, "plate_01");
  EXPECT_STREQ(type, "drw");

  // A given model is not replaced by the current one; either output may be left out.
  VynMdl part = reinterpret_cast<VynMdl>(std::uintptr_t{0x5000});
  script().name = std::u16string(32, u'N');  // the whole field, no terminator
  EXPECT_EQ(VynUtilModelnameGet(&part, name, nullptr), name);
  EXPECT_EQ(part, reinterpret_cast<VynMdl>(std::uintptr_t{0x5000}));
  EXPECT_EQ(std::string(name), std::string(31, 'n'));
  EXPECT_EQ(VynUtilModelnameGet(&part, nullptr, type), nullptr);
  EXPECT_STREQ(type, "drw");
  EXPECT_EQ(script().data_asked_for, std::vector<VynMdl>({drawing, part, part}));
}

TEST_F(StrinputTest, ModelnameGetFailsWithoutAModelOrItsData) {
  char name[VYN_UTIL_MODELNAME_SIZE] = "untouched";
  VynMdl model = nullptr;
  script().current_status = VYN_TK_E_NOT_FOUND;
  EXPECT_EQ(VynUtilModelnameGet(&model, name, nullptr), nullptr);
  script().current_status = VYN_TK_GENERAL_ERROR;
  EXPECT_EQ(VynUtilModelnameGet(&model, name, nullptr), nullptr);
  EXPECT_TRUE(script().data_asked_for.empty());

  script().current_status = 0;
  script().current = reinterpret_cast<VynMdl>(std::uintptr_t{0x4000});
  script().data_status = VYN_TK_BAD_INPUTS;
  EXPECT_EQ(VynUtilModelnameGet(&model, name, nullptr), nullptr);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(VynUtilModelnameGet(nullptr, name, nullptr), nullptr);
}

TEST_F(StrinputTest, ModelnameGetHandsItsHostCallsToTheTestCallReport) {
  testreport_testing_reset();
  {
    yrltest::TempDir dir;
    yrltest::ScopedEnv env("R_VYNDEV_REGRESS", "no_crash");
    env.set("VYNTOOL_LOG_DIR", dir.path().c_str());
    ASSERT_EQ(VynTestRunmodeGet(), VYN_TEST_RUNMODE_REPORT);
    VynTestErrlogOpen("utilreport", "25", "2003100");
    script().current = reinterpret_cast<VynMdl>(std::uintptr_t{0x4000});
    script().name = u"p";
    VynMdl model = nullptr;
    char name[VYN_UTIL_MODELNAME_SIZE];
    EXPECT_EQ(VynUtilModelnameGet(&model, name, nullptr), name);
    model = nullptr;
    script().current_status = VYN_TK_E_NOT_FOUND;
    EXPECT_EQ(VynUtilModelnameGet(&model, name, nullptr), nullptr);
    VynTestErrlogClose();
    std::string log = yrltest::read_file(dir.file("utilreport.log"));
    for (auto [function, status] : {std::pair{"VynMdlCurrentGet()", 0},
                                    std::pair{"VynMdlDataGet()", 0},
                                    std::pair{"VynMdlCurrentGet()", -4}}) {
      char line[128];
      std::snprintf(line, sizeof line, "%-37s %-37.37s% -d\n", function, "VynUtilModelnameGet()",
                    status);
      EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    }
  }
  testreport_testing_reset();
}

// ---- Files

class StrfileTest : public yrltest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    bind_table();
    strings = yrlhost::host_array_make(0, sizeof(VynWchar*));
  }
  void TearDown() override {
    VynWstringArrayFree(&strings);
    ToolkitTest::TearDown();
  }
  void add(const std::u16string& text) {
    VynWchar* pointer = const_cast<VynWchar*>(text.c_str());
    ASSERT_EQ(VynWstringArrayObjectAdd(&strings, -1, 1, &pointer), 0);
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> result;
    for (int i = 0; i < yrlhost::host_array_size(strings); ++i)
      result.emplace_back(static_cast<VynWchar**>(strings)[i]);
    return result;
  }
  static std::u16string wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }
  VynArray strings = nullptr;
  yrltest::TempDir dir;
};

TEST_F(StrfileTest, WritesEachStringAsALine) {
  add(u"TOP");
  add(u"");
  add(u"caf\u00e9");
  std::u16string path = wide(dir.file("views.txt"));
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
  EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "TOP\n\ncaf\xe9\n");
}

TEST_F(StrfileTest, ReadsLinesOfUpToEightyCharactersKeepingTheNewline) {
  std::string long_line(170, 'x');
  yrltest::write_file(dir.file("in.txt"), "FRONT\n" + long_line + "\ncaf\xe9");
  std::u16string path = wide(dir.file("in.txt"));
  EXPECT_EQ(VynUtilFileToWstringArray(path.c_str(), &strings), 0);
  EXPECT_EQ(texts(), std::vector<std::u16string>({u"FRONT\n", std::u16string(80, u'x'),
                                                  std::u16string(80, u'x'), u"xxxxxxxxxx\n",
                                                  u"caf\u00e9"}));
}

TEST_F(StrfileTest, AFileThatCannotBeOpenedGivesMinusOne) {
  std::u16string missing = wide(dir.file("no/such/dir/file.txt"));
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, missing.c_str()), -1);
  EXPECT_EQ(VynUtilFileToWstringArray(missing.c_str(), &strings), -1);
  EXPECT_TRUE(texts().empty());
}

TEST_F(StrfileTest, FailuresOfTheHostArrayAreReturned) {
  VynWchar* plain[1] = {nullptr};
  std::u16string path = wide(dir.file("out.txt"));
  EXPECT_EQ(VynUtilWstringArrayToFile(plain, path.c_str()), -2);
  EXPECT_EQ(yrltest::read_file(dir.file("out.txt")), "");

  yrltest::write_file(dir.file("in.txt"), "a\nb\nc\n");
  std::u16string in = wide(dir.file("in.txt"));
  yrlhost::call_log_fail_on_call("VynWstringArrayObjectAdd_v", 2, VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(VynUtilFileToWstringArray(in.c_str(), &strings), VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(texts(), std::vector<std::u16string>({u"a\n"}));
}

// Every regular file below a directory, as paths relative to it.
std::vector<std::string> files_below(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every entry of a directory (links as themselves), sorted.
std::vector<std::string> entries_of(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StrfileTest, AWriteThatFailsLeavesTheFileAsItWasAndNoOther) {
  for (int i = 0; i < 5; ++i) add(std::u16string(200, u'a' + i));
  std::u16string path = wide(dir.file("out.txt"));
  // A new file and one that exists; the disk takes 100 bytes a file.
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    if (exists) yrltest::write_file(dir.file("out.txt"), "old\n");
    VynError status;
    {
      yrltest::FileSizeLimit limit(100);
      status = VynUtilWstringArrayToFile(strings, path.c_str());
    }
    EXPECT_EQ(status, VYN_TK_GENERAL_ERROR);
    EXPECT_EQ(files_below(dir.path()), exists ? std::vector<std::string>{"out.txt"}
                                              : std::vector<std::string>{});
    if (exists) {
      EXPECT_EQ(yrltest::read_file(dir.file("out.txt")), "old\n");
    }
  }
  // With room, the file is replaced whole.
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
  EXPECT_EQ(yrltest::read_file(dir.file("out.txt")).size(), 5u * 201u);
  EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"out.txt"});
}

std::string mode_text(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

std::string mode_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "none";
  return mode_text(st.st_mode & 07777);
}

// The write of "FRONT" and "TOP" over the 0600 file views.txt, for the fault sweeps:
// after each run the file keeps its old text unless the answer is 0, and then holds the
// new one whole; its mode stays either way. A temporary file that stays must be named on
// the console; *left_behind counts them.
yrltest::SweepOp views_write(const char* label, VynArray strings, const yrltest::TempDir& dir,
                             const std::u16string& path, long* left_behind) {
  yrltest::SweepOp op;
  op.label = label;
  op.setup = [&dir] {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    yrltest::write_file(dir.file("views.txt"), "old\n");
    chmod(dir.file("views.txt").c_str(), 0600);
  };
  op.run = [strings, &path] { return VynUtilWstringArrayToFile(strings, path.c_str()); };
  op.check = [&dir, left_behind](const yrltest::SweepRun& run) {
    EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), run.result == 0 ? "FRONT\nTOP\n" : "old\n")
        << run.why;
    EXPECT_EQ(mode_of(dir.file("views.txt")), "0600") << run.why;
    for (const std::string& file : files_below(dir.path())) {
      if (file == "views.txt") continue;
      ++*left_behind;
      EXPECT_NE(run.output.find(file + ": temporary file left behind"), std::string::npos)
          << run.why << ": " << file << " stays unnamed; console: " << run.output;
    }
  };
  return op;
}

// Each call the write makes, failed in turn (a full disk, a denied access, a write cut
// short): nothing is lost or half-written, and no temporary file stays. Then two
// refusals in a row, the second on the way back from the first: still none stays, as a
// removal refused once is tried again (ATemporaryFileThatCannotBeRemovedIsNamed refuses
// both tries).
TEST_F(StrfileTest, EveryFailingCallOfAWriteIsAnError) {
  add(u"FRONT");
  add(u"TOP");
  std::u16string path = wide(dir.file("views.txt"));
  long left_behind = 0;
  yrltest::SweepOp op = views_write("string array to file", strings, dir, path, &left_behind);
  auto calls = yrltest::sweep_faults(op);
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.first);
  for (const char* call : {"GetFileAttributesW", "_wstat", "GetFileSecurityW", "GetTempFileNameW",
                           "CreateFileW", "SetFileSecurityW", "WriteFile", "FlushFileBuffers",
                           "CloseHandle", "MoveFileExW"})
    EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
  EXPECT_EQ(left_behind, 0);
  op.label = "string array to file, two faults";
  EXPECT_GT(yrltest::sweep_fault_pairs(op), 0);
  EXPECT_EQ(left_behind, 0);

  // A close that fails is a failed write, even after every line went out: the old file
  // stays. (Each refused CloseHandle in turn; the one of the written file answers -1.)
  bool refused_close_seen = false;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    yrltest::write_file(dir.file("views.txt"), "old\n");
    w32::fault_testing_fail_on_call("CloseHandle", n, w32::ERROR_ACCESS_DENIED);
    VynError status = VynUtilWstringArrayToFile(strings, path.c_str());
    w32::fault_testing_reset();
    EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), status == 0 ? "FRONT\nTOP\n" : "old\n");
    refused_close_seen = refused_close_seen || status == VYN_TK_GENERAL_ERROR;
  }
  EXPECT_TRUE(refused_close_seen);

  // A read that fails is no end of the file.
  w32::fault_testing_fail_on_call("ReadFile", 1, w32::ERROR_ACCESS_DENIED);
  EXPECT_EQ(VynUtilFileToWstringArray(path.c_str(), &strings), VYN_TK_GENERAL_ERROR);
  w32::fault_testing_reset();
}

// Each call the read makes, failed in turn: a read that does not get every line is no
// success.
TEST_F(StrfileTest, EveryFailingCallOfAReadIsAnError) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(60, static_cast<char>('a' + i % 26)) + "\n";
  yrltest::write_file(dir.file("in.txt"), text);
  std::u16string path = wide(dir.file("in.txt"));
  yrltest::SweepOp op;
  op.label = "file to string array";
  op.setup = [&] { yrltest::write_file(dir.file("in.txt"), text); };
  op.run = [&] {
    VynWstringArrayFree(&strings);
    strings = yrlhost::host_array_make(0, sizeof(VynWchar*));
    return VynUtilFileToWstringArray(path.c_str(), &strings);
  };
  op.vanishing = [&] { return dir.file("in.txt"); };
  op.check = [&](const yrltest::SweepRun& run) {
    if (run.result == 0) {
      std::string read;
      for (const std::u16string& line : texts()) read += std::string(line.begin(), line.end());
      EXPECT_EQ(read, text) << run.why;
    }
  };
  auto calls = yrltest::sweep_faults(op);
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.first);
  for (const char* call : {"_wfopen", "ReadFile"})
    EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
}

// Names that name no file (nothing, a drive, a folder, delimiters alone, a folder's
// dots, a character no file name holds, a host-less network name) are refused for
// writing and reading, and nothing is made on the drive.
TEST_F(StrfileTest, NamesOfNoFileAreRefused) {
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  std::filesystem::create_directories(drive.file("sub"));
  add(u"line");
  for (const std::u16string& name :
       {std::u16string(), std::u16string(u"D:"), std::u16string(u"D:\\"), std::u16string(u"D:\\\\\\"),
        std::u16string(u"D:///"), std::u16string(u"D:\\."), std::u16string(u"D:\\.."),
        std::u16string(u"D:\\sub"), std::u16string(u"D:\\sub\\"), std::u16string(u"D:\\sub\\..\\.."),
        std::u16string(u"D:\\a:b.txt"), std::u16string(u"D:\\a\u0001.txt"), std::u16string(u"\\\\\\\\")}) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, name.c_str()), VYN_TK_GENERAL_ERROR);
    int before = yrlhost::host_array_size(strings);
    EXPECT_EQ(VynUtilFileToWstringArray(name.c_str(), &strings), VYN_TK_GENERAL_ERROR);
    EXPECT_EQ(yrlhost::host_array_size(strings), before);
    EXPECT_EQ(entries_of(drive.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty(drive.file("sub")));
  }
}

// A name whose narrow form does not fit is refused whole, never cut (a cut name names
// another file), on a drive of its own. One of 259 bytes fits.
TEST_F(StrfileTest, NamesThatDoNotFitAreRefused) {
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  const std::string a(100, 'a'), b(100, 'b');
  std::filesystem::create_directories(drive.file(a + "/" + b));
  add(u"line");
  const std::string fits = "D:\\" + a + "\\" + b + "\\" + std::string(50, 'c') + ".txt";
  ASSERT_EQ(fits.size(), 259u);
  std::u16string name = wide(fits);
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, name.c_str()), 0);
  EXPECT_EQ(VynUtilFileToWstringArray(name.c_str(), &strings), 0);
  EXPECT_EQ(texts().back(), u"line\n");
  const std::string written = a + "/" + b + "/" + std::string(50, 'c') + ".txt";
  EXPECT_EQ(files_below(drive.path()), std::vector<std::string>{written});

  // One more character, or many, and nothing is written or read.
  for (std::size_t extra : {std::size_t{1}, std::size_t{300}}) {
    SCOPED_TRACE(extra);
    std::u16string longer = wide("D:\\" + a + "\\" + b + "\\" + std::string(50 + extra, 'c') + ".txt");
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, longer.c_str()), VYN_TK_BAD_INPUTS);
    int before = yrlhost::host_array_size(strings);
    EXPECT_EQ(VynUtilFileToWstringArray(longer.c_str(), &strings), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(yrlhost::host_array_size(strings), before);
    EXPECT_EQ(files_below(drive.path()), std::vector<std::string>{written});
  }
}

// A name that fits in a folder whose name leaves no room for a temporary file's beside
// it is written all the same (the temporary file is made higher up the drive), and
// replaced whole.
TEST_F(StrfileTest, AShortNameInAFolderWithALongNameIsWritten) {
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  const std::string folder(120, 'f'), inner(124, 'g');
  std::filesystem::create_directories(drive.file(folder + "/" + inner));
  const std::string name = "D:\\" + folder + "\\" + inner + "\\a.txt";
  ASSERT_EQ(name.size(), 254u);  // "D:\\<folder>\\<inner>\\yrlXXXX.tmp" would not fit
  add(u"line");
  for (const char* old_text : {"", "old\n"}) {
    SCOPED_TRACE(old_text);
    if (*old_text) yrltest::write_file(drive.file(folder + "/" + inner + "/a.txt"), old_text);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, wide(name).c_str()), 0);
    EXPECT_EQ(yrltest::read_file(drive.file(folder + "/" + inner + "/a.txt")), "line\n");
    EXPECT_EQ(files_below(drive.path()), std::vector<std::string>{folder + "/" + inner + "/a.txt"});
  }
}

TEST_F(StrfileTest, LongStringsAreWrittenWholeAndAFolderIsNotReplaced) {
  add(std::u16string(600, u'x'));
  add(u"caf\u00e9");
  std::u16string path = wide(dir.file("long.txt"));
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
  EXPECT_EQ(yrltest::read_file(dir.file("long.txt")), std::string(600, 'x') + "\ncaf\xe9\n");

  std::filesystem::create_directories(dir.file("folder/inside"));
  std::u16string folder = wide(dir.file("folder"));
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, folder.c_str()), VYN_TK_GENERAL_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder/inside")));
  std::u16string slash = wide(dir.file("folder/"));
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, slash.c_str()), VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"long.txt"});
}

// A name whose narrow form in the session's encoding names another file (a character
// held only as another character's byte) is refused for writing and reading, whatever
// the other file is; the other file, written under its own name, stays as it was.
TEST_F(StrfileTest, NamesWithoutAnExactNarrowFormAreRefusedInEverySession) {
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  std::filesystem::create_directories(drive.file("work/inner"));
  struct Case {
    int language;
    std::u16string lossy;  // converts, but to the narrow name of twin's file
    std::u16string twin;
  };
  const Case cases[] = {
      // U+00A5 becomes 0x5C, a backslash: one name inside "inner" climbs to the root.
      {vek::LANG_JAPANESE, u"D:\\work\\inner\\x\u00A5..\u00A5..\u00A5..\u00A5victim.txt",
       u"D:\\victim.txt"},
      // U+0080 shares byte 0x80 with the euro sign.
      {vek::LANG_ENGLISH, u"D:\\work\\a\u0080.txt", u"D:\\work\\a\u20AC.txt"},
      // U+00E0 becomes 0xE0, which reads back as alef.
      {vek::LANG_HEBREW, u"D:\\work\\a\u00E0.txt", u"D:\\work\\a\u05D0.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    vek::set_language(c.language);
    VynArray old_lines = yrlhost::host_array_make(0, sizeof(VynWchar*));
    VynWchar* keep = const_cast<VynWchar*>(u"keep");
    ASSERT_EQ(VynWstringArrayObjectAdd(&old_lines, -1, 1, &keep), 0);
    ASSERT_EQ(VynUtilWstringArrayToFile(old_lines, c.twin.c_str()), 0);
    VynWstringArrayFree(&old_lines);
    std::vector<std::string> before = files_below(drive.path());
    std::vector<std::string> contents;
    for (const std::string& file : before) contents.push_back(yrltest::read_file(drive.file(file)));

    VynArray lines = yrlhost::host_array_make(0, sizeof(VynWchar*));
    VynWchar* replaced = const_cast<VynWchar*>(u"replaced");
    ASSERT_EQ(VynWstringArrayObjectAdd(&lines, -1, 1, &replaced), 0);
    EXPECT_EQ(VynUtilWstringArrayToFile(lines, c.lossy.c_str()), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(VynUtilFileToWstringArray(c.lossy.c_str(), &lines), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(yrlhost::host_array_size(lines), 1);
    VynWstringArrayFree(&lines);
    EXPECT_EQ(files_below(drive.path()), before);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(yrltest::read_file(drive.file(before[i])), contents[i]) << before[i];

    // The twin's own name reads what it holds.
    VynArray read = yrlhost::host_array_make(0, sizeof(VynWchar*));
    EXPECT_EQ(VynUtilFileToWstringArray(c.twin.c_str(), &read), 0);
    ASSERT_EQ(yrlhost::host_array_size(read), 1);
    EXPECT_EQ(std::u16string(static_cast<VynWchar**>(read)[0]), u"keep\n");
    VynWstringArrayFree(&read);
  }
}

// More lines than a stream buffer holds: a write refused part-way, among many, is a
// failed write even though later ones go through.
TEST_F(StrfileTest, ARefusedWriteAmongManyLinesIsAnError) {
  for (int i = 0; i < 400; ++i) add(std::u16string(99, static_cast<char16_t>(u'a' + i % 26)));
  std::u16string path = wide(dir.file("many.txt"));
  ASSERT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
  long writes = w32::fault_testing_calls("WriteFile");
  ASSERT_GT(writes, 2);
  for (long n : {1L, writes / 2, writes - 1}) {
    SCOPED_TRACE(n);
    yrltest::write_file(dir.file("many.txt"), "old\n");
    w32::fault_testing_reset();
    w32::fault_testing_fail_on_call("WriteFile", static_cast<int>(n), w32::ERROR_DISK_FULL);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), VYN_TK_GENERAL_ERROR);
    w32::fault_testing_reset();
    std::string text = yrltest::read_file(dir.file("many.txt"));
    EXPECT_TRUE(text == "old\n") << text.size() << " bytes";
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"many.txt"});
  }
}

// The file that replaces another has its mode, so that a private file stays private.
TEST_F(StrfileTest, TheReplacementKeepsTheModeOfTheFileItReplaces) {
  add(u"new");
  std::u16string path = wide(dir.file("kept.txt"));
  for (unsigned mode : {0600u, 0640u, 0604u, 0660u, 0755u, 0200u}) {
    SCOPED_TRACE(mode_text(mode));
    yrltest::write_file(dir.file("kept.txt"), "old\n");
    ASSERT_EQ(chmod(dir.file("kept.txt").c_str(), mode), 0);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
    struct stat after {};
    ASSERT_EQ(stat(dir.file("kept.txt").c_str(), &after), 0);
    EXPECT_EQ(mode_text(after.st_mode & 07777), mode_text(mode));
    ASSERT_EQ(chmod(dir.file("kept.txt").c_str(), 0600), 0);
    EXPECT_EQ(yrltest::read_file(dir.file("kept.txt")), "new\n");
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"kept.txt"});
  }
  // A volume that keeps no access (no mode to give) is written all the same.
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  ASSERT_TRUE(w32::volume_testing_set_drive('D', w32::DRIVE_FIXED, "FAT32", nullptr, nullptr));
  yrltest::write_file(drive.file("fat.txt"), "old\n");
  ASSERT_EQ(chmod(drive.file("fat.txt").c_str(), 0600), 0);
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, u"D:\\fat.txt"), 0);
  EXPECT_EQ(yrltest::read_file(drive.file("fat.txt")), "new\n");
  w32::volume_testing_reset();

  // A process that may give files away keeps their owner and group too.
  const passwd* other = getpwnam("nobody");
  if (geteuid() != 0 || !other) return;
  yrltest::write_file(dir.file("kept.txt"), "old\n");
  ASSERT_EQ(chown(dir.file("kept.txt").c_str(), other->pw_uid, other->pw_gid), 0);
  ASSERT_EQ(chmod(dir.file("kept.txt").c_str(), 0640), 0);
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), 0);
  struct stat after {};
  ASSERT_EQ(stat(dir.file("kept.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, other->pw_uid);
  EXPECT_EQ(after.st_gid, other->pw_gid);
  EXPECT_EQ(mode_text(after.st_mode & 07777), "0640");
  EXPECT_EQ(yrltest::read_file(dir.file("kept.txt")), "new\n");
}

// When the target (or its access) cannot be read, or its access cannot be given to the
// replacement, the target is not replaced (the replacement would be readable by others); an owner that cannot be
// given away (no privilege) is no failure.
TEST_F(StrfileTest, WhenTheAccessCannotBeKeptTheFileIsNotReplaced) {
  add(u"new");
  std::u16string path = wide(dir.file("private.txt"));
  struct Case {
    const char* call;
    int nth;
    VynError status;
  };
  const Case cases[] = {
      {"GetFileAttributesW", 1, VYN_TK_GENERAL_ERROR},  // whether it is there at all
      {"_wstat", 1, VYN_TK_GENERAL_ERROR},              // what it is, and its names
      {"GetFileSecurityW", 1, VYN_TK_GENERAL_ERROR},  // its size
      {"GetFileSecurityW", 2, VYN_TK_GENERAL_ERROR},  // the descriptor
      {"SetFileSecurityW", 1, VYN_TK_NO_ERROR},       // owner and group
      {"SetFileSecurityW", 2, VYN_TK_GENERAL_ERROR},  // the access
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
    yrltest::write_file(dir.file("private.txt"), "old\n");
    ASSERT_EQ(chmod(dir.file("private.txt").c_str(), 0600), 0);
    w32::fault_testing_fail_on_call(c.call, c.nth, w32::ERROR_ACCESS_DENIED);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), c.status);
    w32::fault_testing_reset();
    struct stat after {};
    ASSERT_EQ(stat(dir.file("private.txt").c_str(), &after), 0);
    EXPECT_EQ(mode_text(after.st_mode & 07777), "0600");
    EXPECT_EQ(yrltest::read_file(dir.file("private.txt")), c.status == 0 ? "new\n" : "old\n");
    EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"private.txt"});
  }
}

// A symbolic link is refused: the link stays a link, what it leads to keeps its text,
// and a dangling link makes no file where it points.
TEST_F(StrfileTest, ASymbolicLinkIsRefusedAndLeftAsItWas) {
  add(u"new");
  yrltest::write_file(dir.file("real.txt"), "old\n");
  std::filesystem::create_symlink("real.txt", dir.file("link.txt"));
  std::filesystem::create_symlink("absent.txt", dir.file("dangling.txt"));
  for (const char* name : {"link.txt", "dangling.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, wide(dir.file(name)).c_str()),
              VYN_TK_GENERAL_ERROR);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name)));
    EXPECT_EQ(yrltest::read_file(dir.file("real.txt")), "old\n");
    EXPECT_EQ(entries_of(dir.path()),
              (std::vector<std::string>{"dangling.txt", "link.txt", "real.txt"}));
  }
  EXPECT_EQ(std::filesystem::read_symlink(dir.file("link.txt")), "real.txt");
  // Reading follows the link.
  EXPECT_EQ(VynUtilFileToWstringArray(wide(dir.file("link.txt")).c_str(), &strings), 0);
  EXPECT_EQ(texts().back(), u"old\n");
}

// Runs body in a child process as the unprivileged user "nobody", with the extra groups
// given; the child's exit code (body's answer + 4), or -1 when it did not end by itself.
int as_nobody(const passwd* nobody, const std::vector<gid_t>& groups, const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    alarm(10);
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0)
      _exit(99);
    _exit(body() + 4);
  }
  int wait_status = 0;
  if (waitpid(child, &wait_status, 0) != child || !WIFEXITED(wait_status)) return -1;
  return WEXITSTATUS(wait_status);
}

// A folder below /tmp (which every user may search), removed however the test ends.
struct SharedFolder {
  char path[32] = "/tmp/yrl-strfile-XXXXXX";
  bool made = mkdtemp(path) != nullptr;
  ~SharedFolder() {
    if (made) std::filesystem::remove_all(path);
  }
  // Gives the folder mode, puts the file name holding "old\n" with file_mode in it, and
  // maps drive to the folder; the file's full name.
  std::string hold(mode_t mode, const char* name, mode_t file_mode, char drive) const {
    const std::string file = std::string(path) + "/" + name;
    yrltest::write_file(file, "old\n");
    EXPECT_EQ(chmod(path, mode), 0);
    EXPECT_EQ(chmod(file.c_str(), file_mode), 0);
    EXPECT_TRUE(w32::w32_set_drive(drive, path));
    return file;
  }
};

// A user who may write a folder but not a file in it (another's) gets -1 and the file
// stays whole; a new file of their own in that folder is written. Runs where the test
// can become the unprivileged user "nobody".
TEST_F(StrfileTest, AFileTheCallerMayNotWriteIsNotReplaced) {
  const passwd* other = getpwnam("nobody");
  if (geteuid() != 0 || !other) GTEST_SKIP() << "needs root and the user nobody";
  SharedFolder folder;
  ASSERT_TRUE(folder.made);
  const std::string owned = folder.hold(0777, "owned.txt", 0644, 'D');
  add(u"new");
  EXPECT_EQ(as_nobody(other, {}, [&] { return VynUtilWstringArrayToFile(strings, u"D:\\owned.txt"); }),
            VYN_TK_GENERAL_ERROR + 4);
  EXPECT_EQ(as_nobody(other, {}, [&] { return VynUtilWstringArrayToFile(strings, u"D:\\mine.txt"); }),
            4);
  struct stat after {};
  ASSERT_EQ(stat(owned.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(yrltest::read_file(owned), "old\n");
  EXPECT_EQ(entries_of(folder.path), (std::vector<std::string>{"mine.txt", "owned.txt"}));

  // A file the user may write, in a folder they may not write: no temporary file can be
  // made beside it, so it is not replaced.
  SharedFolder closed;
  ASSERT_TRUE(closed.made);
  const std::string open_file = closed.hold(0755, "open.txt", 0666, 'E');
  EXPECT_EQ(as_nobody(other, {}, [&] { return VynUtilWstringArrayToFile(strings, u"E:\\open.txt"); }),
            VYN_TK_GENERAL_ERROR + 4);
  EXPECT_EQ(yrltest::read_file(open_file), "old\n");
  EXPECT_EQ(mode_of(open_file), "0666");
  EXPECT_EQ(entries_of(closed.path), std::vector<std::string>{"open.txt"});
}

// A file shared through its group, replaced by a member of that group who may not give
// it to its owner: the replacement keeps the group and the mode, so that the group's
// members may still read and write it.
TEST_F(StrfileTest, AGroupFileReplacedByAMemberKeepsItsGroup) {
  const passwd* other = getpwnam("nobody");
  if (geteuid() != 0 || !other) GTEST_SKIP() << "needs root and the user nobody";
  const uid_t owner = 23456;  // ids that no account here uses
  const gid_t group = 23457;
  SharedFolder folder;
  ASSERT_TRUE(folder.made);
  const std::string shared = folder.hold(0770, "shared.txt", 0660, 'D');
  ASSERT_EQ(chown(folder.path, owner, group), 0);
  ASSERT_EQ(chown(shared.c_str(), owner, group), 0);
  add(u"new");
  EXPECT_EQ(as_nobody(other, {group}, [&] { return VynUtilWstringArrayToFile(strings, u"D:\\shared.txt"); }),
            4);
  struct stat after {};
  ASSERT_EQ(stat(shared.c_str(), &after), 0);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(mode_text(after.st_mode & 07777), "0660");
  EXPECT_EQ(yrltest::read_file(shared), "new\n");
  EXPECT_EQ(entries_of(folder.path), std::vector<std::string>{"shared.txt"});
}

// What holds no content to replace, a pipe's name (a FIFO) and a device, is refused at
// once, without waiting for a reader at the pipe's other end, and stays as it was. Run in
// a child that an alarm ends, so that a wait fails the test instead of hanging it.
TEST_F(StrfileTest, APipeOrADeviceAsTheTargetIsRefusedWithoutWaiting) {
  add(u"new");
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0640), 0);
  std::vector<std::string> names = {"pipe"};
  // A device node (the numbers of /dev/null) where the test may make one.
  if (mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("null");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::u16string path = wide(dir.file(name));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(5);
      _exit(VynUtilWstringArrayToFile(strings, path.c_str()) + 4);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
    EXPECT_EQ(WEXITSTATUS(wait_status), VYN_TK_GENERAL_ERROR + 4);
  }
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (names.size() > 1) {
    ASSERT_EQ(lstat(dir.file("null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(entries_of(dir.path()), names);
}

// A file with a second name (a hard link) is refused: replacing it would cut the link,
// and the other name would keep the old text. Both names keep it, and stay one file.
TEST_F(StrfileTest, AFileWithOtherNamesIsRefusedAndEveryNameKeepsItsText) {
  add(u"new");
  yrltest::write_file(dir.file("views.txt"), "old\n");
  ASSERT_EQ(link(dir.file("views.txt").c_str(), dir.file("other.txt").c_str()), 0);
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, wide(dir.file("views.txt")).c_str()),
            VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "old\n");
  EXPECT_EQ(yrltest::read_file(dir.file("other.txt")), "old\n");
  struct stat a {}, b {};
  ASSERT_EQ(stat(dir.file("views.txt").c_str(), &a), 0);
  ASSERT_EQ(stat(dir.file("other.txt").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string>{"other.txt", "views.txt"}));
  // With its other name gone, it is replaced.
  ASSERT_EQ(unlink(dir.file("other.txt").c_str()), 0);
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, wide(dir.file("views.txt")).c_str()), 0);
  EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "new\n");
}

// A read-only target is refused before anything is made, also for a process that the
// system lets write anything (root here): no temporary file stays, however often it is
// tried. One made read-only while it is replaced (just before its access is read, so that
// the temporary file takes that access) refuses the replacement, and the read-only
// temporary file is removed all the same.
TEST_F(StrfileTest, AReadOnlyTargetLeavesNoTemporaryFile) {
  add(u"new");
  const std::u16string path = wide(dir.file("views.txt"));
  yrltest::write_file(dir.file("views.txt"), "old\n");
  ASSERT_EQ(chmod(dir.file("views.txt").c_str(), 0444), 0);
  w32::fault_testing_reset();
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(w32::fault_testing_calls("GetTempFileNameW"), 0) << "a temporary file was made";
  EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "old\n");
  EXPECT_EQ(mode_of(dir.file("views.txt")), "0444");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"views.txt"});

  ASSERT_EQ(chmod(dir.file("views.txt").c_str(), 0644), 0);
  std::string target = dir.file("views.txt");
  auto lock = [](void* data) { chmod(static_cast<std::string*>(data)->c_str(), 0444); };
  ASSERT_TRUE(w32::fault_testing_hook_call("GetFileSecurityW", 1, lock, &target));
  yrltest::ConsoleCapture console;
  EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), VYN_TK_GENERAL_ERROR);
  w32::fault_testing_reset();
  EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "old\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"views.txt"});
  EXPECT_EQ(console.out(), "");
}

// In a Japanese session the narrow form of a name is EUC, which the system's narrow calls
// would read in its own code page as another name (the twin: "あ" in EUC is "､｢" in 932
// and "¤¢" in 1252, glibc's iconv says). Whatever the system's code page, the name the
// caller gave is written and read, and the twin's file stays as it was; likewise a
// Latin name of an English session on a Japanese system.
TEST_F(StrfileTest, ANameOfTheSessionNamesItsOwnFileWhateverTheSystemsCodePage) {
  yrltest::TempDir drive;
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  struct Case {
    int language;
    const char* session_encoding;  // iconv's name of the session's narrow form
    w32::UINT system;
    std::u16string name;
  };
  const Case cases[] = {
      {vek::LANG_JAPANESE, "EUC-JP", 932, u"\u3042.txt"},
      {vek::LANG_JAPANESE, "EUC-JP", 1252, u"\u3042.txt"},
      {vek::LANG_JAPANESE, "EUC-JP", 932, u"\u8868\u30BD.txt"},  // 0x5C trail bytes in 932
      {vek::LANG_ENGLISH, "CP1252", 932, u"caf\u00E9.txt"},
      {vek::LANG_ENGLISH, "CP1252", 1252, u"caf\u00E9.txt"},
  };
  for (const Case& c : cases) {
    const std::string disk = *yrltest::run_iconv("UTF-8", "UTF-16LE",
                                                 std::string(reinterpret_cast<const char*>(c.name.data()),
                                                             c.name.size() * 2));
    SCOPED_TRACE(disk + " in code page " + std::to_string(c.system));
    std::filesystem::remove_all(drive.path());
    std::filesystem::create_directories(drive.path());
    vek::set_language(c.language);
    ASSERT_TRUE(w32::set_system_code_page(c.system));
    // The file the system's code page would read the session's narrow form as.
    const std::string session = *yrltest::iconv_encode(c.session_encoding, c.name);
    const std::optional<std::string> twin =
        yrltest::run_iconv("UTF-8", ("CP" + std::to_string(c.system)).c_str(), session);
    std::vector<std::string> expected = {disk};
    if (twin && *twin != disk) {
      yrltest::write_file(drive.file(*twin), "keep\n");
      expected.push_back(*twin);
    }
    std::sort(expected.begin(), expected.end());
    VynArray lines = yrlhost::host_array_make(0, sizeof(VynWchar*));
    VynWchar* text = const_cast<VynWchar*>(u"new");
    ASSERT_EQ(VynWstringArrayObjectAdd(&lines, -1, 1, &text), 0);
    const std::u16string name = u"D:\\" + c.name;
    EXPECT_EQ(VynUtilWstringArrayToFile(lines, name.c_str()), 0);
    EXPECT_EQ(yrltest::read_file(drive.file(disk)), "new\n");
    if (twin && *twin != disk) {
      EXPECT_EQ(yrltest::read_file(drive.file(*twin)), "keep\n");
    }
    EXPECT_EQ(entries_of(drive.path()), expected);
    // Read back by the same name: its own lines.
    VynWstringArrayFree(&lines);
    lines = yrlhost::host_array_make(0, sizeof(VynWchar*));
    EXPECT_EQ(VynUtilFileToWstringArray(name.c_str(), &lines), 0);
    ASSERT_EQ(yrlhost::host_array_size(lines), 1);
    EXPECT_EQ(std::u16string(static_cast<VynWchar**>(lines)[0]), u"new\n");
    VynWstringArrayFree(&lines);
  }
}

// When the replacement and then the removal of the temporary file are both refused, the
// answer is -1, the target keeps its text, and the temporary file left beside it is
// named on the console.
TEST_F(StrfileTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  add(u"new");
  std::u16string path = wide(dir.file("views.txt"));
  // The first refusal, at each step after the temporary file is made, and what the
  // temporary file then holds.
  struct Case {
    const char* call;
    int nth;
    const char* left_text;
  };
  const Case cases[] = {
      {"MoveFileExW", 1, "new\n"},   // the replacement
      {"SetFileSecurityW", 2, ""},   // the access given to it
      {"CreateFileW", 1, ""},        // its opening
      {"WriteFile", 1, nullptr},     // a line written to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    yrltest::write_file(dir.file("views.txt"), "old\n");
    ASSERT_EQ(chmod(dir.file("views.txt").c_str(), 0600), 0);
    yrltest::ConsoleCapture console;
    w32::fault_testing_fail_on_call(c.call, c.nth, w32::ERROR_ACCESS_DENIED);
    // Its removal, and the removal tried again once it may be written.
    w32::fault_testing_fail_calls("DeleteFileW", 1, 2, w32::ERROR_ACCESS_DENIED);
    EXPECT_EQ(VynUtilWstringArrayToFile(strings, path.c_str()), VYN_TK_GENERAL_ERROR);
    w32::fault_testing_reset();
    EXPECT_EQ(yrltest::read_file(dir.file("views.txt")), "old\n");
    EXPECT_EQ(mode_of(dir.file("views.txt")), "0600");
    std::vector<std::string> files = files_below(dir.path());
    ASSERT_EQ(files.size(), 2u);
    const std::string& left = files[0] == "views.txt" ? files[1] : files[0];
    // "yrl", one to four hexadecimal digits, ".tmp".
    EXPECT_TRUE(std::regex_match(left, std::regex("yrl[0-9A-F]{1,4}\\.tmp"))) << left;
    if (c.left_text) {
      EXPECT_EQ(yrltest::read_file(dir.file(left)), c.left_text);
    }
    EXPECT_NE(console.out().find(left + ": temporary file left behind"), std::string::npos)
        << console.out();
  }
}

}  // namespace
