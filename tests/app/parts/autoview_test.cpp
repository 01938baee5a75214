// The view map through the stand-in host and the scripted user: automatic pairs by name,
// the stored "Y_P" entries and sheet, general drawing views on the part's own sheet
// turned by view name, the dialog's Map and Remove Map, and the records kept across
// saving and reopening the drawing.
#include "app/parts/autoview.h"
#include "app/parts/part_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/menus/app_menus.h"
#include "app/prefs/prefs.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/view_setup.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "host/pictures/svg_picture.h"
#include "host/plugin/call_log.h"
#include "host/store/drawings.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/ui/messages.h"
#include "host/util/live_objects.h"
#include "host/ui/ui.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "tests/app/util/apputil_fixture.h"

namespace {

class AutoView : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    ASSERT_EQ(YrlAllClassRegister(), 0);
    preferences.auto_drawing_view_create = 1;
  }

  // A declared orthographic view with its bounds (its members are not read here).
  static void declare(const char* name, int group, double x0, double y0, double x1, double y1) {
    YrlViewData r{};
    r.view_type = 1;
    r.group_id = group;
    std::snprintf(r.view_name, sizeof r.view_name, "%s", name);
    r.bounds[0] = x0;
    r.bounds[1] = y0;
    r.bounds[3] = x1;
    r.bounds[4] = y1;
    r.scale = 1.0;
    r.member_count = 4;
    ASSERT_EQ(YrlViewDataWrite(name, r), 0) << name;
  }

  // The stored pairs as "view,side,id" texts joined by " | ".
  static std::string stored(const char* key) {
    VynArray views = nullptr, sides = nullptr, ids = nullptr;
    int count = 0;
    if (YrlMappedViewsGet(key, &views, &sides, &ids, &count) != 0) return "none";
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += (i ? " | " : "") + std::string(static_cast<char*>(views) + YRL_MAP_FIELD_SIZE * i) + "," +
             std::string(static_cast<char*>(sides) + YRL_MAP_FIELD_SIZE * i) + "," +
             std::to_string(static_cast<int*>(ids)[i]);
    }
    VynArrayFree(&views);
    VynArrayFree(&sides);
    VynArrayFree(&ids);
    return out;
  }

  static int feature_id(VynMdl part, const char* name) { return yrlhost::host_feature_find(part, name); }

  // FRONT, TOP and RIGHT declared, and the part BLOCK mapped to them automatically.
  VynMdl three_views_mapped() {
    declare("FRONT", 2, 0, 0, 40, 20);
    declare("TOP", 1, 0, 40, 40, 60);
    declare("RIGHT", 3, 60, 0, 80, 20);
    VynMdl part = template_part("BLOCK");
    EXPECT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
    return part;
  }

  std::vector<yrlhost::DrawingView> views_on(int sheet) const {
    std::vector<yrlhost::DrawingView> out;
    for (const auto& v : yrlhost::host_drawing(drawing)->views)
      if (v.sheet == sheet) out.push_back(v);
    return out;
  }
};

// A stored map the host would not hand over whole gives no lists, and leaves none of
// them behind: each call of the read refused in turn, the host holds as many live arrays
// after it as before (a list dropped without its freeing stays reachable in the host's
// registry, where a leak checker does not see it).
TEST_F(AutoView, AMapReadTheHostRefusesLeavesNoListLive) {
  three_views_mapped();
  ASSERT_NE(stored("BLOCK"), "none");
  using yrlhost::LiveKind;
  yrlhost::call_log_clear();
  ASSERT_NE(stored("BLOCK"), "none");
  const auto counts = yrlhost::call_log_counts();
  int refused = 0;
  for (const auto& [key, calls] : counts) {
    for (int n = 1; n <= static_cast<int>(calls); ++n) {
      SCOPED_TRACE(key + " " + std::to_string(n));
      const std::size_t arrays = yrlhost::live_object_count(LiveKind::array);
      VynArray views = nullptr, sides = nullptr, ids = nullptr;
      int count = -1;
      yrlhost::call_log_refuse_call(key, n);
      const int status = YrlMappedViewsGet("BLOCK", &views, &sides, &ids, &count);
      yrlhost::call_log_refuse_call(key, 1 << 30);
      if (status != 0) {
        ++refused;
        EXPECT_EQ(views, nullptr);
        EXPECT_EQ(sides, nullptr);
        EXPECT_EQ(ids, nullptr);
        EXPECT_EQ(count, 0);
      } else {
        EXPECT_EQ(count, 3);
        for (VynArray* list : {&views, &sides, &ids}) EXPECT_EQ(VynArrayFree(list), 0);
      }
      // (An array whose freeing the host refused stays with it.)
      if (key != "VynArrayFree_v") {
        EXPECT_EQ(yrlhost::live_object_count(LiveKind::array), arrays);
      }
    }
  }
  EXPECT_GE(refused, 4);
}

TEST_F(AutoView, MapsTheThreeViewsAndMakesTheirDrawingViewsOnANewSheet) {
  VynMdl part = three_views_mapped();
  const std::string expected = "FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")) + " | RIGHT,RIGHT(Side1)," +
                               std::to_string(feature_id(part, "RIGHT")) + " | TOP,TOP(Side1)," +
                               std::to_string(feature_id(part, "TOP"));
  EXPECT_EQ(stored("BLOCK"), expected);
  int sheet = 0;
  ASSERT_EQ(YrlDrwPartSheetNumGet("BLOCK", &sheet), 0);
  EXPECT_EQ(sheet, 2);
  EXPECT_EQ(yrlhost::host_drawing(drawing)->current_sheet, 1);
  auto views = views_on(2);
  ASSERT_EQ(views.size(), 3u);
  for (const auto& v : views) EXPECT_EQ(v.model, u"BLOCK");
  // FRONT at its box's centre, unturned; TOP turned about x.
  EXPECT_EQ(views[0].position[0], 20);
  EXPECT_EQ(views[0].position[1], 10);
  EXPECT_EQ(views[0].orientation[1][1], 1);
  EXPECT_EQ(views[2].orientation[1][2], 1);
  YrlViewData r{};
  ASSERT_EQ(YrlViewDataRead("TOP", &r), 0);
  EXPECT_STREQ(r.dwg_view_name, std::string(views[2].name.begin(), views[2].name.end()).c_str());

  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, "map.drw", error)) << error;
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  drawing = yrlhost::host_model_open("map.drw", error);
  ASSERT_NE(drawing, nullptr) << error;
  ASSERT_EQ(YrlAllClassRegister(), 0);
  EXPECT_EQ(stored("BLOCK"), expected);
  sheet = 0;
  EXPECT_EQ(YrlDrwPartSheetNumGet("BLOCK", &sheet), 0);
  EXPECT_EQ(sheet, 2);
  EXPECT_EQ(views_on(2).size(), 3u);
  char side[32] = "";
  int id = 0;
  EXPECT_EQ(YrlMapped2dViewDtmIdGet("BLOCK", "top", side, &id), 0);
  EXPECT_STREQ(side, "TOP(Side1)");
  EXPECT_EQ(id, feature_id(part, "TOP"));
}

