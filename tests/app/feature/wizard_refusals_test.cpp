// The feature wizard on the shipped roads with one host call refused in the middle of a
// user's action: every call of the kind the action makes is refused in turn, and each run
// either tells the user what could not be done or ends with the part as the run without
// the refusal made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/plugin/call_log.h"
#include "host/script/scenario.h"
#include "host/script/script.h"
#include "host/ui/messages.h"
#include "host/util/text_read.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/temp_dir.h"

namespace {

struct RoadRun {
  bool in_action = false;            // the refusal fell while the action ran
  std::vector<std::string> tellings;  // errors and warnings shown, "key: text"
  std::string part;                  // the saved part's file
  std::string drawing;               // the saved drawing's file
  int script_failures = 0;
  std::string report;
};

// An error or a warning shown to the user: not a prompt, a progress note, a result or a
// question.
bool is_telling(const yrlhost::MessageRecord& r) {
  if (r.event != yrlhost::MessageEvent::display) return false;
  const std::string& key = r.key;
  if (key.rfind("YRLFORM ", 0) == 0) return key.rfind("YRLFORM ERROR", 0) == 0 || key.rfind("YRLFORM WARN", 0) == 0;
  static const char* const neutral[] = {"YRL_ADD_REMOVE_PROMPT", "YRL_ENT_VIEW_VALIDATE",    "YRL_FEAT_PROCESSING",
                                        "YRL_FEAT_SOLVING_SECTION", "YRL_FEAT_DTMPNT_ENTS_SELECT", "YRL_FEAT_DTM_CURVES",
                                        "YRL_MDL_CREATE",        "YRL_MDL_CREATE_SET",       "YRL_SAVED_CONFIG",
                                        "YRL_SELECT_LAYER",      "YRL_SELECT_VIEWNAME"};
  if (std::find(std::begin(neutral), std::end(neutral), key) != std::end(neutral)) return false;
  auto ends_with = [&](const std::string& tail) {
    return key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
  };
  return !ends_with("_PROMPT") && !ends_with("_CONFIRM");
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return "";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Whether the report shows the refusal of key after the occurrence-th user action written
// as action and before the user's next action.
bool refused_in_action(const std::string& report, const std::string& action, int occurrence, const std::string& key) {
  std::size_t at = 0;
  for (int k = 0; k < occurrence; ++k) {
    at = report.find("  user: " + action + "\n", k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return false;
  }
  const std::size_t next = report.find("  user: ", at + 1);
  const std::size_t refused = report.find("host refused " + key + ", call", at);
  return refused != std::string::npos && refused < next;
}

class WizardRefusal : public yrltest::AppTest {
 protected:
  // Runs road from a fresh start with the n-th call of key (counted from just before the
  // occurrence-th action written as before) refused; n 0 refuses nothing.
  RoadRun run(const std::string& road, const std::string& part, const std::string& before, int occurrence,
              const std::string& key, int n, int following = 0) {
    reset_toolkit();
    EXPECT_EQ(start_app(), 0);
    const std::filesystem::path dir = std::filesystem::path(temp.path()) / ("run" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    yrlhost::Scenario scenario;
    std::string text, error;
    EXPECT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/" + road, text)) << road;
    EXPECT_TRUE(yrlhost::scenario_parse(text, YRL_SCENARIO_DIR, scenario, error)) << error;
    scenario.save_paths = {(dir / "road.drw").string()};
    yrltest::scenario_check_before(scenario, before, occurrence, [&] {
      if (n > 0) yrlhost::call_log_refuse_call(key, n, following);
    });
    int code = 0;
    RoadRun out;
    out.report = yrltest::scenario_report(scenario, code);
    out.in_action = refused_in_action(out.report, before, occurrence, key);
    for (const yrlhost::MessageRecord& r : yrlhost::message_log())
      if (is_telling(r)) out.tellings.push_back(r.key + ": " + r.text);
    // An error dialog tells too: its title and first line.
    std::istringstream lines(out.report);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("dialog error shown:") == std::string::npos) continue;
      std::string text;
      std::getline(lines, text);
      out.tellings.push_back(line + text);
    }
    out.script_failures = static_cast<int>(yrlhost::script_take_failures().size());
    out.drawing = file_text(dir / "road.drw");
    for (const std::filesystem::path& folder : {dir, std::filesystem::current_path()}) {
      out.part = file_text(folder / (part + ".prt"));
      if (out.part.empty()) continue;
      std::filesystem::remove(folder / (part + ".prt"));
      break;
    }
    return out;
  }

  // Every call of key the action makes (with the following calls after it, whatever their
  // keys): told, or the part and the drawing as without the refusal.
  void each_refusal_told_or_nothing_changed(const std::string& road, const std::string& part,
                                            const std::string& before, int occurrence, const std::string& key,
                                            int following = 0) {
    const RoadRun usual = run(road, part, before, occurrence, key, 0);
    ASSERT_EQ(usual.script_failures, 0) << usual.report;
    ASSERT_FALSE(usual.part.empty()) << usual.report;
    ASSERT_FALSE(usual.drawing.empty()) << usual.report;
    int reached = 0;
    for (int n = 1; n <= 400; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n) + " from " + before);
      const RoadRun got = run(road, part, before, occurrence, key, n, following);
      if (!got.in_action) break;
      ++reached;
      const bool told = yrltest::AppTest::told_beyond(got.tellings, usual.tellings);
      const bool same = got.part == usual.part && got.drawing == usual.drawing && got.script_failures == 0;
      EXPECT_TRUE(told || same) << got.report;
    }
    EXPECT_GE(reached, 1) << "the action made no call of " << key;
  }

