// The sketch validation dialog in the stand-in host: the rules and their results for
// each kind of failure, the repairs it offers, its Fix and its keep list, and what it
// tells the user of the rules a profile fails and the entities that break them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/feature/featinfo.h"
#include "app/feature/section.h"
#include "app/sketch/sketchvaldlg.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "host/ui/messages.h"
#include "host/ui/ui.h"
#include "tests/app/sketch/sketch_host_fixture.h"

namespace yrltest {
namespace {

class SketchValDialog : public SketchFixHost {
 protected:
  static std::string cell(const char* row, const char* column) {
    auto table = yrlhost::ui_component_snapshot("yrlsketchvalidate", "SketchRulesTable");
    if (!table) return "<no table>";
    auto it = table->cells.find({row, column});
    return it == table->cells.end() ? "<no cell>" : it->second.label;
  }
  static yrlhost::UiComponent component(const char* name) {
    auto c = yrlhost::ui_component_snapshot("yrlsketchvalidate", name);
    EXPECT_TRUE(c.has_value()) << name;
    return c.value_or(yrlhost::UiComponent{});
  }
  void TearDown() override {
    for (const std::string& f : yrlhost::script_failures()) ADD_FAILURE() << f;
    SketchFixHost::TearDown();
  }
  // Draft lines 1, 2, ... of shapes (lines only), FRONT's members, picked as the profile
  // of a protrusion run.
  void lines_run(YrlFeatInfo& info, const std::vector<Shape>& shapes) {
    std::vector<int> ids;
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      const Shape& l = shapes[k];
      const int id = static_cast<int>(k) + 1;
      line_entity(id, {l.a, l.b, 0}, {l.c, l.d, 0});
      ids.push_back(id);
    }
    declare_front(ids);
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, ids);
  }
  // The texts of the warnings the user was shown ("YRLFORM WARN %0s") from message
  // from on.
  static std::vector<std::string> warnings(std::size_t from = 0) {
    std::vector<std::string> texts;
    const std::vector<yrlhost::MessageRecord>& log = yrlhost::message_log();
    for (std::size_t i = from; i < log.size(); ++i)
      if (log[i].key == "YRLFORM WARN %0s" && !log[i].values.empty()) texts.push_back(log[i].values[0]);
    return texts;
  }
  // The drawing entity ids of the profile.
  static std::vector<int> profile_ids(const YrlFeatInfo& info) {
    std::vector<int> ids;
    for (int i = 0; i < info.sketch.count; ++i) ids.push_back(info.sketch.entities[i].entity_id);
    return ids;
  }
};

// A profile with one gap: four rows, Closed Loop failing, the close repair offered and
// Retain disabled; the user closes the dialog without a repair.
TEST_F(SketchValDialog, OneGapShowsItsRulesAndOffersClose) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  auto table = component("SketchRulesTable");
  EXPECT_EQ(table.rows, (std::vector<std::string>{"Closed Loop", "Multiple Closed Loops", "Intersecting Entities",
                                                  "Overlapping Entities"}));
  EXPECT_EQ(cell("Closed Loop", "Result"), "Failure");
  EXPECT_EQ(cell("Multiple Closed Loops", "Result"), "Success");
  EXPECT_EQ(cell("Intersecting Entities", "Result"), "Success");
  EXPECT_EQ(cell("Overlapping Entities", "Result"), "Success");
  EXPECT_EQ(table.cells.at({"Closed Loop", "Num"}).component, "Rule2Row");
  EXPECT_TRUE(component("rule2_close_btn").enabled);
  EXPECT_FALSE(component("rule2_divide_btn").enabled);
  EXPECT_FALSE(component("rule2_rev_btn").enabled);
  EXPECT_FALSE(component("RetainButton").enabled);
  EXPECT_FALSE(component("FixButton").enabled);
  EXPECT_EQ(info.sketch.count, 4);
  YrlFeatInfoEnd(&info);
}