// The part's sheet takes the drawing scale. A stored one outside the usable scales
// (damaged, or written elsewhere) is never handed to the host as a mirroring, nan or
// absurd scale: the sheet is drawn at 1, and the user is told so (it was taken as 1
// without a word).
TEST_F(AutoView, TheNewSheetTakesAUsableDrawingScale) {
  declare("FRONT", 2, 0, 0, 40, 20);
  struct Case {
    double stored;
    double sheet;
    const char* told;  // null: nothing is said
  };
  const Case cases[] = {
      {0.5, 0.5, nullptr},
      {0.001, 0.001, nullptr},
      {1000, 1000, nullptr},
      {-2.0, 1.0, "The drawing scale stored in this drawing, -2 is not usable"},
      {std::nan(""), 1.0, "The drawing scale stored in this drawing, nan is not usable"},
      {1e6, 1.0, "The drawing scale stored in this drawing, 1e+06 is not usable"},
      {0.0009, 1.0, "The drawing scale stored in this drawing, 0.0009 is not usable"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", c.stored), 0);
    const std::string name = "PART" + std::to_string(++n);
    VynMdl part = template_part(name);
    const std::size_t before = yrlhost::message_log().size();
    ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
    const yrlhost::DrawingScale& made = yrlhost::host_drawing(drawing)->scales.back();
    EXPECT_EQ(made.model, yrlhost::utf16_from_text(name));
    EXPECT_EQ(made.scale, c.sheet);
    std::string said;
    for (std::size_t i = before; i < yrlhost::message_log().size(); ++i) said += yrlhost::message_log()[i].text + "\n";
    if (c.told) {
      EXPECT_NE(said.find(c.told), std::string::npos) << said;
      EXPECT_NE(said.find(name + "'s sheet is drawn at scale 1"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("not usable"), std::string::npos) << said;
    }
  }
}

TEST_F(AutoView, BottomAndLeftMapToTheSecondSides) {
  declare("BOTTOM", 4, 0, 0, 40, 20);
  declare("LEFT", 6, 60, 0, 80, 20);
  declare("FRONT", 2, 100, 0, 140, 20);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  EXPECT_EQ(stored("BLOCK"), "BOTTOM,TOP(Side2)," + std::to_string(feature_id(part, "TOP")) + " | FRONT,FRONT(Side1)," +
                                 std::to_string(feature_id(part, "FRONT")) + " | LEFT,RIGHT(Side2)," +
                                 std::to_string(feature_id(part, "RIGHT")));
  auto views = views_on(2);
  ASSERT_EQ(views.size(), 3u);
  // Fault: BOTTOM's drawing view looked from above as TOP's does, LEFT's from the right.
  EXPECT_EQ(views[0].orientation[2][1], -1);  // BOTTOM from below
  EXPECT_EQ(views[2].orientation[2][0], -1);  // LEFT from the left
}

// Fault: the drawing views of BOTTOM, REAR and LEFT showed the part as TOP, FRONT and
// RIGHT do. Each of the six shows it from its own side, as a drafter draws the view: the
// model directions of the picture's x and of the side it looks from.
TEST_F(AutoView, EachDrawingViewShowsThePartFromItsSide) {
  struct Case {
    const char* name;
    int group;
    yrlhost::geom::Vec3 right, toward;
  };
  const Case cases[] = {
      {"TOP", 1, {1, 0, 0}, {0, 1, 0}},     {"FRONT", 2, {1, 0, 0}, {0, 0, 1}},  {"RIGHT", 3, {0, 0, -1}, {1, 0, 0}},
      {"BOTTOM", 4, {1, 0, 0}, {0, -1, 0}}, {"REAR", 5, {-1, 0, 0}, {0, 0, -1}}, {"LEFT", 6, {0, 0, 1}, {-1, 0, 0}},
  };
  for (int i = 0; i < 6; ++i) declare(cases[i].name, cases[i].group, 100.0 * i, 0, 100.0 * i + 40, 20);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  const auto views = views_on(2);
  ASSERT_EQ(views.size(), 6u);
  for (const yrlhost::DrawingView& view : views) {
    const Case& c = cases[static_cast<int>(view.position[0] / 100)];  // at the middle of its view
    yrlhost::geom::ViewAxes axes;
    ASSERT_TRUE(yrlhost::drawing_view_axes(view.orientation, axes)) << c.name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(axes.right[k], c.right[k], 1e-12) << c.name;
      EXPECT_NEAR(axes.toward[k], c.toward[k], 1e-12) << c.name;
    }
  }
}

TEST_F(AutoView, OneMatchOfTwoOpensTheDialogAndMapThenRemoveMapKeepTheDatumId) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("SIDE", 3, 60, 0, 80, 20);
  VynMdl part = template_part("BLOCK");
  // The dialog shows FRONT's stored pair; the user takes it off and maps it again.
  user("press yrlautoview PBRemMap");
  user("list yrlautoview List1 FRONT");
  user("list yrlautoview List2 FRONT(Side1)");
  user("press yrlautoview PBMap");
  user("press yrlautoview OK");
  EXPECT_EQ(YrlAutoView(part, drawing, 1, 1), 0);
  EXPECT_EQ(stored("BLOCK"), "FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")));
  auto table = yrlhost::ui_component_snapshot("yrlautoview", "VwTable");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 1u);
  auto label = yrlhost::ui_component_snapshot("yrlautoview", "LabelPartName");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "BLOCK");
}

TEST_F(AutoView, WithoutTheDialogOneMatchOfTwoGivesUserAbortAndStoresThePair) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("SIDE", 3, 60, 0, 80, 20);
  VynMdl part = template_part("BLOCK");
  EXPECT_EQ(YrlAutoView(part, drawing, 1, 0), VYN_TK_USER_ABORT);
  // The one pair made is stored and drawn all the same.
  EXPECT_EQ(stored("BLOCK"), "FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")));
  EXPECT_EQ(views_on(2).size(), 1u);
}

// Without the dialog, a record that cannot be filled (the part's name, the views or the
// datum planes refused) maps nothing, opens no dialog and answers the refusal.
TEST_F(AutoView, WithoutTheDialogARecordThatCannotBeFilledAnswersTheRefusal) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("TOP", 1, 0, 40, 40, 60);
  VynMdl part = template_part("BLOCK");
  for (const char* refused : {"VynMdlNameGet_v", "VynExtdataSlotNamesList_v", "VynFeatureTypeGet_v"}) {
    yrlhost::call_log_fail_on_call(refused, 1, -1);
    EXPECT_EQ(YrlAutoView(part, drawing, 1, 0), -1) << refused;
    yrlhost::call_log_fail_on_call(refused, 0);
    EXPECT_FALSE(yrlhost::ui_component_snapshot("yrlautoview", "VwTable")) << refused;
    EXPECT_EQ(stored("BLOCK"), "none") << refused;
    EXPECT_TRUE(views_on(2).empty()) << refused;
  }
  // Filled, the same call maps both views.
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  EXPECT_EQ(views_on(2).size(), 2u);
}

