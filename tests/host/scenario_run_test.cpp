// What yrlhost reports after a scenario.
#include "host/script/scenario_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/api/host_behaviours.h"
#include "host/files/file_set.h"
#include "host/plugin/host_table.h"
#include "host/plugin/plugin_session.h"
#include "host/script/scenario.h"
#include "host/store/models.h"
#include "host/ui/ui.h"
#include "host/util/events.h"
#include "host/util/utf16.h"
#include "tests/host/feature_test.h"
#include "tests/host/host_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs a scenario; its exit code, and its report added to report.
int run_scenario(const yrlhost::Scenario& scenario, std::string& report) {
  std::FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return -1;
  int code = yrlhost::scenario_run(scenario, out);
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) report += static_cast<char>(c);
  std::fclose(out);
  return code;
}

// Runs a scenario whose user does nothing but the check; its exit code, and its report
// in report.
int run_check(std::function<void()> check, std::string& report) {
  yrlhost::Scenario scenario;
  yrlhost::ScriptAction action;
  action.run = std::move(check);
  scenario.actions.push_back(action);
  return run_scenario(scenario, report);
}

class ScenarioRun : public yrltest::HostTest {
 protected:
  // The report of a run that passes.
  static std::string run(std::function<void()> check) {
    std::string text;
    EXPECT_EQ(run_check(std::move(check), text), 0);
    return text;
  }
};

// Calls of functions without behaviour are listed after the run, each key once; a run
// without any lists none. yrlhost keeps no record of each call, and needs none for this.
TEST_F(ScenarioRun, TheReportListsTheFunctionsThatAnsweredNotAvailable) {
  yrlhost::call_log_keep_records(false);
  // Catalogue rows that nothing calls, so that they stay without behaviour; both take
  // three argument words.
  const std::vector<win_export_entry> table = yrlhost::host_table_build();
  using ThreeWords = VynError (*)(int, VynWord, VynWord, VynWord);
  auto remove = reinterpret_cast<ThreeWords>(yrlhost::host_table_find(table, "VynElemtreeElementRemove_v"));
  auto to_strings =
      reinterpret_cast<ThreeWords>(yrlhost::host_table_find(table, "VynValueArrayToWstringArray_v"));
  std::string report = run([&] {
    EXPECT_EQ(remove(1, 0, 0, 0), VYN_TK_NOT_IMPLEMENTED);
    EXPECT_EQ(to_strings(1, 0, 0, 0), VYN_TK_NOT_IMPLEMENTED);
    EXPECT_EQ(remove(1, 0, 0, 0), VYN_TK_NOT_IMPLEMENTED);
  });
  const std::string tail =
      "not available:\n  VynElemtreeElementRemove_v\n  VynValueArrayToWstringArray_v\n"
      "script failures: 0\n";
  ASSERT_GE(report.size(), tail.size()) << report;
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;

  yrlhost::host_testing_reset();
  report = run([] {});
  EXPECT_EQ(report.find("not available"), std::string::npos) << report;
}