// Fault (found by the refusal sweep, yoke): the check whose drawing the host would not
// give was not shown, and nothing was said; the road's repairs met the wizard instead.
TEST_F(SketchValDialog, ACheckWhoseDrawingTheHostWouldNotGiveIsTold) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  yrlhost::call_log_refuse_call("VynMdlCurrentGet_v", 1);
  EXPECT_NE(YrlSketchValDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlsketchvalidate"));
  ASSERT_FALSE(yrlhost::message_log().empty());
  EXPECT_EQ(yrlhost::message_log().back().values,
            std::vector<std::string>{"The sketch check could not read the drawing (status -1); open it again."});
  EXPECT_EQ(info.sketch.count, 4);
  YrlFeatInfoEnd(&info);
}

// Close, Fix, Retain: the profile is closed, the table refreshed, the line kept.
TEST_F(SketchValDialog, CloseFixAndRetainKeepTheLine) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  user("toggle yrlsketchvalidate rule2_close_btn");
  user("toggle yrlsketchvalidate rule2_extend_btn");  // switches close off
  user("toggle yrlsketchvalidate rule2_close_btn");
  user("toggle yrlsketchvalidate FixButton");
  user("toggle yrlsketchvalidate RetainButton");
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_EQ(info.sketch.count, 5);
  EXPECT_EQ(info.sketch.valid, 1);
  EXPECT_EQ(cell("Closed Loop", "Result"), "Success");
  EXPECT_EQ(info.keep_fix_entities, 1);
  EXPECT_FALSE(component("rule2_close_btn").checked);
  EXPECT_FALSE(component("rule2_close_btn").enabled);  // no open ends left
  int made = static_cast<VynModelitem*>(info.fix_entities)[0].id;
  YrlFeatInfoEnd(&info);
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, made));
}

// Fault: a failed activation left the dialog created, so every later run failed to
// create it. The next run opens and closes normally. The failed one is told.
TEST_F(SketchValDialog, FailedActivationDoesNotBlockTheNextRun) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  yrlhost::call_log_fail_on_call("VynUIDialogActivate_v", 1, -1);
  EXPECT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlsketchvalidate"));
  EXPECT_EQ(yrlhost::message_log().back().key, "YRL_DIALOG_ERROR");
  user("press yrlsketchvalidate CloseBtn");
  EXPECT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_EQ(yrlhost::script_front(), nullptr);
  YrlFeatInfoEnd(&info);
}

// Fault: the overlap text grew without bound. It is cut before the first id that does
// not fit, and never past its buffer.
TEST(SketchValOverlapText, IsBoundedAtWholeIds) {
  std::vector<Shape> shapes;
  for (int k = 0; k < 40; ++k) shapes.push_back(line(0, 0, 10, 0));  // all on one another
  Profile p(shapes);
  for (int k = 0; k < 40; ++k) p.entities[static_cast<size_t>(k)].entity_id = 1000 + k;
  YrlSketchValidate(&p.info, 0, nullptr);
  ASSERT_GE(p.info.overlapping_ends, 1);
  char text[32];
  std::memset(text, 'x', sizeof text);
  int n = YrlSketchValOverlapTextFormat(&p.info, text, sizeof text);
  EXPECT_EQ(std::string(text), " 1000, 1001, 1002, 1003, 1004");
  EXPECT_EQ(n, 5);
  char wide[1024];
  EXPECT_EQ(YrlSketchValOverlapTextFormat(&p.info, wide, sizeof wide), 40);
  EXPECT_EQ(std::string(wide).substr(0, 12), " 1000, 1001,");
}

// Each kind of failure shows in its own row, with the repairs it calls for, and the user
// is told which entities break each failing rule (the table's rows, read from their
// results, as the dialog shows them when it opens). Fault: "Overlapping Entities" was
// read from the intersecting count, and extend was offered for closed ends.
struct FailureCase {
  const char* name;
  std::vector<Shape> shapes;
  std::vector<std::string> results;  // Closed Loop, Multiple Closed Loops, Intersecting, Overlapping
  bool close, extend, divide;
  std::vector<std::string> told;
};