  yrltest::TempDir temp;
  int runs = 0;
};

struct ActionRefusal {
  const char* road;
  const char* part;
  const char* before;  // the user's action
  const char* key;
  int occurrence = 1;  // of the action in the road
  int following = 0;   // calls refused after it
};
void PrintTo(const ActionRefusal& c, std::ostream* os) {
  *os << c.road << " " << c.before << " (" << c.occurrence << ") " << c.key << (c.following ? " +1" : "");
}

class ActionRefused : public WizardRefusal, public ::testing::WithParamInterface<ActionRefusal> {};

TEST_P(ActionRefused, EachCallIsToldOrChangesNothing) {
  const ActionRefusal& c = GetParam();
  each_refusal_told_or_nothing_changed(c.road, c.part, c.before, c.occurrence, c.key, c.following);
}

// Fault (found by the refusal sweep): the values the wizard sets into a built feature's
// tree (its direction, a cut's material side, a flip, an offset) dropped the host's
// status: a value the host would not set left the old one in the tree, the feature was
// built the other way and nothing was said. The build now fails and is told. Here a
// cut's first build (its direction and material side) and the depth's flip of a built
// feature.
std::vector<ActionRefusal> tree_value_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynElempathAlloc_v", "VynElempathDataSet_v", "VynElemtreeElementGet_v",
                          "VynElementValueGet_v", "VynValueDataSet_v", "VynElementValueSet_v"}) {
    cases.push_back({"section_depth.txt", "SECDEPTH", "type yrlfeatdlg depth_val_txt 5", key});
    cases.push_back({"last_page.txt", "LASTPAGE", "press yrlfeatdlg depth_flip_btn", key});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsTreeValues, ActionRefused, ::testing::ValuesIn(tree_value_cases()));

// Fault (found by the refusal sweep): a button of the wizard (OK, Next, Back, the flips)
// the host would not make available or unavailable, a depth field it would not make
// editable, or a check button whose state it would not give (the sketch check's Retain,
// the wizard's preview and automatic forward) was passed over: OK stayed off with the
// feature ready, the depth could not be typed, the fix entities were dropped, and nothing
// was said. Each is now told.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsWizardUi, ActionRefused,
    ::testing::Values(ActionRefusal{"step_block.txt", "STEP_BLOCK", "pick 77 7", "VynUIPushbuttonEnable_v"},
                      ActionRefusal{"step_block.txt", "STEP_BLOCK", "pick 77 7", "VynUIPushbuttonDisable_v"},
                      ActionRefusal{"last_page.txt", "LASTPAGE", "option yrlfeatdlg depth_type_list Blind",
                                    "VynUIInputpanelEditable_v"},
                      ActionRefusal{"step_block.txt", "STEP_BLOCK", "option yrlfeatdlg depth_type_list Until",
                                    "VynUIInputpanelReadOnly_v"},
                      ActionRefusal{"bracket.txt", "BRACKET", "toggle yrlsketchvalidate FixButton",
                                    "VynUICheckbuttonGetState_v"},
                      ActionRefusal{"bracket.txt", "BRACKET", "toggle yrlsketchvalidate RetainButton",
                                    "VynUICheckbuttonGetState_v"}));