// Fault: a failure named the action but not its line, so one mistake buried itself under
// the failures that followed it; a comment holding a quote refused the scenario. Every
// failure names the line of its action ("after line N" when the script ran dry after it),
// the report names the first failure after the count, and a comment is skipped whatever
// it holds. A save tells what it left behind (a kept old file it could not remove) with
// the reason.
TEST_F(ScenarioRun, EachFailureNamesItsLineAndTheReportTheFirst) {
  yrltest::TempDir temp;
  const std::string saved = temp.file("demo.drw");
  yrltest::write_file(saved, "the old file\n");
  const std::string text =
      "# a comment with a \"quote\n"
      "drawing DEMO\n"
      "\n"
      "press yrlabout CloseButton\n"
      "  # an indented comment\n"
      "menu NoMenu NoButton\n"
      "save " + saved + "\n";
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse(text, "", scenario, error)) << error;
  // Last, a dialog that waits for a user the script no longer has.
  yrlhost::ScriptAction about;
  about.run = [] {
    int status = 0;
    ASSERT_EQ(yrlhost::Behaviour<yrlhost::HostApi::VynUIDialogCreate>::run(
                  1, "yrlabout", "yrlabout", yrlhost::ui_default_resource_dir().c_str()),
              0);
    ASSERT_EQ(yrlhost::Behaviour<yrlhost::HostApi::VynUIDialogActivate>::run(1, "yrlabout", &status), 0);
  };
  scenario.actions.push_back(about);
  // The save's last step, removing the old file's second name, fails.
  yrlhost::file_set_failure_testing_set(5);
  std::string report;
  EXPECT_EQ(run_scenario(scenario, report), 1);
  const std::string first = "line 4: nothing waits for the user's action \"press yrlabout CloseButton\"";
  EXPECT_EQ(yrlhost::script_take_failures(),
            (std::vector<std::string>{first, "line 6: menu NoMenu / NoButton: no menu \"NoMenu\"",
                                      "after line 6: the script ran dry while dialog \"yrlabout\" waits for the user"}));
  EXPECT_NE(report.find("  script failure: " + first + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nscript failures: 3\nfirst failure: " + first + "\n"), std::string::npos) << report;
  // The message box's texts, a line each.
  EXPECT_NE(report.find("  dialog yrlabout shown: About Yrlform\n    Yrlform\n    3-D part models from 2-D drawings\n"),
            std::string::npos)
      << report;
  const std::size_t said = report.find("  saved DEMO to " + saved + "; " + saved + ".");
  ASSERT_NE(said, std::string::npos) << report;
  EXPECT_NE(report.find(".old is left, the old " + saved + " (Input/output error)\n", said), std::string::npos) << report;
}

// Fault: a scenario's text reached the report as it stood: ESC and BEL went to the
// terminal, bytes that are no UTF-8 into the report, and a line of 10 MB gave a report of
// 50 MB (the line five times). The report shows each byte of a control character or of
// no character as \xHH, cuts a line past 4096 bytes of its text and says how much it cut,
// and names an action as the scenario wrote it (its quotes kept).
TEST_F(ScenarioRun, TheReportShowsUnprintableBytesEscapedAndCutsLongLines) {
  // The longest line a scenario takes.
  const std::string huge(yrlhost::scenario_line_max - 10, 'A');
  // The drawing's name, too, as the events and the models show it.
  const std::string text = "drawing \"DE\x1bMO\"\n"
                           "menu \"a\x1b[31mred\x07\" \"b\xff\xfe\xc2\x9b\"\n"
                           "  press Dlg \"x y\"  \n"
                           "menu \"" + huge + "\" x\n"
                           "menu \"caf\xc3\xa9 \xe2\x82\xac\" x\n";
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse(text, "", scenario, error)) << error;
  // A menu the plug-in names with a control byte, as the menu bar lists it.
  const std::string msg_dir = yrlhost::session_defaults().text_dir + "\\text\\usascii";
  ASSERT_EQ(yrlhost::Behaviour<yrlhost::HostApi::VynMenubarmenuMenuAdd>::run(
                1, "Utilities", "Odd\x1bMenu", "Yrlform", "", 1, u"yrl_menubar_msg.txt", msg_dir.c_str()),
            0);
  std::string report;
  EXPECT_EQ(run_scenario(scenario, report), 1);
  EXPECT_NE(report.find("menu Odd\\x1bMenu \"Yrlform\""), std::string::npos) << report.substr(0, 400);
  // Nothing of it a terminal would act on, and all of it UTF-8.
  for (char c : report) {
    const unsigned char byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << static_cast<int>(byte);
  }
  std::u16string wide;
  EXPECT_TRUE(yrlhost::utf16_from_text(report, wide));
  EXPECT_NE(report.find("  user: menu \"a\\x1b[31mred\\x07\" \"b\\xff\\xfe\\xc2\\x9b\"\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  user: press Dlg \"x y\"\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  drawing DE\\x1bMO is open\n"), std::string::npos) << report.substr(0, 400);
  EXPECT_NE(report.find("\n  drawing DE\\x1bMO (INCH)"), std::string::npos) << report.substr(0, 400);
  EXPECT_NE(report.find("  script failure: line 3: nothing waits for the user's action \"press Dlg \"x y\"\"\n"),
            std::string::npos)
      << report;
  // UTF-8 characters are shown as they are.
  EXPECT_NE(report.find("  user: menu \"caf\xc3\xa9 \xe2\x82\xac\" x\n"), std::string::npos) << report;
  // The long line: 4096 bytes of its text, then what was cut, on every line it reaches.
  const std::string shown = "  user: menu \"" + std::string(4096 - 12, 'A') + " ... (" +
                            std::to_string(huge.size() + 15 - 4096) + " bytes more)\n";
  EXPECT_NE(report.find(shown), std::string::npos) << report.substr(0, 200);
  EXPECT_LT(report.size(), 64u * 1024) << report.substr(0, 200);
}