const FailureCase failure_cases[] = {
    {"ClosedRectangle", rectangle(0, 0, 10, 5), {"Success", "Success", "Success", "Success"}, false, false, false, {}},
    {"OneGap", gap_rectangle(), {"Failure", "Success", "Success", "Success"}, true, true, false,
     {"Closed Loop: Failure at entities 1, 4"}},
    {"TwoLinesCrossing", {line(0, 0, 10, 10), line(0, 10, 10, 0)}, {"Failure", "Failure", "Failure", "Success"}, true,
     true, true,
     {"Closed Loop: Failure at entities 1, 2", "Multiple Closed Loops: Failure at entities 1, 2",
      "Intersecting Entities: Failure at entities 1, 2"}},
    {"ALineOverAnEdge",
     {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0), line(2, 0, 8, 0)},
     {"Failure", "Success", "Success", "Failure"}, true, true, false,
     {"Closed Loop: Failure at entities 5", "Overlapping Entities: Failure at entities 1, 5"}},
    {"AShortLine", {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 2)},
     {"Failure", "Success", "Success", "Success"}, true, true, false, {"Closed Loop: Failure at entities 1, 4"}},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SketchValDialogFailures : public SketchValDialog, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SketchValDialogFailures, EachFailureShowsInItsRowWithItsEntities) {
  const FailureCase& c = GetParam();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(lines_run(info, c.shapes));
  const std::size_t from = yrlhost::message_log().size();
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  const char* rows[] = {"Closed Loop", "Multiple Closed Loops", "Intersecting Entities", "Overlapping Entities"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cell(rows[k], "Result"), c.results[static_cast<std::size_t>(k)]) << rows[k];
  EXPECT_EQ(component("rule2_close_btn").enabled, c.close);
  EXPECT_EQ(component("rule2_extend_btn").enabled, c.extend);
  EXPECT_EQ(component("rule2_divide_btn").enabled, c.divide);
  EXPECT_TRUE(component("rule2_del_btn").enabled);
  EXPECT_EQ(warnings(from), c.told);
  YrlFeatInfoEnd(&info);
}

INSTANTIATE_TEST_SUITE_P(Profiles, SketchValDialogFailures, ::testing::ValuesIn(failure_cases),
                         [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// A revolve's row "Section w.r.t Axis" names the entities on the side of the axis that
// holds fewer ends; without an axis, that none was picked.
TEST_F(SketchValDialog, ARevolveAcrossItsAxisNamesTheEntitiesOnTheFewerSide) {
  const std::vector<Shape> shapes = {line(-2, 0, 5, 0), line(5, 0, 5, 4), line(5, 4, -2, 4), line(-2, 4, -2, 0),
                                     line(0, -1, 0, 6)};
  std::vector<int> ids;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const Shape& l = shapes[k];
    line_entity(static_cast<int>(k) + 1, {l.a, l.b, 0}, {l.c, l.d, 0});
    ids.push_back(static_cast<int>(k) + 1);
  }
  declare_front(ids);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
  profile(info, {1, 2, 3, 4});
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_EQ(cell("Section w.r.t Axis", "Result"), "Failure");
  EXPECT_TRUE(component("rule2_rev_btn").enabled);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"Section w.r.t Axis: Failure at entities 1, 3: they cross the revolve "
                                                  "axis. The profile must lie on one side of the revolve axis: pick "
                                                  "only the half to revolve, up to the axis."}));
  YrlFeatInfoEnd(&info);
}