// With the dialog, a record that cannot be filled is not shown: the dialog over it would
// offer no datum plane (or no view) and its OK would store the pairs without them. The
// map says why and answers the refusal, whether it opens from Part Setup, or from New
// Part before or after the automatic map of one view of two.
TEST_F(AutoView, WithTheDialogARecordThatCannotBeFilledIsNotShownAndIsTold) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("SIDE", 3, 60, 0, 80, 20);
  const struct {
    const char* refused;
    const char* what;
  } refusals[] = {{"VynMdlNameGet_v", "the part's name"},
                  {"VynExtdataSlotNamesList_v", "the drawing's views"},
                  {"VynFeatureTypeGet_v", "the part's datum planes"}};
  int made = 0;
  for (const auto& r : refusals) {
    for (int auto_map : {0, 1}) {
      SCOPED_TRACE(std::string(r.refused) + (auto_map ? ", automatic" : ""));
      VynMdl part = template_part("PART" + std::to_string(++made));
      yrlhost::call_log_fail_on_call(r.refused, 1, -1);
      EXPECT_EQ(YrlAutoView(part, drawing, auto_map, 1), -1);
      yrlhost::call_log_fail_on_call(r.refused, 0);
      EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlautoview"));
      const std::string told = std::string("The view map was not opened: ") + r.what +
                               " could not be read (status -1).";
      const std::vector<std::string> shown = yrlhost::messages_displayed();
      EXPECT_EQ(std::count(shown.begin(), shown.end(), told), auto_map + 1);
    }
  }
  // The record filled again after the automatic map: its last datum read refused. The
  // number of reads up to the dialog is counted on a run that opens it.
  VynMdl counted = template_part("COUNTED");
  yrlhost::call_log_clear();
  int reads = 0;
  check([&reads] { reads = static_cast<int>(yrlhost::call_log_count("VynFeatureTypeGet_v")); });
  user("press yrlautoview Cancel");
  EXPECT_EQ(YrlAutoView(counted, drawing, 1, 1), 0);
  ASSERT_GT(reads, 0);
  VynMdl refilled = template_part("REFILLED");
  yrlhost::call_log_clear();
  yrlhost::call_log_fail_on_call("VynFeatureTypeGet_v", reads, -1);
  EXPECT_EQ(YrlAutoView(refilled, drawing, 1, 1), -1);
  yrlhost::call_log_fail_on_call("VynFeatureTypeGet_v", 0);
  const std::vector<std::string> shown = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       "The view map was not opened: the part's datum planes could not be read (status -1)."),
            3);
}

TEST_F(AutoView, TwoNamesSelectedMapNothingAndCancelStoresNothing) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("TOP", 1, 0, 40, 40, 60);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(yrlhost::ui_dialog("yrlautoview").has_value(), false);
  user("list yrlautoview List1 FRONT TOP");
  user("list yrlautoview List2 FRONT(Side1)");
  user("press yrlautoview PBMap");
  user("press yrlautoview Cancel");
  EXPECT_EQ(YrlAutoView(part, nullptr, 0, 0), 0);
  EXPECT_EQ(stored("BLOCK"), "none");
  auto table = yrlhost::ui_component_snapshot("yrlautoview", "VwTable");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->rows.empty());
}

TEST_F(AutoView, MappedViewAddAndRemove) {
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "REAR"), 0);
  ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "TOP"), 0);
  EXPECT_EQ(YrlMappedViewAdd("BLOCK", part, "SEC_A"), 0);  // no side: nothing stored
  EXPECT_EQ(YrlMappedViewAdd("BLOCK", part, "rear"), 0);   // REAR keeps its one pair
  EXPECT_EQ(stored("BLOCK"), "REAR,FRONT(Side2)," + std::to_string(feature_id(part, "FRONT")) + " | TOP,TOP(Side1)," +
                                 std::to_string(feature_id(part, "TOP")));
  EXPECT_EQ(YrlMappedViewRemove("BLOCK", "rear"), 0);
  EXPECT_EQ(stored("BLOCK"), "TOP,TOP(Side1)," + std::to_string(feature_id(part, "TOP")));
  EXPECT_NE(YrlMappedViewRemove("BLOCK", "FRONT"), 0);
  EXPECT_EQ(stored("BLOCK"), "TOP,TOP(Side1)," + std::to_string(feature_id(part, "TOP")));
}

TEST_F(AutoView, ViewSetupAddsAndClearsTheActivePartsViewsOnItsSheet) {
  line_entity(1, {0, 0, 0}, {0, 20, 0});  // FRONT's two sides
  line_entity(2, {40, 0, 0}, {40, 20, 0});
  line_entity(3, {0, 40, 0}, {40, 40, 0});  // TOP's two sides
  line_entity(4, {0, 60, 0}, {40, 60, 0});
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(part), 0);
  preferences.auto_view_map = 1;
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(views_on(2).size(), 1u);

  // TOP declared now: its drawing view joins the part's sheet and its pair the mapping.
  user("radio yrlviewsetup RadioViewType TOP");
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, 39, 41, 61);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(views_on(2).size(), 2u);
  const std::string front = "FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT"));
  EXPECT_EQ(stored("BLOCK"), front + " | TOP,TOP(Side1)," + std::to_string(feature_id(part, "TOP")));

  // Cleared: the drawing view and the pair go.
  ASSERT_EQ(YrlClearView("TOP"), 0);
  EXPECT_EQ(views_on(2).size(), 1u);
  EXPECT_EQ(stored("BLOCK"), front);
}

TEST_F(AutoView, OnlyOrthographicViewsGetDrawingViews) {
  line_entity(1, {0, 0, 0}, {40, 0, 0});      // FRONT
  line_entity(2, {100, 0, 0}, {120, 0, 0});  // the section
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 1);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(part), 0);
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(views_on(2).size(), 1u);
  // A section declared for the active part gets no drawing view on its sheet.
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput sec_a none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 1);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData sec{};
  ASSERT_EQ(YrlViewDataRead("SEC_A", &sec), 0);
  EXPECT_EQ(views_on(2).size(), 1u);
  EXPECT_STREQ(sec.dwg_view_name, "");
  EXPECT_EQ(YrlDrwPartSheetViewCreate("SEC_A", drawing, part, 2), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(YrlDrwPartSheetViewCreate("NOPE", drawing, part, 2), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(views_on(2).size(), 1u);
}

TEST_F(AutoView, AOneMemberViewPickedAgainGetsNoSecondDrawingView) {
  line_entity(1, {0, 0, 0}, {40, 0, 0});  // FRONT of one line
  box_select(-1, -1, 41, 1);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(part), 0);
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(views_on(2).size(), 1u);
  // Its one member is the current group: picked again, it is no new view.
  box_select(-1, -1, 41, 1);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  EXPECT_EQ(views_on(2).size(), 1u);
}

TEST_F(AutoView, ClearingAViewOfTwoPartsRemovesEachPartsDrawingView) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("TOP", 1, 0, 40, 40, 60);
  VynMdl block = template_part("BLOCK");
  VynMdl plate = template_part("PLATE");
  ASSERT_EQ(YrlAutoView(block, drawing, 1, 0), 0);
  ASSERT_EQ(YrlAutoView(plate, drawing, 1, 0), 0);
  ASSERT_EQ(views_on(2).size(), 2u);
  ASSERT_EQ(views_on(3).size(), 2u);
  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, "two.drw", error)) << error;
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  drawing = yrlhost::host_model_open("two.drw", error);
  ASSERT_NE(drawing, nullptr) << error;
  ASSERT_EQ(YrlAllClassRegister(), 0);

  ASSERT_EQ(YrlClearView("FRONT"), 0);
  ASSERT_EQ(views_on(2).size(), 1u);
  ASSERT_EQ(views_on(3).size(), 1u);
  const std::string top_block = "TOP,TOP(Side1)," + std::to_string(feature_id(block, "TOP"));
  EXPECT_EQ(stored("BLOCK"), top_block);
  EXPECT_EQ(stored("PLATE"), "TOP,TOP(Side1)," + std::to_string(feature_id(plate, "TOP")));
  // Each part's slot of FRONT's drawing view went with it; TOP's stay.
  YrlSlotName slot;
  char name[YRL_STORE_STRING_SIZE];
  for (const char* part : {"BLOCK", "PLATE"}) {
    ASSERT_EQ(YrlPartViewSlotName(slot, part, 2), 0);
    EXPECT_NE(YrlPartStringRetrieve(slot, name), 0) << part;
    ASSERT_EQ(YrlPartViewSlotName(slot, part, 1), 0);
    EXPECT_EQ(YrlPartStringRetrieve(slot, name), 0) << part;
    const auto& left = views_on(std::string(part) == "BLOCK" ? 2 : 3);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::string(left[0].name.begin(), left[0].name.end()), name) << part;
  }
}

