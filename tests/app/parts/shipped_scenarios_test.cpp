// Every road that ships in host/scenarios and builds a part, run and saved: the part is
// one valid solid (its .brep, which the reader checks, reads back) with the faces a CAD
// user counts on it: faces that lie on one surface and meet are one face. And the
// plug-in's error dialog, as a road's report shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "host/geometry/geometry.h"
#include "host/script/scenario.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/angles.h"
#include "tests/support/temp_dir.h"

namespace {

struct ShippedRoad {
  const char* file;
  const char* part;
  int faces;
  double volume;
};

const ShippedRoad roads[] = {
    // A bracket (7) with a round boss on its slope, drawn in a third-angle auxiliary view
    // (its side and top).
    {"aux_bracket.txt", "ANGLE_BRACKET", 9, 1656 * 30 + yrltest::kPi * 25 * 5},
    // A wedge (6) with a boss on its slope (5).
    {"aux_view.txt", "WEDGE", 11, 1516},
    // A plate drawn in BOTTOM and LEFT: its corner cut (8), a tunnel from its left face
    // (four walls and its end), a hole through it (1).
    {"bottom_left.txt", "BOTTOM_LEFT", 14, 40 * 10 * 30 - 10 * 10 * 10 - 25 * 8 * 4 - yrltest::kPi * 9 * 10},
    // A plate (6), a round boss on it (its side and top) and a hole through both (1).
    {"boss_plate.txt", "BOSS_PLATE", 9, 60 * 10 * 40 + yrltest::kPi * 100 * 15 - yrltest::kPi * 16 * 25},
    // Fault: the bracket, whose profile's gap is closed by a line in line with its left
    // side, had 14 faces where the same part drawn without the gap has 13 (the side was
    // two faces). An L (8), its underside parted by the groove (1 more), the groove (3),
    // the hole (1).
    {"bracket.txt", "BRACKET", 13, (40 * 5 + 5 * 25 - 10 * 3) * 20 - yrltest::kPi * 9 * 5},
    {"bracket_dxf.txt", "BRACKET", 13, (40 * 5 + 5 * 25 - 10 * 3) * 20 - yrltest::kPi * 9 * 5},
    // A flange and a hub turned about a bore: top, bottom, step, two walls and the bore.
    {"bushing.txt", "BUSHING", 6, 163.3628},
    // A block (6) and a hole through it (1), drawn with centre lines and hidden lines.
    {"centre_lines.txt", "CENTRES", 7, 40 * 10 * 30 - yrltest::kPi * 9 * 10},
    // A block (6) and the boss of 10 by 4 behind it that a cut became (its four sides and
    // its back; the block's back stays one face around it).
    {"cut_to_protrusion.txt", "CUTPROT", 11, 2000 + 10 * 4 * 4},
    // A block (6) built on a datum plane a Datum Plane made.
    {"datum_plane.txt", "DPLANE", 6, 2000},
    // A block (6), a pocket (5), a blind hole (2).
    {"depth_change.txt", "DEPTHS", 13, 2000 - 160 - 12 * yrltest::kPi},
    // A bar (6) with a groove across its top (its two walls and floor; the top in two).
    {"detail_groove.txt", "GROOVED_BAR", 10, 60 * 10 * 20 - 3 * 2 * 20},
    // A block (6) and a hole through it (1).
    {"hidden_lines.txt", "HIDDEN", 7, 40 * 10 * 30 - yrltest::kPi * 9 * 10},
    // A block (6) and two holes through it (1 each).
    {"hole_scale.txt", "SCALED", 8, 2000 - yrltest::kPi * 4 * 10 - yrltest::kPi * 20},
    {"last_page.txt", "LASTPAGE", 6, 2000},
    {"new_session.txt", "PLATE", 6, 2000},
    // The mounting plate (6), its boss's side and top (2), two holes (1 each) and a slot
    // with round ends (4): 80 by 10 by 50, a boss of radius 8 and 8 high, holes of radius
    // 4, a slot 20 long between its ends' centres and 8 wide.
    {"plate.txt", "PLATE", 14, 80 * 10 * 50 + yrltest::kPi * 64 * 8 - 2 * yrltest::kPi * 16 * 10 - (20 * 8 + yrltest::kPi * 16) * 10},
    // A block drawn in REAR: stepped (8), a hole through it (1), a pocket in its back
    // face (four walls and its floor).
    {"rear_view.txt", "REAR_VIEW", 14, 30 * 20 * 16 - 10 * 8 * 16 - yrltest::kPi * 4 * 16 - 6 * 5 * 6},
    // A block (6) and a hole through it (1).
    {"repick.txt", "REPICK", 7, 2000 - yrltest::kPi * 4 * 10},
    {"repick_built.txt", "REBUILT", 7, 2000 - yrltest::kPi * 4 * 10},
    // A cylinder of radius 2 and height 10: its wall and two ends.
    {"repick_view.txt", "REPICKVIEW", 3, yrltest::kPi * 4 * 10},
    // A solid bushing: top, bottom, step and two walls.
    {"revolve_on_axis.txt", "SPOOL", 5, 72 * yrltest::kPi},
    // The same bushing from its outline drawn whole, cut and closed at the axis.
    {"revolve_whole.txt", "SPOOL", 5, 72 * yrltest::kPi},
    // A block (6) and a round pocket from a section (its wall and floor).
    {"section_anchor.txt", "SECANCHOR", 8, 20 * 10 * 20 - yrltest::kPi * 4 * 5},
    // A block (6) and a pocket (5) 5 deep, a depth only a section view shows.
    {"section_depth.txt", "SECDEPTH", 11, 40 * 20 * 30 - 20 * 10 * 5},
    {"section_repick.txt", "SECREPICK", 6, 500},
    {"section_scale.txt", "SECTION2", 6, 500},
    {"section_view.txt", "SECTION", 6, 500},
    {"section_views_two.txt", "SECTIONS", 6, 500},
    // A stepped block (8), a slot (4), a hole on either side of the slot (2).
    {"step_block.txt", "STEP_BLOCK", 14, (60 * 20 + 40 * 10) * 40.0 - 15 * 20 * 30 - yrltest::kPi * 16 * 45},
    // A block (6) built on the views as the view map dialog mapped them.
    {"view_map.txt", "VMAP", 6, 2000},
    // The bracket's L with its gap closed by a repair (8 faces, the closing line's one with
    // the side it lies in line with).
    {"view_member_slots.txt", "BRACKET", 8, (40 * 5 + 5 * 25) * 20},
    // A base (6), a boss's side and top (2), a hole (1), a slot with round ends (4) and a
    // keyway from the boss's middle to its front (its floor, two sides and end): a base 60
    // by 12 by 40, a boss of radius 7 and 10 high, a hole of radius 3, a slot 12 long and 6
    // wide, a keyway 4 wide and 3 deep, cut off by the boss's round side.
    {"yoke.txt", "YOKE", 17,
     60 * 12 * 40 + yrltest::kPi * 49 * 10 - yrltest::kPi * 9 * 12 - (6 * 6 + yrltest::kPi * 9) * 12 -
         3 * 2 * (std::sqrt(45.0) + 24.5 * std::asin(2.0 / 7))},
};

// The shipped roads that build no solid: views alone, a part without features, datum
// points and curves, preferences.
const char* const roads_without_solid[] = {"datum_curve.txt", "datum_point.txt",      "part_setup.txt",
                                           "preferences.txt", "view_emptied_repick.txt", "view_name_taken.txt",
                                           "view_setup.txt"};

class ShippedScenarios : public yrltest::AppTest, public ::testing::WithParamInterface<ShippedRoad> {};

// A road added to host/scenarios is checked here too: each is in the table above or builds
// no solid.
TEST(ShippedScenarioList, EveryShippedRoadIsChecked) {
  std::set<std::string> listed(std::begin(roads_without_solid), std::end(roads_without_solid));
  for (const ShippedRoad& road : roads) listed.insert(road.file);
  for (const auto& entry : std::filesystem::directory_iterator(YRL_SCENARIO_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".txt")) {
      EXPECT_TRUE(listed.count(name)) << name;
    }
  }
}

