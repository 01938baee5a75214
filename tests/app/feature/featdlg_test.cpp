// The feature wizard's step tables and step completeness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/feature/elemtree.h"
#include "app/feature/featdlg.h"
#include "app/feature/feature.h"
#include "app/parts/autoview.h"
#include "app/prefs/prefs.h"
#include "app/sketch/sketchplane.h"
#include "app/sketch/sketchsel.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "host/plugin/call_log.h"
#include "host/geometry/geometry.h"
#include "host/display/graphics.h"
#include "host/ui/messages.h"
#include "host/store/model_store.h"
#include "host/display/selection.h"
#include "host/ui/ui.h"
#include "runtime/system/ntsys_testing.h"
#include "runtime/text/wide.h"
#include "tests/app/feature/part_drawing_fixture.h"
#include "tests/app/feature/wizard_state.h"
#include "toolkit/api/app_api.h"

namespace yrltest {
namespace {

struct DepthCase {
  const char* name;
  int type;
  int sub_type;
  int depth_type;
  double depth;
  int has_first_feature;
  int line_id;
  int surface_id;
  int complete;
};

// The depth step of each feature type at the edges of its rule.
TEST(FeatDlgDepthStep, CompletesByDepthTypeAndValue) {
  const DepthCase cases[] = {
      {"blind 0.005", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 0.005, 0, 0, 0, 0},
      {"blind -0.005", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, -0.005, 0, 0, 0, 0},
      {"blind 0.02", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 0.02, 0, 0, 0, 1},
      {"blind -3", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, -3, 0, 0, 0, 1},
      {"revolve 360.005", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 360.005, 0, 0, 0, 1},
      {"revolve 360.01", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 360.01, 0, 0, 0, 0},
      {"revolve 90", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 90, 0, 0, 0, 1},
      // Fault: an angle of 0 or below counted as complete, and the build then refused it
      // without a word. No turn, or a turn backwards, leaves the step incomplete.
      {"revolve -360.005", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, -360.005, 0, 0, 0, 0},
      {"revolve -90", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, -90, 0, 0, 0, 0},
      {"revolve 0", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 0, 0, 0, 0, 0},
      {"revolve 0.005", YRL_FEAT_REVOLVE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BLIND, 0.005, 0, 0, 0, 0},
      {"both sides 0.005", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BOTH_SIDES, 0.005, 0, 0, 0, 0},
      {"both sides 4", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_BOTH_SIDES, 4, 0, 0, 0, 1},
      {"thru all protrusion", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_THROUGH_ALL, 0, 1, 0, 0, 0},
      {"thru all cut, empty part", YRL_FEAT_EXTRUDE, YRL_FEAT_CUT, YRL_DEPTH_THROUGH_ALL, 0, 0, 0, 0, 0},
      {"thru all cut", YRL_FEAT_EXTRUDE, YRL_FEAT_CUT, YRL_DEPTH_THROUGH_ALL, 0, 1, 0, 0, 1},
      {"thru all hole", YRL_FEAT_HOLE, 0, YRL_DEPTH_THROUGH_ALL, 0, 1, 0, 0, 1},
      {"thru all hole, empty part", YRL_FEAT_HOLE, 0, YRL_DEPTH_THROUGH_ALL, 0, 0, 0, 0, 0},
      {"until, nothing picked", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_UP_TO_REF, 5, 0, 0, 0, 0},
      {"until a line", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_UP_TO_REF, 0, 0, 7, 0, 1},
      {"until a surface", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_UP_TO_REF, 0, 0, 0, 1, 1},
      {"next", YRL_FEAT_EXTRUDE, YRL_FEAT_PROTRUSION, YRL_DEPTH_NEXT, 5, 1, 7, 1, 0},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    YrlFeatInfo info{};
    info.type = c.type;
    info.sub_type = c.sub_type;
    info.extent.depth_type = c.depth_type;
    info.extent.depth = c.depth;
    info.extent.line_item.id = c.line_id;
    info.extent.reference.id = c.surface_id;
    info.part.has_first_feature = c.has_first_feature;
    YrlExtDlgInfo dlg{};
    dlg.info = &info;
    ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
    dlg.current = dlg.count - 1;
    EXPECT_EQ(YrlExtDlgDepthRefValidate(&dlg), c.complete);
    EXPECT_EQ(dlg.steps[dlg.current].complete, c.complete);
  }
}

// The sketch plane's step: a picked line of a view, or with one view declared a plane
// set, or for a section or auxiliary profile a plane set; and always a plane chosen for
// the profile's view as it is now (view 2, or the section's 10).
TEST(FeatDlgSketchPlaneStep, CompletesWithAPlaneChosenForTheProfilesView) {
  struct Case {
    const char* name;
    int views;
    int kind;  // of the profile's view
    int line;
    int line_view;
    int plane;
    int chosen_for;
    int complete;
  } cases[] = {
      {"a line picked", 2, 1, 5, 1, 9, 2, 1},
      {"a line of no view", 2, 1, 5, -1, 9, 2, 0},
      {"one view, its plane", 1, 1, 0, -1, 9, 2, 1},
      {"several views, a plane and no line", 2, 1, 0, -1, 9, 2, 0},
      {"one view, no plane", 1, 1, 0, -1, 0, 2, 0},
      {"a section's plane", 2, 2, 0, -1, 9, 10, 1},
      {"an auxiliary view's plane", 2, 3, 0, -1, 9, 10, 1},
      {"a section, no plane", 2, 2, 0, -1, 0, 10, 0},
      // Fault: a plane chosen for the view the profile had before completed the step, and
      // the feature was built on it.
      {"a line picked for another view", 2, 1, 5, 1, 9, 3, 0},
      {"one view, a plane for another", 1, 1, 0, -1, 9, 3, 0},
      {"a section's plane for another section", 2, 2, 0, -1, 9, 11, 0},
      {"a plane for no view", 2, 2, 0, -1, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YrlFeatInfo info{};
    info.type = YRL_FEAT_EXTRUDE;
    info.draw.view_count = c.views;
    info.sketch.view_kind = c.kind;
    info.sketch.view_id = c.kind == 1 ? 2 : 10;
    info.plane.line_item.id = c.line;
    info.plane.ref_view_id = c.line_view;
    info.plane.plane.id = c.plane;
    info.plane.profile_view = c.chosen_for;
    YrlExtDlgInfo dlg{};
    dlg.info = &info;
    ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
    dlg.current = 2;
    EXPECT_EQ(YrlExtDlgSketchPlaneValidate(&dlg), 0);
    EXPECT_EQ(dlg.steps[2].complete, c.complete);
  }
}

// Each type gets its table and title; every flag starts clear; a type outside 1 to 8
// leaves the state as it was.
TEST(FeatDlgSteps, TablesByType) {
  struct Row {
    int type;
    int count;
    const char* title;
    const char* first;
    const char* last;
  } rows[] = {
      {1, 4, "Extrude Feature", "LayExtrudeMain", "LayDepthRef"},
      {2, 5, "Revolve Feature", "LayExtrudeMain", "LayAngleRef"},
      {3, 4, "Hole Feature", "LayHoleMain", "LayDepthRef"},
      {4, 3, "Sketched Datum Curve", "LayDatumMain", "LaySktPlane"},
      {5, 3, "Sketched Datum Point", "LayDatumMain", "LaySktPlane"},
      {6, 2, "Datum Plane", "LayDatumMain", "LayOffsetRef"},
      {7, 2, "Datum Axis", "LayDatumMain", "LayRevolveAxis"},
      {8, 2, "Datum Csys", "LayDatumMain", "LayOffsetRef"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    YrlFeatInfo info{};
    info.type = r.type;
    YrlExtDlgInfo dlg{};
    dlg.info = &info;
    ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
    dlg.steps[0].complete = 1;
    ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);  // a second run clears the flags
    EXPECT_EQ(dlg.count, r.count);
    EXPECT_STREQ(dlg.title, r.title);
    EXPECT_STREQ(dlg.steps[0].layout, r.first);
    EXPECT_STREQ(dlg.steps[r.count - 1].layout, r.last);
    for (int i = 0; i < dlg.count; ++i) EXPECT_EQ(dlg.steps[i].complete, 0) << i;
  }
  YrlFeatInfo info{};
  info.type = 9;
  YrlExtDlgInfo dlg{};
  dlg.info = &info;
  std::strcpy(dlg.title, "before");
  EXPECT_NE(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  EXPECT_STREQ(dlg.title, "before");
  EXPECT_EQ(dlg.steps, nullptr);
}

// The always-complete steps complete when validated, and a validate function writes the
// flag of the current row, not of its own.
TEST(FeatDlgSteps, ValidationWritesTheCurrentRow) {
  YrlFeatInfo info{};
  info.type = YRL_FEAT_REVOLVE;
  YrlExtDlgInfo dlg{};
  dlg.info = &info;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  dlg.current = 1;  // the axis page: complete at once, nothing picked
  EXPECT_EQ(dlg.steps[1].validate(&dlg), 0);
  EXPECT_EQ(dlg.steps[1].complete, 1);
  dlg.current = 3;
  EXPECT_EQ(YrlExtDlgRevolveAxisValidate(&dlg), 0);
  EXPECT_EQ(dlg.steps[3].complete, 1);
  EXPECT_EQ(dlg.steps[0].complete, 0);
}

// The hole's circle page is complete with a circle of a declared view only. Fault: it
// was complete with none, or with a circle of no view, and Next went on to pages that
// could place nothing.
TEST(FeatDlgSteps, TheHolesCirclePageWantsACircleOfAView) {
  int circle = 0;
  VynSelection picked = reinterpret_cast<VynSelection>(&circle);
  struct Case {
    const char* name;
    VynSelection selection;
    int id;
    int view;
    int complete;
  } cases[] = {{"nothing picked", nullptr, 0, -1, 0},
               {"a circle of TOP", picked, 5, 1, 1},
               {"a circle of no view", picked, 5, -1, 0},
               {"no selection", nullptr, 5, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YrlFeatInfo info{};
    info.type = YRL_FEAT_HOLE;
    info.hole.selection = c.selection;
    info.hole.item.id = c.id;
    info.hole.view_id = c.view;
    YrlExtDlgInfo dlg{};
    dlg.info = &info;
    ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
    dlg.current = 1;
    EXPECT_EQ(dlg.steps[1].validate(&dlg), 0);
    EXPECT_EQ(dlg.steps[1].complete, c.complete);
  }
}

// Prev and Next validate the step they come to: Prev back onto the hole's circle page
// finds its circle there (a flag left clear counts for nothing), and Next onto it with
// none finds the page incomplete. Without a host no page can be shown: the wizard stays
// on the step it showed.
TEST(FeatDlgSteps, PrevAndNextValidateTheStepTheyShow) {
  int circle = 0;
  YrlFeatInfo info{};
  info.type = YRL_FEAT_HOLE;
  info.hole.selection = reinterpret_cast<VynSelection>(&circle);
  info.hole.item.id = 5;
  info.hole.view_id = 1;
  YrlExtDlgInfo dlg{};
  dlg.info = &info;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  dlg.current = 2;
  YrlExtDlgCBPrev(nullptr, nullptr, &dlg);
  EXPECT_EQ(dlg.current, 2);
  EXPECT_EQ(dlg.steps[1].complete, 1);
  info.hole = YrlHoleInfo{};
  dlg.current = 0;
  dlg.steps[1].complete = 1;
  YrlExtDlgCBNext(nullptr, nullptr, &dlg);
  EXPECT_EQ(dlg.current, 0);
  EXPECT_EQ(dlg.steps[1].complete, 0);
}

// ---- The driver on a real part ------------------------------------------------------------

class FeatDlgDriver : public PartDrawingTest {
 protected:
  size_t features() { return yrlhost::stored_model(part)->features.size(); }
  double volume() { return yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid).volume; }
};

// All steps complete: the first validation builds the feature, a changed depth redefines
// the same feature in place (no second one), a depth that is not complete builds nothing.
TEST_F(FeatDlgDriver, CreatesThenRedefinesTheSameFeature) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));