TEST_F(AutoView, ViewSetupOnAReopenedDrawingClearsAndMakesEachPartsDrawingViews) {
  line_entity(1, {0, 0, 0}, {40, 0, 0});  // FRONT
  line_entity(2, {0, 20, 0}, {40, 20, 0});
  line_entity(3, {0, 40, 0}, {40, 40, 0});  // TOP
  line_entity(4, {60, 0, 0}, {80, 0, 0});   // RIGHT, declared later
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  YrlClearCurSel();
  box_select(-1, 39, 41, 41);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "TOP", 1), 0);
  VynMdl block = template_part("BLOCK");
  VynMdl plate = template_part("PLATE");
  ASSERT_EQ(YrlAutoView(block, drawing, 1, 0), 0);
  ASSERT_EQ(YrlAutoView(plate, drawing, 1, 0), 0);
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(plate), 0);
  ASSERT_EQ(views_on(2).size(), 2u);
  ASSERT_EQ(views_on(3).size(), 2u);
  preferences.auto_view_map = 1;
  // Another session: the drawing is opened and retrieved, and View Setup is the first
  // command, which registers the views' class only.
  auto next_session = [this] {
    std::string error;
    ASSERT_TRUE(yrlhost::host_model_save(drawing, "session.drw", error)) << error;
    ASSERT_TRUE(yrlhost::host_model_erase(drawing));
    YrlAllClassRegisterSet(0);
    drawing = yrlhost::host_model_open("session.drw", error);
    ASSERT_NE(drawing, nullptr) << error;
    YrlModelRetrievePostActions(drawing);
  };
  YrlSlotName slot;
  char name[YRL_STORE_STRING_SIZE] = "";

  // FRONT cleared: both parts' drawing views of it go, with their pairs and slots.
  ASSERT_NO_FATAL_FAILURE(next_session());
  user("press yrlviewsetup OrtViewClearBtn");  // FRONT, the view shown first
  user("press okcancel OK");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlMenuBarActionViewSetup(), 0);
  EXPECT_EQ(views_on(2).size(), 1u);
  EXPECT_EQ(views_on(3).size(), 1u);
  const std::string top_plate = "TOP,TOP(Side1)," + std::to_string(feature_id(plate, "TOP"));
  EXPECT_EQ(stored("BLOCK"), "TOP,TOP(Side1)," + std::to_string(feature_id(block, "TOP")));
  EXPECT_EQ(stored("PLATE"), top_plate);
  for (const char* part : {"BLOCK", "PLATE"}) {
    ASSERT_EQ(YrlPartViewSlotName(slot, part, 2), 0);
    EXPECT_NE(YrlPartStringRetrieve(slot, name), 0) << part;
  }

  // RIGHT declared: its drawing view joins the active part PLATE's sheet, with its pair.
  ASSERT_NO_FATAL_FAILURE(next_session());
  user("radio yrlviewsetup RadioViewType RIGHT");
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(59, -1, 81, 1);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlMenuBarActionViewSetup(), 0);
  ASSERT_EQ(views_on(3).size(), 2u);
  EXPECT_EQ(stored("PLATE"), top_plate + " | RIGHT,RIGHT(Side1)," + std::to_string(feature_id(plate, "RIGHT")));
  ASSERT_EQ(YrlPartViewSlotName(slot, "PLATE", 3), 0);
  ASSERT_EQ(YrlPartStringRetrieve(slot, name), 0);
  bool on_plates_sheet = false;
  for (const auto& v : views_on(3)) on_plates_sheet = on_plates_sheet || std::string(v.name.begin(), v.name.end()) == name;
  EXPECT_TRUE(on_plates_sheet) << name;
}

TEST_F(AutoView, ViewMapThenOkOnAPartWithItsSheetMakesNoNewSheetOrViews) {
  declare("FRONT", 2, 0, 0, 40, 20);
  declare("TOP", 1, 0, 40, 40, 60);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(views_on(2).size(), 2u);
  const std::size_t sheets = yrlhost::host_drawing(drawing)->sheets.size();
  // From Part Setup: the part's view map, its pairs taken off and one made again, OK.
  user("table yrlpartsetup PSTable Row0");
  user("press yrlpartsetup PBVwMap");
  user("press yrlautoview PBRemMap");
  user("list yrlautoview List1 FRONT");
  user("list yrlautoview List2 FRONT(Side1)");
  user("press yrlautoview PBMap");
  user("press yrlautoview OK");
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(yrlhost::host_drawing(drawing)->sheets.size(), sheets);
  EXPECT_EQ(views_on(2).size(), 2u);
  int sheet = 0;
  EXPECT_EQ(YrlDrwPartSheetNumGet("BLOCK", &sheet), 0);
  EXPECT_EQ(sheet, 2);
  EXPECT_EQ(stored("BLOCK"), "FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")) + " | TOP,TOP(Side1)," +
                                 std::to_string(feature_id(part, "TOP")));
}

TEST_F(AutoView, MoreStoredPairsThanSixAllShowInTheDialog) {
  VynMdl part = template_part("BLOCK");
  VynArray list = nullptr;
  ASSERT_EQ(VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 8, &list), 0);
  const char* entries[] = {"FRONT,FRONT(Side1),5", "TOP,TOP(Side1),3",  "RIGHT,RIGHT(Side1),7", "A,B,C,D",
                           "LEFT,RIGHT(Side2),7",  "REAR,FRONT(Side2),5", "BOTTOM,TOP(Side2),3", "X,Y,1",
                           "Z,W,2"};
  for (const char* e : entries) VynArrayObjectAdd(&list, -1, 1, &e);
  ASSERT_EQ(YrlPartStringArraySave("BLOCK", list), 0);
  VynArrayFree(&list);
  user("press yrlautoview Cancel");
  EXPECT_EQ(YrlAutoView(part, nullptr, 0, 0), 0);
  auto table = yrlhost::ui_component_snapshot("yrlautoview", "VwTable");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 8u);  // the malformed entry is left out
}