TEST_P(ShippedScenarios, ThePartIsOneValidSolidWithTheFacesACadUserCounts) {
  const ShippedRoad& road = GetParam();
  ASSERT_EQ(start_app(), 0);
  yrltest::TempDir temp;
  const std::string report = yrltest::run_shipped_scenario(road.file, temp.file("road.drw"));
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
  // Volume and faces do not tell a part built off the drawing: each road asks where the
  // part's material is, and a point on the wrong side fails the run above.
  const std::size_t checked = report.find(std::string("part ") + road.part + ": (");
  EXPECT_TRUE(checked != std::string::npos &&
              report.substr(checked, report.find('\n', checked) - checked).ends_with("its material, as checked"))
      << "no check of where the material is\n"
      << report;
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, road.part);
  ASSERT_NE(part, nullptr) << report;
  const yrlhost::geom::SolidSummary live = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid);
  EXPECT_EQ(live.solids, 1);
  EXPECT_EQ(live.faces, road.faces);
  EXPECT_NEAR(live.volume, road.volume, 1e-6 * road.volume);
  yrlhost::geom::Shape saved;
  ASSERT_EQ(yrlhost::geom::brep_read(temp.file(std::string(road.part) + ".brep"), saved), yrlhost::geom::Status::ok);
  EXPECT_EQ(yrlhost::geom::solid_summary(saved).faces, road.faces);
}