// Fault: a shaft drawn whole, its axis a centre line up the middle, told "Section w.r.t
// Axis: Failure at entities 1, 2, ..." with the half to keep, and the user could not tell
// what to do. The entities that cross the axis are named, and the user is told the
// profile must lie on one side; a profile in two pieces on either side names the piece
// on the side with fewer ends.
TEST_F(SketchValDialog, ARevolveProfileOnBothSidesSaysItMustLieOnOneSide) {
  struct Case {
    const char* name;
    std::vector<Shape> profile;  // lines 1, 2, ... after the case's base id
    std::vector<int> named;      // the lines named
    const char* why;
  };
  const Case cases[] = {
      {"a stepped shaft drawn whole",
       {line(-3, 0, 3, 0), line(3, 0, 3, 4), line(3, 4, 2, 4), line(2, 4, 2, 8), line(2, 8, -2, 8), line(-2, 8, -2, 4),
        line(-2, 4, -3, 4), line(-3, 4, -3, 0)},
       {1, 5},
       "they cross the revolve axis"},
      {"two pieces",
       {line(1, 0, 3, 0), line(3, 0, 3, 4), line(3, 4, 1, 4), line(1, 4, 1, 0), line(-1, 0, -2, 0), line(-2, 0, -2, 4),
        line(-2, 4, -1, 4), line(-1, 4, -1, 0)},
       {5, 6, 7, 8},
       "they lie on the other side of the revolve axis"},
      // The half drawn up to the axis (lines 1 and 5 end on it, line 6 lies on it) and a
      // stray triangle beyond it: an end on the axis crosses nothing, so the triangle is
      // named, not the half's lines that reach the axis.
      {"a half up to the axis and a piece beyond",
       {line(0, 0, 3, 0), line(3, 0, 3, 2), line(3, 2, 2, 2), line(2, 2, 2, 4), line(2, 4, 0, 4), line(0, 4, 0, 0),
        line(-1, 1, -2, 1), line(-2, 1, -1, 2), line(-1, 2, -1, 1)},
       {7, 8, 9},
       "they lie on the other side of the revolve axis"},
  };
  int base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base += 20;
    std::vector<int> ids;
    for (std::size_t k = 0; k < c.profile.size(); ++k) {
      const Shape& l = c.profile[k];
      line_entity(base + static_cast<int>(k) + 1, {l.a, l.b, 0}, {l.c, l.d, 0});
      ids.push_back(base + static_cast<int>(k) + 1);
    }
    const int axis = base + 19;
    line_entity(axis, {0, -1, 0}, {0, 9, 0});
    std::vector<int> view = ids;
    view.push_back(axis);
    declare_front(view);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
    user("pick 77 " + std::to_string(axis));
    ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
    const std::size_t from = yrlhost::message_log().size();
    profile(info, ids);
    user("press yrlsketchvalidate CloseBtn");
    ASSERT_EQ(YrlSketchValDlg(&info), 0);
    EXPECT_EQ(cell("Section w.r.t Axis", "Result"), "Failure");
    std::string told = "Section w.r.t Axis: Failure at entities";
    for (std::size_t k = 0; k < c.named.size(); ++k) told += (k ? ", " : " ") + std::to_string(base + c.named[k]);
    told += std::string(": ") + c.why +
            ". The profile must lie on one side of the revolve axis: pick only the half to revolve, up to the axis.";
    EXPECT_EQ(warnings(from), (std::vector<std::string>{told}));
    YrlFeatInfoEnd(&info);
  }
}

// Fault: the row "Multiple Closed Loops" did not set the close repair's grouping: two
// open chains closed across instead of each on itself. Selecting "Closed Loop" groups
// across.
struct GroupingCase {
  const char* row;
  double first[4], second[4];
};

void PrintTo(const GroupingCase& c, std::ostream* out) { *out << c.row; }

class SketchValDialogGrouping : public SketchValDialog, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(SketchValDialogGrouping, TheRowSelectedGroupsTheCloseRepair) {
  const GroupingCase& c = GetParam();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(
      lines_run(info, {line(0, 0, 10, 0), line(10, 0, 10, 3), line(10, 7, 10, 10), line(10, 10, 0, 10)}));
  user(std::string("table yrlsketchvalidate SketchRulesTable \"") + c.row + "\"");
  user("toggle yrlsketchvalidate rule2_close_btn");
  user("toggle yrlsketchvalidate FixButton");
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  ASSERT_EQ(info.sketch.count, 6);
  const YrlSketchEntity* made[2] = {&info.sketch.entities[4], &info.sketch.entities[5]};
  const double* want[2] = {c.first, c.second};
  for (int k = 0; k < 2; ++k) {
    const double* w = want[k];
    const bool forward = std::hypot(made[k]->start[0] - w[0], made[k]->start[1] - w[1]) < 1e-9;
    const double* a = forward ? made[k]->start : made[k]->end;
    const double* b = forward ? made[k]->end : made[k]->start;
    EXPECT_NEAR(a[0], w[0], 1e-9) << k;
    EXPECT_NEAR(a[1], w[1], 1e-9) << k;
    EXPECT_NEAR(b[0], w[2], 1e-9) << k;
    EXPECT_NEAR(b[1], w[3], 1e-9) << k;
  }
  EXPECT_EQ(info.sketch.valid, 1);
  YrlFeatInfoEnd(&info);
}

INSTANTIATE_TEST_SUITE_P(Rows, SketchValDialogGrouping,
                         ::testing::Values(GroupingCase{"Multiple Closed Loops", {0, 0, 10, 3}, {10, 7, 0, 10}},
                                           GroupingCase{"Closed Loop", {0, 0, 0, 10}, {10, 3, 10, 7}}));