// Whatever call of the view map's OK the host refuses, the part's stored mapping reads
// back as the old one whole, the new one whole or none, never a mixture; and unless it is
// the new one the dialog stays open and the user is told. Each call of OK is refused once
// at every one of its calls; the new mapping (BOTTOM added, four pairs in another order)
// replaces three stored pairs.
TEST_F(AutoView, ARefusedSaveOfTheMapIsToldAndNeverMixed) {
  struct Outcome {
    std::string stored;
    bool kept_open = false;  // OK left the dialog open
    std::vector<std::string> shown;
  };
  std::string old_map;
  auto run = [&](const std::string& key, int n) {
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    YrlAllClassRegisterSet(0);
    EXPECT_EQ(YrlAllClassRegister(), 0);
    declare("FRONT", 2, 0, 0, 40, 20);
    declare("TOP", 3, 0, 30, 40, 50);
    declare("RIGHT", 4, 50, 0, 70, 20);
    declare("BOTTOM", 5, 0, -30, 40, -10);
    VynMdl part = template_part("BLOCK");
    const std::string entries[] = {"FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")),
                                   "TOP,TOP(Side1)," + std::to_string(feature_id(part, "TOP")),
                                   "RIGHT,RIGHT(Side1)," + std::to_string(feature_id(part, "RIGHT"))};
    VynArray list = nullptr;
    EXPECT_EQ(VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 8, &list), 0);
    for (const std::string& e : entries) {
      const char* text = e.c_str();
      VynArrayObjectAdd(&list, -1, 1, &text);
    }
    EXPECT_EQ(YrlPartStringArraySave("BLOCK", list), 0);
    VynArrayFree(&list);
    EXPECT_EQ(YrlDrwPartSheetNumSet("BLOCK", 1), 0);  // no drawing views to make
    old_map = stored("BLOCK");
    const std::size_t before = yrlhost::messages_displayed().size();
    Outcome out;
    user("press yrlautoview PBRemMap");
    user("list yrlautoview List1 BOTTOM");
    user("list yrlautoview List2 TOP(Side2)");
    user("press yrlautoview PBMap");
    check([&] {
      yrlhost::call_log_clear();
      if (n > 0) yrlhost::call_log_fail_on_call(key, n);
    });
    user("press yrlautoview OK");
    check([&] {
      if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
      out.kept_open = true;
    });
    user("press yrlautoview Cancel");
    YrlAutoView(part, drawing, 0, 1);
    if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlautoview")) VynUIDialogDestroy("yrlautoview");
    out.stored = stored("BLOCK");
    const std::vector<std::string> all = yrlhost::messages_displayed();
    out.shown.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    return out;
  };
  const Outcome usual = run("", 0);
  const std::string new_map = usual.stored;
  ASSERT_FALSE(usual.kept_open);
  ASSERT_NE(new_map, old_map);
  ASSERT_NE(new_map.find("BOTTOM,TOP(Side2)"), std::string::npos) << new_map;
  for (const auto& [key, count] : calls_by_key()) {
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n);
      const bool told = told_beyond(got.shown, usual.shown);
      EXPECT_TRUE(got.stored == old_map || got.stored == new_map || got.stored == "none") << got.stored;
      if (got.stored != new_map) {
        EXPECT_TRUE(got.kept_open) << got.stored;
        EXPECT_TRUE(told) << got.stored;
      }
    }
  }
}

// The drawing views of the drawing that lie on no sheet the part has stored, and all of
// them.
struct SheetViews {
  int stored_sheet = 0;
  std::size_t on_stored = 0;
  std::size_t elsewhere = 0;
};

class AutoViewRefusals : public AutoView {
 protected:
  SheetViews sheet_views(const char* part) const {
    SheetViews out;
    if (YrlDrwPartSheetNumGet(part, &out.stored_sheet) != 0) out.stored_sheet = 0;
    for (const auto& v : yrlhost::host_drawing(drawing)->views)
      (v.sheet == out.stored_sheet ? out.on_stored : out.elsewhere) += 1;
    return out;
  }

  // A new drawing with FRONT and TOP declared and the part BLOCK in it.
  VynMdl fresh() {
    yrlhost::ui_testing_reset();
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    YrlAllClassRegisterSet(0);
    EXPECT_EQ(YrlAllClassRegister(), 0);
    declare("FRONT", 2, 0, 0, 40, 20);
    declare("TOP", 1, 0, 40, 40, 60);
    return template_part("BLOCK");
  }

  // The automatic map as New Part runs it: a dialog that opens is cancelled (opened says
  // whether it did).
  int auto_map(VynMdl part) {
    opened = false;
    check([this] { opened = true; });
    user("press yrlautoview Cancel");
    const int status = YrlAutoView(part, drawing, 1, 1);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlautoview")) VynUIDialogDestroy("yrlautoview");
    return status;
  }

  bool opened = false;

  // A run of the map with refusals: the dialog opened (the user saw the map as it was
  // made); or it answered 0 and left the part its two drawing views on its sheet, and,
  // when it said nothing, the part's sheet its scale and the drawing the sheet it showed
  // before; or it answered the failure and said something.
  void expect_told_or_whole(int status, const std::vector<std::string>& told) const {
    if (opened) return;
    if (status != 0) {
      EXPECT_FALSE(told.empty()) << status;
      return;
    }
    const SheetViews after = sheet_views("BLOCK");
    EXPECT_EQ(after.on_stored, 2u);
    EXPECT_EQ(after.elsewhere, 0u);
    if (!told.empty()) return;
    const auto* content = yrlhost::host_drawing(drawing);
    EXPECT_EQ(content->current_sheet, 1);
    EXPECT_TRUE(std::any_of(content->scales.begin(), content->scales.end(), [&](const yrlhost::DrawingScale& s) {
      return s.model == u"BLOCK" && s.sheet == after.stored_sheet;
    }));
  }

  // The map made again without refusals leaves the part its two drawing views, each
  // once, on its sheet, and none elsewhere.
  void expect_remade_whole(VynMdl part) {
    EXPECT_EQ(auto_map(part), 0);
    EXPECT_FALSE(opened);
    const SheetViews again = sheet_views("BLOCK");
    EXPECT_GT(again.stored_sheet, 1);
    EXPECT_EQ(again.on_stored, 2u);
    EXPECT_EQ(again.elsewhere, 0u);
  }

  static std::vector<std::string> shown_since(std::size_t before) {
    const std::vector<std::string> all = yrlhost::messages_displayed();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
};

// Whatever call the first automatic map of a part refuses (as New Part runs it, with the
// dialog), the part ends with its two drawing views on the sheet it keeps, 0 answered and
// nothing said; or the dialog opens; or the refusal is answered and said. A map made again
// without the refusal then leaves exactly the two drawing views, both on the sheet the
// part keeps: no drawing view is left on a sheet the part does not know, and no view has
// two.
TEST_F(AutoViewRefusals, EveryRefusalOfTheFirstMapIsAnsweredAndLeavesNoDrawingViewBehind) {
  VynMdl part = fresh();
  yrlhost::call_log_clear();
  ASSERT_EQ(auto_map(part), 0);
  const auto calls = calls_by_key();
  int runs = 0;
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v" || key == "VynArrayFree_v") continue;
    for (int n = 1; n <= count; ++n, ++runs) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      part = fresh();
      const std::size_t before = yrlhost::messages_displayed().size();
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(key, n, -1);
      const int status = auto_map(part);
      yrlhost::call_log_fail_on_call(key, 0);
      const std::vector<std::string> told = shown_since(before);
      expect_told_or_whole(status, told);
      expect_remade_whole(part);
    }
  }
  EXPECT_GT(runs, 20);
}

// A part that has its sheet: whichever slot read the map refuses, OK makes no second
// sheet and no second drawing views; a refusal it answers is said.
// Fault (found by the refusal sweep): a drawing scale the first map could not read drew
// the part's sheet at scale 1 without a word. Every call of the map refused in turn, the
// drawing's scale 0.5: the part's sheet is drawn at 0.5, or the user is told.
TEST_F(AutoViewRefusals, TheSheetTakesTheDrawingScaleOrTheUserIsTold) {
  auto scaled = [this] {
    VynMdl part = fresh();
    EXPECT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 0.5), 0);
    return part;
  };
  VynMdl part = scaled();
  yrlhost::call_log_clear();
  ASSERT_EQ(auto_map(part), 0);
  const auto calls = calls_by_key();
  int runs = 0;
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v") continue;
    for (int n = 1; n <= count; ++n, ++runs) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      part = scaled();
      const std::size_t before = yrlhost::messages_displayed().size();
      yrlhost::call_log_clear();
      yrlhost::call_log_refuse_call(key, n);
      auto_map(part);
      if (!shown_since(before).empty() || opened) continue;
      for (const yrlhost::DrawingScale& s : yrlhost::host_drawing(drawing)->scales) {
        if (s.model == u"BLOCK") {
          EXPECT_DOUBLE_EQ(s.scale, 0.5);
        }
      }
    }
  }
  EXPECT_GT(runs, 20);
}

