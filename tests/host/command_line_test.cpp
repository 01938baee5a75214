// yrlhost's command line, read without starting anything.
#include "host/program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the yrlhost command-line parser by feeding it argument lists and checking the
// HostCommandLine and error text it fills. parse puts the program name in front of each list and
// passes argc and argv as main would, so the tests give only options. The first test sets every
// option, then parses nothing into the same object to show that a parse resets each field to its
// default rather than keeping earlier values. Repeated --refuse and --save options build lists in
// order, and a table covers --help and each kind of bad argument, with a fresh line and error per
// case.
bool parse(std::vector<const char*> args, yrlhost::HostCommandLine& line, std::string& error) {
  args.insert(args.begin(), "yrlhost");
  return yrlhost::host_command_line_parse(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(HostCommandLine, EveryOptionSetsItsPartOfTheSession) {
  yrlhost::HostCommandLine line;
  std::string error;
  // The first --lang value, " +6", has a leading space and a plus sign and still counts as a whole
  // number; the later --lang 1 then replaces it.
  ASSERT_TRUE(parse({"--plugin", "p.so", "--version", "24", "--build", "2002200", "--lang", " +6",
                     "--context", "-3", "--text-dir", "text", "--scenario", "s.txt", "--lang", "1",
                     "--svg", "pictures"},
                    line, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(line.options.plugin_path, "p.so");
  EXPECT_EQ(line.options.version, "24");
  EXPECT_EQ(line.options.build, "2002200");
  EXPECT_EQ(line.options.language, 1) << "the last one given counts";
  EXPECT_EQ(line.options.context, -3);
  EXPECT_EQ(line.options.text_dir, "text");
  EXPECT_EQ(line.scenario_path, "s.txt");
  // A single --svg sets both the pictures flag and the directory.
  EXPECT_TRUE(line.pictures);
  EXPECT_EQ(line.svg_dir, "pictures");
  EXPECT_FALSE(line.help);
  // Nine option/value pairs make 18 arguments, plus the program name makes 19: args keeps the
  // whole argv, program name first.
  EXPECT_EQ(line.options.args.size(), 19u);
  EXPECT_EQ(line.options.args.front(), "yrlhost");

  // Nothing given: the session defaults and the embedded scenario.
  ASSERT_TRUE(parse({}, line, error));
  // Compared against session_defaults() rather than literals, so the test follows any change to
  // the defaults.
  const yrlhost::SessionOptions defaults = yrlhost::session_defaults();
  EXPECT_EQ(line.options.plugin_path, defaults.plugin_path);
  EXPECT_EQ(line.options.text_dir, defaults.text_dir);
  EXPECT_EQ(line.scenario_path, "");
  EXPECT_FALSE(line.pictures);
}

// Refusals, saves and the counts of calls: each --refuse and --save adds one more.
TEST(HostCommandLine, RefusalsSavesAndCounts) {
  yrlhost::HostCommandLine line;
  std::string error;
  // Each --refuse value is split at the colon into a host-function key and a call number, e.g.
  // "vynmsg_print_plus:12" gives key vynmsg_print_plus and call 12.
  ASSERT_TRUE(parse({"--refuse", "VynMdlCurrentGet_v:3", "--save", "a.drw", "--refuse", "vynmsg_print_plus:12",
                     "--refuse-next", "1", "--save", "b.drw", "--call-counts", "counts", "--user-actions", "0"},
                    line, error))
      << error;
  ASSERT_EQ(line.refusals.size(), 2u);
  EXPECT_EQ(line.refusals[0].key, "VynMdlCurrentGet_v");
  EXPECT_EQ(line.refusals[0].call, 3);
  EXPECT_EQ(line.refusals[1].key, "vynmsg_print_plus");
  EXPECT_EQ(line.refusals[1].call, 12);
  EXPECT_EQ(line.refuse_next, 1);
  EXPECT_EQ(line.save_paths, (std::vector<std::string>{"a.drw", "b.drw"}));
  EXPECT_EQ(line.call_counts_path, "counts");
  EXPECT_EQ(line.user_actions, 0);

  ASSERT_TRUE(parse({}, line, error));
  EXPECT_TRUE(line.refusals.empty());
  EXPECT_EQ(line.refuse_next, 0);
  // user_actions defaults to -1, which keeps "not given" apart from the explicit 0 accepted above.
  EXPECT_EQ(line.user_actions, -1);
}

TEST(HostCommandLine, HelpEndsTheReadingAndBadArgumentsAreNamed) {
  // read is the expected return value, help the expected flag, and error the exact expected text,
  // which is empty when the parse succeeds.
  struct Case {
    std::vector<const char*> args;
    bool read;
    bool help;
    const char* error;
  } cases[] = {
      {{"--lang", "2", "--help", "--bogus"}, true, true, ""},
      {{"--plugin", "--help"}, true, false, ""},  // a value, not the option
      {{"--bogus", "--help"}, false, false, "unknown option: --bogus"},
      {{"-h"}, false, false, "unknown option: -h"},
      {{"--context"}, false, false, "missing value after: --context"},
      {{"--lang", "x1"}, false, false, "not a whole number: x1"},
      {{"--lang", "2147483648"}, false, false, "not a whole number: 2147483648"},
      {{"--context", ""}, false, false, "not a whole number: "},
      {{"--refuse", "VynMdlCurrentGet_v"}, false, false, "not KEY:N with N from 1: VynMdlCurrentGet_v"},
      {{"--refuse", "VynMdlCurrentGet_v:0"}, false, false, "not KEY:N with N from 1: VynMdlCurrentGet_v:0"},
      {{"--refuse", "VynMdlCurrentGet_v:x"}, false, false, "not KEY:N with N from 1: VynMdlCurrentGet_v:x"},
      {{"--refuse", "VynMdlCurrentGet:2"}, false, false, "no host function has the key: VynMdlCurrentGet"},
      {{"--refuse", ":2"}, false, false, "no host function has the key: "},
      {{"--refuse-next", "-1"}, false, false, "below 0: -1"},
      {{"--user-actions", "-2"}, false, false, "below 0: -2"},
      {{"--save"}, false, false, "missing value after: --save"},
  };
  for (const Case& c : cases) {
    yrlhost::HostCommandLine line;
    std::string error;
    // Each case's error text is streamed with a failure, so a failing row names itself. In the
    // table, --help ends the reading, so a --bogus after it is never seen, but one before it
    // fails. After --plugin, "--help" is taken as the plugin path. "-h" is not an alias.
    // 2147483648 overflows int and is rejected like "x1". --refuse wants N of at least 1 and a key
    // that names a host function exactly.
    EXPECT_EQ(parse(c.args, line, error), c.read) << c.error;
    EXPECT_EQ(line.help, c.help) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