  YrlExtDlgInfo dlg{};
  std::strcpy(dlg.name, "yrlfeatdlg");
  dlg.info = &info;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  info.extent.depth_type = YRL_DEPTH_BLIND;
  info.extent.depth = 0.005;  // not complete: nothing is built
  for (dlg.current = 0; dlg.current < dlg.count; ++dlg.current) ASSERT_EQ(YrlExtDlgValidate(&dlg), 0);
  dlg.current = dlg.count - 1;
  EXPECT_EQ(dlg.ready, 0);
  EXPECT_EQ(info.created, 0);
  EXPECT_EQ(info.feature.id, 0);
  size_t before = features();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg.steps[i].complete, 1) << i;

  info.extent.depth = 20;
  ASSERT_EQ(YrlExtDlgValidate(&dlg), 0);
  EXPECT_EQ(dlg.ready, 1);
  EXPECT_EQ(info.created, 1);
  int id = info.feature.id;
  ASSERT_GE(id, 1);
  size_t built = features();
  EXPECT_GT(built, before);
  EXPECT_NEAR(volume(), 1000, 1e-6);

  info.extent.depth = 30;  // the value field's element update, then the driver
  ASSERT_EQ(YrlFeatElemtreeDepthTypeSet(&info, info.tree, YRL_DEPTH_BLIND), 0);
  ASSERT_EQ(YrlExtDlgValidate(&dlg), 0);
  EXPECT_EQ(info.feature.id, id);
  EXPECT_EQ(features(), built);
  EXPECT_NEAR(volume(), 1500, 1e-6);
  YrlFeatInfoEnd(&info);
}

// ---- The dialog through the scripted user --------------------------------------------------

class FeatDlgWizard : public FeatDlgDriver {
 protected:
  static yrlhost::UiComponent component(const std::string& name) {
    std::optional<yrlhost::UiComponent> c = yrlhost::ui_component("yrlfeatdlg", name);
    if (!c) c = yrlhost::ui_component_snapshot("yrlfeatdlg", name);
    EXPECT_TRUE(c.has_value()) << name;
    return c.value_or(yrlhost::UiComponent{});
  }
  // On the profile's page, the user picks lines 1 to 4 one by one as the profile.
  static void profile_pick() {
    user("press yrlfeatdlg sketch_btn");
    user("radio yrlselobj RadioSelType single");
    user("press yrlselobj Add");
    user("pick 77 1 + 77 2 + 77 3 + 77 4");
    user("press yrlselobj Close");
  }
  // From the first page to the depth page, then a blind depth.
  // The depth is typed and the field left at once (as with Tab): a press after it builds
  // nothing more on the field's leaving.
  static void to_depth(const char* depth) {
    for (int i = 0; i < 3; ++i) user("press yrlfeatdlg next_btn");
    user("option yrlfeatdlg depth_type_list Blind");
    user(std::string("type yrlfeatdlg depth_val_txt ") + depth + " focusout");
  }
  // A revolve of the 1 x 4 rectangle of FRONT (lines 1 to 4, x 2 to 3) about the axis
  // line 5 (x = 0; line 7 is another one at x = -1), on a plane made at TOP's line 6, 3
  // behind FRONT, a full turn: the user's picks from the first page to the angle's.
  void revolve_to_angle(YrlFeatInfo& info) {
    line_entity(1, {2, 0, 0}, {3, 0, 0});
    line_entity(2, {3, 0, 0}, {3, 4, 0});
    line_entity(3, {3, 4, 0}, {2, 4, 0});
    line_entity(4, {2, 4, 0}, {2, 0, 0});
    line_entity(5, {0, 0, 0}, {0, 1, 0});
    line_entity(6, {-5, 97, 0}, {5, 97, 0});
    line_entity(7, {-1, 0, 0}, {-1, 1, 0});
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5, 7});
    declare_view("TOP", 1, 0, 100, {6});
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
    user("press yrlfeatdlg next_btn");
    user("press yrlfeatdlg rev_axis_btn");
    user("pick 77 5");
    user("press yrlfeatdlg next_btn");
    profile_pick();
    user("press yrlfeatdlg next_btn");
    user("press yrlfeatdlg skt_plane_btn");
    user("pick 77 6");
    user("press yrlfeatdlg next_btn");
    user("option yrlfeatdlg angle_val_list Angle360");
  }
  size_t exists_messages() {
    size_t n = 0;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log()) n += r.key == "YRL_FEAT_EXISTS";
    return n;
  }
  // The rectangle of profile_and_plane 20 deep on a datum plane the run makes at TOP's
  // line 6, 10 behind FRONT: the user's picks from the first page to the depth.
  void on_made_plane_to_depth(YrlFeatInfo& info) {
    ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
    line_entity(6, {0, 90, 0}, {10, 90, 0});
    ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 6), 0);
    for (int i = 0; i < 2; ++i) user("press yrlfeatdlg next_btn");
    user("press yrlfeatdlg skt_plane_btn");
    user("pick 77 6");
    user("press yrlfeatdlg next_btn");
    user("option yrlfeatdlg depth_type_list Blind");
    user("type yrlfeatdlg depth_val_txt 20");
  }
  // The 10 x 5 block of profile_and_plane built 20 deep from FRONT, the rectangle (x0,
  // y0) - (x1, y1) drawn in FRONT as lines 11 to 14, and a protrusion run begun on the
  // part (its picks still to make).
  void run_on_block(YrlFeatInfo& info, double x0, double y0, double x1, double y1) {
    YrlFeatInfo first;
    ASSERT_NO_FATAL_FAILURE(profile_and_plane(first));
    first.extent.depth_type = YRL_DEPTH_BLIND;
    first.extent.depth = 20;
    ASSERT_EQ(YrlFeatInfoFeatRegen(&first), 0);
    YrlFeatInfoEnd(&first);
    line_entity(11, {x0, y0, 0}, {x1, y0, 0});
    line_entity(12, {x1, y0, 0}, {x1, y1, 0});
    line_entity(13, {x1, y1, 0}, {x0, y1, 0});
    line_entity(14, {x0, y1, 0}, {x0, y0, 0});
    for (int id : {11, 12, 13, 14}) ASSERT_EQ(YrlViewSetupEntityAdd("FRONT", id), 0);
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    ASSERT_EQ(info.part.has_first_feature, 1);
  }
  // How often the user was told of a feature the host would not delete, and of which.
  static std::vector<std::string> refusals() {
    std::vector<std::string> ids;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log())
      if (r.key == "YRL_FEAT_DELETE_REFUSED") ids.push_back(r.values.empty() ? "" : r.values[0]);
    return ids;
  }
};