TEST_F(AutoViewRefusals, AMappedPartNeverGetsASecondSheet) {
  VynMdl part = fresh();
  ASSERT_EQ(auto_map(part), 0);
  const std::size_t sheets = yrlhost::host_drawing(drawing)->sheets.size();
  yrlhost::call_log_clear();
  ASSERT_EQ(auto_map(part), 0);
  const int reads = static_cast<int>(yrlhost::call_log_count("VynExtdataSlotRead_v"));
  ASSERT_GT(reads, 0);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    const std::size_t before = yrlhost::messages_displayed().size();
    yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", n, -1);
    const int status = auto_map(part);
    yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 0);
    EXPECT_EQ(yrlhost::host_drawing(drawing)->sheets.size(), sheets);
    EXPECT_EQ(views_on(2).size(), 2u);
    if (status != 0) {
      EXPECT_FALSE(shown_since(before).empty());
    }
  }
  // Every view cleared, no drawing view is left.
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  ASSERT_EQ(YrlClearView("TOP"), 0);
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->views.empty());
}

// In the dialog: OK whose drawing view of FRONT the host refuses says so and stays open;
// OK again makes the drawing view FRONT lacks and closes.
TEST_F(AutoViewRefusals, TheDialogsOkSaysWhichDrawingViewFailedAndMakesItOnTheNextOk) {
  VynMdl part = fresh();
  bool kept_open = false;
  std::vector<std::string> told;
  const std::size_t before = yrlhost::messages_displayed().size();
  user("list yrlautoview List1 FRONT");
  user("list yrlautoview List2 FRONT(Side1)");
  user("press yrlautoview PBMap");
  check([] { yrlhost::call_log_fail_on_call("VynDrawingGeneralviewCreate_v", 1, -1); });
  user("press yrlautoview OK");
  check([&] {
    kept_open = true;
    told = shown_since(before);
  });
  user("press yrlautoview OK");
  EXPECT_EQ(YrlAutoView(part, drawing, 0, 1), 0);
  yrlhost::call_log_fail_on_call("VynDrawingGeneralviewCreate_v", 0);
  EXPECT_TRUE(kept_open);
  EXPECT_EQ(std::count(told.begin(), told.end(),
                       "Could not make the drawing view of the view FRONT for the part BLOCK (status -1)."),
            1)
      << ::testing::PrintToString(told);
  const SheetViews after = sheet_views("BLOCK");
  EXPECT_EQ(after.on_stored, 2u);
  EXPECT_EQ(after.elsewhere, 0u);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlautoview"));
}

// Fault (found by the refusal sweep): when the host refused an array or an add while
// New Part's automatic map paired the views, the map went on to its dialog short of the
// pairs without a word, and was stored so. Each such call refused in turn: the dialog
// shows every pair the clean map makes, or the user is told.
TEST_F(AutoViewRefusals, AMapLeftShortByARefusedArrayIsTold) {
  // The rows the map's dialog showed; none when it did not open.
  auto run = [&](const std::string& key, int n) {
    VynMdl part = fresh();
    int rows = -1;
    const std::size_t before = yrlhost::messages_displayed().size();
    check([&] {
      const auto table = yrlhost::ui_component("yrlautoview", "VwTable");
      rows = table ? static_cast<int>(table->rows.size()) : -1;
    });
    user("press yrlautoview Cancel");
    yrlhost::call_log_clear();
    if (n > 0) yrlhost::call_log_refuse_call(key, n);
    const int status = YrlAutoView(part, drawing, 1, 1);
    yrlhost::call_log_fail_on_call(key, 0);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlautoview")) VynUIDialogDestroy("yrlautoview");
    return std::make_tuple(status, rows, shown_since(before));
  };
  // FRONT and TOP are mapped whole: no dialog.
  const auto [usual_status, usual_rows, usual] = run("", 0);
  ASSERT_EQ(usual_status, 0);
  ASSERT_EQ(usual_rows, -1);
  int short_maps = 0;
  for (const char* key : {"VynArrayAlloc_v", "VynArrayObjectAdd_v"}) {
    run("", 0);
    const int count = static_cast<int>(yrlhost::call_log_count(key));
    ASSERT_GT(count, 0) << key;
    for (int n = 1; n <= count; ++n) {
      const auto [status, rows, shown] = run(key, n);
      if (status == usual_status && rows == usual_rows) continue;
      ++short_maps;
      EXPECT_TRUE(told_beyond(shown, usual)) << key << " call " << n << " refused: " << status << ", " << rows
                                             << " rows, " << ::testing::PrintToString(shown);
    }
  }
  EXPECT_GT(short_maps, 0);
}

// The dialog over a stored mapping: whichever array call the host refuses while the map
// is read into it, the dialog opens with every stored pair, or it does not open and the
// refusal is answered and said; it never reads a list it did not get.
TEST_F(AutoViewRefusals, ARefusedArrayOpensNoDialogOverPartialLists) {
  VynMdl part = fresh();
  declare("RIGHT", 3, 60, 0, 80, 20);
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  struct Outcome {
    int status = 0;
    bool opened = false;
    std::size_t rows = 0, views = 0, sides = 0;
    std::vector<std::string> shown;
  };
  auto run = [&](const std::string& key, int n) {
    Outcome out;
    const std::size_t before = yrlhost::messages_displayed().size();
    check([&] {
      out.opened = true;
      const auto table = yrlhost::ui_component("yrlautoview", "VwTable");
      const auto views = yrlhost::ui_component("yrlautoview", "List1");
      const auto sides = yrlhost::ui_component("yrlautoview", "List2");
      ASSERT_TRUE(table && views && sides);
      out.rows = table->rows.size();
      out.views = views->names.size();
      out.sides = sides->names.size();
    });
    user("press yrlautoview Cancel");
    yrlhost::call_log_clear();
    if (n > 0) yrlhost::call_log_fail_on_call(key, n, -1);
    out.status = YrlAutoView(part, nullptr, 0, 0);
    if (n > 0) yrlhost::call_log_fail_on_call(key, 0);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlautoview")) VynUIDialogDestroy("yrlautoview");
    out.shown = shown_since(before);
    return out;
  };
  const Outcome usual = run("", 0);
  ASSERT_TRUE(usual.opened);
  ASSERT_EQ(usual.rows, 3u);
  for (const char* key : {"VynArrayAlloc_v", "VynArrayObjectAdd_v"}) {
    const int count = static_cast<int>(yrlhost::call_log_count(key));
    ASSERT_GT(count, 0) << key;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(std::string(key) + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n);
      if (got.opened) {
        EXPECT_EQ(got.rows, usual.rows);
        EXPECT_EQ(got.views, usual.views);
        EXPECT_EQ(got.sides, usual.sides);
      } else {
        EXPECT_NE(got.status, 0);
        EXPECT_TRUE(told_beyond(got.shown, usual.shown)) << ::testing::PrintToString(got.shown);
      }
    }
    // The counts are those of the clean run: taken again for the next key.
    run("", 0);
  }
}