// The delete repair keeps the profile but what the user picks off the keep list. Fault:
// a pick removed every other entity from the list; fault: the list was not made from the
// profile, so a Fix with nothing picked emptied the profile. Picking the stray line
// leaves the closed rectangle, which passes; Fix with nothing picked keeps all.
class SketchValDialogDelete : public SketchValDialog, public ::testing::WithParamInterface<bool> {};

TEST_P(SketchValDialogDelete, DeleteTakesOutWhatIsPickedAndKeepsTheRest) {
  const bool pick = GetParam();
  YrlFeatInfo info;
  std::vector<Shape> shapes = rectangle(0, 0, 10, 5);
  shapes.push_back(line(20, 0, 30, 0));
  ASSERT_NO_FATAL_FAILURE(lines_run(info, shapes));
  user("toggle yrlsketchvalidate rule2_del_btn");
  if (pick) {
    user("press yrlsketchvalidate rule2_del_pick_btn");
    user("pick 77 5");
  }
  user("toggle yrlsketchvalidate FixButton");
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  const std::vector<int> left = pick ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 2, 3, 4, 5};
  EXPECT_EQ(profile_ids(info), left);
  EXPECT_EQ(info.sketch.valid, pick ? 1 : 0);
  EXPECT_EQ(component("rule2_del_list_btn").text, " " + std::to_string(left.size()) + " selected");
  YrlFeatInfoEnd(&info);
}

INSTANTIATE_TEST_SUITE_P(PickedOrNot, SketchValDialogDelete, ::testing::Bool());

// Fault: Extend on the gap between two collinear pieces of an edge, then Fix and Retain,
// made two lines over the whole edge and left the profile failing without a word. The
// pieces are joined: one new line, the profile passes, and Retain keeps that line alone.
TEST_F(SketchValDialog, ExtendJoinsTwoCollinearPiecesOfAnEdge) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(lines_run(
      info, {line(0, 0, 4, 0), line(6, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0)}));
  ASSERT_EQ(info.sketch.valid, 0);
  user("toggle yrlsketchvalidate rule2_extend_btn");
  user("toggle yrlsketchvalidate FixButton");
  user("toggle yrlsketchvalidate RetainButton");
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_EQ(info.sketch.valid, 1);
  EXPECT_EQ(cell("Closed Loop", "Result"), "Success");
  EXPECT_EQ(cell("Overlapping Entities", "Result"), "Success");
  EXPECT_EQ(fix_count(info), 1);
  EXPECT_EQ(profile_ids(info)[1], 2);
  YrlFeatInfoEnd(&info);
}

// A repair that fails (the second of two closing lines cannot be made) gives no new
// results: the table keeps the ones it showed (the two open chains, "Multiple Closed
// Loops" failing) though the profile was rebuilt with the one line that was made (now
// one open chain), and the buttons are reset as after a Fix. Fault: the table was
// refreshed after the failure.
TEST_F(SketchValDialog, AFailedRepairKeepsTheResultsShown) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(
      lines_run(info, {line(0, 0, 10, 0), line(10, 1, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 1)}));
  ASSERT_EQ(info.sketch.loop_count, 2);
  user("toggle yrlsketchvalidate rule2_close_btn");
  check([] { yrlhost::call_log_fail_on_call("VynDtlentityCreate_v", 2); });
  user("toggle yrlsketchvalidate FixButton");
  user("press yrlsketchvalidate CloseBtn");
  ASSERT_EQ(YrlSketchValDlg(&info), 0);
  EXPECT_EQ(info.sketch.count, 5);  // the profile, rebuilt with the line that was made
  EXPECT_EQ(info.sketch.loop_count, 1);
  EXPECT_EQ(cell("Closed Loop", "Result"), "Failure");
  EXPECT_EQ(cell("Multiple Closed Loops", "Result"), "Failure");
  EXPECT_FALSE(component("rule2_close_btn").checked);
  EXPECT_FALSE(component("FixButton").enabled);
  EXPECT_TRUE(component("CloseBtn").enabled);
  YrlFeatInfoEnd(&info);
}

}  // namespace
}  // namespace yrltest