// The wizard of a first feature builds it when the depth completes the last step, redefines the same
// feature when the depth changes, and OK leaves it in the part.
TEST_F(FeatDlgWizard, BuildsRedefinesAndKeepsOnOK) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  size_t before = features();
  check([] {  // a first feature: no cut without a solid, no Thru All
    EXPECT_FALSE(component("ftype_btn").enabled);
    EXPECT_EQ(component("depth_type_list").names, (std::vector<std::string>{"Until", "Blind"}));
    EXPECT_EQ(component("depth_type_list").labels, (std::vector<std::string>{"Thru Until", "Blind"}));
    EXPECT_EQ(component("page_label").text, "Step 1 Of 4");
  });
  to_depth("20");
  int id = 0;
  size_t built = 0;  // the feature and, while the wizard runs, its sketch preview
  check([&] {
    EXPECT_EQ(info.created, 1);
    built = features();
    id = info.feature.id;
    EXPECT_GE(id, 1);
    EXPECT_NEAR(volume(), 1000, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    EXPECT_EQ(info.feature.id, id);
    EXPECT_EQ(features(), built);
    EXPECT_NEAR(volume(), 1500, 1e-6);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(info.feature.id, id);
  EXPECT_EQ(features(), before + 1);
  EXPECT_NEAR(volume(), 1500, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a depth typed that is no number was told as a value the host could not give
// ("could not be read (status -1)"). Told as what it is now, apart from a refusal; the
// feature keeps the depth it had either way.
TEST_F(FeatDlgWizard, ADepthThatIsNoNumberIsToldAsSuch) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  to_depth("20");
  user("type yrlfeatdlg depth_val_txt 2x");
  check([&] {
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The text of depth_val_txt is not a number; the wizard keeps the value it had.");
    EXPECT_NEAR(info.extent.depth, 20, 1e-12);
    yrlhost::call_log_refuse_call("VynUIInputpanelDoubleGet_v", 1);
  });
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The value of depth_val_txt could not be read (status -1); the wizard keeps the one it had.");
    EXPECT_NEAR(info.extent.depth, 20, 1e-12);
  });
  user("type yrlfeatdlg depth_val_txt 25");
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_NEAR(volume(), 1250, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a depth the build refused (-5) left the failure flag set with no feature to
// redefine, so the right depth typed next built nothing and OK stayed off until a pick
// changed. A new depth is the user's next try: the feature is built from it.
TEST_F(FeatDlgWizard, DepthTypedAfterAFailedBuildBuildsTheFeature) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  to_depth("-5");
  check([&] {
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_FALSE(component("ok_btn").enabled);
  });
  user("type yrlfeatdlg depth_val_txt 5");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NEAR(volume(), 250, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_NEAR(volume(), 250, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a flip after a failed build (a boss turned into the block, which adds nothing)
// did nothing: no feature was there to turn, the failure stayed, and OK stayed off until
// another value was typed. The flip is the next try: the boss is built outward.
TEST_F(FeatDlgWizard, AFlipAfterAFailedBuildBuildsTheFeature) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(run_on_block(info, 4, 1, 6, 3));
  ASSERT_NO_FATAL_FAILURE(profile_on_top_line(info, {11, 12, 13, 14}));
  to_depth("2");
  check([&] {
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_FALSE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg depth_flip_btn");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NEAR(volume(), 1000 + 8, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// Fault: OK redefines the feature once more; when that failed, the feature was deleted
// and the wizard closed all the same, as if it were kept. The wizard stays open with OK
// off and says so; the next change builds the feature again, and OK keeps it.
TEST_F(FeatDlgWizard, OKWhoseLastRedefinitionFailsKeepsTheWizardOpen) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  size_t before = features();
  to_depth("20");
  check([] { yrlhost::call_log_fail_on_call("VynFeatureRedefine_v", 1); });
  user("press yrlfeatdlg ok_btn");
  check([&] {
    EXPECT_TRUE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
    EXPECT_FALSE(component("ok_btn").enabled);
    EXPECT_EQ(info.feature.id, 0);
    bool told = false;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log())
      told = told || (r.key == "YRLFORM ERROR %0s" && r.values.size() == 1 &&
                      r.values[0] == "The feature could not be built. Change a pick or a value, or Cancel.");
    EXPECT_TRUE(told);
  });
  user("type yrlfeatdlg depth_val_txt 30");
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_GE(info.feature.id, 1);
  EXPECT_EQ(features(), before + 1);
  EXPECT_NEAR(volume(), 1500, 1e-6);
  YrlFeatInfoEnd(&info);
}

// The depth's flip button and the sketch plane's each turn the built feature to the other
// side of its sketch plane: the same feature, redefined, with the same volume.
TEST_F(FeatDlgWizard, FlipButtonsRedefineTheFeatureOnTheOtherSide) {
  auto z_range = [this](double out[2]) {
    const yrlhost::geom::Box box = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid).box;
    out[0] = box.min[2];
    out[1] = box.max[2];
  };
  double first[2] = {0, 0};  // the first run's z range before the flip
  for (const char* button : {"depth_flip_btn", "skt_plane_flip_btn"}) {
    SCOPED_TRACE(button);
    YrlFeatInfo info;
    ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
    to_depth("20");
    int id = 0;
    double z[2] = {0, 0};
    check([&] {
      id = info.feature.id;
      EXPECT_GE(id, 1);
      EXPECT_TRUE(component(button).enabled);
      z_range(z);
      EXPECT_NEAR(z[1] - z[0], 20, 1e-6);
      if (first[1] == first[0]) std::copy(z, z + 2, first);
      EXPECT_NEAR(z[0], first[0], 1e-6);  // each run starts on the same side
    });
    // The sketch plane's button is on the page before the depth's.
    if (std::string(button) == "skt_plane_flip_btn") user("press yrlfeatdlg prev_btn");
    user(std::string("press yrlfeatdlg ") + button);
    check([&] {
      EXPECT_EQ(info.feature.id, id);
      EXPECT_NEAR(volume(), 1000, 1e-6);
      double flipped[2];
      z_range(flipped);
      EXPECT_NEAR(flipped[0], -z[1], 1e-6);
      EXPECT_NEAR(flipped[1], -z[0], 1e-6);
    });
    user("press yrlfeatdlg cancel_btn");
    user("press yrlconfirmdlg yes_btn");
    EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
    EXPECT_NEAR(volume(), 0, 1e-9);
    YrlFeatInfoEnd(&info);
  }
}

// The picks of the page shown are highlighted in the current colour (19), those of the
// pages left in another (20): the profile's entities and the sketch plane's line.
TEST_F(FeatDlgWizard, PicksAreHighlightedByThePageShown) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  auto colours = [this](std::initializer_list<int> ids) {
    std::vector<std::optional<int>> out;
    for (int id : ids) out.push_back(yrlhost::highlight_colour(entity(id)));
    return out;
  };
  const std::optional<int> current = 19, left = 20;
  user("press yrlfeatdlg next_btn");  // the profile's page
  check([&] { EXPECT_EQ(colours({1, 2, 3, 4}), (std::vector<std::optional<int>>(4, current))); });
  user("press yrlfeatdlg next_btn");  // the sketch plane's page
  check([&] {
    EXPECT_EQ(colours({1, 2, 3, 4}), (std::vector<std::optional<int>>(4, left)));
    EXPECT_EQ(colours({5}), (std::vector<std::optional<int>>{current}));
  });
  user("press yrlfeatdlg next_btn");  // the depth's page
  check([&] { EXPECT_EQ(colours({5}), (std::vector<std::optional<int>>{left})); });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// Preview, checked, opens a window on the part with the sketch preview and the feature
// highlighted; unchecked, it closes the window again.
TEST_F(FeatDlgWizard, PreviewShowsThePartInAWindowOfItsOwn) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  to_depth("20");
  std::vector<int> windows;
  check([&] {
    windows = yrlhost::window_ids();
    EXPECT_GE(info.feature.id, 1);
  });
  user("toggle yrlfeatdlg preview_btn");
  check([&] {
    std::vector<int> now = yrlhost::window_ids();
    ASSERT_EQ(now.size(), windows.size() + 1);
    const int window = now.back();
    EXPECT_EQ(yrlhost::window_model(window), part);
    ASSERT_GE(info.preview.id, 1);
    EXPECT_EQ(yrlhost::highlight_colour_in(info.preview, window), std::optional<int>(12));
    EXPECT_EQ(yrlhost::highlight_colour_in(info.feature, window), std::optional<int>(19));
  });
  user("toggle yrlfeatdlg preview_btn");
  check([&] { EXPECT_EQ(yrlhost::window_ids(), windows); });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// The Datum Plane wizard: a line picked in TOP 10 off FRONT gives the offset datum plane
// at once, its panel shows the pick and the offset, the flip button turns the same plane
// to the other side of FRONT, and OK keeps it.
TEST_F(FeatDlgWizard, DatumPlaneFromAnOffsetLineAndItsFlip) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  declare_view("FRONT", 2, 0, 0, {1});
  line_entity(6, {0, 90, 0}, {10, 90, 0});
  declare_view("TOP", 1, 0, 100, {6});
  const size_t before = features();
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_PLANE), 0);
  // The datum plane the wizard's feature makes: its z, and its normal's z.
  auto plane_z = [this, &info](double& z, double& normal) {
    for (const yrlhost::StoredDatum& d : yrlhost::stored_model(part)->datums)
      if (d.feature_id == info.feature.id) {
        z = d.plane.origin[2];
        normal = d.plane.normal[2];
        return true;
      }
    return false;
  };
  int id = 0;
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg plane_ref_btn");
  user("pick 77 6");
  check([&] {
    EXPECT_EQ(info.plane.line_item.id, 6);
    EXPECT_NEAR(info.sketch.offset, 10, 1e-12);
    id = info.feature.id;
    EXPECT_GE(id, 1);
    EXPECT_NE(component("plane_ref_txt").value.find("6"), std::string::npos) << component("plane_ref_txt").value;
    EXPECT_NE(component("plane_ref_val_txt").value, "");
    EXPECT_TRUE(component("ok_btn").enabled);
    double z = 0, normal = 0;
    ASSERT_TRUE(plane_z(z, normal));
    EXPECT_NEAR(z, 10, 1e-9);
    EXPECT_NEAR(normal, 1, 1e-12);
  });
  user("press yrlfeatdlg plane_ref_flip_btn");
  check([&] {
    EXPECT_EQ(info.feature.id, id);
    double z = 0, normal = 0;
    ASSERT_TRUE(plane_z(z, normal));
    EXPECT_NEAR(z, -10, 1e-9);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(info.feature.id, id);
  EXPECT_EQ(features(), before + 1);
  YrlFeatInfoEnd(&info);
}

// A datum plane made for a new sketch plane but not finished (the host would not name it)
// whose deletion the host then refused stays in the part; Cancel takes it out with the
// run's other leftovers.
TEST_F(FeatDlgWizard, CancelTakesOutAnUnfinishedPlaneTheHostKept) {
  const size_t empty = features();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  line_entity(6, {0, 90, 0}, {10, 90, 0});
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 6), 0);
  for (int i = 0; i < 2; ++i) user("press yrlfeatdlg next_btn");
  size_t before_pick = 0;
  check([&] {
    before_pick = features();
    yrlhost::call_log_refuse_call("VynModelitemNameSet_v", 1);
    yrlhost::call_log_refuse_call("VynFeatureDelete_v", 1);
  });
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 6");
  check([&] {
    EXPECT_EQ(features(), before_pick + 1);  // the plane the host kept
    EXPECT_GE(info.plane_left.id, 1);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(features(), empty);
  EXPECT_EQ(info.plane_left.id, 0);
  YrlFeatInfoEnd(&info);
}

// Cancel answered "no" keeps the wizard and every pick; "yes" takes the feature and what
// the run made for it out of the part.
TEST_F(FeatDlgWizard, CancelAsksThenDeletesWhatItBuilt) {
  size_t empty = features();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(on_made_plane_to_depth(info));
  int id = 0;
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg no_btn");
  check([&] {
    EXPECT_TRUE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
    id = info.feature.id;
    EXPECT_GE(id, 1);
    EXPECT_GE(info.sketch.created_plane.id, 1);
    EXPECT_EQ(info.sketch.count, 4);
    EXPECT_EQ(info.plane.line_item.id, 6);
    EXPECT_NEAR(info.extent.depth, 20, 1e-12);
  });
  user("close yrlfeatdlg");  // the close box asks the same
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(features(), empty);
  EXPECT_EQ(info.feature.id, 0);
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_NEAR(volume(), 0, 1e-9);
  // Nothing the run picked stays highlighted: the profile, nor the sketch plane's line
  // whose datum plane went with the feature.
  for (int id : {1, 2, 3, 4, 6}) EXPECT_EQ(yrlhost::highlight_colour(entity(id)), std::nullopt) << id;
  YrlFeatInfoEnd(&info);
}

// Fault: a new depth whose elements the host would not make was passed over in silence:
// the feature went and was built afresh from the record without a word. The user is
// told, and the feature built again has the new depth.
TEST_F(FeatDlgWizard, ADepthTheHostWouldNotBuildIsToldAndBuiltAgain) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  to_depth("20");
  check([] { yrlhost::call_log_fail_on_call("VynElementAlloc_v", 1); });
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    yrlhost::call_log_fail_on_call("VynElementAlloc_v", 1 << 30);
    bool told = false;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log())
      told = told || (r.key == "YRLFORM WARN %0s" && r.values.size() == 1 &&
                      r.values[0] == "The feature's depth could not be changed in place; the feature is built again.");
    EXPECT_TRUE(told);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_GE(info.feature.id, 1);
  EXPECT_NEAR(volume(), 1500, 1e-6);
  YrlFeatInfoEnd(&info);
}

// A redefinition that fails deletes the feature but keeps the datum plane made for its
// sketch plane, and the pick that chose it, for the user's next try. Fault (before the
// plane was kept): the pick still named the deleted plane, so its step stayed complete
// and the next build failed on it without a word. The pick names the plane that stands:
// the next depth typed builds the feature on it, and OK keeps the plane and the feature.
TEST_F(FeatDlgWizard, FailedRedefineKeepsTheDatumPlaneForTheNextTry) {
  YrlFeatInfo info;
  const size_t empty = features();
  VynModelitem made{};
  ASSERT_NO_FATAL_FAILURE(on_made_plane_to_depth(info));
  check([&] {
    ASSERT_GE(info.feature.id, 1);
    ASSERT_GE(info.sketch.created_plane.id, 1);
    made = info.sketch.created_plane;
    // The value's own redefinition passes, the wizard's refresh after it fails.
    yrlhost::call_log_fail_on_call("VynFeatureRedefine_v", 2);
  });
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_EQ(info.sketch.created_plane.id, made.id);
    EXPECT_GE(info.plane.line_item.id, 1);
    EXPECT_EQ(info.plane.plane.id, made.id);
    // The plane stays, and the sketch's preview with it.
    EXPECT_EQ(features(), empty + 1 + (info.preview.id >= 1 ? 1 : 0));
    EXPECT_FALSE(component("ok_btn").enabled);
  });
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_EQ(info.sketch.created_plane.id, made.id);
    EXPECT_NEAR(volume(), 10 * 5 * 30, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(features(), empty + 2);  // the plane, and the feature
  YrlFeatInfoEnd(&info);
}

