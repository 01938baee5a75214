// Roads through the feature wizard that ship with the host (host/scenarios), run from
// the host's menu as a user runs them: each ends with script failures 0 and the part it
// was asked for, checked by its features, datum items and solid; checks between the
// scenario's actions look at the wizard where the user is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/feature/featinfo.h"
#include "app/views/viewdata.h"
#include "host/geometry/geometry.h"
#include "host/ui/messages.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/ui/ui.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "tests/app/app_test.h"
#include "tests/app/feature/wizard_state.h"
#include "tests/app/scenario_run.h"
#include "tests/support/angles.h"
#include "tests/support/temp_dir.h"

namespace {

class WizardRoad : public yrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_EQ(start_app(), 0);
  }

  // Runs the scenario with the checks put before the actions they name (the n-th action
  // of that text when the same text stands more than once); the part of that name after.
  struct Check {
    std::string before;
    int occurrence;  // 1 for the first action of that text
    std::function<void()> run;
  };
  yrlhost::StoredModel* road(const std::string& file, const std::string& part_name, const std::vector<Check>& checks) {
    const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
    auto adjust = [&](yrlhost::Scenario& scenario) {
      for (const Check& c : checks) {
        int seen = 0;
        auto at = std::find_if(scenario.actions.begin(), scenario.actions.end(), [&](const yrlhost::ScriptAction& a) {
          return a.source == c.before && ++seen == c.occurrence;
        });
        ASSERT_NE(at, scenario.actions.end()) << c.before;
        yrlhost::ScriptAction action;
        action.run = c.run;
        scenario.actions.insert(at, action);
      }
    };
    report = yrltest::run_shipped_scenario(file, saved, adjust);
    EXPECT_NE(report.find("script failures: 0\n"), std::string::npos) << report;
    VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, part_name);
    return part != nullptr ? yrlhost::stored_model(part) : nullptr;
  }

  static VynMdl part_named(const std::string& name) { return yrlhost::host_model_find(yrlhost::model_type_part, name); }
  static double volume_of(const std::string& name) {
    return yrlhost::geom::solid_summary(yrlhost::stored_model(part_named(name))->solid).volume;
  }
  static yrlhost::UiComponent component(const std::string& name) {
    std::optional<yrlhost::UiComponent> c = yrlhost::ui_component("yrlfeatdlg", name);
    EXPECT_TRUE(c.has_value()) << name;
    return c.value_or(yrlhost::UiComponent{});
  }
  // Every feature of the part is built: none is left incomplete or failed.
  static void expect_all_active(const yrlhost::StoredModel& part) {
    for (const yrlhost::StoredFeature& f : part.features)
      EXPECT_EQ(f.status, yrlhost::feature_status_active) << "feature " << f.id << " type " << f.type;
  }
  static int features_of_type(const yrlhost::StoredModel& part, int type) {
    return static_cast<int>(std::count_if(part.features.begin(), part.features.end(),
                                          [type](const yrlhost::StoredFeature& f) { return f.type == type; }));
  }
  // The part's solid: its volume and box.
  static void expect_solid(const yrlhost::StoredModel& part, double volume, const double lo[3], const double hi[3]) {
    const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part.solid);
    EXPECT_NEAR(s.volume, volume, 1e-6);
    expect_box(s, lo, hi);
  }
  static void expect_box(const yrlhost::geom::SolidSummary& s, const double lo[3], const double hi[3]) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.box.min[i], lo[i], 1e-6) << i;
      EXPECT_NEAR(s.box.max[i], hi[i], 1e-6) << i;
    }
  }
  // The part's datum points are these, in any order.
  static void expect_datum_points(const yrlhost::StoredModel& part, const std::vector<std::vector<double>>& expected) {
    std::vector<std::vector<double>> points;
    for (const yrlhost::StoredDatum& d : part.datums)
      if (d.kind == yrlhost::DatumKind::point) points.push_back({d.point[0], d.point[1], d.point[2]});
    ASSERT_EQ(points.size(), expected.size());
    for (const std::vector<double>& want : expected) {
      bool found = std::any_of(points.begin(), points.end(), [&](const std::vector<double>& p) {
        return std::fabs(p[0] - want[0]) < 1e-9 && std::fabs(p[1] - want[1]) < 1e-9 && std::fabs(p[2] - want[2]) < 1e-9;
      });
      EXPECT_TRUE(found) << want[0] << " " << want[1] << " " << want[2];
    }
  }
  // The part's hole walls: all of radius r about the axis along y at x, z.
  static void expect_hole_along_y(const yrlhost::StoredModel& part, double r, double x, double z) {
    const std::vector<yrlhost::geom::FaceInfo> hole = walls(part);
    ASSERT_FALSE(hole.empty());
    for (const yrlhost::geom::FaceInfo& f : hole) {
      EXPECT_NEAR(f.radius, r, 1e-9);
      EXPECT_NEAR(f.origin[0], x, 1e-9);
      EXPECT_NEAR(f.origin[2], z, 1e-9);
    }
  }
  // The cylindrical faces of the part's solid: the walls of its holes.
  static std::vector<yrlhost::geom::FaceInfo> walls(const yrlhost::StoredModel& part) {
    std::vector<yrlhost::geom::FaceInfo> out;
    const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part.solid);
    for (int face = 1; face <= s.faces; ++face) {
      yrlhost::geom::FaceInfo f;
      if (yrlhost::geom::face_info(part.solid, face, f) == yrlhost::geom::Status::ok &&
          f.kind == yrlhost::geom::SurfaceKind::cylinder)
        out.push_back(f);
    }
    return out;
  }
  static size_t messages(const std::string& key) {
    size_t n = 0;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log()) n += r.key == key;
    return n;
  }

  yrltest::TempDir temp;
  std::string report;
};