// Fault: a check that failed named the line of the action before it (or none), not its
// own: a failed check of material after a feature pointed at the feature's OK.
TEST_F(ScenarioRun, AFailedCheckNamesItsOwnLine) {
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse("drawing DEMO\n"
                                      "press yrlabout CloseButton\n"
                                      "# the check\n"
                                      "inside NOPART 1 2 3\n",
                                      "", scenario, error))
      << error;
  std::string report;
  EXPECT_EQ(run_scenario(scenario, report), 1);
  EXPECT_EQ(yrlhost::script_take_failures(),
            (std::vector<std::string>{"line 2: nothing waits for the user's action \"press yrlabout CloseButton\"",
                                      "line 4: no part NOPART in session to find (1, 2, 3) inside of"}));
}

// A drawing that cannot be opened fails every line after it: the report's first failure is
// the open, with its line, not the first action that met no drawing. A save that fails
// when nothing else did is the first failure too.
TEST_F(ScenarioRun, TheFirstFailureIsThatOfTheRunsFirstStep) {
  yrltest::TempDir temp;
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse("# no such drawing\nopen " + temp.file("none.drw") +
                                          "\nmenu NoMenu NoButton\n",
                                      "", scenario, error))
      << error;
  std::string report;
  EXPECT_EQ(run_scenario(scenario, report), 1);
  EXPECT_EQ(yrlhost::script_take_failures().size(), 1u);
  EXPECT_NE(report.find("\nscript failures: 1\nfirst failure: cannot open the file of line 2: " + temp.file("none.drw")),
            std::string::npos)
      << report;

  std::filesystem::create_directory(temp.file("taken.drw"));
  ASSERT_TRUE(yrlhost::scenario_parse("drawing DEMO\nsave " + temp.file("taken.drw") + "\n", "", scenario, error))
      << error;
  report.clear();
  EXPECT_EQ(run_scenario(scenario, report), 1);
  EXPECT_NE(report.find("\nscript failures: 0\nfirst failure: cannot save DEMO: " + temp.file("taken.drw") +
                        ": cannot be replaced (Is a directory)\n"),
            std::string::npos)
      << report;
}