// Two refusals in a row: each call of the first automatic map refused, and with it the
// call the map makes next in a run with that refusal alone (where the refusal is answered:
// a drawing view taken out again, a record's name put back). Each run says why or ends as
// a clean one; and once the user has deleted the drawing views he was told were left
// behind, the map made again without refusals leaves the part its two drawing views,
// each once, on its sheet.
TEST_F(AutoViewRefusals, TwoRefusalsInARowAreToldOrLeaveNoDrawingViewBehind) {
  VynMdl part = fresh();
  yrlhost::call_log_clear();
  ASSERT_EQ(auto_map(part), 0);
  const auto calls = calls_by_key();
  const std::string left = "The drawing view ";
  int runs = 0;
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v" || key == "VynArrayFree_v") continue;
    for (int n = 1; n <= count; ++n) {
      part = fresh();
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(key, n, -1);
      auto_map(part);
      yrlhost::call_log_fail_on_call(key, 0);
      // The next call of another function, and its number among that function's calls.
      std::string next;
      int next_n = 0;
      {
        const std::vector<yrlhost::CallRecord>& log = yrlhost::call_log();
        std::size_t at = 0;
        for (int seen = 0; at < log.size(); ++at)
          if (log[at].key == key && ++seen == n) break;
        for (std::size_t j = at + 1; j < log.size() && next.empty(); ++j)
          if (log[j].key != key && log[j].key != "VynMessageDisplay_v") next = log[j].key;
        for (std::size_t j = 0; j < log.size() && !next.empty(); ++j) {
          if (log[j].key == next) ++next_n;
          if (j > at && log[j].key == next) break;
        }
      }
      if (next.empty()) continue;
      ++runs;
      SCOPED_TRACE(key + " refused at call " + std::to_string(n) + ", then " + next + " at call " +
                   std::to_string(next_n));
      part = fresh();
      const std::size_t before = yrlhost::messages_displayed().size();
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(key, n, -1);
      yrlhost::call_log_fail_on_call(next, next_n, -1);
      const int status = auto_map(part);
      yrlhost::call_log_fail_on_call(key, 0);
      yrlhost::call_log_fail_on_call(next, 0);
      const std::vector<std::string> told = shown_since(before);
      expect_told_or_whole(status, told);
      // What the user was told to delete, he deletes: a drawing view by its name, or, told
      // by its view and sheet, the one on that sheet that neither the view's record nor
      // the part names.
      for (const std::string& m : told) {
        if (m.rfind(left, 0) != 0 || m.find("could not be taken out again") == std::string::npos) continue;
        std::string name = m.substr(left.size(), m.find(' ', left.size()) - left.size());
        int on = 0;
        if (name == "of" && std::sscanf(m.c_str(), "The drawing view of the view %*s on sheet %d", &on) == 1) {
          std::set<std::string> known;
          for (const auto& [view, group] : {std::pair{"FRONT", 2}, std::pair{"TOP", 1}}) {
            YrlViewData record{};
            if (YrlViewDataRead(view, &record) == 0) known.insert(record.dwg_view_name);
            YrlSlotName slot;
            char slot_name[YRL_STORE_STRING_SIZE] = "";
            if (YrlPartViewSlotName(slot, "BLOCK", group) == 0 && YrlPartStringRetrieve(slot, slot_name) == 0)
              known.insert(slot_name);
          }
          name.clear();
          for (const auto& v : yrlhost::host_drawing(drawing)->views)
            if (v.sheet == on && !known.count(std::string(v.name.begin(), v.name.end())))
              name = std::string(v.name.begin(), v.name.end());
        }
        VynView view = nullptr;
        ASSERT_EQ(YrlDrawingViewFind(drawing, name.c_str(), &view), 0) << m;
        ASSERT_EQ(VynDrawingViewDelete(drawing, view, 1), 0);
      }
      expect_remade_whole(part);
    }
  }
  EXPECT_GT(runs, 20);
}

// A sheet number kept as text (drawing data of another kind) is no sheet: the map makes
// the part's sheet and its drawing views, and keeps the number.
TEST_F(AutoViewRefusals, ASheetNumberKeptAsTextIsNoSheet) {
  VynMdl part = fresh();
  ASSERT_EQ(YrlPartStringSave("V_BLOCK_SHT", "2"), 0);
  EXPECT_EQ(auto_map(part), 0);
  EXPECT_FALSE(opened);
  const SheetViews after = sheet_views("BLOCK");
  EXPECT_GT(after.stored_sheet, 1);
  EXPECT_EQ(after.on_stored, 2u);
  EXPECT_EQ(after.elsewhere, 0u);
}

// A sheet the host answers for without giving its number (not above 0) is no sheet: the
// map says so, answers the failure, stores no sheet number and makes no drawing view.
TEST_F(AutoViewRefusals, ASheetWithoutANumberIsNoSheet) {
  VynMdl part = fresh();
  const std::size_t before = yrlhost::messages_displayed().size();
  yrlhost::call_log_set_result("VynDrawingSheetCreate_v", 0);
  EXPECT_NE(YrlAutoView(part, drawing, 1, 0), 0);
  yrlhost::call_log_clear_result("VynDrawingSheetCreate_v");
  EXPECT_EQ(shown_since(before), std::vector<std::string>{"YRLFORM ERROR No drawing view of the part BLOCK was made: "
                                                          "no sheet could be made for them (status -1)."});
  int sheet = 0;
  EXPECT_EQ(YrlDrwPartSheetNumGet("BLOCK", &sheet), VYN_TK_E_NOT_FOUND);
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->views.empty());
}

// A stored pair whose view is no longer declared makes no drawing view and no failure:
// OK closes, answers 0 and says nothing, and the declared view gets its drawing view.
TEST_F(AutoViewRefusals, APairOfAViewNoLongerDeclaredIsNoFailure) {
  VynMdl part = fresh();
  VynArray list = nullptr;
  ASSERT_EQ(VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 2, &list), 0);
  const std::string entries[] = {"FRONT,FRONT(Side1)," + std::to_string(feature_id(part, "FRONT")),
                                 "GONE,TOP(Side1)," + std::to_string(feature_id(part, "TOP"))};
  for (const std::string& e : entries) {
    const char* text = e.c_str();
    ASSERT_EQ(VynArrayObjectAdd(&list, -1, 1, &text), 0);
  }
  ASSERT_EQ(YrlPartStringArraySave("BLOCK", list), 0);
  VynArrayFree(&list);
  const std::size_t before = yrlhost::messages_displayed().size();
  user("press yrlautoview OK");
  EXPECT_EQ(YrlAutoView(part, drawing, 0, 0), 0);
  EXPECT_TRUE(yrlhost::script_take_failures().empty());
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlautoview"));
  EXPECT_TRUE(shown_since(before).empty()) << ::testing::PrintToString(shown_since(before));
  const SheetViews after = sheet_views("BLOCK");
  EXPECT_EQ(after.on_stored, 1u);
  EXPECT_EQ(after.elsewhere, 0u);
}

// A part whose sheet number is 1 keeps its drawing views off the drawing's first sheet,
// as View Setup does: OK makes none there.
TEST_F(AutoViewRefusals, APartKeptOnTheFirstSheetGetsNoDrawingViewsThere) {
  VynMdl part = fresh();
  ASSERT_EQ(YrlDrwPartSheetNumSet("BLOCK", 1), 0);
  EXPECT_EQ(auto_map(part), 0);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->views.empty());
}