// Fault: Datum Point's Next, where the drawing's one view gives the sketch plane, took
// views the host would not read (their records, names, the current model, the lists)
// for a drawing without such a view: the page stayed incomplete, its pick buttons off,
// OK off, and nothing was said. Told now.
std::vector<ActionRefusal> one_view_plane_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynExtdataSlotRead_v", "VynExtdataSlotNamesList_v", "VynMdlCurrentGet_v",
                          "VynArrayAlloc_v", "VynArrayObjectAdd_v"})
    cases.push_back({"datum_point.txt", "POINTS", "press yrlfeatdlg next_btn", key, 2});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsOneViewPlane, ActionRefused, ::testing::ValuesIn(one_view_plane_cases()));

// Fault (found by the refusal sweep): a repair of the sketch check (Fix) that the host
// would not make whole (a closing line it would not draw) was passed over: the profile
// kept what could be made, the table its old results, and nothing was said. The user is
// told. Here the spool's two repairs: the half across the axis taken away, then the
// outline closed.
std::vector<ActionRefusal> sketch_fix_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynDtlentitydataAlloc_v", "VynDtlentitydataCurveSet_v", "VynDrawingCurrentSheetGet_v",
                          "VynDrawingBackgroundViewGet_v", "VynDtlentitydataViewSet_v", "VynDtlentityCreate_v",
                          "VynSelectionCopy_v", "VynSelectionModelitemGet_v"})
    for (int occurrence : {1, 2})
      cases.push_back({"revolve_whole.txt", "SPOOL", "toggle yrlsketchvalidate FixButton", key, occurrence});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsSketchFix, ActionRefused, ::testing::ValuesIn(sketch_fix_cases()));

// Fault (found by the refusal sweep): a feature command whose first list (the sketch's
// repair lines) the host would not allocate ended before its wizard opened, without a
// word. The user is told the command could not start.
INSTANTIATE_TEST_SUITE_P(FailingCallsWizardStart, ActionRefused,
                         ::testing::Values(ActionRefusal{"repick.txt", "REPICK", "menu YrlFeatMenuBar YrlFProtrusion",
                                                         "VynArrayAlloc_v"}));

// Fault (found by the refusal sweep): a value of a wizard page that the host would not give
// (the depth type chosen, the depth typed, the revolve's angle) was passed over: the
// wizard built the feature from the value it had before, and nothing was said. The user
// is told; the wizard keeps the value it had.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsWizardValues, ActionRefused,
    ::testing::Values(ActionRefusal{"section_view.txt", "SECTION", "option yrlfeatdlg depth_type_list Blind",
                                    "VynUIOptionmenuSelectednamesGet_v"},
                      ActionRefusal{"yoke.txt", "YOKE", "option yrlfeatdlg depth_type_list All",
                                    "VynUIOptionmenuSelectednamesGet_v"},
                      ActionRefusal{"last_page.txt", "LASTPAGE", "type yrlfeatdlg depth_val_txt 10",
                                    "VynUIInputpanelDoubleGet_v"},
                      ActionRefusal{"revolve_on_axis.txt", "SPOOL", "option yrlfeatdlg angle_val_list Angle360",
                                    "VynUIOptionmenuSelectednamesGet_v"}));

// Fault (found by the refusal sweep): a feature command on a part whose features, or a
// feature's type, the host would not give took the part for one without its first
// feature: the wizard built a protrusion where a cut was asked for (and another datum
// plane), and nothing was said. The command now tells that the part could not be read.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsFirstFeature, ActionRefused,
    ::testing::Values(ActionRefusal{"plate.txt", "PLATE", "menu YrlFeatMenuBar YrlFProtrusion", "VynFeatureTypeGet_v", 2},
                      ActionRefusal{"plate.txt", "PLATE", "menu YrlFeatMenuBar YrlFProtrusion", "VynSolidFeatVisit_v", 2}));