// Fault: the points of a datum point's entities were never worked out, so the feature
// was left without a section and the run reported success. The two picked lines give
// their three distinct ends as datum points on FRONT's plane.
TEST_F(WizardRoad, DatumPointFromPickedEntities) {
  const yrlhost::StoredModel* part = road("datum_point.txt", "POINTS", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  ASSERT_EQ(features_of_type(*part, 931), 1);
  expect_datum_points(*part, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
}

// Fault: the revolve's sketched-datum preview carried the axis in as a plain line over
// the profile's edge on the axis; its section failed, and the revolve was then "built"
// without a section. The preview leaves the axis out, and the revolve is built.
TEST_F(WizardRoad, RevolveWithAnEdgeOnItsAxis) {
  const yrlhost::StoredModel* part = road("revolve_on_axis.txt", "SPOOL", {
      {"press yrlfeatdlg ok_btn", 1, [] {
         EXPECT_FALSE(yrlhost::ui_dialog_is_open("error"));
         EXPECT_TRUE(component("ok_btn").enabled);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part->solid);
  EXPECT_NEAR(s.volume, 72 * yrltest::kPi, 1e-6);
  EXPECT_EQ(s.faces, 5);
  const double lo[3] = {0, 0, 0}, hi[3] = {12, 5, 12};
  expect_box(s, lo, hi);
  EXPECT_EQ(messages("YRLFORM ERROR %0s"), 0u);
}

// Fault: the profile's view kind was never recorded, so a section profile's sketch plane
// was never chosen for it and the page never completed. On the sketch plane's page the
// pick buttons are off and the plane through the cutting line is there.
TEST_F(WizardRoad, SectionViewProfileGetsItsPlaneWithoutAPick) {
  const yrlhost::StoredModel* part = road("section_view.txt", "SECTION", {
      {"press yrlfeatdlg next_btn", 3, [] {
         EXPECT_EQ(component("page_label").text, "Step 3 Of 4");
         EXPECT_FALSE(component("skt_plane_btn").enabled);
         EXPECT_TRUE(component("next_btn").enabled);
         EXPECT_NE(component("skt_3dinfo_label").text, "");
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part->solid);
  EXPECT_NEAR(s.volume, 500, 1e-6);
  EXPECT_EQ(s.faces, 6);
  // Fault: the rectangle was built turned a quarter (5 along x, 10 along y) and placed by
  // its view's sheet coordinates (y -60 to -50). It stands where the cutting line is (x
  // 0 to 10, z 5), 10 wide and 5 high from TOP's plane, as the view draws it.
  const double lo[3] = {0, 0, 5}, hi[3] = {10, 5, 15};
  expect_box(s, lo, hi);
}

// A section view drawn at 2:1 with its scale typed in View Setup builds the block that
// the same view drawn at 1:1 builds (section_view.txt). Fault: the section was read at
// the sheet's scale, and the block came out 20 by 10 by 10.
TEST_F(WizardRoad, SectionViewDrawnAtItsOwnScale) {
  const yrlhost::StoredModel* part = road("section_scale.txt", "SECTION2", {
      {"menu YrlMenuBar YrlPartSetup", 1, [] {
         YrlViewData view{};
         ASSERT_EQ(YrlViewDataRead("A_A", &view), 0);
         EXPECT_EQ(view.scale, 2.0);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part->solid);
  EXPECT_NEAR(s.volume, 500, 1e-6);
  EXPECT_EQ(s.faces, 6);
  const double lo[3] = {0, 0, 5}, hi[3] = {10, 5, 15};
  expect_box(s, lo, hi);
}

// Fault: the same for an auxiliary profile, whose plane (the face its cutting line shows)
// comes with the profile: its sketch plane's page never completed.
TEST_F(WizardRoad, AuxiliaryViewProfileCompletesItsSketchPlaneStep) {
  const yrlhost::StoredModel* part = road("aux_view.txt", "WEDGE", {
      {"press yrlfeatdlg next_btn", 6, [] {
         EXPECT_EQ(component("page_label").text, "Step 3 Of 4");
         EXPECT_FALSE(component("skt_plane_btn").enabled);
         EXPECT_TRUE(component("next_btn").enabled);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_EQ(features_of_type(*part, 917), 2);
  const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part->solid);
  EXPECT_NEAR(s.volume, 75 * 20 + 4 * 2 * 2, 1e-6);
  // Fault: the boss was placed from the face's own origin, beyond the wedge's edge at
  // x = 10: a second solid floating beside the wedge. It stands on the sloping face, one
  // solid inside the wedge's box. The view-reference line stands for the face's edge at
  // z = 0 from its picked end, (10, 5), up the slope; the rectangle's centre, 5 along
  // that edge and 3 away from it, lies 2 out from the face on the boss's top.
  EXPECT_EQ(s.solids, 1);
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 20};
  expect_box(s, lo, hi);
  const double root5 = std::sqrt(5.0);
  const double up[3] = {-2 / root5, 1 / root5, 0}, out[3] = {1 / root5, 2 / root5, 0};
  int tops = 0;
  for (int face = 1; face <= s.faces; ++face) {
    yrlhost::geom::FaceInfo f;
    if (yrlhost::geom::face_info(part->solid, face, f) != yrlhost::geom::Status::ok ||
        f.kind != yrlhost::geom::SurfaceKind::plane || std::fabs(f.normal[0] - out[0]) > 1e-9 ||
        std::fabs(f.normal[1] - out[1]) > 1e-9 || std::fabs((f.origin[0] - 10) * out[0] + (f.origin[1] - 5) * out[1] - 2) > 1e-9)
      continue;
    ++tops;
    yrlhost::geom::SurfacePoint centre;
    ASSERT_EQ(yrlhost::geom::face_eval(part->solid, face,
                                       {(f.uv_min[0] + f.uv_max[0]) / 2, (f.uv_min[1] + f.uv_max[1]) / 2}, centre),
              yrlhost::geom::Status::ok);
    for (int k = 0; k < 3; ++k) {
      const double z[3] = {0, 0, 1};
      EXPECT_NEAR(centre.point[k], (k == 0 ? 10 : k == 1 ? 5 : 0) + 5 * up[k] + 3 * z[k] + 2 * out[k], 1e-9) << k;
    }
  }
  EXPECT_EQ(tops, 1);
}

// Fault: with the sketch plane's and the depth's lines picked the other way round (TOP's
// near line, then Until its far line), the application's depth direction built the
// bracket's L from z 20 to 40, beyond its depth line, and the hole at z 10 missed it. The
// L runs from the sketch plane towards the depth line whichever way the lines are picked:
// the swapped road builds the shipped road's part, hole and all, and its checks of where
// the material is all hold.
TEST_F(WizardRoad, UntilLinesPickedInTheOtherOrderBuildTheSamePart) {
  auto swap_picks = [](yrlhost::Scenario& scenario) {
    // The first protrusion's sketch plane (the first pick of 77 9) and its depth reference
    // (the second pick of 77 7; the first declares TOP).
    std::vector<yrlhost::ScriptAction*> nine, seven;
    for (yrlhost::ScriptAction& action : scenario.actions) {
      if (action.source == "pick 77 9") nine.push_back(&action);
      if (action.source == "pick 77 7") seven.push_back(&action);
    }
    ASSERT_EQ(nine.size(), 2u);
    ASSERT_EQ(seven.size(), 2u);
    std::swap(nine[0]->picks, seven[1]->picks);
    std::swap(nine[0]->source, seven[1]->source);
  };
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  report = yrltest::run_shipped_scenario("bracket.txt", saved, swap_picks, 0);
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("does not intersect the part"), std::string::npos) << report;
  const yrlhost::StoredModel* part = yrlhost::stored_model(part_named("BRACKET"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(features_of_type(*part, 911), 1);
  expect_all_active(*part);
  const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(part->solid);
  EXPECT_EQ(s.solids, 1);
  EXPECT_NEAR(s.volume, (40 * 5 + 5 * 25 - 10 * 3) * 20 - yrltest::kPi * 9 * 5, 1e-6);
}

// Fault: changing a built feature's depth from Thru All to Blind wrote values into
// elements the through-all depth does not have; the redefinition failed and OK stayed
// off. The depth is built afresh for its new type: the cut becomes a pocket 4 deep, the
// hole a blind hole 3 deep.
TEST_F(WizardRoad, ThruAllThenBlind) {
  const double block = 20 * 10 * 10, through_cut = 10 * 4 * 10, hole_area = yrltest::kPi * 2 * 2;
  const yrlhost::StoredModel* part = road("depth_change.txt", "DEPTHS", {
      {"option yrlfeatdlg depth_type_list Blind", 1, [&] {
         EXPECT_NEAR(volume_of("DEPTHS"), block - through_cut, 1e-6);
       }},
      {"press yrlfeatdlg ok_btn", 2, [&] {
         EXPECT_NEAR(volume_of("DEPTHS"), block - 10 * 4 * 4, 1e-6);
         EXPECT_TRUE(component("ok_btn").enabled);
       }},
      {"option yrlfeatdlg depth_type_list Blind", 2, [&] {
         EXPECT_NEAR(volume_of("DEPTHS"), block - 10 * 4 * 4 - hole_area * 10, 1e-6);
       }},
      {"press yrlfeatdlg ok_btn", 3, [&] { EXPECT_TRUE(component("ok_btn").enabled); }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_EQ(part->features.size(), 7u);  // 4 datums and the block, the pocket, the hole
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, block - 10 * 4 * 4 - hole_area * 3, 1e-6);
}

// Fault: when the host failed to take the old depth out of the tree (to free it, or to
// find it, after which a second depth was added beside the old one), the cut kept its
// depth through all, was redefined so and the wizard showed Blind 4 with OK on. The
// feature is built afresh from the page instead: the pocket is 4 deep all the same.
class WizardRoadHostFault : public WizardRoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardRoadHostFault, DepthTheTreeCannotTakeBuildsTheFeatureAfresh) {
  const double block = 20 * 10 * 10, hole_area = yrltest::kPi * 2 * 2;
  int cut = 0;
  const yrlhost::StoredModel* part = road("depth_change.txt", "DEPTHS", {
      {"type yrlfeatdlg depth_val_txt 4", 1, [&] {
         cut = yrlhost::stored_model(part_named("DEPTHS"))->features.back().id;
         yrlhost::call_log_fail_on_call(GetParam(), 1);
       }},
      {"press yrlfeatdlg ok_btn", 2, [&] {
         EXPECT_NEAR(volume_of("DEPTHS"), block - 10 * 4 * 4, 1e-6);
         EXPECT_NE(yrlhost::stored_model(part_named("DEPTHS"))->features.back().id, cut);
         EXPECT_TRUE(component("ok_btn").enabled);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, block - 10 * 4 * 4 - hole_area * 3, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, WizardRoadHostFault,
                         ::testing::Values("VynElementFree_v", "VynElemtreeElementGet_v", "VynElempathDataSet_v"));

// Fault: a profile pick refused for a line of another view still replaced the profile,
// kept the old verdict and rebuilt the block from the mixed profile, losing it. Fault: a
// hole re-pick of a line overwrote the hole's circle. Both leave the record as it was.
TEST_F(WizardRoad, RefusedPicksLeaveWhatWasPicked) {
  int block_id = 0;
  const yrlhost::StoredModel* part = road("repick.txt", "REPICK", {
      {"press yrlfeatdlg prev_btn", 1, [&] {
         block_id = yrlhost::stored_model(part_named("REPICK"))->features.back().id;
         EXPECT_NEAR(volume_of("REPICK"), 2000, 1e-6);
       }},
      {"press yrlfeatdlg ok_btn", 1, [&] {
         EXPECT_EQ(messages("YRLFORM ERROR %0s"), 1u);
         EXPECT_EQ(component("sketch_txt").value, "4 Entities (FRONT)");
         EXPECT_EQ(yrlhost::stored_model(part_named("REPICK"))->features.back().id, block_id);
         EXPECT_NEAR(volume_of("REPICK"), 2000, 1e-6);
         EXPECT_TRUE(component("ok_btn").enabled);
       }},
      {"press yrlfeatdlg next_btn", 5, [&] {
         EXPECT_EQ(messages("YRL_HOLE_NOT_CIRCLE"), 1u);
         EXPECT_EQ(component("hole_prf_txt").value, "Circle id: 15 ( TOP )");
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, 2000 - yrltest::kPi * 4 * 10, 1e-6);
  expect_hole_along_y(*part, 2, 10, 5);
}

// Fault: a sketch plane, hole circle or datum point entities picked again once the
// feature was built changed the wizard's record but not the feature, which was only
// redefined from its old tree and section: the block stayed on the first plane, the hole
// at the first circle, the points at the first entities, and the run ended as a success.
// Each feature is built afresh from the new pick, and the datum plane made for the first
// sketch plane goes with it.
TEST_F(WizardRoad, PicksChangedOnceBuiltBuildTheFeatureAfresh) {
  const yrlhost::StoredModel* part = road("repick_built.txt", "REBUILT", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_EQ(part->features.size(), 7u);  // 4 datums, the block, the hole, the points
  EXPECT_EQ(features_of_type(*part, 923), 3);  // the template's planes alone
  const double lo[3] = {0, 0, 0}, hi[3] = {20, 10, 10};
  expect_solid(*part, 2000 - yrltest::kPi * 2 * 2 * 10, lo, hi);
  expect_hole_along_y(*part, 2, 10, 5);
  expect_datum_points(*part, {{20, 10, 0}, {0, 10, 0}, {0, 0, 0}});
}

// Fault: when the host refused to delete the hole built at the first circle, its record
// was zeroed all the same and the hole at the circle picked again was built beside it:
// two holes, and the run ended as a success. The user is told, and the first hole, kept
// in the record, is deleted again before the second is built: one hole, at the circle
// picked last.
TEST_F(WizardRoad, HoleTheHostWouldNotDeleteGoesBeforeTheNewOne) {
  const yrlhost::StoredModel* part = road("repick_built.txt", "REBUILT", {
      {"press yrlfeatdlg hole_prf_btn", 2, [] { yrlhost::call_log_fail_on_call("VynFeatureDelete_v", 1); }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_EQ(messages("YRL_FEAT_DELETE_REFUSED"), 1u);
  EXPECT_EQ(features_of_type(*part, 911), 1);
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, 2000 - yrltest::kPi * 2 * 2 * 10, 1e-6);
  expect_hole_along_y(*part, 2, 10, 5);
}

// The buttons of the last page: Next off, Prev and OK on once the feature is built; the
// flip turns the same feature to the other side of FRONT's plane; Prev and Next go and
// come back without building anything anew; OK keeps the block.
TEST_F(WizardRoad, ButtonsOfTheLastPage) {
  int id = 0;
  size_t count = 0;
  const yrlhost::StoredModel* part = road("last_page.txt", "LASTPAGE", {
      {"press yrlfeatdlg depth_flip_btn", 1, [&] {
         EXPECT_EQ(component("page_label").text, "Step 4 Of 4");
         EXPECT_FALSE(component("next_btn").enabled);
         EXPECT_TRUE(component("prev_btn").enabled);
         EXPECT_TRUE(component("ok_btn").enabled);
         const yrlhost::StoredModel* p = yrlhost::stored_model(part_named("LASTPAGE"));
         id = p->features.back().id;
         count = p->features.size();
         EXPECT_NEAR(yrlhost::geom::solid_summary(p->solid).box.min[2], 0, 1e-6);
       }},
      {"press yrlfeatdlg prev_btn", 1, [&] {
         const yrlhost::StoredModel* p = yrlhost::stored_model(part_named("LASTPAGE"));
         EXPECT_EQ(p->features.back().id, id);
         EXPECT_NEAR(yrlhost::geom::solid_summary(p->solid).box.max[2], 0, 1e-6);
       }},
      {"press yrlfeatdlg ok_btn", 1, [&] {
         EXPECT_EQ(component("page_label").text, "Step 4 Of 4");
         EXPECT_FALSE(component("next_btn").enabled);
         EXPECT_TRUE(component("ok_btn").enabled);
         const yrlhost::StoredModel* p = yrlhost::stored_model(part_named("LASTPAGE"));
         EXPECT_EQ(p->features.size(), count);
         EXPECT_EQ(p->features.back().id, id);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, -10}, hi[3] = {20, 10, 0};
  expect_solid(*part, 2000, lo, hi);
}

// Hole distances at a drawing scale of 2, in TOP and in RIGHT. TOP's circle, drawn 30
// from the view's left side and 10 below its far side, stands at x = 15, 5 from FRONT's
// plane, its radius of 4 drawn halved. Fault: the distances were divided by the scale a
// second time (7.5 and 2.5). RIGHT's circle, drawn 17 from the view's right side and 10
// above its foot, stands 8.5 from FRONT's plane and 5 above TOP's: RIGHT's distance
// across the view goes with FRONT's plane and the one up the view with TOP's (the
// view's (u, v) is (-z, y) in the part), the other way round from the table of
// distances the hole's build was first given.
TEST_F(WizardRoad, HoleDistancesAtADrawingScaleOfTwo) {
  const yrlhost::StoredModel* part = road("hole_scale.txt", "SCALED", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 0}, hi[3] = {20, 10, 10};
  expect_solid(*part, 20 * 10 * 10 - yrltest::kPi * 2 * 2 * 10 - yrltest::kPi * 1 * 1 * 20, lo, hi);
  int top = 0, right = 0;
  for (const yrlhost::geom::FaceInfo& f : walls(*part)) {
    if (std::fabs(f.radius - 2) < 1e-9) {
      ++top;
      EXPECT_NEAR(std::fabs(f.e3[1]), 1, 1e-9);
      EXPECT_NEAR(f.origin[0], 15, 1e-9);
      EXPECT_NEAR(f.origin[2], 5, 1e-9);
    } else {
      ++right;
      EXPECT_NEAR(f.radius, 1, 1e-9);
      EXPECT_NEAR(std::fabs(f.e3[0]), 1, 1e-9);
      EXPECT_NEAR(f.origin[1], 5, 1e-9);
      EXPECT_NEAR(f.origin[2], 8.5, 1e-9);
    }
  }
  EXPECT_GE(top, 1);
  EXPECT_GE(right, 1);
}

// Fault: every member of a view moved its reference point, so the centre lines drawn 2
// past the block in FRONT and TOP (the views declared by boxes around them, as the guide
// says) built it at y 2 to 12 and z 2 to 32 with the hole 12 from its left face: the
// same volume and faces, and exit 0. Centre lines are annotations: the block stands at
// the origin and the hole 10 from its left face, 15 from its back, as the scenario's
// own checks of its material say.
TEST_F(WizardRoad, CentreLinesPastTheOutlineDoNotMoveThePart) {
  const yrlhost::StoredModel* part = road("centre_lines.txt", "CENTRES", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 0}, hi[3] = {40, 10, 30};
  expect_solid(*part, 40 * 10 * 30 - yrltest::kPi * 3 * 3 * 10, lo, hi);
  expect_hole_along_y(*part, 3, 10, 15);
  EXPECT_NE(report.find("part CENTRES: (7.5, 5, 15) lies outside its material, as checked"), std::string::npos)
      << report;
}

// Fault: a profile picked again in another view kept the sketch plane chosen for the old
// one: the block's profile changed to TOP's circle was rebuilt at once as a cylinder
// along FRONT's direction on FRONT's plane, OK on, exit 0; datum point entities picked
// again in TOP landed on FRONT's plane the same way. The plane's page asks again (no
// feature stands meanwhile, OK is off), and the picks build where TOP draws them.
TEST_F(WizardRoad, AProfilePickedInAnotherViewAsksForItsPlaneAgain) {
  auto plane_asked_again = [] {
    EXPECT_FALSE(component("ok_btn").enabled);
    const YrlExtDlgInfo* dlg = yrltest::wizard_state();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->info->feature.id, 0);
    EXPECT_EQ(dlg->info->plane.line_item.id, 0);
  };
  const yrlhost::StoredModel* part =
      road("repick_view.txt", "REPICKVIEW", {{"press yrlfeatdlg next_btn", 4, plane_asked_again},
                                             {"press yrlfeatdlg next_btn", 8, plane_asked_again}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {8, 0, 3}, hi[3] = {12, 10, 7};
  expect_solid(*part, yrltest::kPi * 2 * 2 * 10, lo, hi);
  expect_datum_points(*part, {{0, 0, 10}, {20, 0, 10}, {20, 0, 0}});
  EXPECT_EQ(features_of_type(*part, 923), 3);  // no datum plane made for the first picks stays
}

// Fault: a profile moved from one section view to another kept the first one's plane
// (its page skipped the automatic pick once a plane was set): B_B's rectangle was built
// at A_A's cutting line, z 5 to 15, and the run ended clean. The plane made for A_A goes
// and B_B's is made: the block stands from z 8 to 18, and the part keeps one datum plane
// of the run's.
TEST_F(WizardRoad, AProfileMovedToAnotherSectionStandsAtItsCuttingLine) {
  const yrlhost::StoredModel* part = road("section_repick.txt", "SECREPICK", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 8}, hi[3] = {10, 5, 18};
  expect_solid(*part, 500, lo, hi);
  EXPECT_EQ(features_of_type(*part, 923), 4);
}

// Fault: a cut built through all and switched to a protrusion on the first page was
// redefined as a protrusion through all (the depth page keeps the list of a protrusion,
// Until and Blind, while the record said All), OK stayed on, and the part kept it named
// CUT31. The depth is checked again: the cut goes and OK is off until Blind 4 (turned to
// the back) builds the boss behind the block, named as a protrusion.
TEST_F(WizardRoad, ACutTurnedIntoAProtrusionTakesADepthOfAProtrusion) {
  const yrlhost::StoredModel* part = road("cut_to_protrusion.txt", "CUTPROT", {
      {"press yrlfeatdlg next_btn", 7, [] {
         EXPECT_FALSE(component("ok_btn").enabled);
         const YrlExtDlgInfo* dlg = yrltest::wizard_state();
         ASSERT_NE(dlg, nullptr);
         EXPECT_EQ(dlg->info->feature.id, 0);
         EXPECT_EQ(component("depth_type_list").names, (std::vector<std::string>{"Until", "Blind"}));
         EXPECT_NEAR(volume_of("CUTPROT"), 2000, 1e-6);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  ASSERT_EQ(features_of_type(*part, 917), 2);
  const std::u16string boss = part->features.back().name;
  EXPECT_EQ(boss.rfind(u"PROTRUSION", 0), 0u) << std::string(boss.begin(), boss.end());
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, 2000 + 10 * 4 * 4, 1e-6);
}

// Fault: a section view without a view-reference line was anchored at its first picked
// entity's lower left corner: a section read as TOP from FRONT's cutting line, whose
// anchor is its upper edge (the cutting line lies at FRONT's plane, the part's back),
// and picked circle first, put the cut behind the block, which the host refused as not
// intersecting it. The section's outline places it: the pocket stands at x = 10, z = 5,
// from the cutting line (y 5) up, as the scenario's checks of its material say.
TEST_F(WizardRoad, ASectionWithoutViewReferenceStandsByItsOutline) {
  const yrlhost::StoredModel* part = road("section_anchor.txt", "SECANCHOR", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, 4000 - yrltest::kPi * 2 * 2 * 5, 1e-6);
  EXPECT_EQ(messages("YRL_FEAT_NO_INTERSECTION"), 0u);
}

// Fault: the profile's box around FRONT took the hidden lines and the centre line drawn
// inside the outline; the profile failed, its page stayed incomplete, the user was told
// nothing but "Checking that the picked entities belong to one view.", and the rest of
// the road failed. The box takes the outline alone; a hidden line picked on purpose is
// told with the rules it breaks, the validation dialog shows its verdict in the report,
// and its delete repair takes the line out again.
TEST_F(WizardRoad, HiddenLinesStayOutOfAProfilesBoxAndAreToldWhenPicked) {
  const yrlhost::StoredModel* part = road("hidden_lines.txt", "HIDDEN", {
      {"press yrlfeatdlg skt_val_btn", 1, [] {
         const YrlExtDlgInfo* dlg = yrltest::wizard_state();
         ASSERT_NE(dlg, nullptr);
         EXPECT_EQ(dlg->info->sketch.count, 5);  // the outline and the hidden line picked
         EXPECT_FALSE(component("next_btn").enabled);
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  EXPECT_NEAR(yrlhost::geom::solid_summary(part->solid).volume, 40 * 10 * 30 - yrltest::kPi * 3 * 3 * 10, 1e-6);
  expect_hole_along_y(*part, 3, 20, 15);
  for (const char* told : {"YRLFORM WARN Intersecting Entities: Failure at entities 1, 3, 5",
                           "dialog yrlsketchvalidate table SketchRulesTable: Closed Loop / Failure; Multiple Closed "
                           "Loops / Success; Intersecting Entities / Failure; Overlapping Entities / Success",
                           "dialog yrlsketchvalidate table SketchRulesTable: Closed Loop / Success; Multiple Closed "
                           "Loops / Success; Intersecting Entities / Success; Overlapping Entities / Success"})
    EXPECT_NE(report.find(told), std::string::npos) << told << "\n" << report;
}

// A mounting plate drawn as a CAD user draws it (DXF, hidden lines and centre lines in
// their line types, centre lines 3 past the outlines), its road written from the guide:
// the plate, the boss, two holes and the slot stand where the drawing puts them, as the
// scenario's checks of the material after each feature say. Fault: the centre lines
// moved FRONT's and TOP's reference points, and the whole part stood 3 up and 3 back
// (box (0, 3, 3) - (80, 21, 53)) with the same volume, faces and exit 0.
TEST_F(WizardRoad, AMountingPlateDrawnWithCentreAndHiddenLinesStandsWhereItIsDrawn) {
  const yrlhost::StoredModel* part = road("plate.txt", "PLATE", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 0}, hi[3] = {80, 18, 50};
  expect_solid(*part, 80 * 10 * 50 + yrltest::kPi * 8 * 8 * 8 - 2 * yrltest::kPi * 4 * 4 * 10 - (20 * 8 + yrltest::kPi * 4 * 4) * 10, lo, hi);
  EXPECT_EQ(features_of_type(*part, 911), 2);
  std::size_t checks = 0;
  for (std::size_t at = report.find("as checked"); at != std::string::npos; at = report.find("as checked", at + 1))
    ++checks;
  EXPECT_EQ(checks, 18u);
}

// A second drawing of a CAD user's (yoke.dxf: BYLAYER hidden and centre lines, a centre
// line in its own line type, a cutting line in a phantom line type 4 past TOP's outline,
// a section without a view-reference line whose centre line runs past it), its road
// written from the guide: the base, boss, hole, slot and keyway stand where the drawing
// puts them, as the scenario's checks of the material say. Faults: the keyway's three
// lines picked in A_A before its plane was made left the profile's panel empty and the
// validation dialog's button off, so the close repair could not be reached; and the
// cutting line's own end, 4 past the part, stood for the section's corner: the keyway
// stood at x 24 to 28, not 28 to 32, and the run ended clean.
TEST_F(WizardRoad, AYokeWithASectionCutPastItsOutlineStandsWhereItIsDrawn) {
  const yrlhost::StoredModel* part = road("yoke.txt", "YOKE", {});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 0}, hi[3] = {60, 22, 40};
  const double keyway = 3 * 2 * (std::sqrt(45.0) + 24.5 * std::asin(2.0 / 7));  // 4 wide, 3 deep, r 7
  expect_solid(*part, 60 * 12 * 40 + yrltest::kPi * 49 * 10 - yrltest::kPi * 9 * 12 - (36 + 9 * yrltest::kPi) * 12 - keyway, lo, hi);
  EXPECT_EQ(features_of_type(*part, 911), 1);
  for (const char* font : {"30 1     background default no     phantom line (-4, 50, 0) (64, 50, 0)",
                           "11 1     background default no     hidden  line (40, 0, 0) (40, 12, 0)",
                           "27 1     background default no     centre  line (20, 50, 0) (40, 50, 0)"})
    EXPECT_NE(report.find(font), std::string::npos) << font;
  std::size_t checks = 0;
  for (std::size_t at = report.find("as checked"); at != std::string::npos; at = report.find("as checked", at + 1))
    ++checks;
  EXPECT_EQ(checks, 25u);
}

// Fault: the feature commands registered the views' class only, so in a new session on a
// saved drawing the parts' view maps could not be read until Part Setup had run there.
// The saved drawing maps its FRONT onto PLATE's RIGHT plane: the FRONT profile's view
// has RIGHT's plane, read from the map, and the block is built.
TEST_F(WizardRoad, ANewSessionOnASavedDrawingReadsThePartsViewMap) {
  const yrlhost::StoredModel* part = road("new_session.txt", "PLATE", {
      {"press yrlfeatdlg next_btn", 2, [] {  // the profile picked
         const YrlExtDlgInfo* dlg = yrltest::wizard_state();
         ASSERT_NE(dlg, nullptr);
         EXPECT_STREQ(dlg->info->sketch.view_name, "FRONT");
         EXPECT_EQ(dlg->info->sketch.plane_id, yrlhost::host_feature_find(part_named("PLATE"), "RIGHT"));
       }}});
  ASSERT_NE(part, nullptr);
  expect_all_active(*part);
  const double lo[3] = {0, 0, 0}, hi[3] = {20, 10, 10};
  expect_solid(*part, 2000, lo, hi);
}

}  // namespace

namespace {

// A host call refused once the Protrusion command starts (the n-th call of key from there)
// and the message that must tell the user.
struct CommandRefusal {
  const char* key;
  int n;
  const char* told;
};

void PrintTo(const CommandRefusal& refusal, std::ostream* out) { *out << refusal.key << ":" << refusal.n; }

// Fault (found by the refusal sweep): when the host refused a step of the wizard's set-up
// (a button's action, an option menu's rows, the title, the activation), the wizard was
// never shown and the user was not told: the Protrusion command did nothing without a
// word. The user is told that the dialog could not be set up. Fault: the same when the
// drawing's window or the count of its views could not be read. The user is told that
// the command cannot go on.
class WizardStartRefused : public WizardRoad, public ::testing::WithParamInterface<CommandRefusal> {};

TEST_P(WizardStartRefused, IsToldAndNoFeatureIsMade) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto up_to_the_wizard = [&](yrlhost::Scenario& scenario) {
    auto wizard = std::find_if(scenario.actions.begin(), scenario.actions.end(), [](const yrlhost::ScriptAction& a) {
      return a.source == "menu YrlFeatMenuBar YrlFProtrusion";
    });
    ASSERT_NE(wizard, scenario.actions.end());
    scenario.actions.erase(wizard + 1, scenario.actions.end());
    yrltest::scenario_check_before(scenario, "menu YrlFeatMenuBar YrlFProtrusion", 1,
                                   [] { yrlhost::call_log_refuse_call(GetParam().key, GetParam().n); });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, up_to_the_wizard);
  EXPECT_NE(report.find("host refused " + std::string(GetParam().key) + ", call"), std::string::npos) << report;
  EXPECT_EQ(messages(GetParam().told), 1u) << report;
  EXPECT_EQ(report.find("dialog yrlfeatdlg shown"), std::string::npos) << report;
  EXPECT_EQ(features_of_type(*yrlhost::stored_model(part_named("REPICK")), 917), 0);
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, WizardStartRefused,
                         ::testing::Values(CommandRefusal{"VynUIOptionmenuLabelsSet_v", 1, "YRL_DIALOG_ERROR"},
                                           CommandRefusal{"VynUIPushbuttonActivateActionSet_v", 1, "YRL_DIALOG_ERROR"},
                                           CommandRefusal{"VynUIInputpanelReadOnly_v", 1, "YRL_DIALOG_ERROR"},
                                           CommandRefusal{"VynUIDialogTitleSet_v", 1, "YRL_DIALOG_ERROR"},
                                           CommandRefusal{"VynUIDialogActivate_v", 1, "YRL_DIALOG_ERROR"},
                                           CommandRefusal{"VynWindowCurrentGet_v", 1, "YRLFORM ERROR %0s"},
                                           CommandRefusal{"VynExtdataSlotRead_v", 2, "YRLFORM ERROR %0s"},
                                           CommandRefusal{"VynExtdataSlotRead_v", 3, "YRLFORM ERROR %0s"}));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host refused to close a dialog (the
// wizard's OK, the selection's Close), the dialog stayed open without a word and the
// user's next command met it. The user is told that the dialog could not be closed.
class DialogExitRefused : public WizardRoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(DialogExitRefused, IsTold) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto refuse_the_exit = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, GetParam(), 1,
                                   [] { yrlhost::call_log_refuse_call("VynUIDialogExit_v", 1); });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, refuse_the_exit, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynUIDialogExit_v");
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find("could not be closed", refused), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, DialogExitRefused,
                         ::testing::Values("press yrlfeatdlg ok_btn", "press yrlselobj Close"));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host refused to carry the view's reference
// point into the part while the sketch plane's line was taken, the pick ended without a
// plane and without a word; the page stayed incomplete (and in the shipped boss road a
// later pick made another plane). The user is told that the plane could not be taken.
TEST_F(WizardRoad, SketchPlaneTheHostCannotPlaceIsTold) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto refuse = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "pick 77 13", 1, [] { yrlhost::call_log_refuse_call("VynPntTrfEval_v", 1); });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynPntTrfEval_v");
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find("The sketch plane could not be taken", refused), std::string::npos) << report;
}

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host refused the array that keeps the
// profile's picks once their doubles are dropped, or adding a pick to it, the count of
// picks stood for an array that did not hold them and the view check read past it (a
// crash in the shipped section road). The pick is refused as a whole and told; the
// profile stays as it was.
class ProfilePicksArrayRefused : public WizardRoad, public ::testing::WithParamInterface<CommandRefusal> {};

TEST_P(ProfilePicksArrayRefused, IsToldAndThePickIsDropped) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto refuse = [&](yrlhost::Scenario& scenario) {
    // The profile's pick of the Protrusion: the third selection the road closes.
    yrltest::scenario_check_before(scenario, "press yrlselobj Close", 3,
                                   [] { yrlhost::call_log_refuse_call(GetParam().key, GetParam().n); });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused " + std::string(GetParam().key));
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find(GetParam().told, refused), std::string::npos) << report;
  EXPECT_EQ(report.find("Checking that the picked entities belong to one view", refused), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, ProfilePicksArrayRefused,
                         ::testing::Values(CommandRefusal{"VynArrayAlloc_v", 2, "could not be kept"},
                                           CommandRefusal{"VynArrayObjectAdd_v", 2, "could not be kept"}));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host would not read a picked profile
// entity (its item, data, curve or colour, or the carrying of an end into the view), its
// record was left empty or half filled and the profile replaced all the same:
// the wizard went on without a word with a profile it could not build (the yoke's base
// was never built). The pick is refused as a whole and told; the profile stays as it was.
class ProfileEntityUnread : public WizardRoad, public ::testing::WithParamInterface<CommandRefusal> {};

TEST_P(ProfileEntityUnread, IsToldAndTheProfileStays) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  int profile_count = -1;
  auto refuse = [&](yrlhost::Scenario& scenario) {
    // The profile's pick of the Protrusion (four lines): the third selection the road closes.
    yrltest::scenario_check_before(scenario, "press yrlselobj Close", 3,
                                   [] { yrlhost::call_log_refuse_call(GetParam().key, GetParam().n); });
    yrltest::scenario_check_before(scenario, "pick 77 13", 1,
                                   [&] { profile_count = yrltest::wizard_state()->info->sketch.count; });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused " + std::string(GetParam().key));
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find(GetParam().told, refused), std::string::npos) << report.substr(refused, 2000);
  EXPECT_EQ(profile_count, 0);
}

std::vector<CommandRefusal> profile_reads() {
  std::vector<CommandRefusal> reads;
  // Each of the four entities' reads; the item reads after the view check's five.
  for (int n = 1; n <= 4; ++n) {
    for (const char* key :
         {"VynDtlentityDataGet_v", "VynDtlentitydataIdGet_v", "VynDtlentitydataCurveGet_v", "VynDtlentitydataColorGet_v"})
      reads.push_back(CommandRefusal{key, n, "The profile's entities could not be read"});
    reads.push_back(CommandRefusal{"VynSelectionModelitemGet_v", 5 + n, "The profile's entities could not be read"});
  }
  for (int n = 1; n <= 8; ++n) reads.push_back(CommandRefusal{"VynPntTrfEval_v", n, "The profile's entities could not be read"});
  // The item reads of the two view checks, the pick's (1-5) and the profile's (10-14): not
  // taken for entities of no view or of two.
  for (int n : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14})
    reads.push_back(CommandRefusal{"VynSelectionModelitemGet_v", n, "The picked entities' views could not be read"});
  return reads;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, ProfileEntityUnread, ::testing::ValuesIn(profile_reads()));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host would not read the section view's
// cutting line (its item, its view, its ends) while the plane page looked for the plane
// through it, the look took the refusal for "no plane there" and made a datum plane off
// the line's place: the block was built at x 70 to 80, not 0 to 10, without a word. No
// plane is made; the user is told that the plane could not be made at the cutting line.
class SectionCuttingLineUnread : public WizardRoad, public ::testing::WithParamInterface<int> {};

TEST_P(SectionCuttingLineUnread, IsToldAndNoPlaneIsMadeElsewhere) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto refuse = [&](yrlhost::Scenario& scenario) {
    // The plane page of the profile moved to B_B: its plane is looked for at once.
    yrltest::scenario_check_before(scenario, "press yrlfeatdlg next_btn", 4,
                                   [] { yrlhost::call_log_refuse_call("VynSelectionModelitemGet_v", GetParam()); });
  };
  report = yrltest::run_shipped_scenario("section_repick.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynSelectionModelitemGet_v");
  ASSERT_NE(refused, std::string::npos) << report;
  const std::size_t next = report.find("user:", refused);
  const std::string answer = report.substr(refused, next - refused);
  EXPECT_NE(answer.find("could not be made at the section view's cutting line"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("A DATUM PLANE will be created"), std::string::npos) << answer;
}

// Every item read of the automatic plane: the cutting line's, its view's and its ends'.
INSTANTIATE_TEST_SUITE_P(FailingCalls, SectionCuttingLineUnread, ::testing::Range(1, 5));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host would not add a datum point's place
// to the points the feature is built from, the point was dropped without a word and the
// feature built from the others (the road's three points became two). The pick is
// refused as a whole and told; the points picked before (none here) stay.
class DatumPointsNotKept : public WizardRoad, public ::testing::WithParamInterface<int> {};

TEST_P(DatumPointsNotKept, IsToldAndThePickIsDropped) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  bool picked_nothing = false;
  auto refuse = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "pick 77 1 + 77 2", 1,
                                   [] { yrlhost::call_log_refuse_call("VynArrayObjectAdd_v", GetParam()); });
    yrltest::scenario_check_before(scenario, "press yrlfeatdlg next_btn", 2, [&] {
      const YrlDatumPointInfo& d = yrltest::wizard_state()->info->datum_point;
      picked_nothing = d.points == nullptr && d.selections == nullptr && d.items == nullptr;
    });
  };
  report = yrltest::run_shipped_scenario("datum_point.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynArrayObjectAdd_v");
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find("the points picked before stay", refused), std::string::npos) << report.substr(refused, 2000);
  EXPECT_TRUE(picked_nothing);
}

// Every add of the pick: its entities and items (1-4), then its points (5-7).
INSTANTIATE_TEST_SUITE_P(FailingCalls, DatumPointsNotKept, ::testing::Range(1, 8));

// The same for the points picked again: those picked before stay as they were.
class DatumPointsRepickNotKept : public DatumPointsNotKept {};

TEST_P(DatumPointsRepickNotKept, IsToldAndThePointsBeforeStay) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  YrlDatumPointInfo before{}, after{};
  int points_before = -1, points_after = -2;
  auto refuse = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "pick 77 3 + 77 4", 1, [&] {
      before = yrltest::wizard_state()->info->datum_point;
      VynArraySizeGet(before.points, &points_before);
      yrlhost::call_log_refuse_call("VynArrayObjectAdd_v", GetParam());
    });
    yrltest::scenario_check_before(scenario, "press yrlfeatdlg next_btn", 12, [&] {
      after = yrltest::wizard_state()->info->datum_point;
      VynArraySizeGet(after.points, &points_after);
    });
  };
  report = yrltest::run_shipped_scenario("repick_built.txt", saved, refuse, 0);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynArrayObjectAdd_v");
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find("the points picked before stay", refused), std::string::npos) << report.substr(refused, 2000);
  EXPECT_GT(points_before, 0);
  EXPECT_EQ(points_after, points_before);
  EXPECT_EQ(after.points, before.points);
  EXPECT_EQ(after.selections, before.selections);
  EXPECT_EQ(after.view_id, before.view_id);
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, DatumPointsRepickNotKept, ::testing::Range(1, 8));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host would not select the wizard's next
// page (the page's name list, or the selection itself), the wizard counted itself on the
// next page while the user still saw the first: the buttons of one page worked on the
// other's step, without a word. The wizard stays on the page shown, and the user is told.
class WizardPageRefused : public WizardRoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardPageRefused, IsToldAndTheWizardStays) {
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  int step = -1;
  auto refuse = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "press yrlfeatdlg next_btn", 1,
                                   [] { yrlhost::call_log_refuse_call(GetParam(), 1); });
    yrltest::scenario_check_before(scenario, "press yrlfeatdlg sketch_btn", 1,
                                   [&] { step = yrltest::wizard_state()->current; });
  };
  report = yrltest::run_shipped_scenario("repick.txt", saved, refuse, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused " + std::string(GetParam()));
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find("could not be shown", refused), std::string::npos)
      << report.substr(refused, 2000);
  EXPECT_EQ(step, 0);
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, WizardPageRefused,
                         ::testing::Values("VynArrayAlloc_v", "VynArrayObjectAdd_v", "VynUITabSelectednamesSet_v"));

}  // namespace