// FRONT's drawing view deleted in the drawing, the map again, with each of its calls
// refused once: it answers 0 and says nothing only over FRONT's drawing view made again,
// named by the view's record and by the part; else it says why. No run leaves a third
// drawing view, or one off the part's sheet, once the map is made again without refusal.
TEST_F(AutoViewRefusals, ADeletedDrawingViewMadeAgainIsNamedOrTheRefusalIsTold) {
  auto named = [this](const char* view, int group, int sheet) {
    YrlViewData record{};
    VynView found = nullptr;
    bool has = false;
    return YrlViewDataRead(view, &record) == 0 && YrlDrawingViewFind(drawing, record.dwg_view_name, &found) == 0 &&
           YrlPartDrawingViewHas(drawing, "BLOCK", view, group, sheet, &has) == 0 && has;
  };
  auto prepared = [&] {
    VynMdl part = fresh();
    EXPECT_EQ(auto_map(part), 0);
    YrlViewData record{};
    VynView front = nullptr;
    EXPECT_EQ(YrlViewDataRead("FRONT", &record), 0);
    EXPECT_EQ(YrlDrawingViewFind(drawing, record.dwg_view_name, &front), 0);
    EXPECT_EQ(VynDrawingViewDelete(drawing, front, 1), 0);
    return part;
  };
  VynMdl part = prepared();
  yrlhost::call_log_clear();
  ASSERT_EQ(auto_map(part), 0);
  ASSERT_TRUE(named("FRONT", 2, 2));
  const auto calls = calls_by_key();
  int runs = 0;
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v" || key == "VynArrayFree_v") continue;
    for (int n = 1; n <= count; ++n, ++runs) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      part = prepared();
      const std::size_t before = yrlhost::messages_displayed().size();
      yrlhost::call_log_fail_on_call(key, n, -1);
      const int status = auto_map(part);
      yrlhost::call_log_fail_on_call(key, 0);
      const std::vector<std::string> told = shown_since(before);
      const SheetViews after = sheet_views("BLOCK");
      expect_told_or_whole(status, told);
      if (!opened && status == 0) {
        EXPECT_TRUE(named("FRONT", 2, after.stored_sheet));
      }
      expect_remade_whole(part);
      const SheetViews again = sheet_views("BLOCK");
      EXPECT_TRUE(named("FRONT", 2, again.stored_sheet));
      EXPECT_TRUE(named("TOP", 1, again.stored_sheet));
    }
  }
  EXPECT_GT(runs, 20);
}

// A press in the view map of BLOCK (FRONT, TOP and RIGHT mapped) refused at each call
// it makes in turn, after the presses of prelude.
class ViewMapPressRefusals : public AutoViewRefusals {
 protected:
  struct Shown {
    std::size_t rows = 0;
    std::vector<std::string> views, view_labels, sides, side_labels;
    std::vector<std::string> told;
    std::string stored;
  };

  // The dialog as the press left it; then, without refusals, Remove Map, TOP mapped
  // (which maps the others as well) and OK: the mapping stored.
  Shown run(const std::vector<std::string>& prelude, const std::string& press, const std::string& key, int n) {
    VynMdl part = fresh();
    declare("RIGHT", 3, 60, 0, 80, 20);
    EXPECT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
    Shown out;
    for (const std::string& line : prelude) user(line);
    const std::size_t before = yrlhost::messages_displayed().size();
    check([&] {
      yrlhost::call_log_clear();
      if (n > 0) yrlhost::call_log_fail_on_call(key, n, -1);
    });
    user(press);
    check([&] {
      if (n > 0) yrlhost::call_log_fail_on_call(key, 0);
      out.told = shown_since(before);
      const auto table = yrlhost::ui_component("yrlautoview", "VwTable");
      const auto views = yrlhost::ui_component("yrlautoview", "List1");
      const auto sides = yrlhost::ui_component("yrlautoview", "List2");
      ASSERT_TRUE(table && views && sides);
      out.rows = table->rows.size();
      out.views = views->names;
      out.view_labels = views->labels;
      out.sides = sides->names;
      out.side_labels = sides->labels;
    });
    user("press yrlautoview PBRemMap");
    user("list yrlautoview List1 TOP");
    user("list yrlautoview List2 TOP(Side1)");
    user("press yrlautoview PBMap");
    user("press yrlautoview OK");
    EXPECT_EQ(YrlAutoView(part, drawing, 0, 1), 0);
    EXPECT_TRUE(yrlhost::script_take_failures().empty());
    yrlhost::script_clear();
    if (yrlhost::ui_dialog_is_open("yrlautoview")) VynUIDialogDestroy("yrlautoview");
    out.stored = stored("BLOCK");
    return out;
  }

  // The stored pairs, in any order (a pair stored twice counts twice).
  static std::multiset<std::string> pairs_of(const std::string& stored) {
    std::multiset<std::string> out;
    for (std::size_t at = 0; at <= stored.size();) {
      const std::size_t end = std::min(stored.find(" | ", at), stored.size());
      out.insert(stored.substr(at, end - at));
      at = end + 3;
    }
    return out;
  }

  // Every call of the press refused once: a run the user is not told about shows what a
  // run without the refusal shows, each label beside its name; and the pairs stored at the
  // end are always the clean run's (the record was never left with a pair both mapped and
  // unmapped, a stale row, or a name parted from its label or id). Gives the clean run.
  Shown sweep(const std::vector<std::string>& prelude, const std::string& press) {
    yrlhost::call_log_clear();
    const Shown usual = run(prelude, press, "", 0);
    const auto calls = calls_by_key();
    EXPECT_TRUE(usual.told.empty());
    EXPECT_EQ(usual.stored.rfind("TOP,TOP(Side1),", 0), 0u) << usual.stored;
    int runs = 0;
    for (const auto& [key, count] : calls) {
      if (key == "VynMessageDisplay_v" || key == "VynArrayFree_v") continue;
      for (int n = 1; n <= count; ++n, ++runs) {
        SCOPED_TRACE(key + " refused at call " + std::to_string(n));
        const Shown got = run(prelude, press, key, n);
        if (got.told.empty()) {
          EXPECT_EQ(got.views, got.view_labels);
          EXPECT_EQ(got.sides, got.side_labels);
          EXPECT_EQ(got.rows, usual.rows);
          EXPECT_EQ(got.views, usual.views);
          EXPECT_EQ(got.sides, usual.sides);
        }
        EXPECT_EQ(pairs_of(got.stored), pairs_of(usual.stored)) << got.stored;
      }
    }
    EXPECT_GT(runs, 10);
    return usual;
  }
};

// Remove Map takes every pair off, or none and says so.
TEST_F(ViewMapPressRefusals, RemoveMapIsToldOrLeavesTheMapWhole) {
  const Shown usual = sweep({}, "press yrlautoview PBRemMap");
  EXPECT_EQ(usual.rows, 0u);
  EXPECT_EQ(usual.views, (std::vector<std::string>{"FRONT", "RIGHT", "TOP"}));
}

// Map View of FRONT (which maps TOP and RIGHT as well) after Remove Map.
TEST_F(ViewMapPressRefusals, MapViewIsToldOrMapsEveryPair) {
  const Shown usual = sweep({"press yrlautoview PBRemMap", "list yrlautoview List1 FRONT",
                             "list yrlautoview List2 FRONT(Side1)"},
                            "press yrlautoview PBMap");
  EXPECT_EQ(usual.rows, 3u);
  EXPECT_TRUE(usual.views.empty());
}

TEST(ViewNames2d3d, FixedTable) {
  EXPECT_EQ(YrlViewName2d3dCompare("front", "FRONT(SIDE1)"), 1);
  EXPECT_EQ(YrlViewName2d3dCompare("BOTTOM", "TOP(Side2)"), 1);
  EXPECT_EQ(YrlViewName2d3dCompare("BOTTOM", "TOP(Side1)"), 0);
  EXPECT_EQ(YrlViewName2d3dCompare("SEC_A", ""), 0);
  EXPECT_EQ(YrlViewName2d3dCompare(nullptr, "TOP(Side1)"), 0);
}

}  // namespace