// Fault: a deletion the host refused counted as done. At OK the sketch's preview stayed
// in the part, a stray datum curve, and the wizard closed without a word. The user is
// told, the preview keeps its record and holds the wizard open, and OK again deletes it
// and closes with the feature alone.
TEST_F(FeatDlgWizard, PreviewTheHostKeepsAtOKHoldsTheWizardOpen) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  const size_t empty = features();
  to_depth("20");
  int preview = 0;
  check([&] {
    preview = info.preview.id;
    ASSERT_GE(preview, 1);
    EXPECT_EQ(features(), empty + 2);  // the feature and its sketch preview
    yrlhost::call_log_fail_on_call("VynFeatureDelete_v", 1);
  });
  user("press yrlfeatdlg ok_btn");
  check([&] {
    EXPECT_TRUE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
    EXPECT_EQ(info.preview.id, preview);
    EXPECT_EQ(features(), empty + 2);
    EXPECT_EQ(refusals(), std::vector<std::string>{std::to_string(preview)});
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_TRUE(yrlhost::script_empty());  // it took both presses
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(info.preview.id, 0);
  EXPECT_EQ(features(), empty + 1);
  EXPECT_NEAR(volume(), 1000, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: Cancel whose deletions the host refused closed the wizard without a word and
// left the feature, its sketch preview and the datum plane made for it in the part. The
// user is told, the wizard stays open with their records (the sketch plane's pick with
// its plane), and Cancel again, once the host lets them go, deletes them all.
TEST_F(FeatDlgWizard, CancelWhoseDeletionsTheHostRefusesTriesAgain) {
  YrlFeatInfo info;
  const size_t empty = features();
  ASSERT_NO_FATAL_FAILURE(on_made_plane_to_depth(info));
  YrlFeatInfo built{};
  check([&] {
    built = info;
    ASSERT_GE(built.feature.id, 1);
    ASSERT_GE(built.preview.id, 1);
    ASSERT_GE(built.sketch.created_plane.id, 1);
    yrlhost::call_log_set_result_word("VynFeatureDelete_v", -1);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  check([&] {
    yrlhost::call_log_clear_result("VynFeatureDelete_v");
    EXPECT_TRUE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
    EXPECT_EQ(info.feature.id, built.feature.id);
    EXPECT_EQ(info.preview.id, built.preview.id);
    EXPECT_EQ(info.sketch.created_plane.id, built.sketch.created_plane.id);
    EXPECT_EQ(info.plane.line_item.id, 6);
    EXPECT_EQ(features(), empty + 3);
    EXPECT_NEAR(volume(), 1000, 1e-6);
    const std::vector<std::string> told = refusals();
    for (int id : {built.feature.id, built.preview.id})
      EXPECT_NE(std::find(told.begin(), told.end(), std::to_string(id)), told.end()) << id;
    EXPECT_GE(told.size(), 3u);  // the plane's feature too
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_TRUE(yrlhost::script_empty());  // it took both presses
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(info.feature.id, 0);
  EXPECT_EQ(info.preview.id, 0);
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_EQ(features(), empty);
  EXPECT_NEAR(volume(), 0, 1e-9);
  YrlFeatInfoEnd(&info);
}

// Fault: a feature the host would not delete (its sketch plane picked again once it was
// built) was forgotten, and a second one was built beside it. While the host keeps it,
// its record stays, nothing is built, OK is off and each try is told; once the host lets
// it go, the next change builds the feature afresh, alone, on the plane picked last. The
// datum plane made for the first pick, which the host kept too, goes at OK.
TEST_F(FeatDlgWizard, NothingIsBuiltBesideAFeatureTheHostKeeps) {
  YrlFeatInfo info;
  const size_t empty = features();
  ASSERT_NO_FATAL_FAILURE(on_made_plane_to_depth(info));
  int id = 0, made = 0;
  check([&] {
    id = info.feature.id;
    made = info.sketch.created_plane.id;
    ASSERT_GE(id, 1);
    ASSERT_GE(made, 1);
    yrlhost::call_log_set_result_word("VynFeatureDelete_v", -1);
  });
  user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 5");  // FRONT's own plane
  check([&] {
    yrlhost::call_log_clear_result("VynFeatureDelete_v");
    EXPECT_EQ(info.feature.id, id);
    EXPECT_EQ(info.sketch.created_plane.id, made);
    EXPECT_EQ(features(), empty + 3);  // the feature, its preview, the plane made for it
    EXPECT_NEAR(volume(), 1000, 1e-6);
    EXPECT_FALSE(component("ok_btn").enabled);
    // The preview, the feature and the plane at the pick, the feature again at the build.
    const std::vector<std::string> told = refusals();
    EXPECT_EQ(std::count(told.begin(), told.end(), std::to_string(id)), 2);
    EXPECT_EQ(told.size(), 4u);
  });
  user("press yrlfeatdlg next_btn");
  user("type yrlfeatdlg depth_val_txt 30");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NE(info.feature.id, id);
    EXPECT_NEAR(volume(), 10 * 5 * 30, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_TRUE(yrlhost::script_empty());
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_EQ(features(), empty + 1);  // the feature alone
  EXPECT_NEAR(volume(), 1500, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a name the host would not give the built feature (the user's, typed on the
// first page), or one it would not read for it after the build, was passed over in
// silence. The user is told.
size_t name_refusals_told() {
  size_t n = 0;
  for (const yrlhost::MessageRecord& r : yrlhost::message_log())
    n += r.key == "YRLFORM WARN %0s" && r.values.size() == 1 &&
         r.values[0] == "The feature's name could not be read or given; the part keeps its own.";
  return n;
}

TEST_F(FeatDlgWizard, ANameTheHostWouldNotGiveIsTold) {
  const auto told = name_refusals_told;
  {
    YrlFeatInfo info;
    ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
    to_depth("20");
    for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
    check([&] {
      EXPECT_EQ(told(), 0u);
      yrlhost::call_log_fail_on_call("VynModelitemNameSet_v", 1);
    });
    user("type yrlfeatdlg fname_txt PLATE focusout");
    check([&] { EXPECT_GE(told(), 1u); });
    user("press yrlfeatdlg cancel_btn");
    user("press yrlconfirmdlg yes_btn");
    EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
    YrlFeatInfoEnd(&info);
  }
}

TEST_F(FeatDlgWizard, ANameTheHostWouldNotReadIsTold) {
  const auto told = name_refusals_told;
  {
    YrlFeatInfo info;
    ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
    const size_t before = told();
    check([] {
      yrlhost::call_log_fail_on_call("VynModelitemNameGet_v", 1);
      yrlhost::call_log_fail_on_call("VynModelitemDefaultnameGet_v", 1);
    });
    to_depth("20");
    check([&] { EXPECT_EQ(told(), before + 1); });
    user("press yrlfeatdlg cancel_btn");
    user("press yrlconfirmdlg yes_btn");
    EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
    YrlFeatInfoEnd(&info);
  }
}

// Another feature's name empties the field with "YRL_FEAT_EXISTS"; the wizard's own
// feature's name is taken; a name longer than a feature name holds is cut, not overrun.
TEST_F(FeatDlgWizard, FeatureNames) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  user("type yrlfeatdlg fname_txt TOP focusout");
  check([&] {
    EXPECT_EQ(component("fname_txt").value, "");
    EXPECT_EQ(info.name[0], 0);
    EXPECT_EQ(exists_messages(), 1u);
    const std::vector<std::string> shown = yrlhost::messages_displayed();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "A feature named TOP exists already; type another name."),
              shown.end());
  });
  to_depth("20");
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
  std::string own;
  check([&] {
    own = component("fname_txt").value;
    EXPECT_FALSE(own.empty());
    user("type yrlfeatdlg fname_txt " + own);
  });
  check([&] {
    EXPECT_EQ(component("fname_txt").value, own);
    EXPECT_EQ(exists_messages(), 1u);
    char name[64];
    vek::wstostr_bounded(name, sizeof name, info.name);
    EXPECT_EQ(name, own);
  });
  const std::string long_name(40, 'B');
  user("type yrlfeatdlg fname_txt " + long_name);
  check([&] {
    char name[64];
    vek::wstostr_bounded(name, sizeof name, info.name);
    EXPECT_EQ(std::string(name), long_name.substr(0, 31));
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// A cut on a part that has a solid: the sub-type can be switched, the depth list has
// three rows, and "Thru All" completes the depth step and builds the cut.
TEST_F(FeatDlgWizard, CutThroughAllOnAPartWithASolid) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(run_on_block(info, 4, 1, 6, 3));
  ASSERT_NO_FATAL_FAILURE(profile_on_top_line(info, {11, 12, 13, 14}));

  user("press yrlfeatdlg ftype_btn");
  check([&] {
    EXPECT_EQ(info.sub_type, YRL_FEAT_CUT);
    EXPECT_EQ(component("ftype_label").text, "Cut (Side 1)");
    EXPECT_TRUE(component("cut_flip_btn").shown);
    EXPECT_EQ(component("depth_type_list").labels, (std::vector<std::string>{"Thru Until", "Blind", "Thru All"}));
  });
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg next_btn");
  user("option yrlfeatdlg depth_type_list All");
  check([&] {
    EXPECT_EQ(info.extent.depth_type, YRL_DEPTH_THROUGH_ALL);
    EXPECT_EQ(info.created, 1);
    EXPECT_TRUE(component("ok_btn").enabled);
    EXPECT_FALSE(component("depth_val_txt").editable);
  });
  // The cut's side button (on the first page) names the other side and redefines the cut.
  double cut_volume = 0;
  int cut_id = 0;
  check([&] {
    cut_volume = volume();
    cut_id = info.feature.id;
  });
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg cut_flip_btn");
  check([&] {
    EXPECT_EQ(component("ftype_label").text, "Cut (Side 2)");
    EXPECT_EQ(info.feature.id, cut_id);
    EXPECT_NEAR(volume(), cut_volume, 1e-9);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_GE(info.feature.id, 1);
  EXPECT_LT(volume(), 1000 - 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a built cut switched to a protrusion kept the name the host gave the cut
// (CUT<id>). With a depth both take (Blind 2 of a rectangle that stands half out of the
// block) the feature is redefined in place and named as a protrusion; a name the user
// typed stays through the switch.
class FeatDlgSubTypeNames : public FeatDlgWizard, public ::testing::WithParamInterface<bool> {};

TEST_P(FeatDlgSubTypeNames, ASubTypeChangeRenamesTheFeatureUnlessTheUserNamedIt) {
  const bool typed = GetParam();
  {
    YrlFeatInfo info;
    ASSERT_NO_FATAL_FAILURE(run_on_block(info, 8, 1, 12, 3));
    ASSERT_NO_FATAL_FAILURE(profile_on_top_line(info, {11, 12, 13, 14}));
    user("press yrlfeatdlg ftype_btn");
    if (typed) user("type yrlfeatdlg fname_txt BORE");
    to_depth("2");
    int id = 0;
    check([&] {
      id = info.feature.id;
      EXPECT_NEAR(volume(), 1000 - 8, 1e-6);
      EXPECT_EQ(component("fname_txt").value, typed ? "BORE" : "CUT" + std::to_string(id));
    });
    for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
    user("press yrlfeatdlg ftype_btn");
    check([&] {
      EXPECT_EQ(info.feature.id, id);
      EXPECT_NEAR(volume(), 1000 + 8, 1e-6);
      const std::string name = typed ? "BORE" : "PROTRUSION" + std::to_string(id);
      EXPECT_EQ(component("fname_txt").value, name);
      EXPECT_EQ(yrlhost::stored_model(part)->features.back().name, std::u16string(name.begin(), name.end()));
    });
    user("press yrlfeatdlg ok_btn");
    EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
    YrlFeatInfoEnd(&info);
  }
}

INSTANTIATE_TEST_SUITE_P(HostsOrTyped, FeatDlgSubTypeNames, ::testing::Bool());

// Fault: a cut took an open profile (its open ends were counted closed): Next went on
// with three of a slot's four lines, and the build then failed with the section dialog
// the user could not act on. An open profile keeps the page incomplete for a cut as for
// a protrusion, and the switch to a cut does not turn it valid; the fourth line
// completes it.
TEST_F(FeatDlgWizard, ACutRefusesAnOpenProfileOnItsPage) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(run_on_block(info, 4, 1, 6, 3));
  user("press yrlfeatdlg ftype_btn");
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg sketch_btn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 11 + 77 12 + 77 13");
  user("press yrlselobj Close");
  check([&] {
    EXPECT_EQ(info.sub_type, YRL_FEAT_CUT);
    EXPECT_EQ(info.sketch.valid, 0);
    EXPECT_EQ(info.sketch.open_ends, 2);
    EXPECT_FALSE(component("next_btn").enabled);
    EXPECT_EQ(component("skt_val_label").text, "Failed");
  });
  user("press yrlfeatdlg sketch_btn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 14");
  user("press yrlselobj Close");
  check([&] {
    EXPECT_EQ(info.sketch.valid, 1);
    EXPECT_TRUE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// Fault: a profile picked in a section view before any plane stood at its cutting line
// (its page makes one) left the profile's panel as it was: "No Entities Selected", and
// the validation dialog's button off, so three lines of a pocket could be neither seen
// nor closed. The panel shows the profile, the dialog closes it, and the page goes on.
TEST_F(FeatDlgWizard, ASectionProfileIsShownAndRepairedBeforeItsPlaneIsMade) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(run_on_block(info, 4, 1, 6, 3));
  line_entity(20, {0, 95, 0}, {10, 95, 0});  // TOP's cutting line, 5 in front of FRONT's plane
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 20), 0);
  line_entity(21, {52, 1, 0}, {54, 1, 0});
  line_entity(22, {54, 1, 0}, {54, 3, 0});
  line_entity(23, {54, 3, 0}, {52, 3, 0});
  declare_view("A-A", 10, 50, 0, {21, 22, 23}, 2, 20);
  user("press yrlfeatdlg ftype_btn");
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg sketch_btn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 21 + 77 22 + 77 23");
  user("press yrlselobj Close");
  check([&] {
    EXPECT_EQ(info.sketch.valid, 0);
    EXPECT_EQ(component("sketch_txt").value, "3 Entities (A-A)");
    EXPECT_TRUE(component("skt_val_btn").enabled);
    EXPECT_FALSE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg skt_val_btn");
  user("toggle yrlsketchvalidate rule2_close_btn");
  user("toggle yrlsketchvalidate FixButton");
  user("press yrlsketchvalidate CloseBtn");
  check([&] {
    EXPECT_EQ(info.sketch.valid, 1);
    EXPECT_EQ(component("sketch_txt").value, "4 Entities (A-A)");
    EXPECT_TRUE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// A section that cannot be solved when the feature is built: "SECTION CREATION FAILURE",
// the feature is deleted, and once a new sketch plane is picked the next ready state
// builds a new feature.
TEST_F(FeatDlgWizard, SectionFailureDeletesThenBuildsAfresh) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  size_t before = features();
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg next_btn");
  user("option yrlfeatdlg depth_type_list Blind");
  check([] { yrlhost::call_log_fail_on_call("VynSectionAutodim_v", 1); });
  // Left at once: the press in the error dialog then takes no focus from the field,
  // whose leaving would build again.
  user("type yrlfeatdlg depth_val_txt 20 focusout");
  check([] { EXPECT_EQ(yrlhost::ui_dialog("error").value().title, "SECTION CREATION FAILURE"); });
  user("press error OK");
  check([&] {
    EXPECT_EQ(info.sketch_failed, 1);
    EXPECT_EQ(info.created, 0);
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_FALSE(component("ok_btn").enabled);
    EXPECT_NEAR(volume(), 0, 1e-9);
  });
  user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 5");
  check([&] {
    EXPECT_EQ(info.sketch_failed, 0);
    EXPECT_EQ(info.created, 1);
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NEAR(volume(), 1000, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(features(), before + 1);
  YrlFeatInfoEnd(&info);
}

// Fault: clearing the revolve axis reset the sketch plane's view and deleted the datum
// plane made for it, so the next build with a new axis failed without a word. The plane
// stays picked and made; without an axis nothing is built; with the axis again the
// revolve is built afresh.
TEST_F(FeatDlgWizard, ClearedAxisKeepsTheSketchPlane) {
  const size_t empty = features();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(revolve_to_angle(info));
  VynModelitem made{};
  int first = 0;
  check([&] {
    made = info.sketch.created_plane;
    ASSERT_GE(made.id, 1);
    first = info.feature.id;
    EXPECT_GE(first, 1);
    EXPECT_NEAR(volume(), 20 * 3.141592653589793, 1e-6);
  });
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg rev_axis_clear_btn");
  user("press yrlconfirmdlg yes_btn");
  check([&] {
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_EQ(info.created, 0);
    EXPECT_NEAR(volume(), 0, 1e-9);
    EXPECT_EQ(info.sketch.created_plane.id, made.id);
    EXPECT_EQ(info.plane.ref_view_id, 1);
    EXPECT_EQ(info.plane.line_item.id, 6);
    EXPECT_EQ(features(), empty + 1);  // the plane made for the sketch
    EXPECT_FALSE(component("ok_btn").enabled);
    EXPECT_EQ(info.sketch.valid, 0);
  });
  user("press yrlfeatdlg rev_axis_btn");
  user("pick 77 5");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NE(info.feature.id, first);
    EXPECT_NEAR(volume(), 20 * 3.141592653589793, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(features(), empty + 2);
  YrlFeatInfoEnd(&info);
}

// Fault: an axis picked again once the revolve was built changed the wizard's record
// but not the revolve, which was redefined from its old section and turned about the
// first axis. The revolve is built afresh about the new axis (x = -1: 28 pi, not 20 pi).
TEST_F(FeatDlgWizard, AxisPickedAgainOnceBuiltTurnsTheRevolveAboutIt) {
  const size_t empty = features();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(revolve_to_angle(info));
  check([&] { EXPECT_NEAR(volume(), 20 * 3.141592653589793, 1e-6); });
  for (int i = 0; i < 3; ++i) user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg rev_axis_btn");
  user("pick 77 7");
  check([&] {
    EXPECT_GE(info.feature.id, 1);
    EXPECT_NEAR(volume(), 28 * 3.141592653589793, 1e-6);
    EXPECT_TRUE(component("ok_btn").enabled);
  });
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(features(), empty + 2);  // the plane made for the sketch, and the revolve
  EXPECT_NEAR(volume(), 28 * 3.141592653589793, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: a profile whose section failed on a later page kept the profile step's flag
// from its own page, and the next ready state "built" the feature without a section (the
// host kept it incomplete). The bow-tie's Divide gives two triangles meeting at a point,
// whose section the host refuses once the sketch plane is picked: the failure is told,
// the profile's step is no longer complete, and nothing is built on the depth's page.
TEST_F(FeatDlgWizard, FailedSectionBuildsNothingAfterDivide) {
  line_entity(1, {0, 0, 0}, {10, 10, 0});
  line_entity(2, {10, 10, 0}, {10, 0, 0});
  line_entity(3, {10, 0, 0}, {0, 10, 0});
  line_entity(4, {0, 10, 0}, {0, 0, 0});
  line_entity(5, {0, 100, 0}, {10, 100, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  declare_view("TOP", 1, 0, 100, {5});
  const size_t empty = features();
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  ASSERT_EQ(info.sketch.valid, 0);  // the diagonals cross
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg skt_val_btn");
  user("toggle yrlsketchvalidate rule2_divide_btn");
  user("toggle yrlsketchvalidate FixButton");
  user("press yrlsketchvalidate CloseBtn");
  check([&] {
    EXPECT_EQ(info.sketch.count, 6);
    EXPECT_EQ(info.sketch.valid, 1);
    EXPECT_TRUE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 5");
  check([] { EXPECT_EQ(yrlhost::ui_dialog("error").value().title, "SECTION CREATION FAILURE"); });
  user("press error OK");
  size_t creations = 0;
  check([&] {
    EXPECT_EQ(info.sketch_failed, 1);
    creations = yrlhost::call_log_of("VynFeatureCreate_v").size();
  });
  user("press yrlfeatdlg next_btn");
  user("option yrlfeatdlg depth_type_list Blind");
  user("type yrlfeatdlg depth_val_txt 20");
  check([&] {
    // The profile's step counts as incomplete: no build is even tried.
    EXPECT_EQ(yrlhost::call_log_of("VynFeatureCreate_v").size(), creations);
    EXPECT_EQ(info.feature.id, 0);
    EXPECT_EQ(features(), empty);
    EXPECT_FALSE(component("ok_btn").enabled);
  });
  // Back on the profile's page, its step is not complete: a new profile is wanted.
  user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg prev_btn");
  check([&] {
    EXPECT_EQ(component("page_label").text, "Step 2 Of 4");
    EXPECT_FALSE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  EXPECT_EQ(features(), empty);
  YrlFeatInfoEnd(&info);
}

// The dialog cannot be created: "YRL_DIALOG_ERROR" from the wizard's message file, a
// pause of 2 seconds (through the test hook), nothing built and nothing left open.
int slept = 0;
int sleep_hook(int seconds) {
  slept += seconds;
  return 0;
}
TEST_F(FeatDlgWizard, CreationFailureTellsAndPauses) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  size_t before = features();
  slept = 0;
  vek::ntsys_testing_sleep_hook_set(sleep_hook);
  yrlhost::call_log_fail_on_call("VynUIDialogCreate_v", 1);
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  vek::ntsys_testing_sleep_hook_set(nullptr);
  EXPECT_EQ(slept, 2);
  ASSERT_FALSE(yrlhost::message_log().empty());
  EXPECT_EQ(yrlhost::message_log().back().key, "YRL_DIALOG_ERROR");
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(features(), before);
  YrlFeatInfoEnd(&info);
}

// The datum point pick in the wizard: the picked entities' text, the pick's own clear
// button enabled and the profile's left alone.
// The points are marked where the entities give them, in the drawing, also on a drawing
// at scale 2 (fault: they were carried by the inverse of the drawing's transform, so
// marked at twice their place).
TEST_F(FeatDlgWizard, DatumPointPickShowsItsEntities) {
  YrlFeatInfo drawing;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(drawing));
  YrlFeatInfoEnd(&drawing);
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 2.0), 0);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_POINT), 0);
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg pnt_ent_btn");
  user("pick 77 1 + 77 2");
  check([&] {
    EXPECT_EQ(component("pnt_ent_txt").value, "2 Entities (FRONT)");
    EXPECT_TRUE(component("pnt_ent_clear_btn").enabled);
    EXPECT_FALSE(component("sketch_clear_btn").enabled);
    const yrlhost::WindowState* window = yrlhost::window_find(yrlhost::window_current());
    ASSERT_NE(window, nullptr);
    std::vector<std::vector<double>> marked;
    for (const yrlhost::DrawEntry& e : window->display_list)
      if (e.kind == yrlhost::DrawKind::circle) marked.push_back({e.points[0][0], e.points[0][1]});
    EXPECT_EQ(marked, (std::vector<std::vector<double>>{{0, 0}, {10, 0}, {10, 5}}));
  });
  user("press yrlfeatdlg pnt_ent_clear_btn");
  user("press yrlconfirmdlg yes_btn");
  check([&] {
    EXPECT_EQ(component("pnt_ent_txt").value, "No Entities Selected");
    EXPECT_FALSE(component("pnt_ent_clear_btn").enabled);
    EXPECT_EQ(info.datum_point.selections, nullptr);
  });
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// A hole's circle picked again in another view: the sketch plane chosen for the first
// circle's view (FRONT's top line, TOP's plane seen edge-on) shows nothing of FRONT, so
// it is forgotten and its page asks again; TOP's line then puts the hole along z at the
// circle's place. (A circle picked again in the same view keeps its plane.)
TEST_F(FeatDlgWizard, AHoleCirclePickedInAnotherViewAsksForItsPlaneAgain) {
  YrlFeatInfo block;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(block));
  block.extent.depth_type = YRL_DEPTH_BLIND;
  block.extent.depth = 20;
  ASSERT_EQ(YrlFeatInfoFeatRegen(&block), 0);
  YrlFeatInfoEnd(&block);
  arc_entity(21, {1, 0, 0}, {5, 90, 0}, 0, 6.283185307179586, 1);   // TOP: x 5, z 10
  arc_entity(22, {1, 0, 0}, {3, 2.5, 0}, 0, 6.283185307179586, 1);  // FRONT: x 3, y 2.5
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 21), 0);
  ASSERT_EQ(YrlViewSetupEntityAdd("FRONT", 22), 0);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_HOLE), 0);
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg hole_prf_btn");
  user("pick 77 21");
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 3");
  check([&] { EXPECT_EQ(info.plane.line_item.id, 3); });
  user("press yrlfeatdlg prev_btn");
  user("press yrlfeatdlg hole_prf_btn");
  user("pick 77 22");
  user("press yrlfeatdlg next_btn");
  check([&] {
    EXPECT_EQ(info.plane.line_item.id, 0);
    EXPECT_FALSE(component("next_btn").enabled);
  });
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 5");
  user("press yrlfeatdlg next_btn");
  user("option yrlfeatdlg depth_type_list All");
  user("press yrlfeatdlg ok_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  const yrlhost::geom::Shape& solid = yrlhost::stored_model(part)->solid;
  for (double z : {1.0, 10.0, 19.0})
    EXPECT_EQ(yrlhost::geom::point_place(solid, {3, 2.5, z}, 1e-6), yrlhost::geom::PointPlace::outside) << z;
  EXPECT_EQ(yrlhost::geom::point_place(solid, {5, 2.5, 10}, 1e-6), yrlhost::geom::PointPlace::inside);
  EXPECT_NEAR(volume(), 1000 - 3.141592653589793 * 20, 1e-6);
  YrlFeatInfoEnd(&info);
}

// Fault: the hole's and the datum features' names took focus-out alone, so a name typed
// with Enter was dropped (BORE gave HOLE29). Either event takes it, as the protrusion's
// name does.
TEST_F(FeatDlgWizard, NamesTypedWithEnterAreTaken) {
  YrlFeatInfo drawing;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(drawing));
  YrlFeatInfoEnd(&drawing);
  const struct {
    int type;
    const char* field;
    const char* name;
  } cases[] = {{YRL_FEAT_HOLE, "hole_fname_txt", "BORE"}, {YRL_FEAT_DATUM_POINT, "dtm_fname_txt", "MARK"},
               {YRL_FEAT_EXTRUDE, "fname_txt", "BLOCK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, c.type), 0);
    user(std::string("type yrlfeatdlg ") + c.field + " " + c.name + " activate");
    check([&] {
      char name[32];
      vek::wstostr_bounded(name, sizeof name, info.name);
      EXPECT_STREQ(name, c.name);
    });
    user("press yrlfeatdlg cancel_btn");
    user("press yrlconfirmdlg yes_btn");
    EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
    YrlFeatInfoEnd(&info);
  }
}

// Fault: datum point entities picked from two views, or from none, were taken, and the
// points of the second view's entities were carried into the part through the first
// view's transform: points where no view draws them. Such a pick is refused with the
// profile pick's message, and the points picked before stay.
TEST_F(FeatDlgWizard, DatumPointPicksOfTwoViewsOrNoneAreRefused) {
  YrlFeatInfo drawing;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(drawing));
  YrlFeatInfoEnd(&drawing);
  line_entity(9, {50, 50, 0}, {60, 50, 0});  // in no view
  const struct {
    const char* pick;
    const char* message;
  } cases[] = {
      {"pick 77 3 + 77 5", "Selected section profile entities are not from the same view. Reselect section profile."},
      {"pick 77 9",
       "One or more entities selected for the SKETCH (section) are NOT part of any view. Reselect section profile."},
  };
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_POINT), 0);
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg pnt_ent_btn");
  user("pick 77 1 + 77 2");
  for (const auto& c : cases) {
    user("press yrlfeatdlg pnt_ent_btn");
    user(c.pick);
    check([&] {
      SCOPED_TRACE(c.pick);
      const std::vector<yrlhost::MessageRecord>& log = yrlhost::message_log();
      ASSERT_FALSE(log.empty());
      bool told = false;
      for (const yrlhost::MessageRecord& r : log) told = told || (r.values.size() == 1 && r.values[0] == c.message);
      EXPECT_TRUE(told);
      EXPECT_EQ(component("pnt_ent_txt").value, "2 Entities (FRONT)");
      EXPECT_EQ(info.datum_point.view_id, 2);
      int n = 0;
      ASSERT_EQ(VynArraySizeGet(info.datum_point.points, &n), 0);
      EXPECT_EQ(n, 3);  // (0, 0), (10, 0) and (10, 5)
      ASSERT_EQ(VynArraySizeGet(info.datum_point.selections, &n), 0);
      EXPECT_EQ(n, 2);
    });
  }
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// Panels of a created dialog, without running it.
class FeatDlgPanels : public FeatDlgDriver {
 protected:
  void SetUp() override {
    FeatDlgDriver::SetUp();
    std::strcpy(dlg.name, "yrlfeatdlg");
    dlg.info = &info;
    ASSERT_EQ(VynUIDialogCreate("yrlfeatdlg", "yrlfeatdlg"), 0);
  }
  void TearDown() override {
    VynUIDialogDestroy("yrlfeatdlg");
    FeatDlgDriver::TearDown();
  }
  YrlFeatInfo info{};
  YrlExtDlgInfo dlg{};
};

// Prev and Next validate the step they come to: Prev back onto the hole's circle page
// finds its circle there (a flag left clear counts for nothing), and Next onto it with
// none finds the page incomplete (the pages of a created dialog: one the host would not
// show leaves the wizard where it was).
TEST_F(FeatDlgPanels, PrevAndNextValidateTheStepTheyShow) {
  int circle = 0;
  info.type = YRL_FEAT_HOLE;
  info.hole.selection = reinterpret_cast<VynSelection>(&circle);
  info.hole.item.id = 5;
  info.hole.view_id = 1;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  dlg.current = 2;
  YrlExtDlgCBPrev(nullptr, nullptr, &dlg);
  EXPECT_EQ(dlg.current, 1);
  EXPECT_EQ(dlg.steps[1].complete, 1);
  info.hole = YrlHoleInfo{};
  dlg.current = 0;
  dlg.steps[1].complete = 1;
  YrlExtDlgCBNext(nullptr, nullptr, &dlg);
  EXPECT_EQ(dlg.current, 1);
  EXPECT_EQ(dlg.steps[1].complete, 0);
}

// Fault: the datum point pick enabled the profile's clear button. Its own one is enabled
// and the profile's stays as it was.
TEST_F(FeatDlgPanels, DatumPointPickEnablesItsOwnClearButton) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  VynModelitem item = entity(1);
  VynSelection sel = nullptr;
  ASSERT_EQ(VynSelectionAlloc(nullptr, &item, &sel), 0);
  ASSERT_EQ(VynArrayAlloc(0, sizeof(VynSelection), 1, &info.datum_point.selections), 0);
  ASSERT_EQ(VynArrayObjectAdd(&info.datum_point.selections, -1, 1, &sel), 0);
  std::strcpy(info.datum_point.view_name, "FRONT");
  ASSERT_EQ(YrlExtDlgDpntEntPanelSet(&dlg), 0);
  auto get = [](const char* name) { return yrlhost::ui_component("yrlfeatdlg", name).value(); };
  EXPECT_TRUE(get("pnt_ent_clear_btn").enabled);
  EXPECT_FALSE(get("sketch_clear_btn").enabled);
  EXPECT_EQ(get("pnt_ent_txt").value, "1 Entities (FRONT)");
  YrlFeatInfoDatumPointFree(&info);
  ASSERT_EQ(YrlExtDlgDpntEntPanelSet(&dlg), 0);
  EXPECT_FALSE(get("pnt_ent_clear_btn").enabled);
  EXPECT_EQ(get("pnt_ent_txt").value, "No Entities Selected");
}

// Fault: an angle outside the table was formatted with a stray "3" after it. A table
// angle selects its row; any other shows as the number alone.
TEST_F(FeatDlgPanels, AngleListShowsTheAngleAlone) {
  info.type = YRL_FEAT_REVOLVE;
  struct Row {
    double angle;
    const char* selected;  // null: typed value
    const char* value;
  } rows[] = {
      {90, "Angle90", nullptr}, {90.004, "Angle90", nullptr}, {360, "Angle360", nullptr},
      {45, nullptr, "45"},      {90.02, nullptr, "90.02"},    {12.5, nullptr, "12.5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    info.extent.depth = r.angle;
    ASSERT_EQ(YrlExtDlgAngleListValueSet(&dlg), 0);
    yrlhost::UiComponent c = yrlhost::ui_component("yrlfeatdlg", "angle_val_list").value();
    if (r.selected != nullptr) {
      EXPECT_EQ(c.selected, std::vector<std::string>{r.selected});
    } else {
      EXPECT_EQ(c.value, r.value);
    }
  }
}

// An angle typed into the angle list: 0 to 360 is taken, any other keeps the value of
// the angle field and says why; a chosen entry gives its table angle.
TEST_F(FeatDlgPanels, TypedAngleIsCheckedAgainstAFullTurn) {
  info.type = YRL_FEAT_REVOLVE;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  const char* d = "yrlfeatdlg";
  ASSERT_EQ(YrlSelectedNameSet(VynUITabSelectednamesSet, d, "FeatCreationTab", "LayAngleRef"), 0);
  ASSERT_EQ(VynUIOptionmenuActivateActionSet(d, "angle_val_list", YrlExtDlgCBAngleValue, &dlg), 0);
  ASSERT_EQ(VynUIOptionmenuSelectActionSet(d, "angle_val_list", YrlExtDlgCBAngleValue, &dlg), 0);
  struct Row {
    const char* action;
    double depth;
    bool refused;
  } rows[] = {
      {"type yrlfeatdlg angle_val_list 360", 360, false}, {"type yrlfeatdlg angle_val_list 0", 0, false},
      {"type yrlfeatdlg angle_val_list 12.5", 12.5, false}, {"type yrlfeatdlg angle_val_list 361", 7, true},
      {"type yrlfeatdlg angle_val_list -1", 7, true},     {"option yrlfeatdlg angle_val_list Angle270", 270, false},
  };
  size_t shown = 0;
  for (const Row& r : rows) {
    check([&] {
      ASSERT_EQ(VynUIInputpanelDoubleSet(d, "angle_val_txt", 7.0), 0);
      shown = yrlhost::message_log().size();
    });
    user(r.action);
    check([&, r] {
      SCOPED_TRACE(r.action);
      EXPECT_NEAR(info.extent.depth, r.depth, 1e-12);
      bool refused = false;
      for (size_t i = shown; i < yrlhost::message_log().size(); ++i)
        refused = refused || yrlhost::message_log()[i].key == "YRL_INVALID_ANGLE_VALUE";
      EXPECT_EQ(refused, r.refused);
    });
  }
  check([&] { VynUIDialogExit(d, 0); });
  int status = 0;
  EXPECT_EQ(VynUIDialogActivate(d, &status), 0);
}

// Each row the type lists offer chooses its depth type: a cut's "Thru Until", "Blind"
// and "Thru All"; the revolve's "Variable" a blind angle and "To Selected" a reference.
TEST_F(FeatDlgPanels, DepthTypeRowsChooseTheirDepthType) {
  const char* d = "yrlfeatdlg";
  info.type = YRL_FEAT_EXTRUDE;
  info.sub_type = YRL_FEAT_CUT;
  info.part.has_first_feature = 1;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  ASSERT_EQ(YrlExtDlgDepthTypeListSet(&dlg), 0);
  ASSERT_EQ(YrlSelectedNameSet(VynUITabSelectednamesSet, d, "FeatCreationTab", "LayDepthRef"), 0);
  ASSERT_EQ(VynUIOptionmenuSelectActionSet(d, "depth_type_list", YrlExtDlgCBDepthTypeSelect, &dlg), 0);
  const std::pair<const char*, int> rows[] = {
      {"Until", YRL_DEPTH_UP_TO_REF}, {"Blind", YRL_DEPTH_BLIND}, {"All", YRL_DEPTH_THROUGH_ALL}};
  for (const auto& [name, depth_type] : rows) {
    user(std::string("option yrlfeatdlg depth_type_list ") + name);
    check([&, name = name, depth_type = depth_type] { EXPECT_EQ(info.extent.depth_type, depth_type) << name; });
  }
  check([&] { VynUIDialogExit(d, 0); });
  int status = 0;
  EXPECT_EQ(VynUIDialogActivate(d, &status), 0);
}

TEST_F(FeatDlgWizard, AngleTypeRowsChooseTheirDepthType) {
  YrlFeatInfo drawing;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(drawing));
  YrlFeatInfoEnd(&drawing);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
  user("tab yrlfeatdlg FeatCreationTab LayAngleRef");
  const std::pair<const char*, int> rows[] = {{"To Selected", YRL_DEPTH_UP_TO_REF}, {"Variable", YRL_DEPTH_BLIND}};
  for (const auto& [name, depth_type] : rows) {
    user(std::string("option yrlfeatdlg angle_type_list \"") + name + "\"");
    check([&, name = name, depth_type = depth_type] { EXPECT_EQ(info.extent.depth_type, depth_type) << name; });
  }
  user("press yrlfeatdlg cancel_btn");
  user("press yrlconfirmdlg yes_btn");
  EXPECT_EQ(YrlFeatExtrusionDlg(&info), 0);
  YrlFeatInfoEnd(&info);
}

// ---- A feature command on a drawing opened in a new session ------------------------------

// Fault: the feature commands registered the views' class only. On a drawing opened in
// a new session, where Part Setup had not run yet, the part's view map could not be read:
// the profile's view took the datum plane of its own name, not the one the user mapped it
// to. Here the user maps the drawing's FRONT onto the part's RIGHT plane; after the
// drawing is saved and opened again, a Protrusion from the menu has RIGHT's plane as the
// plane of its FRONT profile's view, and is built.
TEST_F(FeatDlgWizard, AFeatureFromTheMenuOfAReopenedDrawingReadsThePartsViewMap) {
  ASSERT_NO_FATAL_FAILURE(rectangle_drawing());
  // Part Setup's work: the part is active and its view map is the user's.
  ASSERT_EQ(YrlAllClassRegister(), 0);
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(part), 0);
  preferences.auto_drawing_view_create = 0;
  user("list yrlautoview List1 FRONT");
  user("list yrlautoview List2 RIGHT(Side1)");
  user("press yrlautoview PBMap");
  user("press yrlautoview OK");
  user("press okcancel Cancel");  // no drawing views
  ASSERT_EQ(YrlAutoView(part, drawing, 0, 1), 0);
  const int right = yrlhost::host_feature_find(part, "RIGHT");
  char side[YRL_MAP_FIELD_SIZE] = "";
  int mapped = 0;
  ASSERT_EQ(YrlMapped2dViewDtmIdGet("PRT0001", "FRONT", side, &mapped), 0);
  ASSERT_EQ(mapped, right);

  // Another session: nothing is registered when the drawing is opened, and its
  // retrieval makes its part active again.
  const std::string path = work_dir.path() + "/session.drw";
  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error)) << error;
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  YrlAllClassRegisterSet(0);
  active_mdl = nullptr;
  drawing = yrlhost::host_model_open(path, error);
  ASSERT_NE(drawing, nullptr) << error;
  ASSERT_EQ(active_mdl, part);

  const size_t before = features();
  user("menu YrlFeatMenuBar YrlFProtrusion");
  user("press yrlfeatdlg next_btn");
  profile_pick();
  check([&] {
    const YrlExtDlgInfo* dlg = wizard_state();
    ASSERT_NE(dlg, nullptr);
    const YrlFeatInfo* info = dlg->info;
    EXPECT_STREQ(info->sketch.view_name, "FRONT");
    EXPECT_EQ(info->sketch.plane_id, right);
  });
  user("press yrlfeatdlg next_btn");
  user("press yrlfeatdlg skt_plane_btn");
  user("pick 77 5");
  user("press yrlfeatdlg next_btn");
  user("option yrlfeatdlg depth_type_list Blind");
  user("type yrlfeatdlg depth_val_txt 20");
  user("press yrlfeatdlg ok_btn");
  yrlhost::script_run();
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  EXPECT_EQ(features(), before + 1);
  EXPECT_NEAR(volume(), 1000, 1e-6);
}

}  // namespace
}  // namespace yrltest