// Fault (found by the refusal sweep): the sketch check's dialog showed with a button whose
// action the host would not bind (Retain, a repair, Close): pressing it did nothing, and a
// failed showing went by without a word. The dialog is not shown, and the user is told.
std::vector<ActionRefusal> sketch_dialog_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynUIDialogCreate_v", "VynUIDialogCloseActionSet_v", "VynUIPushbuttonActivateActionSet_v",
                          "VynUITableSelectActionSet_v", "VynUICheckbuttonActivateActionSet_v",
                          "VynUIRadiogroupSelectActionSet_v", "VynUIDialogActivate_v"})
    cases.push_back({"bracket.txt", "BRACKET", "press yrlfeatdlg skt_val_btn", key});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsSketchDialog, ActionRefused, ::testing::ValuesIn(sketch_dialog_cases()));

// Fault (found by the refusal sweep): a wizard page the host would not show (Next to the
// depth page) left the wizard on the old page while it took the new step as current, and
// nothing was said. The user is told; the wizard stays on the step shown.
INSTANTIATE_TEST_SUITE_P(FailingCallsWizardPage, ActionRefused,
                         ::testing::Values(ActionRefusal{"aux_view.txt", "WEDGE", "press yrlfeatdlg next_btn",
                                                         "VynUITabSelectednamesSet_v", 3},
                                           ActionRefusal{"last_page.txt", "LASTPAGE", "press yrlfeatdlg prev_btn",
                                                         "VynUITabSelectednamesSet_v"}));

// Fault (found by the refusal sweep): the depth type list the host would not fill with
// the rows of the new sub-type (a cut's Thru All) kept its old rows without a word. Told.
std::vector<ActionRefusal> type_list_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynArrayAlloc_v", "VynArrayObjectAdd_v", "VynUIOptionmenuNamesSet_v",
                          "VynUIOptionmenuLabelsSet_v", "VynUIOptionmenuVisiblerowsSet_v"})
    cases.push_back({"cut_to_protrusion.txt", "CUTPROT", "press yrlfeatdlg ftype_btn", key});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsDepthTypeRows, ActionRefused, ::testing::ValuesIn(type_list_cases()));

// Fault (found by the refusal sweep): at the wizard's end, a list of the sketch's repair
// lines whose size the host would not give counted none: the lines were taken out of the
// view but left in the drawing, and nothing was said. They now stay, listed, and the user
// is told.
INSTANTIATE_TEST_SUITE_P(FailingCallsRepairLines, ActionRefused,
                         ::testing::Values(ActionRefusal{"revolve_whole.txt", "SPOOL", "press yrlfeatdlg ok_btn",
                                                         "VynArraySizeGet_v"}));

// Fault (found by the refusal sweep): a button of the sketch check (Close, Fix, Retain, a
// repair, the delete and side choices) the host would not make available or unavailable,
// or a count of the repair lines it would not give, left Retain off after a Fix or Close
// off, and nothing was said. Told; an unknown count leaves Retain to the user.
std::vector<ActionRefusal> sketch_button_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynUIPushbuttonEnable_v", "VynUIPushbuttonDisable_v", "VynUICheckbuttonEnable_v",
                          "VynUICheckbuttonDisable_v", "VynUIRadiogroupDisable_v", "VynArraySizeGet_v"})
    cases.push_back({"bracket.txt", "BRACKET", "toggle yrlsketchvalidate FixButton", key});
  // Switching a repair on (Close and the counts are not touched then).
  for (const char* key : {"VynUIPushbuttonDisable_v", "VynUICheckbuttonEnable_v", "VynUICheckbuttonDisable_v",
                          "VynUIRadiogroupDisable_v"})
    cases.push_back({"bracket.txt", "BRACKET", "toggle yrlsketchvalidate rule2_close_btn", key});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsSketchButtons, ActionRefused, ::testing::ValuesIn(sketch_button_cases()));

// Fault (found by the refusal sweep): a built feature whose state the host would not give
// was taken for one whose section failed: the profile was marked failed, OK went off, and
// nothing was said. Told; the profile stays as it was.
INSTANTIATE_TEST_SUITE_P(FailingCallsFeatureState, ActionRefused,
                         ::testing::Values(ActionRefusal{"cut_to_protrusion.txt", "CUTPROT", "press yrlfeatdlg ok_btn",
                                                         "VynFeatureStatusGet_v", 2},
                                           ActionRefusal{"bracket.txt", "BRACKET",
                                                         "option yrlfeatdlg depth_type_list All",
                                                         "VynFeatureStatusGet_v", 2}));