// Fault: a DXF file whose drawing's name was in session was read whole, then refused as
// unreadable with exit 2. It is refused by its name before it is read, as a drawing file
// of the host's format is: exit 1, and a file that is not DXF at all is never looked at.
// A file that cannot be read as DXF, with no drawing of its name in session, is still
// refused with 2.
TEST_F(ScenarioRun, ADxfDrawingAlreadyInSessionIsRefusedByItsName) {
  yrltest::TempDir temp;
  std::ofstream(temp.file("plan.dxf")) << "not a DXF file\n";
  struct Case {
    std::string text;
    int exit_code;
    std::string says;
  };
  const Case cases[] = {
      {"drawing plan\nopen " + temp.file("plan.dxf") + "\n", 1,
       "first failure: cannot open the file of line 2: " + temp.file("plan.dxf") +
           ": a drawing named \"plan\" is already in session\n"},
      {"open " + temp.file("plan.dxf") + "\n", 2, "first failure: cannot open the file of line 1: " + temp.file("plan.dxf") + ":1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    yrlhost::host_models_erase_all();
    yrlhost::Scenario scenario;
    std::string error, report;
    ASSERT_TRUE(yrlhost::scenario_parse(c.text, "", scenario, error)) << error;
    EXPECT_EQ(run_scenario(scenario, report), c.exit_code);
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
  }
}

// A run that ends with an incomplete feature in a part (made, but with no section, so
// without geometry) fails: a script failure names the feature and the exit code is 1. The
// same run without it, or after it is deleted, passes.
class ScenarioRunFeatures : public yrltest::FeatureTest {};

TEST_F(ScenarioRunFeatures, ARunEndingWithAnIncompleteFeatureFails) {
  VynFeature feature{};
  std::string report;
  EXPECT_EQ(run_check(
                [&] {
                  VynErrors errors{};
                  ASSERT_EQ(create(extrude(TOP, blind(7)), feature, errors), ok);
                },
                report),
            1);
  const std::string failure =
      "part BLOCK holds feature " + std::to_string(feature.id) + " incomplete at the end of the run";
  EXPECT_NE(report.find("script failure: " + failure), std::string::npos) << report;
  EXPECT_NE(report.find("script failures: 1\n"), std::string::npos) << report;
  EXPECT_EQ(yrlhost::script_take_failures(), std::vector<std::string>{failure});

  report.clear();
  EXPECT_EQ(run_check(
                [&] {
                  int ids[] = {feature.id};
                  const int options[] = {1};
                  ASSERT_EQ(feature_delete(1, part, ids, 1, options, 1), ok);
                },
                report),
            0);
  EXPECT_NE(report.find("script failures: 0\n"), std::string::npos) << report;
}

// The scenario's checks of material: each asks where a point lies in the named part's
// solid where it stands in the road; one that finds otherwise, a point on the boundary
// or a part that is not in session fails the run, with what it found.
TEST_F(ScenarioRunFeatures, ChecksOfMaterialPassWhereThePartHasItAndFailElsewhere) {
  yrlhost::Scenario scenario;
  std::string error;
  // Before the block is built the part has no material at all.
  ASSERT_TRUE(yrlhost::scenario_parse("outside BLOCK 5 5 5\n"
                                      "inside BLOCK 5 5 5\n"
                                      "outside BLOCK 5 5 4\n"
                                      "outside BLOCK 11 5 5\n"
                                      "inside BLOCK 5 5 10\n"
                                      "inside PLATE 5 5 5\n",
                                      "", scenario, error))
      << error;
  yrlhost::ScriptAction build;
  build.run = [&] { block(); };
  scenario.actions.insert(scenario.actions.begin() + 1, build);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(yrlhost::scenario_run(scenario, out), 1);
  std::fclose(out);
  EXPECT_EQ(yrlhost::script_take_failures(),
            (std::vector<std::string>{"line 3: (5, 5, 4) lies inside part BLOCK, not outside",
                                      "line 5: (5, 5, 10) lies on the boundary of part BLOCK, not inside",
                                      "line 6: no part PLATE in session to find (5, 5, 5) inside of"}));
  const std::vector<std::string>& events = yrlhost::host_events();
  EXPECT_NE(std::find(events.begin(), events.end(), "part BLOCK: (5, 5, 5) lies inside its material, as checked"),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "part BLOCK: (11, 5, 5) lies outside its material, as checked"),
            events.end());
}

}  // namespace