INSTANTIATE_TEST_SUITE_P(Roads, ShippedScenarios, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<ShippedRoad>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

// Fault: the report said only "dialog error shown" when the plug-in refused a command
// with its error dialog. A feature asked for before View Setup: the report shows the
// dialog's title and text, and the scenario's next line answers it.
TEST_F(ShippedScenarios, TheReportShowsTheErrorDialogTheUserAnswers) {
  ASSERT_EQ(start_app(), 0);
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse("drawing DEMO\nmenu YrlFeatMenuBar YrlFProtrusion\npress error OK\n", "",
                                      scenario, error))
      << error;
  int code = -1;
  const std::string report = yrltest::scenario_report(scenario, code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("  dialog error shown: PARTMODEL ERROR\n    No VIEWS defined for this drawing.\n\n"
                        "    Use Yrlform View Setup dialog.\n  user: press error OK\n"),
            std::string::npos)
      << report;
}

// Fault: a scale typed with Enter (the default) was dropped: View Setup takes it on the
// field's focus-out, and the host never took the focus away, so the section road built
// its block at 2:1 (2000, not 500). The roads that type a scale, each "focusout" turned
// into Enter: the press or close after it takes the focus, and the part is the same.
class ScaleTypedWithEnter : public ShippedScenarios {
 protected:
  void road_with_enter(const std::string& file) {
    const ShippedRoad* road = std::find_if(std::begin(roads), std::end(roads), [&](const ShippedRoad& r) { return r.file == file; });
    ASSERT_NE(road, std::end(roads));
    ASSERT_EQ(start_app(), 0);
    yrltest::TempDir temp;
    int typed = 0;
    const std::string report = yrltest::run_shipped_scenario(file, temp.file("road.drw"), [&](yrlhost::Scenario& s) {
      for (yrlhost::ScriptAction& action : s.actions)
        if (action.kind == yrlhost::ScriptActionKind::input_type && action.event == yrlhost::InputEvent::focus_out) {
          action.event = yrlhost::InputEvent::activate;
          action.source.clear();
          ++typed;
        }
    });
    EXPECT_EQ(typed, 1);
    EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
    VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, road->part);
    ASSERT_NE(part, nullptr) << report;
    EXPECT_NEAR(yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid).volume, road->volume,
                1e-6 * road->volume);
  }
};

TEST_F(ScaleTypedWithEnter, SectionScale) { road_with_enter("section_scale.txt"); }
TEST_F(ScaleTypedWithEnter, HoleScale) { road_with_enter("hole_scale.txt"); }

}  // namespace