// Fault (found by the refusal sweep): the wizard's Cancel, whose question the host would
// not show, did nothing without a word (the question taken as answered no). Told.
std::vector<ActionRefusal> cancel_question_cases() {
  std::vector<ActionRefusal> cases;
  for (const char* key : {"VynUIDialogCreate_v", "VynUIPushbuttonActivateActionSet_v", "VynUIDialogDefaultbuttonSet_v",
                          "VynUILabelTextSet_v", "VynUIDialogActivate_v"})
    cases.push_back({"bushing.txt", "BUSHING", "press yrlfeatdlg cancel_btn", key});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(FailingCallsCancelQuestion, ActionRefused, ::testing::ValuesIn(cancel_question_cases()));

// Fault (found by the refusal sweep, two refusals in a row): a feature the host would not
// delete at OK (the sketch's preview) whose state it then would not give either was taken
// for gone: it stayed in the part and nothing was said. A feature whose state the host
// would not give is taken as held, and its refused deletion is told.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsDeletion, ActionRefused,
    ::testing::Values(ActionRefusal{"section_view.txt", "SECTION", "press yrlfeatdlg ok_btn", "VynFeatureDelete_v", 1, 1},
                      ActionRefusal{"cut_to_protrusion.txt", "CUTPROT", "press yrlfeatdlg ok_btn", "VynFeatureDelete_v",
                                    2, 1}));

// Fault (found by the refusal sweep): a datum plane of the part (FRONT, TOP, RIGHT) whose
// surface the host would not give was taken as found with an empty surface: the feature
// was built without its orientation reference, and nothing was said. Its type or state
// refused made the part one "not initialized". The part is now told as not read.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsPartDatums, ActionRefused,
    ::testing::Values(ActionRefusal{"plate.txt", "PLATE", "menu YrlFeatMenuBar YrlFProtrusion",
                                    "VynFeatureGeomitemVisit_v", 2},
                      ActionRefusal{"plate.txt", "PLATE", "menu YrlFeatMenuBar YrlFProtrusion", "VynFeatureStatusGet_v", 2},
                      ActionRefusal{"repick_view.txt", "REPICKVIEW", "menu YrlFeatMenuBar YrlFDPoint",
                                    "VynFeatureGeomitemVisit_v"}));

// Fault (found by the refusal sweep): the revolve's side in the sketch check that the host
// would not give was taken as side 1: the repair kept the other half, and nothing was
// said. Told; the side stays as it was.
INSTANTIATE_TEST_SUITE_P(FailingCallsRevolveSide, ActionRefused,
                         ::testing::Values(ActionRefusal{"revolve_whole.txt", "SPOOL",
                                                         "radio yrlsketchvalidate rule2_rev_radio revside2",
                                                         "VynUIRadiogroupSelectednamesGet_v"}));

// Fault (found by the refusal sweep): a section view's Next whose cutting view's record
// the host would not read took that view's reference point for the sheet's origin: the
// part was built 25 to one side, and nothing was said. The failure is handed on and told.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsSectionCuttingView, ActionRefused,
    ::testing::Values(ActionRefusal{"section_scale.txt", "SECTION2", "press yrlfeatdlg next_btn", "VynMdlCurrentGet_v", 2},
                      ActionRefusal{"section_scale.txt", "SECTION2", "press yrlfeatdlg next_btn", "VynExtdataSlotRead_v",
                                    2}));

// Fault (found by the refusal sweep): View Setup's detail page whose Calculate Scale button
// the host would not make available after the position line's pick left the user without
// the next step, and nothing was said; a position line whose picked end the host would not
// read was stored with a point at the origin, silently. Both told.
INSTANTIATE_TEST_SUITE_P(
    FailingCallsDetailPositionPick, ActionRefused,
    ::testing::Values(ActionRefusal{"detail_groove.txt", "GROOVED_BAR", "pick 77 4", "VynUIPushbuttonEnable_v"},
                      ActionRefusal{"detail_groove.txt", "GROOVED_BAR", "pick 77 4", "VynDtlentityDataGet_v"}));

}  // namespace
