// Features built in the stand-in host from profiles picked in declared views, checked by
// the part's solid: its volume, faces and bounding box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/feature/elemtree.h"
#include "app/feature/feature.h"
#include "app/feature/featinfo.h"
#include "app/feature/section.h"
#include "app/sketch/sketchplane.h"
#include "app/feature/featdlg.h"
#include "app/sketch/sketchsel.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "host/util/events.h"
#include "host/util/host_testing.h"
#include "host/plugin/call_log.h"
#include "host/store/drawings.h"
#include "host/store/elemtrees.h"
#include "host/geometry/geometry.h"
#include "host/display/graphics.h"
#include "host/util/host_arrays.h"
#include "host/ui/messages.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/ui/ui.h"
#include "platform/w32/path.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/util/vecmath.h"
#include "tests/app/feature/part_drawing_fixture.h"
#include "tests/support/temp_dir.h"

namespace yrltest {
namespace {

class FeatureBuild : public PartDrawingTest {
 protected:
  // Draft lines 1 to 4: the rectangle (x0, y0) to (x1, y1), counter-clockwise.
  void rectangle(double x0, double y0, double x1, double y1) {
    line_entity(1, {x0, y0, 0}, {x1, y0, 0});
    line_entity(2, {x1, y0, 0}, {x1, y1, 0});
    line_entity(3, {x1, y1, 0}, {x0, y1, 0});
    line_entity(4, {x0, y1, 0}, {x0, y0, 0});
  }

  yrlhost::geom::SolidSummary solid() {
    return yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid);
  }
  void expect_solid(double volume, int faces, const double lo[3], const double hi[3]) {
    yrlhost::geom::SolidSummary s = solid();
    EXPECT_NEAR(s.volume, volume, 1e-6 * std::max(1.0, volume));
    EXPECT_EQ(s.faces, faces);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.box.min[i], lo[i], 1e-6) << i;
      EXPECT_NEAR(s.box.max[i], hi[i], 1e-6) << i;
    }
  }
  size_t feature_count() { return yrlhost::stored_model(part)->features.size(); }
  // The calls of key since the call log was cleared.
  static int calls_of(const std::string& key) {
    const auto& log = yrlhost::call_log();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& c) { return c.key == key; }));
  }
  // The name of the feature a geometry item (a datum plane's surface) belongs to.
  static std::u16string name_of(const VynModelitem& item) {
    VynFeature feature{};
    EXPECT_EQ(VynGeomitemFeatureGet(const_cast<VynModelitem*>(&item), &feature), 0);
    VynName name{};
    EXPECT_EQ(VynModelitemNameGet(&feature, name), 0);
    return std::u16string(name);
  }

  // Extrudes the profile ids blind, depth deep, from the sketch plane picked
  // automatically, checks the solid, and takes the feature out again so that the next
  // case starts from the part as it was.
  void expect_blind_from_auto_plane(const std::vector<int>& ids, double depth, double volume, int faces,
                                    const double lo[3], const double hi[3]) {
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, ids);
    ASSERT_EQ(info.sketch.valid, 1);
    ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, depth, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    EXPECT_EQ(info.failure, 0);
    expect_solid(volume, faces, lo, hi);
    YrlFeatInfoIncompleteFeatureDelete(&info);
    YrlFeatInfoEnd(&info);
  }

  // The 10 x 5 block of FRONT, 25 deep along z (the profile is lines 1 to 4; TOP holds
  // the plane line 5 and the depth line 6): its lines and views, and picks of it in info.
  void block_picks(YrlFeatInfo& info) {
    rectangle(0, 0, 10, 5);
    line_entity(5, {0, 100, 0}, {10, 100, 0});
    line_entity(6, {20, 100, 0}, {20, 125, 0});
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
    declare_view("TOP", 1, 0, 100, {5, 6});
    picks_from_front(info);
  }
  // The same block built into the part through info.
  void build_block(YrlFeatInfo& info) {
    ASSERT_NO_FATAL_FAILURE(block_picks(info));
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    ASSERT_GE(info.feature.id, 1);
  }

  // FRONT's 10 x 5 rectangle and TOP's one line 5 at y: a sketch plane off FRONT's plane
  // where nothing stands, which the pick has to make. The profile is picked and the
  // references read.
  void profile_with_plane_to_make(YrlFeatInfo& info, double y) {
    rectangle(0, 0, 10, 5);
    line_entity(5, {0, y, 0}, {10, y, 0});
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
    declare_view("TOP", 1, 0, 100, {5});
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {1, 2, 3, 4});
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  }

  // An extrusion of FRONT's lines 1 to 4, its plane line 5 and depth line 6 picked in
  // TOP; built with build_from_front.
  void picks_from_front(YrlFeatInfo& info) { picks_of_extrusion(info, {1, 2, 3, 4}, 5, 6); }

  // An extrusion of the profile's lines with its plane line and its (blind) depth line.
  void picks_of_extrusion(YrlFeatInfo& info, const std::vector<int>& lines, int plane, int depth) {
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, lines);
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    user("pick 77 " + std::to_string(plane));
    ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
    user("pick 77 " + std::to_string(depth));
    ASSERT_EQ(YrlFeatInfoExtentSelect(&info), 0);
    info.extent.depth_type = YRL_DEPTH_BLIND;
  }
  void build_from_front(YrlFeatInfo& info) { build_extrusion(info, {1, 2, 3, 4}, 5, 6); }
  void build_extrusion(YrlFeatInfo& info, const std::vector<int>& lines, int plane, int depth) {
    ASSERT_NO_FATAL_FAILURE(picks_of_extrusion(info, lines, plane, depth));
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    ASSERT_GE(info.feature.id, 1);
  }

  // A wedge drawn in FRONT, lines 1 to 4 (10 wide, 10 high at the left and 5 at the
  // right, its top sloping from (10, 5) to (0, 10)), and TOP's sketch plane line 5 and
  // depth line 6 for build_from_front (20 deep).
  void wedge_drawn() {
    line_entity(1, {0, 0, 0}, {10, 0, 0});
    line_entity(2, {10, 0, 0}, {10, 5, 0});
    line_entity(3, {10, 5, 0}, {0, 10, 0});
    line_entity(4, {0, 10, 0}, {0, 0, 0});
    line_entity(5, {0, 100, 0}, {10, 100, 0});
    line_entity(6, {20, 100, 0}, {20, 120, 0});
  }

  // The wedge built from FRONT, 20 deep: x 0 to 10, y 0 to 10, z 0 to 20.
  void wedge_built() {
    wedge_drawn();
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
    declare_view("TOP", 1, 0, 100, {5, 6});
    YrlFeatInfo wedge;
    ASSERT_NO_FATAL_FAILURE(build_from_front(wedge));
    YrlFeatInfoEnd(&wedge);
  }

  // The auxiliary view AUX-1 (group 11, or name) cut by draft line cut, with its
  // view-reference line 20 (or vpr_id) picked at vpr, its position lines (0: none), the
  // bounds given, and the entities and the view-reference line as members.
  void aux_view_declare(int cut, const double vpr[2], const double bounds[6], const std::vector<int>& entities,
                        const char* name = "AUX-1", int vpr_id = 20, int position = 0, int position1 = 0) {
    YrlViewData view = {};
    view.view_type = 3;
    view.group_id = 11;
    std::strcpy(view.view_name, name);
    view.scale = 1.0;
    view.cut_plane_id = cut;
    view.vpr_id = vpr_id;
    view.vpr_point[0] = vpr[0], view.vpr_point[1] = vpr[1];
    view.position_id = position;
    view.position1_id = position1;
    std::memcpy(view.bounds, bounds, sizeof view.bounds);
    ASSERT_EQ(YrlViewDataWrite(name, view), 0);
    std::vector<int> members = entities;
    if (std::find(members.begin(), members.end(), vpr_id) == members.end()) members.push_back(vpr_id);
    for (int id : members) ASSERT_EQ(YrlViewSetupEntityAdd(name, id), 0);
  }

  // The middles of the part's plane faces that keep (by their face data), from their
  // parameter ranges.
  template <typename Keep>
  std::vector<yrlhost::geom::Vec3> plane_face_middles(Keep keep) {
    std::vector<yrlhost::geom::Vec3> out;
    const yrlhost::geom::Shape& shape = yrlhost::stored_model(part)->solid;
    const int faces = solid().faces;
    for (int face = 1; face <= faces; ++face) {
      yrlhost::geom::FaceInfo f;
      if (yrlhost::geom::face_info(shape, face, f) != yrlhost::geom::Status::ok ||
          f.kind != yrlhost::geom::SurfaceKind::plane || !keep(f))
        continue;
      yrlhost::geom::SurfacePoint middle;
      if (yrlhost::geom::face_eval(shape, face, {(f.uv_min[0] + f.uv_max[0]) / 2, (f.uv_min[1] + f.uv_max[1]) / 2},
                                   middle) == yrlhost::geom::Status::ok)
        out.push_back(middle.point);
    }
    return out;
  }

  // A section view A-A (group 10, reference point (rx, ry)) holding line 2, cut by line 1
  // of TOP, which lies 5 below TOP's point: the plane z = 5.
  void section_view(double rx, double ry) {
    line_entity(1, {0, 95, 0}, {10, 95, 0});
    line_entity(2, {50, 0, 0}, {60, 0, 0});
    declare_view("TOP", 1, 0, 100, {1});
    declare_view("A-A", 10, rx, ry, {2}, 2, 1);
  }

  // How often the text was shown, by key or as the single value of a literal message.
  static int message_count(const std::string& text) {
    int count = 0;
    for (const yrlhost::MessageRecord& m : yrlhost::message_log()) {
      if (m.key == text || (m.values.size() == 1 && m.values[0] == text)) ++count;
    }
    return count;
  }
};

// A rectangle picked in FRONT, its sketch plane and blind depth from lines in TOP.
TEST_F(FeatureBuild, ProtrusionFromFrontWithDepthLineInTop) {
  rectangle(0, 0, 10, 5);
  line_entity(5, {0, 100, 0}, {10, 100, 0});   // TOP: FRONT's plane edge-on, through TOP's point
  line_entity(6, {20, 100, 0}, {20, 125, 0});  // TOP: a depth of 25
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  declare_view("TOP", 1, 0, 100, {5, 6});

  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  EXPECT_EQ(info.sketch.view_id, 2);
  EXPECT_EQ(info.sketch.valid, 1);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  EXPECT_EQ(info.sketch.orientation_code, 4);
  EXPECT_EQ(info.sketch.orientation_ref.id, info.part.right.id);

  user("pick 77 5");
  ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
  EXPECT_EQ(info.sketch.use_found_plane, 1);
  EXPECT_EQ(info.sketch.found_plane.id, info.part.front.id);  // no datum plane created
  EXPECT_EQ(info.sketch.created_plane.id, 0);

  user("pick 77 6");
  ASSERT_EQ(YrlFeatInfoExtentSelect(&info), 0);
  EXPECT_EQ(info.extent.parallel_ref, 0);
  EXPECT_NEAR(info.extent.depth, 25, 1e-9);  // edge case: a depth line of 25 gives 25

  info.extent.depth_type = YRL_DEPTH_BLIND;
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  EXPECT_GE(info.feature.id, 1);
  EXPECT_EQ(info.failure, 0);
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 25};
  expect_solid(1250, 6, lo, hi);
  YrlFeatInfoEnd(&info);
}

// Fault: a sketch reference that the host would not project into the section was left
// out without a word, and the feature built on a section that lacked it. Now the section
// fails and the user is told; once the host projects both, the feature is built.
TEST_F(FeatureBuild, AReferenceTheHostWouldNotProjectFailsTheSection) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(block_picks(info));
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const std::size_t before = yrlhost::messages_displayed().size();
    yrlhost::call_log_refuse_call("VynSectionEntityFromProjection_v", n);
    EXPECT_NE(YrlFeatInfoFeatRegen(&info), 0);
    EXPECT_LT(info.feature.id, 1);
    const std::vector<std::string> shown = yrlhost::messages_displayed();
    EXPECT_NE(std::find(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(),
                        "YRLFORM ERROR A reference of the sketch could not be projected into the section (status -1)."),
              shown.end());
    info.sketch_failed = 0;
  }
  yrlhost::call_log_clear();
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  EXPECT_EQ(calls_of("VynSectionEntityFromProjection_v"), 2);
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 25};
  expect_solid(1250, 6, lo, hi);
  // A reference parallel to the sketch plane leaves no trace in it: the section goes
  // without it, nothing told.
  YrlFeatInfoIncompleteFeatureDelete(&info);
  info.sketch.second_ref = info.part.front;
  const std::size_t before = yrlhost::messages_displayed().size();
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  expect_solid(1250, 6, lo, hi);
  const std::vector<std::string> shown = yrlhost::messages_displayed();
  for (std::size_t i = before; i < shown.size(); ++i) EXPECT_EQ(shown[i].find("ERROR"), std::string::npos) << shown[i];
  YrlFeatInfoEnd(&info);
}

// Fault: a datum plane made for the sketch plane but not named, whose deletion the host
// then refused, stayed in the part for good, though the user was told the wizard tries
// again: only the making kept its record. The run holds it now, and deletes it with its
// leftovers (before OK or Cancel closes the wizard).
TEST_F(FeatureBuild, AnUnfinishedPlaneTheHostWouldNotDeleteGoesWithTheRunsLeftovers) {
  YrlFeatInfo info;
  // TOP: 10 off FRONT's plane, where nothing stands
  ASSERT_NO_FATAL_FAILURE(profile_with_plane_to_make(info, 110));
  const size_t before = feature_count();
  yrlhost::call_log_refuse_call("VynModelitemNameSet_v", 1);
  yrlhost::call_log_refuse_call("VynFeatureDelete_v", 1);
  user("pick 77 5");
  EXPECT_NE(YrlFeatInfoSketchPlaneSelect(&info), 0);
  yrlhost::script_clear();
  yrlhost::script_take_failures();
  EXPECT_EQ(feature_count(), before + 1);  // the host kept it, and said so
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_EQ(YrlFeatInfoRunLeftoversDelete(&info), 1);
  EXPECT_EQ(feature_count(), before);
  YrlFeatInfoEnd(&info);
}

// A host that answers every section entity "added" without adding it leaves the feature
// without a profile, which the host keeps incomplete: that is no feature built. The build
// fails, reports a section failure and leaves nothing in the part.
TEST_F(FeatureBuild, FeatureLeftIncompleteIsNoFeatureBuilt) {
  const size_t empty = feature_count();
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  info.extent.depth_type = YRL_DEPTH_BLIND;
  info.extent.depth = 4;
  yrlhost::call_log_set_result_word("VynSectionEntityAdd_v", VYN_TK_NO_ERROR);
  EXPECT_NE(YrlFeatInfoFeatRegen(&info), 0);
  yrlhost::call_log_clear_result("VynSectionEntityAdd_v");
  EXPECT_EQ(info.feature.id, 0);
  EXPECT_EQ(info.sketch_failed, 1);
  EXPECT_EQ(feature_count(), empty);
  // The same on a redefinition: a built feature whose section is filled anew by such a
  // host and redefined is no feature built either.
  info.sketch_failed = 0;
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  ASSERT_GE(info.feature.id, 1);
  yrlhost::call_log_set_result_word("VynSectionEntityAdd_v", VYN_TK_NO_ERROR);
  EXPECT_EQ(YrlFeatInfoSketchAddAndRedefine(&info, &info.feature, info.type, &info.tree), 0);
  yrlhost::call_log_clear_result("VynSectionEntityAdd_v");
  EXPECT_NE(YrlFeatInfoRedefine(&info), 0);
  EXPECT_EQ(info.failure, 1);
  EXPECT_EQ(info.sketch_failed, 1);
  YrlFeatInfoEnd(&info);
}

// A cancelled run deletes its feature and the datum plane it created: the part is as it was.
TEST_F(FeatureBuild, CancelledFeatureLeavesThePartAsItWas) {
  rectangle(0, 0, 10, 5);
  line_entity(5, {0, 107, 0}, {10, 107, 0});   // TOP: a plane 7 behind FRONT: nothing there
  line_entity(6, {20, 107, 0}, {20, 117, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  declare_view("TOP", 1, 0, 100, {5, 6});
  size_t before = feature_count();

  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
  EXPECT_EQ(info.sketch.use_found_plane, 0);
  EXPECT_GE(info.sketch.created_plane.id, 1);
  user("pick 77 6");
  ASSERT_EQ(YrlFeatInfoExtentSelect(&info), 0);
  info.extent.depth_type = YRL_DEPTH_BLIND;
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  EXPECT_NEAR(solid().volume, 500, 1e-6);
  EXPECT_EQ(feature_count(), before + 2);

  YrlFeatInfoIncompleteFeatureDelete(&info);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(info.feature.id, 0);
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_TRUE(yrlhost::stored_model(part)->solid.empty());
  YrlFeatInfoEnd(&info);
}


// Fault: a datum plane the sketch-plane pick had to make, which the host would not make
// or name, left the pick taken (or an unnamed plane in the part) without a word. The
// pick fails, the user is told once, the part keeps no new plane and the record keeps
// the plane it had.
TEST_F(FeatureBuild, ASketchPlaneTheHostWouldNotMakeIsToldOnce) {
  YrlFeatInfo info;
  // TOP: a plane 7 behind FRONT: nothing there
  ASSERT_NO_FATAL_FAILURE(profile_with_plane_to_make(info, 107));
  const std::string told = "The sketch plane could not be taken from the line (status -1); pick it again.";
  for (const char* key : {"VynElementAlloc_v", "VynFeatureCreate_v", "VynModelitemNameSet_v"}) {
    SCOPED_TRACE(key);
    const size_t before = feature_count();
    const VynModelitem had = info.sketch.created_plane;
    const int messages = message_count(told);
    user("pick 77 5");
    yrlhost::call_log_refuse_call(key, 1);
    EXPECT_NE(YrlFeatInfoSketchPlaneSelect(&info), 0);
    yrlhost::call_log_refuse_call(key, 1 << 30);
    EXPECT_EQ(message_count(told), messages + 1);
    EXPECT_EQ(feature_count(), before);
    EXPECT_EQ(info.sketch.created_plane.id, had.id);
    // The pick made again makes the plane (taken out again for the next key).
    user("pick 77 5");
    ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
    EXPECT_GE(info.sketch.created_plane.id, 1);
    EXPECT_EQ(feature_count(), before + 1);
    ASSERT_EQ(YrlFeatSktPlaneDtmDelete(&info.sketch.created_plane, nullptr), 0);
    EXPECT_EQ(feature_count(), before);
  }
  YrlFeatInfoEnd(&info);
}

// Three lines of a rectangle and a fourth that stops short: the gap's two ends are open.
TEST_F(FeatureBuild, ProfileWithAGapReportsItsOpenEnds) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  line_entity(2, {10, 0, 0}, {10, 5, 0});
  line_entity(3, {10, 5, 0}, {0, 5, 0});
  line_entity(4, {0, 5, 0}, {0, 1, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  EXPECT_EQ(info.sketch.valid, 0);
  EXPECT_EQ(info.sketch.open_ends, 2);
  EXPECT_EQ(info.sketch.no_open_ends, 0);
  EXPECT_EQ(info.sketch.entities[0].start_status, YRL_SKETCH_END_OPEN);
  EXPECT_EQ(info.sketch.entities[3].end_status, YRL_SKETCH_END_OPEN);
  EXPECT_EQ(info.sketch.loop_count, 1);
  // An invalid profile is not filled into the section: nothing is built.
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 5, {}, 0, 0, 0};
  YrlFeatInfoFeatRegen(&info);
  EXPECT_TRUE(yrlhost::stored_model(part)->solid.empty());
  YrlFeatInfoIncompleteFeatureDelete(&info);
  YrlFeatInfoEnd(&info);
}

// A profile from two views, and one outside every view, is refused with its message.
TEST_F(FeatureBuild, ProfileFromTwoViewsIsRefused) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  line_entity(2, {0, 100, 0}, {10, 100, 0});
  line_entity(3, {50, 50, 0}, {60, 50, 0});
  declare_view("FRONT", 2, 0, 0, {1});
  declare_view("TOP", 1, 0, 100, {2});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2}, -2);
  EXPECT_EQ(info.sketch.view_id, -1);
  profile(info, {3, 1}, -1);
  YrlFeatInfoEnd(&info);
}

// Profile in FRONT: a vertical line in RIGHT shows its plane, a horizontal one does not.
TEST_F(FeatureBuild, SketchPlaneLineMustShowThePlaneEdgeOn) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  line_entity(2, {200, 0, 0}, {200, 5, 0});  // RIGHT: vertical
  line_entity(3, {200, 0, 0}, {210, 0, 0});  // RIGHT: horizontal
  declare_view("FRONT", 2, 0, 0, {1});
  declare_view("RIGHT", 3, 200, 0, {2, 3});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1});
  user("pick 77 2");
  EXPECT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
  EXPECT_EQ(info.plane.ref_view_id, 3);
  EXPECT_EQ(info.sketch.found_plane.id, info.part.front.id);
  for (int k = 0; k < 3; ++k) user("pick 77 3");
  EXPECT_EQ(YrlFeatInfoSketchPlaneSelect(&info), -1);
  std::vector<std::string> shown;
  for (const yrlhost::MessageRecord& m : yrlhost::message_log()) shown.push_back(m.key);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "YRL_SELECT_VALID_LINE_2"), 3);
  EXPECT_EQ(shown.back(), "YRL_SELECT_LINE_FAILED");
  YrlFeatInfoEnd(&info);
}

// A tube section on FRONT turned a full revolution about a vertical axis.
TEST_F(FeatureBuild, RevolveBuilds) {
  rectangle(2, 0, 3, 4);
  line_entity(5, {0, 0, 0}, {0, 1, 0});  // the axis
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
  // A revolve's profile is checked against its axis's view: the axis comes first.
  profile(info, {1, 2, 3, 4}, -1);
  user("pick 77 5");
  ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
  profile(info, {1, 2, 3, 4});
  EXPECT_EQ(info.rev_axis.view_id, 2);
  // A vertical axis in FRONT: TOP, FRONT and RIGHT, offsets 1.
  EXPECT_EQ(info.axis_refs.refs[0].id, info.part.top.id);
  EXPECT_EQ(info.axis_refs.refs[1].id, info.part.front.id);
  EXPECT_EQ(info.axis_refs.refs[2].id, info.part.right.id);
  EXPECT_EQ(info.axis_refs.offsets[1], 1.0);
  EXPECT_EQ(info.sketch.revolve_sides, 1);
  EXPECT_EQ(info.sketch.valid, 1);
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 360, {}, 0, 0, 0};
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  const double pi = 3.141592653589793;
  const double lo[3] = {-3, 0, -3}, hi[3] = {3, 4, 3};
  expect_solid(20 * pi, 4, lo, hi);
  YrlFeatInfoEnd(&info);  // frees the axis selection too
}

// A revolve sketched on a circle of a view that sees its axis end-on: a ring in FRONT
// (x 6 to 8, y 0 to 4) about the axis line 5 at x 5, and the axis's circle at x 5, z 3 in
// TOP (centre (5, 97), TOP standing at (0, 100)) or in BOTTOM (centre (5, -27), BOTTOM
// standing at its lower-left (0, -30)). The plane is z 3, through the axis and parallel to
// FRONT, whatever the views' places on the sheet. A circle of REAR (FRONT's own pair)
// shows no such plane: it is refused and told. Fault: the plane was taken square to the
// direction from FRONT's point to the circle view's, and a circle in BOTTOM, or in a view
// placed beside FRONT's diagonal, gave another plane.
TEST_F(FeatureBuild, RevolveSketchPlaneFromTheAxisCircle) {
  rectangle(6, 0, 8, 4);
  line_entity(5, {5, 0, 0}, {5, 4, 0});  // the axis
  arc_entity(6, {1, 0, 0}, {5, 97, 0}, 0, 6.283185307179586, 3);
  arc_entity(7, {1, 0, 0}, {5, -27, 0}, 0, 6.283185307179586, 3);
  arc_entity(8, {1, 0, 0}, {200, 2, 0}, 0, 6.283185307179586, 2);
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  declare_view("TOP", 1, 0, 100, {6});
  declare_view("BOTTOM", 4, 0, -30, {7});
  declare_view("REAR", 5, 198, 4, {8});
  const double pi = 3.141592653589793;
  for (int circle : {6, 7, 8}) {
    SCOPED_TRACE(circle);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
    user("pick 77 5");
    ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
    profile(info, {1, 2, 3, 4});
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    const int refusals = message_count("YRL_SELECT_VALID_LINE_2");
    user("pick 77 " + std::to_string(circle));
    if (circle == 8) {
      user("pick 77 8");  // refused each of the three times it is picked
      user("pick 77 8");
      EXPECT_NE(YrlFeatInfoSketchPlaneSelect(&info), 0);
      EXPECT_EQ(message_count("YRL_SELECT_VALID_LINE_2"), refusals + 3);
      YrlFeatInfoEnd(&info);
      continue;
    }
    ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
    EXPECT_NEAR(info.sketch.offset, 3, 1e-9);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 360, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    const double lo[3] = {2, 0, 0}, hi[3] = {8, 4, 6};
    expect_solid(32 * pi, 4, lo, hi);
    YrlFeatInfoIncompleteFeatureDelete(&info);  // an empty part for the next circle
    YrlFeatInfoEnd(&info);
  }
}

// A disc of radius 6 and thickness 4 turned about a vertical axis, its left half picked in
// REAR (the part seen from behind, standing at its upper-left corner) at drawing scales 1,
// 0.5 and 2: REAR's outline x 2 to 14, y 0 to 4 at scale 1, its axis line 5 at x 8, the
// half x 2 to 8 ending on it (its own edge, line 2). REAR's x runs to the left: the axis
// is x 6, and the disc spans x 0 to 12, y 0 to 4, z -6 to 6 at every scale. Fault: the
// axis was read without the drawing scale, the profile with it: at 0.5 the half (read x 2
// to 8) was found across the axis (read x 4) and refused; at 2 it lay beside it by luck.
TEST_F(FeatureBuild, RevolvePickedInRearAtADrawingScale) {
  const double pi = 3.141592653589793;
  for (double scale : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", scale), 0);
    const double s = scale;
    line_entity(1, {2 * s, 0, 0}, {8 * s, 0, 0});
    line_entity(2, {8 * s, 0, 0}, {8 * s, 4 * s, 0});
    line_entity(3, {8 * s, 4 * s, 0}, {2 * s, 4 * s, 0});
    line_entity(4, {2 * s, 4 * s, 0}, {2 * s, 0, 0});
    line_entity(5, {8 * s, 0, 0}, {8 * s, 4 * s, 0});  // the axis
    line_entity(6, {8 * s, 0, 0}, {14 * s, 0, 0});  // the other half's outline
    line_entity(7, {14 * s, 0, 0}, {14 * s, 4 * s, 0});
    line_entity(8, {14 * s, 4 * s, 0}, {8 * s, 4 * s, 0});
    declare_view("REAR", 5, 2 * s, 4 * s, {1, 2, 3, 4, 5, 6, 7, 8});
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
    user("pick 77 5");
    ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
    profile(info, {1, 2, 3, 4});
    EXPECT_EQ(info.sketch.revolve_sides, 1);
    ASSERT_EQ(info.sketch.valid, 1);
    ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 360, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    const double lo[3] = {0, 0, -6}, hi[3] = {12, 4, 6};
    expect_solid(144 * pi, 3, lo, hi);
    const yrlhost::geom::Shape& solid = yrlhost::stored_model(part)->solid;
    using yrlhost::geom::PointPlace;
    const struct {
      double x, y, z;
      PointPlace place;
    } probes[] = {
        {6, 2, 0, PointPlace::inside},    {11.5, 2, 0, PointPlace::inside},  {12.5, 2, 0, PointPlace::outside},
        {0.5, 2, 0, PointPlace::inside},  {-0.5, 2, 0, PointPlace::outside}, {6, 2, 5.5, PointPlace::inside},
        {6, 2, 6.5, PointPlace::outside}, {6, 2, -6.5, PointPlace::outside}, {6, 3.5, 0, PointPlace::inside},
        {6, 4.5, 0, PointPlace::outside}, {6, 0.5, 0, PointPlace::inside},   {6, -0.5, 0, PointPlace::outside},
    };
    for (const auto& p : probes)
      EXPECT_EQ(yrlhost::geom::point_place(solid, {p.x, p.y, p.z}, 1e-6), p.place) << p.x << " " << p.y << " " << p.z;
    YrlFeatInfoIncompleteFeatureDelete(&info);  // an empty part for the next scale
    YrlFeatInfoEnd(&info);
  }
}

class HoleBuild : public FeatureBuild {
 protected:
  // A 10 x 10 x 10 block from FRONT, and a datum plane 10 above TOP to place holes on.
  void block(YrlFeatInfo& info) {
    rectangle(0, 0, 10, 10);
    arc_entity(5, {1, 0, 0}, {5, 97, 0}, 0, 6.283185307179586, 1);  // TOP: the hole's circle
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
    declare_view("TOP", 1, 0, 100, {5});
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {1, 2, 3, 4});
    info.sketch.found_plane = info.part.front;
    info.sketch.use_found_plane = 1;
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 10, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    ASSERT_NEAR(solid().volume, 1000, 1e-6);
    ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &info.part.top, 10, &top10), 0);
  }
  // The block, with its drawing and part kept for the hole records.
  void placed_block(YrlFeatInfo& info) {
    block(info);
    draw = info.draw;
    partinfo = info.part;
  }
  // The hole record of the circle in TOP: centre (5, 97) is x 5, z 3 in the part.
  void hole(YrlFeatInfo& h, double depth) {
    h = YrlFeatInfo{};
    h.type = YRL_FEAT_HOLE;
    h.sub_type = YRL_FEAT_PROTRUSION;
    h.draw = draw;
    h.part = partinfo;
    h.sketch.found_plane = top10;
    h.sketch.use_found_plane = 1;
    h.hole.view_id = 1;
    h.hole.centre[0] = 5;
    h.hole.centre[1] = 97;
    h.hole.diameter = 2;
    h.extent = {YRL_DEPTH_BLIND, 0, 0, {}, depth, {}, 0, 0, 0};
  }
  VynModelitem top10{};
  YrlDrawInfo draw{};
  YrlPartInfo partinfo{};
};

TEST_F(HoleBuild, BlindHoleAndItsDepthEdit) {
  YrlFeatInfo info;
  block(info);
  draw = info.draw;
  partinfo = info.part;
  YrlFeatInfo h;
  hole(h, 4);
  ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
  EXPECT_NEAR(h.hole.first_distance, 3, 1e-12);   // from FRONT: z 3
  EXPECT_NEAR(h.hole.second_distance, 5, 1e-12);  // from RIGHT: x 5
  const double pi = 3.141592653589793;
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  expect_solid(1000 - 4 * pi, 8, lo, hi);
  // The bore's wall passes 1 from its axis at x 5, z 3.
  EXPECT_EQ(yrlhost::geom::geometry_at_point(yrlhost::stored_model(part)->solid, {6, 8, 3}, 1e-6).faces.size(), 1u);
  // Fault: the depth edit wrote side 2, away from the part: the hole went (or failed).
  h.extent.depth = 6;
  EXPECT_EQ(YrlFeatElemtreeHoleDepthSet(&h, h.tree, YRL_DEPTH_BLIND), 0);
  ASSERT_EQ(YrlFeatInfoFeatRefresh(&h), 0);
  expect_solid(1000 - 6 * pi, 8, lo, hi);
  YrlFeatInfoEnd(&info);
}

// Fault: a view of scale 0 gave infinite hole distances. An orthographic view is drawn
// at the drawing scale, which the sheet transform carries: its record's scale, 0 here,
// scales nothing, and the hole stands where it does at scale 1 (3 from FRONT, 5 from
// RIGHT), as a profile from that view does.
TEST_F(HoleBuild, OrthographicViewRecordOfScaleZeroScalesNothing) {
  YrlFeatInfo info;
  block(info);
  draw = info.draw;
  partinfo = info.part;
  YrlViewData view{};
  ASSERT_EQ(YrlViewDataRead("TOP", &view), 0);
  view.scale = 0.0;
  ASSERT_EQ(YrlViewDataWrite("TOP", view), 0);
  YrlFeatInfo h;
  hole(h, 4);
  EXPECT_EQ(YrlFeatHoleRefDistancesGet(&h), 0);
  EXPECT_NEAR(h.hole.first_distance, 3, 1e-12);
  EXPECT_NEAR(h.hole.second_distance, 5, 1e-12);
  YrlFeatInfoEnd(&info);
}

// Fault: a hole record of a view that places no hole (a section view, or none) kept the
// references and distances an earlier view had given it (TOP's FRONT and 7), and the
// tree was built with them. They are cleared, and the view is refused.
TEST_F(HoleBuild, AViewThatPlacesNoHoleLeavesNoReferences) {
  YrlFeatInfo info;
  block(info);
  draw = info.draw;
  partinfo = info.part;
  declare_view("A-A", 10, 50, 0, {}, 2, 1);
  YrlFeatInfo h;
  hole(h, 4);
  ASSERT_EQ(YrlFeatHoleRefDistancesGet(&h), 0);
  ASSERT_NE(h.hole.first_ref, nullptr);
  for (int view : {10, -1}) {
    SCOPED_TRACE(view);
    h.hole.first_distance = 7;
    h.hole.view_id = view;
    EXPECT_EQ(YrlFeatHoleRefDistancesGet(&h), -1);
    EXPECT_EQ(h.hole.first_ref, nullptr);
    EXPECT_EQ(h.hole.second_ref, nullptr);
    EXPECT_EQ(h.hole.first_distance, 0);
    EXPECT_EQ(h.hole.second_distance, 0);
  }
  YrlFeatInfoEnd(&info);
}

// Fault: a hole whose view's point the host would not read or carry into the part was
// given a tree with empty references (standing where the datums cross), built without a
// word of it. Every call of the reference step refused in turn: the tree places the hole
// where it is drawn (3 from FRONT, 5 from RIGHT), or none is handed out; and the build
// makes nothing and tells the user.
TEST_F(HoleBuild, AHolePlaceTheHostWouldNotCarryBuildsNothingAndIsTold) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(placed_block(info));
  YrlFeatInfo h;
  hole(h, 4);
  yrlhost::call_log_clear();
  ASSERT_EQ(YrlFeatHoleRefDistancesGet(&h), 0);
  const auto counts = yrlhost::call_log_counts();
  ASSERT_FALSE(counts.empty());
  int refused = 0;
  for (const auto& [key, calls] : counts) {
    for (int n = 1; n <= static_cast<int>(calls); ++n) {
      SCOPED_TRACE(key + " " + std::to_string(n));
      hole(h, 4);
      VynElement tree = reinterpret_cast<VynElement>(1);
      yrlhost::call_log_refuse_call(key, n);
      const int status = YrlFeatInfoFeatElememntsAdd(&h, YRL_FEAT_HOLE, &tree);
      yrlhost::call_log_refuse_call(key, 1 << 30);
      if (status == 0) {
        EXPECT_NEAR(h.hole.first_distance, 3, 1e-12);
        EXPECT_NEAR(h.hole.second_distance, 5, 1e-12);
        if (tree != nullptr) VynElementFree(reinterpret_cast<VynWord>(tree));
      } else {
        ++refused;
        EXPECT_EQ(tree, nullptr);
      }
    }
  }
  // The point's carrying, at least, cannot be done without.
  EXPECT_GE(refused, 1);
  hole(h, 4);
  const size_t before = feature_count();
  const int told = message_count("YRL_FEAT_BUILD_FAILED");
  yrlhost::call_log_refuse_call("VynPntTrfEval_v", 1);
  EXPECT_NE(YrlFeatInfoFeatRegen(&h), 0);
  yrlhost::call_log_refuse_call("VynPntTrfEval_v", 1 << 30);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(message_count("YRL_FEAT_BUILD_FAILED"), told + 1);
  YrlFeatInfoEnd(&info);
}

// A hole picked in a detail view of TOP: the detail's view-reference point (300, 100)
// stands for its position point (5, 97) in TOP, and its circle there, drawn at the
// detail's scale, is TOP's circle of radius 1 at (5, 97): x 5, z 3 in the part. Drawn at
// 2:1 with scale 2 it is that hole; a scale that is not positive reads as 1, so the
// circle drawn at 1:1 is. Fault: a detail scale of 0 put the hole at the view's
// reference point, and one of -1 gave it a negative diameter.
TEST_F(HoleBuild, HolePickedInADetailViewAtItsScale) {
  YrlFeatInfo block_info;
  block(block_info);
  const double pi = 3.141592653589793;
  line_entity(6, {5, 97, 0}, {5, 99, 0});  // TOP: the detail's position line
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 6), 0);
  struct Case {
    double scale, drawn;
  } cases[] = {{2, 2}, {1, 1}, {0.5, 0.5}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    arc_entity(7, {1, 0, 0}, {300, 100, 0}, 0, 6.283185307179586, c.drawn);
    line_entity(8, {300, 100, 0}, {300, 100 + 2 * c.drawn, 0});  // the detail's view-reference line
    const double picked[2] = {300, 100}, position[2] = {5, 97};
    ASSERT_NO_FATAL_FAILURE(detail_declare("DET_T", 12, c.scale, 8, picked, 6, position, {7, 8}));
    YrlFeatInfo h;
    ASSERT_EQ(YrlFeatInfoBegin(&h, YRL_FEAT_HOLE), 0);
    user("pick 77 7");
    ASSERT_EQ(YrlFeatInfoHoleProfileSelect(&h), 0);
    EXPECT_EQ(h.hole.view_id, 12);
    EXPECT_NEAR(h.hole.diameter, 2, 1e-12);
    ASSERT_EQ(YrlFeatHoleRefDistancesGet(&h), 0);
    EXPECT_NEAR(h.hole.first_distance, 3, 1e-12);   // from FRONT: z 3
    EXPECT_NEAR(h.hole.second_distance, 5, 1e-12);  // from RIGHT: x 5
    h.sketch.found_plane = top10;
    h.sketch.use_found_plane = 1;
    h.extent = {YRL_DEPTH_THROUGH_ALL, 0, 0, {}, 0, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    expect_solid(1000 - 10 * pi, 7, lo, hi);
    EXPECT_EQ(yrlhost::geom::geometry_at_point(yrlhost::stored_model(part)->solid, {6, 5, 3}, 1e-6).faces.size(), 1u);
    YrlFeatInfoIncompleteFeatureDelete(&h);  // the block alone for the next case
    YrlFeatInfoEnd(&h);
  }
  YrlFeatInfoEnd(&block_info);
}

// A hole in REAR, the block seen from behind (x to the left): REAR's outline, lines 10 to
// 13 from (200, 0) to (210, 10), stands at its upper-left corner (200, 10), where the
// block's x 10, y 10 edge is seen; its circle 14 at (207, 4) is the hole at x 3, y 4 (4
// from TOP, 3 from RIGHT). A detail view of REAR at 2:1 whose view-reference point (300,
// 100) stands for its position point (207, 4), with the circle 16 drawn there, is the same
// hole. Fault: a hole in REAR (or a detail of it) was refused ("YRL_FEAT_BUILD_FAILED"),
// and one built at REAR's reference corner would stand at x 7, y -6.
TEST_F(HoleBuild, HolePickedInRearOrADetailViewOfIt) {
  YrlFeatInfo block_info;
  block(block_info);
  const double pi = 3.141592653589793;
  line_entity(10, {200, 0, 0}, {210, 0, 0});
  line_entity(11, {210, 0, 0}, {210, 10, 0});
  line_entity(12, {210, 10, 0}, {200, 10, 0});
  line_entity(13, {200, 10, 0}, {200, 0, 0});
  arc_entity(14, {1, 0, 0}, {207, 4, 0}, 0, 6.283185307179586, 1);
  line_entity(15, {207, 4, 0}, {207, 2, 0});  // the detail's position line
  declare_view("REAR", 5, 200, 10, {10, 11, 12, 13, 14, 15});
  arc_entity(16, {1, 0, 0}, {300, 100, 0}, 0, 6.283185307179586, 2);
  line_entity(17, {300, 100, 0}, {300, 96, 0});  // the detail's view-reference line, drawn as line 15 is
  const double vpr_point[2] = {300, 100}, position_point[2] = {207, 4};
  ASSERT_NO_FATAL_FAILURE(detail_declare("DET_R", 12, 2, 17, vpr_point, 15, position_point, {16, 17}));
  for (int circle : {14, 16}) {
    SCOPED_TRACE(circle);
    YrlFeatInfo h;
    ASSERT_EQ(YrlFeatInfoBegin(&h, YRL_FEAT_HOLE), 0);
    user("pick 77 " + std::to_string(circle));
    ASSERT_EQ(YrlFeatInfoHoleProfileSelect(&h), 0);
    EXPECT_NEAR(h.hole.diameter, 2, 1e-12);
    ASSERT_EQ(YrlFeatHoleRefDistancesGet(&h), 0);
    EXPECT_EQ(h.hole.first_ref, &h.part.top);
    EXPECT_NEAR(h.hole.first_distance, 4, 1e-12);
    EXPECT_EQ(h.hole.second_ref, &h.part.right);
    EXPECT_NEAR(h.hole.second_distance, 3, 1e-12);
    h.sketch.found_plane = h.part.front;
    h.sketch.use_found_plane = 1;
    h.extent = {YRL_DEPTH_THROUGH_ALL, 0, 0, {}, 0, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    expect_solid(1000 - 10 * pi, 7, lo, hi);
    const yrlhost::geom::Shape& solid = yrlhost::stored_model(part)->solid;
    using yrlhost::geom::PointPlace;
    EXPECT_EQ(yrlhost::geom::point_place(solid, {3, 4, 5}, 1e-6), PointPlace::outside);  // on its axis
    EXPECT_EQ(yrlhost::geom::point_place(solid, {4.5, 4, 5}, 1e-6), PointPlace::inside);  // 0.5 past its wall
    EXPECT_EQ(yrlhost::geom::point_place(solid, {3.5, 4, 5}, 1e-6), PointPlace::outside);
    YrlFeatInfoIncompleteFeatureDelete(&h);
    YrlFeatInfoEnd(&h);
  }
  YrlFeatInfoEnd(&block_info);
}

// A detail view at 2:1 of FRONT's edge from x 40 to 43 at y 10: its view-reference line
// drawn +x from (200, 50) to (206, 50), its position line in FRONT drawn -x from (43, 10)
// to (40, 10). The lines are parallel and pair by their directions: whichever end each
// pick fell nearer, (200, 50) stands for (40, 10), and the reference point is
// (200, 50) + 2 * ((0, 0) - (40, 10)) = (120, 30). Fault: the ends were paired by where
// each pick fell; picks without a point give each line's own first end, (200, 50) with
// (43, 10), and the detail stood 3 along x.
TEST_F(FeatureBuild, ADetailViewsLinesArePairedByTheirDirections) {
  rectangle(0, 0, 60, 10);
  line_entity(5, {43, 10, 0}, {40, 10, 0});
  line_entity(8, {200, 50, 0}, {206, 50, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  const double vpr_ends[2][2] = {{200, 50}, {206, 50}}, position_ends[2][2] = {{43, 10}, {40, 10}};
  for (int v = 0; v < 2; ++v) {
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(v * 10 + p);
      ASSERT_NO_FATAL_FAILURE(detail_declare("DET_A", 12, 2, 8, vpr_ends[v], 5, position_ends[p], {8}));
      double point[3] = {0, 0, 0};
      ASSERT_EQ(YrlViewIdRefPointGet(12, point), 0);
      EXPECT_NEAR(point[0], 120, 1e-12);
      EXPECT_NEAR(point[1], 30, 1e-12);
    }
  }
}

// A detail view whose position line was never picked belongs to no view of the part: its
// profile has no sketch references and no sketch plane, and the user is told which pick
// it lacks, at the profile and at the sketch plane's pick (which asks for no line).
// Fault: the profile was taken, and the sketch plane's pick refused every line with "The
// line does not show the sketch plane of a RIGHT or LEFT view profile edge-on" for a
// detail of FRONT.
TEST_F(FeatureBuild, ADetailViewWithoutItsPositionLineIsToldAtTheProfile) {
  rectangle(0, 0, 10, 5);
  line_entity(5, {0, 100, 0}, {10, 100, 0});
  line_entity(8, {200, 0, 0}, {220, 0, 0});
  line_entity(9, {220, 0, 0}, {220, 10, 0});
  line_entity(10, {220, 10, 0}, {200, 10, 0});
  line_entity(11, {200, 10, 0}, {200, 0, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  declare_view("TOP", 1, 0, 100, {5});
  const double picked[2] = {200, 0};
  ASSERT_NO_FATAL_FAILURE(detail_declare("DET_A", 12, 2, 8, picked, 0, nullptr, {8, 9, 10, 11}));
  const std::string told =
      "The detail view DET_A has no position line in a view, so no view of the part holds it: pick its position "
      "line on View Setup's Det page (DetPosPickBtn).";
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {8, 9, 10, 11});
  EXPECT_NE(YrlFeatInfoSketchReferencesGet(&info), 0);
  EXPECT_EQ(message_count(told), 1);
  const int asked = static_cast<int>(yrlhost::call_log_count("VynSelect_v"));
  EXPECT_NE(YrlFeatInfoSketchPlaneSelect(&info), 0);
  EXPECT_EQ(message_count(told), 2);
  EXPECT_EQ(message_count("YRL_SELECT_VALID_LINE_3"), 0);
  EXPECT_EQ(static_cast<int>(yrlhost::call_log_count("VynSelect_v")), asked);
  YrlFeatInfoEnd(&info);
}

// A hole from a circle of an auxiliary view of the wedge's slope: drawn upright, the
// view's reference line is the slope's edge nearest FRONT's viewer (z = 20), and the
// circle of radius 1 stands 5 down that edge from (0, 10) and 3 in from the front: the
// hole runs 2 into the slope there. Fault: the hole was not built ("could not be built
// from its profile, references and depth"): no datum placed it on a sloping face.
TEST_F(FeatureBuild, AHoleFromAnAuxiliaryViewsCircleIsBuiltWhereItIsDrawn) {
  const double pi = 3.141592653589793, root5 = std::sqrt(5.0);
  ASSERT_NO_FATAL_FAILURE(wedge_built());
  line_entity(20, {200, 0, 0}, {210, 0, 0});
  arc_entity(21, {1, 0, 0}, {205, 3, 0}, 0, 2 * pi, 1);
  const double vpr[2] = {200, 0}, bounds[6] = {190, -10, 0, 220, 14, 0};
  ASSERT_NO_FATAL_FAILURE(aux_view_declare(3, vpr, bounds, {21}));
  YrlFeatInfo h;
  ASSERT_EQ(YrlFeatInfoBegin(&h, YRL_FEAT_HOLE), 0);
  user("pick 77 21");
  ASSERT_EQ(YrlFeatInfoHoleProfileSelect(&h), 0);
  ASSERT_EQ(h.sketch.aux_placed, 1);
  h.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 2, {}, 0, 0, 0};
  const int failed = message_count("YRL_FEAT_BUILD_FAILED");
  ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
  EXPECT_EQ(message_count("YRL_FEAT_BUILD_FAILED"), failed);
  const yrlhost::geom::SolidSummary s = solid();
  EXPECT_NEAR(s.volume, 75 * 20 - pi * 2, 1e-6);
  EXPECT_EQ(s.solids, 1);
  // The hole's axis meets the slope 5 down from (0, 10), at z = 17: no material 1 into
  // the slope there, material beside it (1.5 from the axis along the slope and along z)
  // and below the hole's floor.
  const double up[2] = {-2 / root5, 1 / root5}, in[2] = {-1 / root5, -2 / root5};
  const yrlhost::geom::Shape& shape = yrlhost::stored_model(part)->solid;
  auto place = [&](double down, double into, double z) {
    const yrlhost::geom::Vec3 p{0 - down * up[0] + into * in[0], 10 - down * up[1] + into * in[1], z};
    return yrlhost::geom::point_place(shape, p, 1e-6);
  };
  EXPECT_EQ(place(5, 1, 17), yrlhost::geom::PointPlace::outside);
  EXPECT_EQ(place(6.5, 1, 17), yrlhost::geom::PointPlace::inside);
  EXPECT_EQ(place(3.5, 1, 17), yrlhost::geom::PointPlace::inside);
  EXPECT_EQ(place(5, 1, 18.5), yrlhost::geom::PointPlace::inside);
  EXPECT_EQ(place(5, 1, 15.5), yrlhost::geom::PointPlace::inside);
  EXPECT_EQ(place(5, 2.5, 17), yrlhost::geom::PointPlace::inside);
  YrlFeatInfoEnd(&h);
}

// Offset datum planes are named by the next number the part has free.
TEST_F(FeatureBuild, OffsetDatumPlanesTakeTheNextFreeNumber) {
  YrlPartInfo p{};
  ASSERT_EQ(YrlPartInfoFill(&p), 0);
  VynModelitem first{}, second{};
  // Fault: the element tree the plane was made from was never freed. The elements live
  // after the call are the host's copy kept with the feature, and no more.
  const std::size_t elements = yrlhost::tree_counts().elements;
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &p.front, 3, &first), 0);
  const yrlhost::StoredFeature& made = yrlhost::stored_model(part)->features.back();
  const std::string kept = yrlhost::tree_text(made.tree);
  EXPECT_EQ(yrlhost::tree_counts().elements - elements,
            static_cast<std::size_t>(std::count(kept.begin(), kept.end(), '\n')));
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &p.front, 5, &second), 0);
  EXPECT_EQ(name_of(first), u"OFFSET_DTM_PLN1");
  EXPECT_EQ(name_of(second), u"OFFSET_DTM_PLN2");
  EXPECT_NE(first.id, second.id);
  // Fault: a part reopened with OFFSET_DTM_PLN1 in it (a new session's counter at 1)
  // got the old plane back; the part's own names decide.
  VynMdl other = template_part("PRT0002");
  ASSERT_GT(yrlhost::host_feature_add(other, 923, "OFFSET_DTM_PLN1", {}), 0);
  VynModelitem third{};
  YrlPartInfo q{};
  active_mdl = other;
  ASSERT_EQ(YrlPartInfoFill(&q), 0);
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(other, &q.front, 4, &third), 0);
  EXPECT_EQ(name_of(third), u"OFFSET_DTM_PLN2");
}

// Fault: a call of an offset plane's making that the host refused was passed over: a
// plane made from part of its tree, or one the host would not name (or whose name the
// part's could not be read for) stayed in the part, and the caller was handed an older
// plane or none. Every call of the making refused in turn: the plane is made and named
// as it should be, or the part is exactly as it was, no tree element is left, the
// failure is answered and out is left as it was.
TEST_F(FeatureBuild, AnOffsetPlaneTheHostRefusesLeavesThePartAsItWas) {
  YrlPartInfo p{};
  ASSERT_EQ(YrlPartInfoFill(&p), 0);
  VynModelitem first{};
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &p.front, 3, &first), 0);  // OFFSET_DTM_PLN1
  auto features = [&] {
    std::string text;
    for (const yrlhost::StoredFeature& f : yrlhost::stored_model(part)->features)
      text += std::to_string(f.id) + " " + std::to_string(f.type) + " " + std::to_string(f.status) + " " +
              std::string(f.name.begin(), f.name.end()) + "\n";
    return text;
  };
  yrlhost::call_log_clear();
  VynModelitem clean{};
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &p.front, 5, &clean), 0);
  const auto counts = yrlhost::call_log_counts();
  ASSERT_EQ(YrlFeatSktPlaneDtmDelete(&clean, nullptr), 0);
  const std::string before = features();
  int refused = 0;
  for (const auto& [key, calls] : counts) {
    for (int n = 1; n <= static_cast<int>(calls); ++n) {
      SCOPED_TRACE(key + " " + std::to_string(n));
      const std::size_t elements = yrlhost::tree_counts().elements;
      VynModelitem out{7, 77, nullptr};
      yrlhost::call_log_refuse_call(key, n);
      const int status = YrlUtilOffsetPlaneCreate(part, &p.front, 5, &out);
      yrlhost::call_log_refuse_call(key, 1 << 30);
      if (status == 0) {
        EXPECT_EQ(name_of(out), u"OFFSET_DTM_PLN2");
        EXPECT_NE(out.id, first.id);
        EXPECT_EQ(YrlFeatSktPlaneDtmDelete(&out, nullptr), 0);
      } else {
        ++refused;
        EXPECT_EQ(out.id, 77);
        // The host's refusal is answered, not "not found" (a status of ours, told as the host's).
        EXPECT_NE(status, VYN_TK_E_NOT_FOUND);
      }
      EXPECT_EQ(features(), before);
      // (A tree whose freeing the host refused stays with it.)
      if (key != "VynElementFree_v") {
        EXPECT_EQ(yrlhost::tree_counts().elements, elements);
      }
    }
  }
  EXPECT_GE(refused, 10);
}

TEST(InclinedExtent, DistancesAndLinesThatDoNotClimb) {
  const double p[3] = {0, 0, 0}, r[3] = {0, 5, 0};
  double d = -1;
  // A line from (10, 0) up to (20, 10): at height 5 it is at x 15.
  const double a[3] = {10, 0, 0}, b[3] = {20, 10, 0};
  ASSERT_EQ(YrlFindDistanceForInclinedExtent(1, p, a, b, r, &d), 0);
  EXPECT_NEAR(d, 15, 1e-12);
  // Fault: a horizontal line divided by zero in mode 1 (and a vertical one in mode 2).
  const double h0[3] = {10, 3, 0}, h1[3] = {20, 3, 0};
  d = -1;
  EXPECT_EQ(YrlFindDistanceForInclinedExtent(1, p, h0, h1, r, &d), -1);
  EXPECT_EQ(d, -1);
  const double v0[3] = {10, 0, 0}, v1[3] = {10, 9, 0};
  EXPECT_EQ(YrlFindDistanceForInclinedExtent(2, p, v0, v1, r, &d), -1);
}

// Fault: a failed entity creation was reported as success.
TEST_F(FeatureBuild, FixLineReportsAFailedCreation) {
  YrlDrawInfo d{};
  declare_view("FRONT", 2, 0, 0, {});
  ASSERT_EQ(YrlDrawInfoFill(&d), 0);
  const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
  VynSelection sel = nullptr;
  ASSERT_EQ(YrlSketchFixCreate(&d, a, b, nullptr, &sel), 0);
  ASSERT_NE(sel, nullptr);
  VynModelitem item{};
  ASSERT_EQ(VynSelectionModelitemGet(sel, &item), 0);
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, 77, item.id));
  VynSelectionFree(&sel);
  yrlhost::call_log_fail_on_call("VynDtlentityCreate_v", 1, -1);
  EXPECT_EQ(YrlSketchFixCreate(&d, a, b, nullptr, &sel), -1);
  EXPECT_EQ(sel, nullptr);
}


// Circles and arcs carried into the section: a cylinder, and a half disc.
TEST_F(FeatureBuild, ArcsAndCirclesBuild) {
  const double pi = 3.141592653589793;
  arc_entity(1, {1, 0, 0}, {5, 5, 0}, 0, 2 * pi, 2);
  arc_entity(2, {0, 1, 0}, {20, 5, 0}, 0, pi, 3);  // from (20, 8) round the left to (20, 2)
  line_entity(3, {20, 2, 0}, {20, 8, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3});
  struct Case {
    const char* name;
    std::vector<int> ids;
    double volume;
    int faces;
    double lo[3], hi[3];
  };
  const Case cases[] = {
      {"circle", {1}, 4 * pi * 10, 3, {3, 3, 0}, {7, 7, 10}},
      {"half disc", {2, 3}, 4.5 * pi * 10, 4, {17, 2, 0}, {20, 8, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_blind_from_auto_plane(c.ids, 10, c.volume, c.faces, c.lo, c.hi);
  }
}

// Fault: a hole's centre, or the reference point a sketch-plane line is measured from,
// that the host would not carry into the part was taken as it stood: a circle picked
// again kept the old circle's place, and a plane was set at its distance from the
// part's origin in place of the view's point (and a depth line measured so). Such a
// pick is refused and what was picked before stays; a line whose end is not carried is
// asked for again.
TEST_F(HoleBuild, PicksTheHostDoesNotCarryAreRefused) {
  YrlFeatInfo info;
  block(info);
  arc_entity(8, {1, 0, 0}, {2, 95, 0}, 0, 6.283185307179586, 1);
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 8), 0);
  YrlFeatInfo h;
  ASSERT_EQ(YrlFeatInfoBegin(&h, YRL_FEAT_HOLE), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlFeatInfoHoleProfileSelect(&h), 0);
  const YrlHoleInfo picked = h.hole;
  // Each refusal gives its own reason, not that the pick is no circle.
  const struct {
    const char* refused;
    const char* key;
    const char* told;
  } refusals[] = {
      {"VynPntTrfEval_v", "YRL_HOLE_CENTRE_NOT_CARRIED",
       "The centre of the picked circle could not be carried into the part (status -1); the hole keeps its "
       "circle."},
      {"VynDtlentitydataCurveGet_v", "YRL_HOLE_CIRCLE_UNREAD",
       "The picked entity could not be read (status -1); the hole keeps its circle."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.refused);
    yrlhost::call_log_fail_on_call(r.refused, 1);
    user("pick 77 8");
    EXPECT_NE(YrlFeatInfoHoleProfileSelect(&h), 0);
    EXPECT_EQ(h.hole.item.id, 5);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(h.hole.centre[k], picked.centre[k]) << k;
    EXPECT_EQ(message_count(r.key), 1);
    const std::vector<std::string> shown = yrlhost::messages_displayed();
    EXPECT_NE(std::find(shown.begin(), shown.end(), r.told), shown.end());
  }
  EXPECT_EQ(message_count("YRL_HOLE_NOT_CIRCLE"), 0);
  // FRONT's top line 3 (y 10) shows the plane: its view's point not carried, refused.
  yrlhost::call_log_fail_on_call("VynPntTrfEval_v", 1);
  user("pick 77 3");
  EXPECT_NE(YrlFeatInfoSketchPlaneSelect(&h), 0);
  EXPECT_EQ(h.plane.line_item.id, 0);
  EXPECT_EQ(h.plane.plane.id, 0);
  // An end of the line not carried: asked again, and the line picked then is taken.
  yrlhost::call_log_fail_on_call("VynPntTrfEval_v", 2);
  user("pick 77 3");
  user("pick 77 3");
  ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&h), 0);
  EXPECT_EQ(h.plane.line_item.id, 3);
  EXPECT_NEAR(h.sketch.offset, 10, 1e-9);
  // A depth line (FRONT's side, line 2) is measured from the same point: not carried,
  // the pick fails.
  yrlhost::call_log_fail_on_call("VynPntTrfEval_v", 1);
  user("pick 77 2");
  EXPECT_NE(YrlFeatInfoExtentSelect(&h), 0);
  YrlFeatInfoEnd(&h);
  YrlFeatInfoEnd(&info);
}

// The picked circle in TOP places the hole: centre and diameter from the drawing.
TEST_F(HoleBuild, HolePickedInTop) {
  YrlFeatInfo info;
  block(info);
  YrlFeatInfo h;
  ASSERT_EQ(YrlFeatInfoBegin(&h, YRL_FEAT_HOLE), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlFeatInfoHoleProfileSelect(&h), 0);
  EXPECT_EQ(h.hole.view_id, 1);
  EXPECT_EQ(h.hole.circle_flag, 2);
  EXPECT_NEAR(h.hole.diameter, 2, 1e-12);
  EXPECT_EQ(h.sketch.count, 1);
  // Fault: a re-pick of a line overwrote the hole's selection and item before the line
  // was found to be no circle. The refused pick says so and leaves the hole, its
  // selection and the profile as they were.
  line_entity(6, {0, 90, 0}, {10, 90, 0});
  ASSERT_EQ(YrlViewSetupEntityAdd("TOP", 6), 0);
  user("pick 77 6");
  EXPECT_NE(YrlFeatInfoHoleProfileSelect(&h), 0);
  EXPECT_EQ(message_count("YRL_HOLE_NOT_CIRCLE"), 1);
  EXPECT_EQ(h.hole.item.id, 5);
  VynModelitem held{};
  ASSERT_EQ(VynSelectionModelitemGet(h.hole.selection, &held), 0);
  EXPECT_EQ(held.id, 5);
  EXPECT_EQ(h.hole.circle_flag, 2);
  EXPECT_NEAR(h.hole.diameter, 2, 1e-12);
  ASSERT_EQ(h.sketch.count, 1);
  EXPECT_EQ(h.sketch.entities[0].entity_id, 5);
  // Fault: a circle of no declared view was taken: the hole's view became -1, the good
  // pick was lost and every later page refused its picks. It is refused as a profile of
  // no view is, and the circle of TOP stays.
  arc_entity(7, {1, 0, 0}, {50, 50, 0}, 0, 6.283185307179586, 1);
  user("pick 77 7");
  EXPECT_NE(YrlFeatInfoHoleProfileSelect(&h), 0);
  EXPECT_EQ(message_count("One or more entities selected for the SKETCH (section) are NOT part of any view. "
                          "Reselect section profile."),
            1);
  EXPECT_EQ(h.hole.item.id, 5);
  EXPECT_EQ(h.hole.view_id, 1);
  ASSERT_EQ(VynSelectionModelitemGet(h.hole.selection, &held), 0);
  EXPECT_EQ(held.id, 5);
  h.sketch.found_plane = top10;
  h.sketch.use_found_plane = 1;
  h.extent = {YRL_DEPTH_THROUGH_ALL, 0, 0, {}, 0, {}, 0, 0, 0};
  ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
  const double pi = 3.141592653589793;
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
  expect_solid(1000 - 10 * pi, 7, lo, hi);
  YrlFeatInfoEnd(&h);
  YrlFeatInfoEnd(&info);
}

TEST_F(FeatureBuild, DatumPointsFromEntities) {
  const double pi = 3.141592653589793;
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  line_entity(2, {10.005, 0, 0}, {10, 5, 0});     // its start is within 0.01 of line 1's end
  arc_entity(3, {1, 0, 0}, {20, 0, 0}, 0, 2 * pi, 2);  // a full circle: its centre only
  point_entity(4, {30, 1, 0});                         // fault: a point entity was read as type 10
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_POINT), 0);
  std::vector<VynSelection> sels = selections({1, 2, 3, 4});
  ASSERT_EQ(YrlSketchDatumPointInfoSet(&info, 4, sels.data()), 0);
  release(sels);
  EXPECT_EQ(info.datum_point.view_id, 2);
  ASSERT_EQ(YrlFeatGetDatumPointsFromEntity(&info), 0);
  int n = 0;
  ASSERT_EQ(VynArraySizeGet(info.datum_point.points, &n), 0);
  const auto* pts = static_cast<const YrlDatumPoint*>(info.datum_point.points);
  std::vector<std::pair<double, double>> got;
  for (int i = 0; i < n; ++i) got.emplace_back(pts[i].point[0], pts[i].point[1]);
  const std::vector<std::pair<double, double>> want = {{0, 0}, {10, 0}, {10, 5}, {20, 0}, {30, 1}};
  EXPECT_EQ(got, want);
  YrlFeatInfoEnd(&info);
}


// Picks the host would not copy or keep leave the picks made before, whole: the datum
// point's entities (selections and items) and a profile (its selections, entity records
// and count). Each call of the copying refused in turn; whenever the failure is told,
// the picks made before are the ones kept.
TEST_F(FeatureBuild, PicksTheHostWouldNotKeepLeaveThePicksMadeBefore) {
  rectangle_drawing();
  auto kept_ids = [](VynArray selections, VynArray items) {
    std::string text;
    int n = -1, m = -1;
    EXPECT_EQ(VynArraySizeGet(selections, &n), 0);
    EXPECT_EQ(VynArraySizeGet(items, &m), 0);
    for (int i = 0; i < n; ++i) {
      VynModelitem item{};
      EXPECT_EQ(VynSelectionModelitemGet(static_cast<VynSelection*>(selections)[i], &item), 0);
      text += std::to_string(item.id) + " ";
    }
    text += "/";
    for (int i = 0; i < m; ++i) text += " " + std::to_string(static_cast<const VynModelitem*>(items)[i].id);
    return text;
  };
  auto profile_ids = [](const YrlSketchValInfo& sketch) {
    std::string text;
    for (int i = 0; i < sketch.count; ++i) {
      VynModelitem item{};
      EXPECT_EQ(VynSelectionModelitemGet(sketch.selections[i], &item), 0);
      text += std::to_string(item.id) + ":" + std::to_string(sketch.entities[i].entity_id) + " ";
    }
    return text;
  };
  const char* keys[] = {"VynArrayAlloc_v", "VynSelectionModelitemGet_v", "VynArrayObjectAdd_v", "VynSelectionCopy_v"};
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_POINT), 0);
  std::vector<VynSelection> first = selections({1, 2}), second = selections({3, 4, 2});
  ASSERT_EQ(YrlSketchDatumPointInfoSet(&info, 2, first.data()), 0);
  const std::string points_before = kept_ids(info.datum_point.selections, info.datum_point.items);
  ASSERT_EQ(points_before, "1 2 / 1 2");
  const std::string profile_before = profile_ids(info.sketch);
  int told = 0;
  for (const char* key : keys) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(n));
      const int before = message_count("The picked entities could not be kept; the points picked before stay.");
      yrlhost::call_log_refuse_call(key, n);
      const int status = YrlSketchDatumPointInfoSet(&info, 3, second.data());
      yrlhost::call_log_refuse_call(key, 1 << 30);
      if (message_count("The picked entities could not be kept; the points picked before stay.") == before) {
        // The refusal fell past the copying: the first picks again for the next key.
        ASSERT_EQ(YrlSketchDatumPointInfoSet(&info, 2, first.data()), 0);
        break;
      }
      ++told;
      EXPECT_NE(status, 0);
      EXPECT_EQ(kept_ids(info.datum_point.selections, info.datum_point.items), points_before);
      EXPECT_EQ(profile_ids(info.sketch), profile_before);
    }
  }
  EXPECT_GE(told, 8);
  YrlFeatInfoEnd(&info);

  // A profile: a copy refused leaves the profile as it was.
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2});
  const std::string before = profile_ids(info.sketch);
  ASSERT_EQ(before, "1:1 2:2 ");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    yrlhost::call_log_refuse_call("VynSelectionCopy_v", n);
    int result = 99;
    EXPECT_NE(YrlSketchProfileSet(&info, second.data(), 3, &result), 0);
    yrlhost::call_log_refuse_call("VynSelectionCopy_v", 1 << 30);
    EXPECT_EQ(info.sketch.count, 2);
    EXPECT_EQ(profile_ids(info.sketch), before);
  }
  YrlFeatInfoEnd(&info);
  release(first);
  release(second);
}

// The fix lines a run added are deleted at its end unless the user keeps them.
TEST_F(FeatureBuild, FixEntitiesErasedUnlessKept) {
  declare_view("FRONT", 2, 0, 0, {});
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
    VynSelection sel = nullptr;
    ASSERT_EQ(YrlSketchFixCreate(&info.draw, a, b, nullptr, &sel), 0);
    VynModelitem item{};
    ASSERT_EQ(VynSelectionModelitemGet(sel, &item), 0);
    VynSelectionFree(&sel);
    ASSERT_EQ(VynArrayObjectAdd(&info.fix_entities, -1, 1, &item), 0);
    info.keep_fix_entities = keep;
    YrlFeatInfoEnd(&info);
    EXPECT_EQ(yrlhost::stored_item_exists(drawing, 77, item.id), keep == 1);
  }
}

// Deleting with no feature deletes nothing and repaints nothing, but still deletes the
// created datum plane.
TEST_F(FeatureBuild, DeleteWithoutAFeatureStillDeletesTheCreatedPlane) {
  declare_view("FRONT", 2, 0, 0, {});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  size_t before = feature_count();
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &info.part.front, 4, &info.sketch.created_plane), 0);
  EXPECT_EQ(feature_count(), before + 1);
  int repaints = yrlhost::window_find(yrlhost::window_current())->repaints;
  YrlFeatInfoIncompleteFeatureDelete(&info);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  EXPECT_EQ(yrlhost::window_find(yrlhost::window_current())->repaints, repaints);
  YrlFeatInfoEnd(&info);
}

// A hole not flipped carries 34 in 1671/1689 after its redefinition, a flipped one -1.
// The flipped one runs up from a plane inside the block, so that it takes material.
TEST_F(HoleBuild, HoleDirectionValue) {
  YrlFeatInfo info;
  block(info);
  draw = info.draw;
  partinfo = info.part;
  VynModelitem top5{};
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &info.part.top, 5, &top5), 0);
  for (int flipped : {0, 1}) {
    SCOPED_TRACE(flipped);
    YrlFeatInfo h;
    hole(h, 4);
    if (flipped) h.sketch.found_plane = top5;
    h.direction_flipped = flipped;
    ASSERT_EQ(YrlFeatInfoFeatRegen(&h), 0);
    EXPECT_EQ(yrlhost::tree_value_read(h.tree, {1671, 1689}, VYN_VALUE_TYPE_INT).data.value.i, flipped ? -1 : 34);
    YrlFeatInfoIncompleteFeatureDelete(&h);
  }
  YrlFeatInfoEnd(&info);
}

// A hole the host refuses to build is not kept, and the user is told why through the
// application's messages: a hole running up out of the block does not intersect it; one
// wider than the model-size box is not built either.
TEST_F(HoleBuild, ARefusedHoleIsReportedAndNotKept) {
  YrlFeatInfo info;
  block(info);
  draw = info.draw;
  partinfo = info.part;
  struct Case {
    const char* name;
    int flipped;
    double diameter;
    const char* key;
  };
  const Case cases[] = {
      {"flipped out of the block", 1, 2, "YRL_FEAT_NO_INTERSECTION"},
      {"wider than the model-size box", 0, 3e6, "YRL_FEAT_BUILD_FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t features = feature_count();
    YrlFeatInfo h;
    hole(h, 4);
    h.direction_flipped = c.flipped;
    h.hole.diameter = c.diameter;
    EXPECT_NE(YrlFeatInfoFeatRegen(&h), 0);
    EXPECT_EQ(h.feature.id, 0);
    EXPECT_EQ(feature_count(), features);
    int shown = 0;
    for (const yrlhost::MessageRecord& r : yrlhost::message_log()) shown += r.key == c.key;
    EXPECT_EQ(shown, 1) << yrlhost::message_log_text();
    EXPECT_NEAR(solid().volume, 1000, 1e-6);
    YrlFeatInfoIncompleteFeatureDelete(&h);
    yrlhost::messages_testing_reset();
  }
  YrlFeatInfoEnd(&info);
}

// A profile that cannot be solved: the errors go to "<drawing>.ent", shown in the
// information window, and the feature is deleted.
TEST_F(FeatureBuild, UnsolvedSectionIsReported) {
  // The entity file is a Windows name in the current directory: drive C is a folder of
  // the test's own.
  yrltest::TempDir dir;
  ASSERT_TRUE(w32::w32_set_drive('C', dir.path().c_str()));
  ASSERT_TRUE(w32::w32_set_current_drive('C'));
  rectangle(0, 0, 10, 5);
  line_entity(4, {0, 5, 0}, {0, 1, 0});  // a gap
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  info.sketch.valid = 1;  // as if the user went on regardless
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 5, {}, 0, 0, 0};
  size_t before = feature_count();
  EXPECT_EQ(YrlFeatInfoFeatRegen(&info), -1);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(info.feature.id, 0);
  std::ifstream in(dir.file("drw0001.ent"));
  ASSERT_TRUE(in.good());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("The section was not solved successfully \n\n\n*** Errors of section solving and regenerating ***\n"
                       "__________________________________________________\n\nIndex   Entity ID       Error Message\n\n",
                       0),
            0u);
  EXPECT_NE(text.find("  0    "), std::string::npos);
  ASSERT_FALSE(yrlhost::info_windows_shown().empty());
  EXPECT_NE(yrlhost::info_windows_shown().back().file.find("drw0001.ent"), std::string::npos);
  // The report tells the window with the file where it lies and the lines the user reads.
  const std::vector<std::string>& events = yrlhost::host_events();
  EXPECT_NE(std::find_if(events.begin(), events.end(),
                         [&](const std::string& event) {
                           return event.starts_with("information window: " + dir.file("drw0001.ent") +
                                                    "\nThe section was not solved successfully\n");
                         }),
            events.end());
  YrlFeatInfoEnd(&info);
}

// The part preview: OK closes the accessory window, Cancel leaves it open.
TEST_F(FeatureBuild, PartPreviewWindow) {
  declare_view("FRONT", 2, 0, 0, {});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  size_t windows = yrlhost::window_ids().size();
  user("press okcancel OK");
  ASSERT_EQ(YrlFeatPartPreview(&info), 0);
  EXPECT_EQ(yrlhost::window_ids().size(), windows);
  user("press okcancel Cancel");
  ASSERT_EQ(YrlFeatPartPreviewSketchPlane(&info), 0);
  EXPECT_EQ(yrlhost::window_ids().size(), windows + 1);
  YrlFeatInfoEnd(&info);
}


// Fault: the fix-entity array was freed only when both fills succeeded. A feature
// command in a drawing without views stops at the error and frees what it made.
TEST_F(FeatureBuild, CommandWithoutViewsStopsAndFreesItsArray) {
  user("press error OK");
  EXPECT_EQ(YrlFeatureCreate(YRL_FEAT_EXTRUDE), -1);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlfeatdlg"));
  user("press error OK");
  YrlFeatInfo info;
  EXPECT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), -1);
  VynArray fixes = info.fix_entities;
  ASSERT_TRUE(yrlhost::host_array_is(fixes));
  YrlFeatInfoEnd(&info);
  EXPECT_FALSE(yrlhost::host_array_is(fixes));
  EXPECT_EQ(info.fix_entities, nullptr);
}


// A depth line parallel to the sketch-plane line: a reference surface when the part has
// one there, else the distance between the two lines.
TEST_F(HoleBuild, ParallelDepthLineFindsTheBlocksFace) {
  YrlFeatInfo first;
  block(first);
  line_entity(6, {-50, 100, 0}, {-40, 100, 0});  // TOP: FRONT's plane
  line_entity(7, {-50, 90, 0}, {-40, 90, 0});    // TOP: 10 behind it, the block's back face
  line_entity(8, {-50, 88, 0}, {-40, 88, 0});    // TOP: 12 behind it, nothing there
  declare_view("TOP", 1, 0, 100, {5, 6, 7, 8});
  struct Case {
    int line;
    int has_first;
    int found;
    double depth;
  };
  const Case cases[] = {{7, 1, 1, 10}, {8, 1, 0, 12}, {7, 0, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line * 10 + c.has_first);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    EXPECT_EQ(info.part.has_first_feature, 1);
    info.part.has_first_feature = c.has_first;
    profile(info, {1, 2, 3, 4});
    user("pick 77 6");
    ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
    user("pick 77 " + std::to_string(c.line));
    ASSERT_EQ(YrlFeatInfoExtentSelect(&info), 0);
    EXPECT_EQ(info.extent.parallel_ref, 1);
    EXPECT_EQ(info.extent.surface_found, c.found);
    EXPECT_NEAR(info.extent.depth, c.depth, 1e-9);
    if (c.found) {
      EXPECT_EQ(info.extent.reference.type, 5);
    }
    YrlFeatInfoEnd(&info);
  }
  YrlFeatInfoEnd(&first);
}


// The sketch rotation from a direction: folded angles; a dot product pushed past 1 by
// rounding (fault: acos gave NaN) counts as 1.
TEST(SketchRotation, FoldedAnglesAndRounding) {
  const double pi = 3.141592653589793;
  const double x[3] = {1, 0, 0};
  struct Case {
    double dir[3];
    double radians;
  };
  const Case cases[] = {
      {{1, 0, 0}, 0},
      {{0, 1, 0}, -pi / 2},
      {{-1, 0, 0}, 0},
      {{std::sqrt(0.5), std::sqrt(0.5), 0}, -pi / 4},
      {{1.0000000000000002, 0, 0}, 0},
      {{-1.0000000000000002, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    double m[4][4];
    double r = YrlSketchRotationFromDirection(c.dir, x, m);
    EXPECT_FALSE(std::isnan(r));
    EXPECT_NEAR(r, c.radians, 1e-7) << c.dir[0] << " " << c.dir[1];
    EXPECT_NEAR(m[0][0], std::cos(r), 1e-12);
  }
}

// A section view's profile is sketched on the datum plane through its cutting line.
TEST_F(FeatureBuild, SectionViewPlaneThroughTheCuttingLine) {
  section_view(0, 0);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {2});
  ASSERT_EQ(info.sketch.view_id, 10);
  EXPECT_EQ(YrlFeatInfoSketchReferencesGet(&info), VYN_TK_E_NOT_FOUND);  // no plane there yet
  VynModelitem plane{};
  ASSERT_EQ(YrlUtilOffsetPlaneCreate(part, &info.part.front, 5, &plane), 0);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  EXPECT_EQ(info.sketch.found_plane.id, plane.id);
  EXPECT_EQ(info.sketch.use_found_plane, 1);
  EXPECT_NEAR(info.sketch.rotation, -3.141592653589793 / 2, 1e-12);
  EXPECT_EQ(info.plane.ref_view_id, 1);
  YrlFeatInfoEnd(&info);
}


// The end face of a half turn about y lies in z = 0: a plane of the FRONT group.
// (The normal is compared within a tolerance; the kernel gives this one exactly.)
TEST_F(FeatureBuild, PlaneOrientationWithinATolerance) {
  rectangle(2, 0, 3, 4);
  line_entity(5, {0, 0, 0}, {0, 1, 0});
  line_entity(6, {200, 0, 0}, {200, 5, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  declare_view("RIGHT", 3, 200, 0, {6});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
  profile(info, {1, 2, 3, 4});
  info.sketch.found_plane = info.part.front;
  info.sketch.use_found_plane = 1;
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 180, {}, 0, 0, 0};
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  // The faces at the point (-2.5, 2, 0) on the end face in z = 0.
  const double point[3] = {-2.5, 2, 0};
  VynArray hits = nullptr;
  int n = 0;
  ASSERT_EQ(VynGeometryAtPointFind(part, point, &hits, &n), 0);
  int accepted = 0, planes = 0;
  for (int k = 0; k < n; ++k) {
    VynModelitem hit{};
    VynSelection sel = static_cast<VynSelection*>(hits)[k];
    if (VynSelectionModelitemGet(sel, &hit) == 0 && hit.type == 5) {
      ++planes;
      accepted += YrlSketchCheckSurfOrientation(&hit, 2, nullptr);
    }
    VynSelectionFree(&sel);
  }
  VynArrayFree(&hits);
  EXPECT_GE(planes, 1);
  EXPECT_EQ(accepted, 1);
  YrlFeatInfoEnd(&info);
}


// Records built from the drawing: a semicircle whose first axis points up runs from 90 to
// 270 degrees (fault: absolute angles summing to 2 pi made it a circle), lines keep their
// ends, and a full circle keeps its centre and radius.
TEST_F(FeatureBuild, RecordsFromDrawingEntities) {
  const double pi = 3.141592653589793;
  arc_entity(1, {0, 1, 0}, {5, 5, 0}, 0, pi, 2);
  line_entity(2, {5, 3, 0}, {5, 7, 0});
  arc_entity(3, {1, 0, 0}, {20, 5, 0}, 0, 2 * pi, 3);
  declare_view("FRONT", 2, 0, 0, {1, 2, 3});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3});
  const YrlSketchEntity* e = info.sketch.entities;
  EXPECT_NEAR(e[0].start_angle, pi / 2, 1e-12);
  EXPECT_NEAR(e[0].end_angle, 3 * pi / 2, 1e-12);
  EXPECT_EQ(IsYrlSketchEntityCircle(&e[0]), 0);
  EXPECT_NEAR(e[0].start[1], 7, 1e-12);
  EXPECT_NEAR(e[0].end[1], 3, 1e-12);
  EXPECT_EQ(e[1].curve_type, 2);
  EXPECT_EQ(e[1].entity_id, 2);
  EXPECT_EQ(IsYrlSketchEntityCircle(&e[2]), 1);
  EXPECT_NEAR(e[2].centre[0], 20, 1e-12);
  EXPECT_NEAR(e[2].radius, 3, 1e-12);
  // The semicircle and its diameter close; the circle is a loop of its own.
  EXPECT_EQ(info.sketch.valid, 1);
  EXPECT_EQ(info.sketch.loop_count, 1);
  YrlFeatInfoEnd(&info);
}


// The profile pick in the selection dialog: it opens on chain picks, so one pick of a
// rectangle's line takes the rectangle; a pick across two views is refused.
TEST_F(FeatureBuild, ProfilePickInTheSelectionDialog) {
  rectangle(0, 0, 10, 5);
  line_entity(5, {0, 100, 0}, {10, 100, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  declare_view("TOP", 1, 0, 100, {5});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  user("press yrlselobj Add");
  user("pick 77 1");
  user("press yrlselobj Close");
  ASSERT_EQ(YrlSketchSelect(&info, &info.draw, &info.sketch), 0);
  EXPECT_EQ(info.sketch.count, 4);
  EXPECT_EQ(info.sketch.view_id, 2);
  EXPECT_STREQ(info.sketch.view_name, "FRONT");
  EXPECT_EQ(info.sketch.valid, 1);
  // The dialog starts with the current profile; a line of TOP added to it is refused.
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 5");
  user("press yrlselobj Close");
  EXPECT_EQ(YrlSketchSelect(&info, &info.draw, &info.sketch), -1);
  bool refused = false;
  for (const yrlhost::MessageRecord& m : yrlhost::message_log()) {
    refused |= m.values.size() == 1 &&
               m.values[0] == "Selected section profile entities are not from the same view. Reselect section profile.";
  }
  EXPECT_TRUE(refused);
  YrlFeatInfoEnd(&info);
}

// Plane normals compared with a view's normal within a tolerance: a computed normal that
// is 1e-15 off the axis (as rounding leaves one) still faces the view; an exact +-1
// comparison refused it. A tilted plane does not.
TEST_F(FeatureBuild, PlaneNormalsFaceTheViewWithinATolerance) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  declare_view("FRONT", 2, 0, 0, {1});
  // Each plane's frame: e1, e2, and e3 = e1 x e2, its normal.
  struct Case {
    const char* frame;
    int accepted;
  } cases[] = {
      {"1 0 0 0 1 0 0 0 1", 1},
      {"0 1 0 1 0 0 0 0 -1", 1},
      {"1 0 -1e-15 0 1 0 1e-15 0 1", 1},
      {"1 0 0 0 1 1e-15 0 -1e-15 1", 1},
      {"0.6 0 -0.8 0 1 0 0.8 0 0.6", 0},
      {"0 1 0 0 0 1 1 0 0", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"yrlhost-model 1", "type part", "name SKEWED", "units INCH",
                                      "feature 1 923 0 1 DTM1",
                                      std::string("plane 2 0 0 5 ") + c.frame, "extdata 0", "end"};
    std::string error;
    VynMdl skewed = yrlhost::host_model_read(lines, "SKEWED.prt", error);
    ASSERT_NE(skewed, nullptr) << error;
    yrlhost::host_model_make_current(drawing);  // the views are the drawing's
    VynModelitem surface = surface_of(skewed, "DTM1");
    ASSERT_GE(surface.id, 1) << c.frame;
    EXPECT_EQ(YrlSketchCheckSurfOrientation(&surface, 2, nullptr), c.accepted) << c.frame;
    yrlhost::host_model_erase(skewed);
  }
}

// The feature's name: an empty name in the record is filled from the host (the default
// name, as the new feature has none of its own); a name the user gave is given to it.
TEST_F(FeatureBuild, FeatureNameFromTheHostOrGiven) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(build_block(info));
  ASSERT_EQ(info.name[0], 0);
  VynName host_name{};
  ASSERT_NE(VynModelitemNameGet(&info.feature, host_name), 0);
  ASSERT_EQ(YrlFeatInfoFeatNameUpdate(&info), 0);
  ASSERT_EQ(VynModelitemDefaultnameGet(&info.feature, host_name), 0);
  EXPECT_NE(info.name[0], 0);
  EXPECT_EQ(std::u16string(info.name), std::u16string(host_name));
  const std::u16string given = u"BLOCK_A";
  std::copy(given.begin(), given.end(), info.name);
  info.name[given.size()] = 0;
  ASSERT_EQ(YrlFeatInfoFeatNameUpdate(&info), 0);
  ASSERT_EQ(VynModelitemNameGet(&info.feature, host_name), 0);
  EXPECT_EQ(std::u16string(host_name), given);
  YrlFeatInfoEnd(&info);
}

// The sketched-datum preview: nothing without a sketch plane or with an invalid profile;
// built once, later calls leave it; deleted it leaves the part as it was.
TEST_F(FeatureBuild, SketchedDatumPreviewIsBuiltOnce) {
  rectangle(0, 0, 10, 5);
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_DATUM_CURVE), 0);
  profile(info, {1, 2, 3, 4});
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  const size_t before = feature_count();
  EXPECT_EQ(YrlSketchedDatumPreviewFeatCreate(&info), 0);  // no sketch plane yet
  EXPECT_LT(info.preview.id, 1);
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
  info.sketch.valid = 0;
  EXPECT_EQ(YrlSketchedDatumPreviewFeatCreate(&info), 0);  // an invalid profile
  EXPECT_LT(info.preview.id, 1);
  info.sketch.valid = 1;
  ASSERT_EQ(YrlSketchedDatumPreviewFeatCreate(&info), 0);
  const int preview = info.preview.id;
  EXPECT_GE(preview, 1);
  EXPECT_EQ(feature_count(), before + 1);
  EXPECT_EQ(YrlSketchedDatumPreviewFeatCreate(&info), 0);
  EXPECT_EQ(info.preview.id, preview);
  EXPECT_EQ(feature_count(), before + 1);
  YrlSketchedDatumPreviewFeatDelete(&info);
  EXPECT_LT(info.preview.id, 1);
  EXPECT_EQ(feature_count(), before);
  YrlFeatInfoEnd(&info);
}

// The surface under an inclined depth line, looked for by a later feature's run on the
// built block: the block's bottom face lies where the profile's first line meets the
// line's depth (12.5); a line beyond the block (32.5 and more) finds nothing. Fault: the
// run that redefines the block found the block's own face, a depth it cannot be built up
// to; its own faces are not taken. The host refusing to say whose the face is (it may be
// the run's own) or to read it ends the look with its status, which is not "none there".
TEST_F(FeatureBuild, InclinedDepthLineFindsTheFaceAtItsDepth) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(build_block(info));
  YrlFeatInfo later = info;
  later.feature = VynFeature{};
  const double p[3] = {0, 0, 0};
  struct Case {
    YrlFeatInfo* run;
    double a[3], b[3];
    const char* refused;
    int status, found;
  } cases[] = {
      {&later, {0, 10, 0}, {20, 20, 0}, nullptr, 0, 1},
      {&later, {0, 30, 0}, {20, 40, 0}, nullptr, VYN_TK_E_NOT_FOUND, 0},
      {&info, {0, 10, 0}, {20, 20, 0}, nullptr, VYN_TK_E_NOT_FOUND, 0},
      {&info, {0, 10, 0}, {20, 20, 0}, "VynGeomitemFeatureGet_v", VYN_TK_GENERAL_ERROR, 0},
      {&later, {0, 10, 0}, {20, 20, 0}, "VynSelectionModelitemGet_v", VYN_TK_GENERAL_ERROR, 0},
      {&later, {0, 10, 0}, {20, 20, 0}, "VynGeometryAtPointFind_v", VYN_TK_GENERAL_ERROR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused ? c.refused : "");
    if (c.refused) yrlhost::call_log_refuse_call(c.refused, 1);
    VynModelitem item{};
    int found = -1;
    EXPECT_EQ(YrlSketchIncSurfFindForPoint(c.run, 2, p, c.a, c.b, &item, &found), c.status) << c.a[1];
    EXPECT_EQ(found, c.found) << c.a[1];
    if (!c.found) continue;
    ASSERT_EQ(item.type, 5);
    VynGeomitemdata* data = nullptr;
    ASSERT_EQ(VynGeomitemdataGet(&item, &data), 0);
    const double* n = data->data.p_surface_data->shape.plane.e3;
    EXPECT_NEAR(std::fabs(n[1]), 1, 1e-9);  // the face in y = 0
    VynGeomitemdataFree(&data);
  }
  YrlFeatInfoEnd(&info);
}

// The search from a profile whose view does not share its axes with the depth line's: a
// block drawn in TOP (lines 1 to 5, x 0 to 10, z 0 to 20, its front right corner
// chamfered from x 10, z 14 to x 4, z 20), 5 high; a profile in RIGHT (lines 8 to 11, z 15
// to 17, y 1 to 3) whose depth is TOP's chamfer line, seen from the vertical sketch-plane
// lines of TOP. The profile's first line (z 16) meets the chamfer at x 8. Fault: the
// profile's height in RIGHT (y 1) was read as its place along TOP's y, which is the model's
// z: the line was followed to x 25, past the block, and no face was found.
TEST_F(FeatureBuild, InclinedDepthLineSeenInAViewOfOtherAxes) {
  const double corners[5][2] = {{0, 100}, {10, 100}, {10, 86}, {4, 80}, {0, 80}};
  for (int i = 0; i < 5; ++i)
    line_entity(i + 1, {corners[i][0], corners[i][1], 0}, {corners[(i + 1) % 5][0], corners[(i + 1) % 5][1], 0});
  line_entity(6, {0, 0, 0}, {10, 0, 0});   // FRONT: the underside
  line_entity(7, {12, 0, 0}, {12, 5, 0});  // the height
  const double profile_corners[4][2] = {{35, 1}, {33, 1}, {33, 3}, {35, 3}};
  for (int i = 0; i < 4; ++i)
    line_entity(i + 8, {profile_corners[i][0], profile_corners[i][1], 0},
                {profile_corners[(i + 1) % 4][0], profile_corners[(i + 1) % 4][1], 0});
  declare_view("TOP", 1, 0, 100, {1, 2, 3, 4, 5});
  declare_view("FRONT", 2, 0, 0, {6, 7});
  declare_view("RIGHT", 3, 50, 0, {8, 9, 10, 11});
  YrlFeatInfo block;
  ASSERT_NO_FATAL_FAILURE(build_extrusion(block, {1, 2, 3, 4, 5}, 6, 7));
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 20};
  expect_solid((200 - 18) * 5, 7, lo, hi);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {8, 9, 10, 11});
  info.plane.ref_view_id = 1;
  const double p[3] = {0, 100, 0}, a[3] = {10, 86, 0}, b[3] = {4, 80, 0};
  VynModelitem item{};
  int found = -1;
  EXPECT_EQ(YrlSketchIncSurfFindForPoint(&info, 1, p, a, b, &item, &found), 0);
  ASSERT_EQ(found, 1);
  VynGeomitemdata* data = nullptr;
  ASSERT_EQ(VynGeomitemdataGet(&item, &data), 0);
  const double* n = data->data.p_surface_data->shape.plane.e3;
  EXPECT_NEAR(std::fabs(n[0]), std::sqrt(0.5), 1e-9);  // the chamfer
  EXPECT_NEAR(std::fabs(n[2]), std::sqrt(0.5), 1e-9);
  VynGeomitemdataFree(&data);
  YrlFeatInfoEnd(&info);
  YrlFeatInfoEnd(&block);
}

// The search from a TOP profile whose depth line is the wedge's slope seen from the front
// or from behind: the profile's first line (x 8, z 4 to 6) meets the slope at y 6. REAR
// draws x to the left, the origin's image at its lower right (60, 0): x 8 stands at sheet
// x 52 there, and a search that read it at 68 followed the slope past the wedge.
TEST_F(FeatureBuild, InclinedDepthLineFromTheFrontAndFromBehind) {
  ASSERT_NO_FATAL_FAILURE(wedge_built());
  const double corners[4][2] = {{7, 94}, {9, 94}, {9, 96}, {7, 96}};
  for (int i = 0; i < 4; ++i) {
    line_entity(i + 7, {corners[i][0], corners[i][1], 0}, {corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0});
    ASSERT_EQ(YrlViewSetupEntityAdd("TOP", i + 7), 0);
  }
  // REAR: the wedge's outline, x 10 at sheet x 50.
  const double rear[4][2] = {{50, 0}, {60, 0}, {60, 10}, {50, 5}};
  for (int i = 0; i < 4; ++i)
    line_entity(i + 11, {rear[i][0], rear[i][1], 0}, {rear[(i + 1) % 4][0], rear[(i + 1) % 4][1], 0});
  declare_view("REAR", 5, 50, 10, {11, 12, 13, 14});
  struct Case {
    int view;
    double p[3], a[3], b[3];
  } cases[] = {
      {2, {0, 0, 0}, {10, 5, 0}, {0, 10, 0}},    // FRONT's slope
      {5, {60, 0, 0}, {50, 5, 0}, {60, 10, 0}},  // REAR's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {7, 8, 9, 10});
    info.plane.ref_view_id = c.view;
    VynModelitem item{};
    int found = -1;
    EXPECT_EQ(YrlSketchIncSurfFindForPoint(&info, 2, c.p, c.a, c.b, &item, &found), 0);
    ASSERT_EQ(found, 1);
    VynGeomitemdata* data = nullptr;
    ASSERT_EQ(VynGeomitemdataGet(&item, &data), 0);
    const double* n = data->data.p_surface_data->shape.plane.e3;
    EXPECT_NEAR(std::fabs(n[0]), 1 / std::sqrt(5.0), 1e-9);  // the slope
    EXPECT_NEAR(std::fabs(n[1]), 2 / std::sqrt(5.0), 1e-9);
    VynGeomitemdataFree(&data);
    YrlFeatInfoEnd(&info);
  }
}

// The same search on the block drawn at the drawing's scale: at 1, and at 2 with the
// block drawn twice its size. The depth line falls from 28 to 12 across the 20 of the
// sketch-plane line's run: at the middle of FRONT's bottom edge (x 5) it stands 24 deep,
// on the block's bottom face. Fault: the profile's points, already in the sheet's frame,
// were carried by the view's transform a second time: at 2 the edge's middle was read
// at x 2.5, 26 deep, beyond the block, and no face was found.
TEST_F(FeatureBuild, InclinedDepthLineFindsTheFaceAtADrawingScale) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", scale), 0);
    rectangle(0, 0, 10 * scale, 5 * scale);
    line_entity(5, {0, 100 * scale, 0}, {10 * scale, 100 * scale, 0});
    line_entity(6, {20 * scale, 100 * scale, 0}, {20 * scale, 125 * scale, 0});
    declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4});
    declare_view("TOP", 1, 0, 100 * scale, {5, 6});
    YrlFeatInfo info;
    ASSERT_NO_FATAL_FAILURE(build_from_front(info));
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 25};
    expect_solid(1250, 6, lo, hi);
    const double p[3] = {0, 0, 0}, a[3] = {0, 28, 0}, b[3] = {20, 12, 0};
    VynModelitem item{};
    int found = -1;
    YrlFeatInfo later = info;  // a later feature's run: the block's faces are not its own
    later.feature = VynFeature{};
    EXPECT_EQ(YrlSketchIncSurfFindForPoint(&later, 2, p, a, b, &item, &found), 0);
    EXPECT_EQ(found, 1);
    if (found == 1) {
      ASSERT_EQ(item.type, 5);
      VynGeomitemdata* data = nullptr;
      ASSERT_EQ(VynGeomitemdataGet(&item, &data), 0);
      EXPECT_NEAR(std::fabs(data->data.p_surface_data->shape.plane.e3[1]), 1, 1e-9);  // the face in y = 0
      VynGeomitemdataFree(&data);
    }
    YrlFeatInfoIncompleteFeatureDelete(&info);  // an empty part for the next scale
    YrlFeatInfoEnd(&info);
  }
}

// The view-info record of a section view names its cutting line as a model item; another
// view id, or one without a record, gives -1.
TEST_F(FeatureBuild, ViewInfoOfASectionView) {
  section_view(40, 2);
  YrlViewInfo view{};
  ASSERT_EQ(YrlViewInfoFill(drawing, 10, &view), 0);
  EXPECT_EQ(view.view_id, 10);
  EXPECT_EQ(view.kind, 2);
  EXPECT_STREQ(view.name, "A-A");
  EXPECT_EQ(view.ref_point[0], 40);
  EXPECT_EQ(view.cut_plane.id, 1);
  EXPECT_EQ(view.cut_plane.type, 77);
  EXPECT_EQ(view.cut_plane.owner, drawing);
  EXPECT_EQ(view.vpr.id, 0);
  EXPECT_EQ(view.rotation_matrix[0][0], 1);
  EXPECT_EQ(YrlViewInfoFill(drawing, 11, &view), -1);
  EXPECT_EQ(YrlViewInfoFill(drawing, 10, nullptr), 0);
}

// Points of a turned view are turned back about the pivot; an orthographic view's stay.
TEST_F(FeatureBuild, AuxPointDeRotate) {
  section_view(40, 2);
  YrlViewInfo view{};
  ASSERT_EQ(YrlViewInfoFill(drawing, 10, &view), 0);
  const double across[3] = {0, 1, 0}, axis[3] = {1, 0, 0};
  YrlSketchRotationFromDirection(across, axis, view.rotation_matrix);  // -90 degrees
  const double pivot[3] = {1, 1, 0};
  struct Case {
    int view_id;
    double in[3], out[3];
  } cases[] = {
      {10, {3, 1, 0}, {1, -1, 0}},  // a quarter turn clockwise about (1, 1)
      {10, {1, 1, 7}, {1, 1, 7}},   // the pivot stays; z is not touched
      {1, {3, 1, 0}, {3, 1, 0}},    // TOP is not turned
  };
  for (const Case& c : cases) {
    double p[3] = {c.in[0], c.in[1], c.in[2]};
    ASSERT_EQ(YrlSketchAuxPointDeRotate(&view, c.view_id, nullptr, pivot, p), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.out[k], 1e-12) << c.view_id << " " << k;
  }
  double p[3] = {0, 0, 0};
  EXPECT_EQ(YrlSketchAuxPointDeRotate(nullptr, 10, nullptr, pivot, p), VYN_TK_BAD_INPUTS);
}

// A revolve's sketch plane from a circle in TOP: the line across the circle's centre,
// at right angles to the way from FRONT to TOP. Through TOP's point it is FRONT's own
// plane; 3 off it a datum plane is made. Other features refuse the circle.
TEST_F(FeatureBuild, RevolvePlaneFromACircle) {
  const double pi = 3.141592653589793;
  rectangle(2, 0, 3, 4);
  line_entity(5, {0, 0, 0}, {0, 1, 0});
  arc_entity(6, {1, 0, 0}, {0, 100, 0}, 0, 2 * pi, 3);
  arc_entity(7, {1, 0, 0}, {0, 97, 0}, 0, 2 * pi, 3);
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  declare_view("TOP", 1, 0, 100, {6, 7});
  struct Case {
    int circle;
    double offset;
    bool created;
  } cases[] = {{6, 0, false}, {7, 3, true}};
  for (const Case& c : cases) {
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_REVOLVE), 0);
    user("pick 77 5");
    ASSERT_EQ(YrlSketchRevAxisSelect(&info), 0);
    profile(info, {1, 2, 3, 4});
    user("pick 77 " + std::to_string(c.circle));
    ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0) << c.circle << yrlhost::message_log_text();
    EXPECT_NEAR(info.sketch.offset, c.offset, 1e-9) << c.circle;
    EXPECT_EQ(info.plane.ref_view_id, 1);
    EXPECT_EQ(info.plane.line_item.id, c.circle);
    if (c.created) {
      EXPECT_GE(info.sketch.created_plane.id, 1);
      EXPECT_EQ(info.sketch.use_found_plane, 0);
    } else {
      EXPECT_EQ(info.sketch.found_plane.id, info.part.front.id);
      EXPECT_EQ(info.sketch.created_plane.id, 0);
    }
    YrlFeatInfoIncompleteFeatureDelete(&info);
    YrlFeatInfoEnd(&info);
  }
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4});
  for (int i = 0; i < 3; ++i) user("pick 77 6");
  EXPECT_EQ(YrlFeatInfoSketchPlaneSelect(&info), -1);
  EXPECT_EQ(message_count("Arc or Entity is allowed only for Revolve feature"), 3);
  EXPECT_EQ(info.sketch.created_plane.id, 0);
  YrlFeatInfoEnd(&info);
}

// The automatic sketch plane of a section profile: its cutting line stands for the pick.
// Without a plane there, one is made off FRONT on the cutting line's side (5 towards +z);
// with it there, it is found. Either way the sketch turns by -90 degrees.
TEST_F(FeatureBuild, SectionProfileAutomaticPlane) {
  section_view(0, 0);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {2});
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&info), 0);
  ASSERT_GE(info.sketch.created_plane.id, 1);
  EXPECT_EQ(info.sketch.use_found_plane, 0);
  EXPECT_NEAR(info.sketch.offset, 5, 1e-9);
  EXPECT_EQ(info.plane.ref_view_id, 1);
  EXPECT_EQ(info.plane.line_item.id, 1);
  EXPECT_NEAR(info.sketch.rotation, -3.141592653589793 / 2, 1e-12);
  const VynModelitem created = info.sketch.created_plane;
  // The plane made is the one a second run finds through the cutting line.
  YrlFeatInfo again;
  ASSERT_EQ(YrlFeatInfoBegin(&again, YRL_FEAT_EXTRUDE), 0);
  profile(again, {2});
  ASSERT_EQ(YrlFeatInfoSketchPlaneAutoSelect(&again), 0);
  EXPECT_EQ(again.sketch.use_found_plane, 1);
  EXPECT_EQ(again.sketch.found_plane.id, created.id);
  EXPECT_EQ(again.sketch.created_plane.id, 0);
  EXPECT_NEAR(again.sketch.rotation, -3.141592653589793 / 2, 1e-12);
  YrlFeatInfoEnd(&again);
  YrlFeatInfoEnd(&info);
}

// A run of feature type 0 runs as an extrude: a protrusion, the extrude's wizard, and a
// build that makes an extrusion of the profile.
TEST_F(FeatureBuild, TypeZeroRunsAsAnExtrude) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info, 0));
  EXPECT_EQ(info.type, YRL_FEAT_EXTRUDE);
  EXPECT_EQ(info.sub_type, YRL_FEAT_PROTRUSION);
  YrlExtDlgInfo dlg{};
  dlg.info = &info;
  ASSERT_EQ(YrlExtDlgFeatElemCompsSet(&dlg), 0);
  EXPECT_STREQ(dlg.title, "Extrude Feature");
  info.extent.depth_type = YRL_DEPTH_BLIND;
  info.extent.depth = 4;
  ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 5, 4};
  expect_solid(200, 6, lo, hi);
  YrlFeatInfoEnd(&info);
}

// A section view's profile is built on the plane through its cutting line, drawn as that
// plane's own default view draws it, and where the view puts it: its view-reference
// point, when it has one, stands for the end of the cutting line that the view draws
// first, in the cutting view's reference plane; without one, the corner of the section's
// outline that stands for that end, on the side the part reaches from the line along the
// cutting view's normal. Worked out for each kind of section, the rectangle 10 wide and 5
// high drawn at (50, 0) - (60, 5), 10 deep along the plane's normal:
// - a line along x in TOP (z = 5, read as FRONT: up is +y, TOP's normal): lower left at
//   the line's left end (0, 0, 5), the block x 0 to 10, y 0 to 5, z 5 to 15; the same
//   drawn the other way round (z = 10); a half disc, whose arc takes the view's turn
//   too (left unturned, it would not meet its turned diameter and not solve);
// - the view-reference line's end (45, 0) standing for that end: x 5 to 15;
// - a line along z in TOP (x = 3, read as RIGHT: right is -z, up +y): lower left at the
//   line's end drawn leftmost, z 15, the block z 5 to 15, x 3 to 13;
// - a line along x in FRONT (y = 5, read as TOP: up is -z, FRONT's normal +z points
//   down): upper left at the line's left end (0, 5, 0), the block z 0 to 5, y 5 to 15.
//   Fault: anchored at its lower left as the other kinds are, it stood at z -5 to 0,
//   behind the part;
// - a vertical line in RIGHT (z = 5, read as FRONT: RIGHT's normal +x points right):
//   lower left at the line's lowest end (0, 0, 5), the block x 0 to 10, z 5 to 15;
// - a horizontal line in RIGHT (y = 5, read as TOP, drawn upright: its lowest end is
//   z 10): lower left there, the block z 5 to 10, y 5 to 15;
// - the rectangle picked from its top line (View Setup stores that line's corner (50, 5)
//   as the view's point). Fault: the block moved down by the rectangle's height; the
//   outline as a whole, not the first pick, places it;
// - a cutting line drawn in a phantom font 4 past TOP's edges at both ends, as drawings
//   draw it: read from where it meets the edges' box (x 0), the block x 0 to 10 as
//   along x in TOP. Fault: its own end stood for the outline's corner, and the block
//   stood 4 to the left, at x -4 to 6.
TEST_F(FeatureBuild, SectionViewProfileBuildsWhereItsCuttingLineIs) {
  const double pi = 3.141592653589793;
  struct Case {
    const char* name;
    int cut;
    bool half_disc;
    int vpr;
    double stored_y;  // the view's stored reference point (50, stored_y)
    double volume;
    int faces;
    double lo[3], hi[3];
  } cases[] = {
      {"along x in TOP", 1, false, 0, 0, 500, 6, {0, 0, 5}, {10, 5, 15}},
      {"half disc", 1, true, 0, 0, 25 * pi / 2 * 10, 4, {0, 0, 5}, {10, 5, 15}},
      {"drawn the other way", 10, false, 0, 0, 500, 6, {0, 0, 10}, {10, 5, 20}},
      {"view-reference point", 1, false, 9, 0, 500, 6, {5, 0, 5}, {15, 5, 15}},
      {"along z in TOP", 7, false, 0, 0, 500, 6, {3, 0, 5}, {13, 5, 15}},
      {"along x in FRONT", 8, false, 0, 0, 500, 6, {0, 5, 0}, {10, 15, 5}},
      {"vertical in RIGHT", 11, false, 0, 0, 500, 6, {0, 0, 5}, {10, 5, 15}},
      {"horizontal in RIGHT", 12, false, 0, 0, 500, 6, {0, 5, 5}, {10, 15, 10}},
      {"picked from its top line", 1, false, 0, 5, 500, 6, {0, 0, 5}, {10, 5, 15}},
      {"past the edges, phantom", 13, false, 0, 0, 500, 6, {0, 0, 5}, {10, 5, 15}},
  };
  section_view(0, 0);
  for (int id = 3; id <= 6; ++id) line_entity(id, {50, 0, 0}, {60, 0, 0});  // the profile: drawn by each row
  line_entity(7, {3, 95, 0}, {3, 85, 0});
  line_entity(8, {0, 5, 0}, {10, 5, 0});
  line_entity(9, {45, 0, 0}, {45, 5, 0});
  line_entity(10, {10, 90, 0}, {0, 90, 0});
  line_entity(11, {125, 0, 0}, {125, 10, 0});
  line_entity(12, {120, 5, 0}, {130, 5, 0});
  line_entity(13, {-4, 95, 0}, {14, 95, 0}, yrlhost::EntityFont::phantom);  // overshooting
  declare_view("TOP", 1, 0, 100, {1, 7, 10, 13});
  declare_view("FRONT", 2, 0, 0, {8});
  declare_view("RIGHT", 3, 130, 0, {11, 12});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ids;
    if (c.half_disc) {
      line_entity(3, {50, 0, 0}, {60, 0, 0});
      arc_entity(4, {1, 0, 0}, {55, 0, 0}, 0, pi, 5);
      ids = {3, 4};
    } else {
      line_entity(3, {50, 0, 0}, {60, 0, 0});
      line_entity(4, {60, 0, 0}, {60, 5, 0});
      line_entity(5, {60, 5, 0}, {50, 5, 0});
      line_entity(6, {50, 5, 0}, {50, 0, 0});
      ids = {3, 4, 5, 6};
    }
    std::vector<int> members = ids;
    members.push_back(2);
    if (c.vpr > 0) members.push_back(c.vpr);
    declare_view("A-A", 10, 50, c.stored_y, members, 2, c.cut);
    if (c.vpr > 0) {  // its end (45, 0) picked
      YrlViewData view{};
      ASSERT_EQ(YrlViewDataRead("A-A", &view), 0);
      view.vpr_id = c.vpr;
      view.vpr_point[0] = 45;
      ASSERT_EQ(YrlViewDataWrite("A-A", view), 0);
    }
    yrlhost::call_log_clear();
    expect_blind_from_auto_plane(ids, 10, c.volume, c.faces, c.lo, c.hi);
    // A section view sets no references of its own: none is projected.
    EXPECT_EQ(calls_of("VynSectionEntityFromProjection_v"), 0);
  }
}

// Fault: a point, the view's reference point or an arc's axis that the host would not
// carry into the section was taken as it stood (as 0, or whatever stood in memory): the
// mounting plate's boss was built many times its size, a profile of a view drawn away
// from the sheet's origin stood where the origin is, and the run went on as if the
// feature were built. Whichever of the carries fails, the build of a half disc (an arc
// on a line, FRONT drawn at (100, 50)) either gives the one right half cylinder or fails
// and leaves nothing.
TEST_F(FeatureBuild, AProfileTheHostCannotCarryBuildsNothing) {
  const double pi = 3.141592653589793;
  line_entity(1, {103, 52, 0}, {107, 52, 0});
  arc_entity(2, {1, 0, 0}, {105, 52, 0}, 0, pi, 2);
  line_entity(5, {100, 150, 0}, {110, 150, 0});
  declare_view("FRONT", 2, 100, 50, {1, 2});
  declare_view("TOP", 1, 100, 150, {5});
  int failed = 0;
  for (const char* key : {"VynPntTrfEval_v", "VynVectorTrfEval_v"}) {
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(n));
      YrlFeatInfo info;
      ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
      ASSERT_NO_FATAL_FAILURE(profile_on_top_line(info, {1, 2}));
      ASSERT_EQ(info.sketch.valid, 1);
      info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 4, {}, 0, 0, 0};
      yrlhost::call_log_fail_on_call(key, n);
      const int status = YrlFeatInfoFeatRegen(&info);
      yrlhost::call_log_fail_on_call(key, 1000000);  // no failure left for what follows
      if (status == 0) {
        const yrlhost::geom::SolidSummary s = solid();
        EXPECT_NEAR(s.volume, 2 * pi * 4, 1e-6);
        EXPECT_NEAR(s.box.min[0], 3, 1e-6);
        EXPECT_NEAR(s.box.max[0], 7, 1e-6);
        EXPECT_NEAR(s.box.min[1], 2, 1e-6);
        EXPECT_NEAR(s.box.max[1], 4, 1e-6);
      } else {
        ++failed;
        EXPECT_EQ(info.feature.id, 0);
        EXPECT_EQ(solid().volume, 0);
      }
      YrlFeatInfoIncompleteFeatureDelete(&info);
      YrlFeatInfoEnd(&info);
    }
  }
  EXPECT_GE(failed, 1);  // some carry of the section's own points did fail the build
}

// Fault: a build that failed before the host was asked to create the feature (the part
// could not be named to it) said nothing: OK stayed off without a word. The user is told
// the feature was not built.
TEST_F(FeatureBuild, ABuildThatCannotNameThePartIsTold) {
  YrlFeatInfo info;
  ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 4, {}, 0, 0, 0};
  const size_t before = feature_count();
  yrlhost::call_log_fail_on_call("VynMdlToModelitem_v", 1);
  EXPECT_NE(YrlFeatInfoFeatRegen(&info), 0);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(message_count("YRL_FEAT_BUILD_FAILED"), 1);
  YrlFeatInfoEnd(&info);
}

// Fault: an element of the feature's tree the host would not allocate or add was passed
// over, and the feature was built without it and reported built. Nothing is built, and
// the user is told. (The first calls of each key all fall in the tree's build.)
TEST_F(FeatureBuild, ATreeElementTheHostRefusesBuildsNothingAndIsTold) {
  for (const char* key : {"VynElementAlloc_v", "VynElemtreeElementAdd_v", "VynValueAlloc_v"}) {
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(n));
      YrlFeatInfo info;
      ASSERT_NO_FATAL_FAILURE(profile_and_plane(info));
      info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 4, {}, 0, 0, 0};
      const size_t before = feature_count();
      const size_t told = message_count("YRL_FEAT_BUILD_FAILED");
      yrlhost::call_log_fail_on_call(key, n);
      EXPECT_NE(YrlFeatInfoFeatRegen(&info), 0);
      yrlhost::call_log_fail_on_call(key, 1 << 30);
      EXPECT_EQ(feature_count(), before);
      EXPECT_EQ(message_count("YRL_FEAT_BUILD_FAILED"), told + 1);
      YrlFeatInfoEnd(&info);
    }
  }
}

// A profile the rules refuse builds nothing: the build answers -1 and the part has no
// new feature. And a pick of entities of two views (or of none) after a valid profile
// leaves no verdict standing for the entities picked. (Both are guarded earlier on the
// wizard's roads; each holds on its own.)
TEST_F(FeatureBuild, ARefusedProfileBuildsNothingAndAPickOfTwoViewsHasNoVerdict) {
  rectangle(0, 0, 10, 5);
  line_entity(5, {0, 100, 0}, {10, 100, 0});
  line_entity(6, {2, 1, 0}, {8, 1, 0});
  line_entity(7, {50, 50, 0}, {60, 50, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 6});
  declare_view("TOP", 1, 0, 100, {5});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3, 4, 6});  // a stray line inside: open ends
  ASSERT_EQ(info.sketch.valid, 0);
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
  user("pick 77 5");
  ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&info), 0);
  info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 4, {}, 0, 0, 0};
  const size_t before = feature_count();
  EXPECT_EQ(YrlFeatInfoFeatRegen(&info), -1);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(info.feature.id, 0);
  // The verdict decides, not the host: a rectangle the host could build, refused.
  info.sketch_failed = 0;
  profile(info, {1, 2, 3, 4});
  ASSERT_EQ(info.sketch.valid, 1);
  info.sketch.valid = 0;
  EXPECT_EQ(YrlFeatInfoFeatRegen(&info), -1);
  EXPECT_EQ(feature_count(), before);
  EXPECT_EQ(info.feature.id, 0);

  profile(info, {1, 2, 3, 4});
  ASSERT_EQ(info.sketch.valid, 1);
  profile(info, {1, 2, 5}, -2);  // FRONT's and TOP's lines
  EXPECT_EQ(info.sketch.valid, 0);
  EXPECT_EQ(info.sketch.view_id, -1);
  profile(info, {1, 2, 3, 4});
  profile(info, {7}, -1);  // a line of no view
  EXPECT_EQ(info.sketch.valid, 0);
  YrlFeatInfoEnd(&info);
}

// A view's outline is the box of its edges, hidden ones included: centre and phantom
// lines, drawn past the edges, are left out, unless the view holds nothing else. A view
// without a record gives -4 (not found), one whose record the host would not read the
// host's status.
TEST_F(FeatureBuild, AViewsOutlineLeavesItsCentreLinesOut) {
  rectangle(0, 0, 10, 5);
  std::string error;
  const struct {
    int id;
    double a[3], b[3];
    yrlhost::EntityFont font;
  } lines[] = {{20, {-3, 2.5, 0}, {13, 2.5, 0}, yrlhost::EntityFont::centre},
               {21, {5, -4, 0}, {5, 9, 0}, yrlhost::EntityFont::phantom},
               {22, {3, 0, 0}, {3, 7, 0}, yrlhost::EntityFont::hidden}};
  for (const auto& l : lines) {
    yrlhost::DraftEntity entity;
    entity.id = l.id;
    entity.font = l.font;
    entity.curve = yrlhost::draft_line(l.a, l.b);
    ASSERT_EQ(yrlhost::host_entity_add(drawing, entity, error), l.id) << error;
  }
  declare_view("FRONT", 2, 0, 0, {20, 1, 2, 3, 4, 21, 22});
  declare_view("AXES", 11, 0, 0, {20, 21}, 2);
  const struct {
    const char* view;
    int status;
    double outline[6];
  } cases[] = {{"FRONT", 0, {0, 0, 0, 10, 7, 0}}, {"AXES", 0, {-3, -4, 0, 13, 9, 0}}, {"NONE", -4, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    double outline[6] = {};
    ASSERT_EQ(YrlViewOutlineGet(c.view, outline), c.status);
    for (int k = 0; k < 6 && c.status == 0; ++k) EXPECT_NEAR(outline[k], c.outline[k], 1e-12) << k;
  }
  EXPECT_EQ(YrlViewOutlineGet(nullptr, nullptr), -2);
  yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 1, -1);
  double unread[6] = {};
  EXPECT_EQ(YrlViewOutlineGet("FRONT", unread), -1);
  yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 1000000, -1);
  // A font the host will not tell: the member counts as an edge, as one of an unknown
  // font does, and the user is told that the outline may take a centre line (the
  // centre line 20's font, the first read).
  EXPECT_EQ(message_count("YRL_VIEW_OUTLINE_FONT_UNREAD"), 0);
  yrlhost::call_log_fail_on_call("VynDtlentitydataFontGet_v", 1, -1);
  double outline[6] = {};
  ASSERT_EQ(YrlViewOutlineGet("FRONT", outline), 0);
  const double with_axis[6] = {-3, 0, 0, 13, 7, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(outline[k], with_axis[k], 1e-12) << k;
  EXPECT_EQ(message_count("YRL_VIEW_OUTLINE_FONT_UNREAD"), 1);
  const std::vector<std::string> shown = yrlhost::messages_displayed();
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "The line font of entity 20 of the view FRONT could not be read (status -1): the view's "
                      "outline takes it as an edge, so a section placed by it may stand off; check where the "
                      "feature stands."),
            shown.end());

  // A member the host will not read leaves the outline unknown: the outline fails with the
  // host's status, said, where a box of the other members would have placed a section off.
  // A member gone from the drawing is passed over.
  int told = 0;
  for (const char* call : {"VynExtdataSlotRead_v", "VynDtlentityDataGet_v", "VynDtlentitydataCurveGet_v"}) {
    SCOPED_TRACE(call);
    yrlhost::call_log_fail_on_call(call, 2, -1);
    EXPECT_EQ(YrlViewOutlineGet("FRONT", outline), -1);
    EXPECT_EQ(message_count("YRL_VIEW_OUTLINE_UNREAD"), ++told);
    yrlhost::call_log_fail_on_call(call, 1000000, -1);
  }
  ASSERT_TRUE(yrlhost::host_entity_delete(drawing, 1));
  ASSERT_EQ(YrlViewOutlineGet("FRONT", outline), 0);
  const double without_one[6] = {0, 0, 0, 10, 7, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(outline[k], without_one[k], 1e-12) << k;
}

// An auxiliary view's sketch plane: the wedge's sloping face, which the view's cutting
// line (line 3 of FRONT) shows edge-on, found where its view-reference line stands: at
// z = 20, the front (drawn as it is, the line is the face's edge nearest FRONT's
// viewer; TOP shows the part 20 deep), or at z = 10 where a position line of TOP puts
// it. The view's turn is the cutting line's angle to x, folded: atan(1/2). A cutting line
// beside the part finds nothing; a view without its view-reference line stands nowhere
// on the face, and the user is told which pick it lacks.
TEST_F(FeatureBuild, AuxiliaryViewPlaneIsTheFaceItsCuttingLineShows) {
  wedge_drawn();
  line_entity(7, {0, 90, 0}, {10, 90, 0});  // TOP: z = 10
  line_entity(8, {200, 0, 0}, {210, 0, 0});
  line_entity(9, {30, 0, 0}, {40, 10, 0});  // FRONT: beside the part
  line_entity(10, {200, 2, 0}, {210, 2, 0});
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 9});
  declare_view("TOP", 1, 0, 100, {5, 6, 7});
  YrlFeatInfo wedge;
  ASSERT_NO_FATAL_FAILURE(build_from_front(wedge));
  const double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 20};
  expect_solid(75 * 20, 6, lo, hi);
  YrlFeatInfoEnd(&wedge);
  // TOP drawn as the wedge stands, 20 deep from its back edge 5 (its depth line drawn
  // down the sheet, as TOP's z runs).
  line_entity(6, {20, 100, 0}, {20, 80, 0});

  struct Case {
    int cut, vpr, position;
    int status;
    const char* told;  // the message shown on a refusal
  } cases[] = {{3, 8, 0, 0, nullptr},
               {3, 8, 7, 0, nullptr},
               {3, 0, 0, -1, "The auxiliary view AUX-1 has no view-reference line: pick it on View Setup's Aux page "
                             "(AuxVPRPickBtn)."},
               {9, 8, 0, -1, "YRL_AUX_SEC_VIEW_NO_SRF_EDGE"},
               // A position line in FRONT shows no plane across FRONT's depth.
               {3, 8, 9, -1, "The position line of AUX-1 (entity 9) is no line of TOP, RIGHT, BOTTOM or LEFT across "
                             "FRONT's depth: pick one that is on View Setup's Aux page."},
               // TOP's back edge (z = 0) for the front edge the view shows: the face runs
               // back from it, out of the part.
               {3, 8, 5, -1, "The face the cutting line of AUX-1 shows does not run the way the view goes from its "
                             "position line (0 along FRONT's depth): pick the position lines of the face's edges again "
                             "(View Setup's Aux page)."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut * 100 + c.vpr * 10 + c.position);
    YrlViewData view = {};
    view.view_type = 3;
    view.group_id = 11;
    std::strcpy(view.view_name, "AUX-1");
    view.scale = 1.0;
    view.cut_plane_id = c.cut;
    view.vpr_id = c.vpr;
    view.vpr_point[0] = 200;
    view.position_id = c.position;
    const double bounds[6] = {190, -10, 0, 220, 12, 0};
    std::memcpy(view.bounds, bounds, sizeof bounds);
    ASSERT_EQ(YrlViewDataWrite("AUX-1", view), 0);
    ASSERT_EQ(YrlViewSetupEntityAdd("AUX-1", 8), 0);
    ASSERT_EQ(YrlViewSetupEntityAdd("AUX-1", 10), 0);
    const int refusals = c.told ? message_count(c.told) : 0;
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {10});
    ASSERT_EQ(info.sketch.view_id, 11);
    EXPECT_EQ(YrlSketchPlaneforAuxViewGet(&info), c.status);
    if (c.told) {
      EXPECT_EQ(message_count(c.told) - refusals, 1);
    }
    if (c.status == 0) {
      EXPECT_EQ(info.sketch.use_found_plane, 1);
      EXPECT_EQ(info.plane.ref_view_id, 2);
      ASSERT_EQ(info.sketch.found_plane.type, 5);
      VynGeomitemdata* data = nullptr;
      ASSERT_EQ(VynGeomitemdataGet(&info.sketch.found_plane, &data), 0);
      const double* n = data->data.p_surface_data->shape.plane.e3;
      const double root5 = std::sqrt(5.0);
      EXPECT_NEAR(std::fabs(n[0]), 1 / root5, 1e-9);
      EXPECT_NEAR(std::fabs(n[1]), 2 / root5, 1e-9);
      EXPECT_NEAR(n[2], 0, 1e-9);
      VynGeomitemdataFree(&data);
      EXPECT_NEAR(info.sketch.rotation, std::atan(0.5), 1e-12);
      // The view's reference point, the picked end (200, 0), stands on the face's edge at
      // the depth its view-reference line stands for.
      const double picked[3] = {200, 0, 0};
      double on_face[3];
      VynUtilPointTrans(info.sketch.aux_to_part, picked, on_face);
      EXPECT_NEAR(on_face[2], c.position ? 10 : 20, 1e-9);
      // The feature's sketch references take the same way.
      info.sketch.found_plane = VynModelitem{};
      EXPECT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
      EXPECT_EQ(info.sketch.found_plane.type, 5);
    }
    YrlFeatInfoEnd(&info);
  }
  // TOP drawn 30 deep: the front edge the view shows would stand at z = 30, where the
  // 20 deep wedge has no face; the user is told to pick where the edge stands.
  line_entity(6, {20, 100, 0}, {20, 70, 0});
  const std::string beyond =
      "The face the cutting line of AUX-1 shows does not reach 30 along FRONT's depth, where its view-reference line "
      "stands: pick the position line of that edge in TOP, RIGHT, BOTTOM or LEFT (View Setup's Aux page).";
  YrlViewData view{};
  ASSERT_EQ(YrlViewDataRead("AUX-1", &view), 0);
  view.position_id = 0;
  ASSERT_EQ(YrlViewDataWrite("AUX-1", view), 0);
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {10});
  EXPECT_EQ(YrlSketchPlaneforAuxViewGet(&info), -1);
  EXPECT_EQ(message_count(beyond), 1);
  EXPECT_EQ(info.sketch.aux_placed, 0);
  YrlFeatInfoEnd(&info);
}

// Where an auxiliary view's profile stands on the face it shows. Its view-reference line
// is an edge of the face, read as a drafter reads the view: turned back by less than a
// quarter turn to run along the cutting line (line 3 of FRONT, the slope from (10, 5) to
// (0, 10), facing up and right), a view whose content lies on the slope's outer side of
// the line shows it as the edge nearest FRONT's viewer (z = 20; third angle puts that
// edge nearest the cutting line), one whose content lies on the inner side as the far
// edge (z = 0). The picked end stands for the end of the edge that keeps the view
// unmirrored seen from outside the face. Drawn upright, the boss stands 5 down the edge
// from (0, 10) (picked at the other end, 5 up it from (10, 5)) and 3 in from the front,
// at z = 17; turned a quarter or upside down, the content lies on the inner side: 3 out
// from the back, 5 up from (10, 5) or 5 down from (0, 10). Its top 2 out from the face. A
// half disc shows the arcs carried the same way. Faults: the profile was placed from the
// face's own origin and stood beside the wedge, a second solid; the line was taken for
// the back edge however the view was drawn, so drawn upright the boss stood turned half
// round, at z = 3 from (10, 5).
TEST_F(FeatureBuild, AuxiliaryViewProfileStandsWhereItsViewPutsIt) {
  const double pi = 3.141592653589793, root5 = std::sqrt(5.0);
  ASSERT_NO_FATAL_FAILURE(wedge_built());

  const double up[3] = {-2 / root5, 1 / root5, 0}, out[3] = {1 / root5, 2 / root5, 0};
  struct Case {
    const char* name;
    double vpr[2][2];  // the picked end first
    double rect[2][2];  // opposite corners of the profile (a half disc on the first two
    bool half_disc;     // corners' line, bulging away from the view-reference line)
    double anchor[2];   // the cutting line's end the picked end stands for
    double z;           // of the boss's middle
  } cases[] = {
      {"upright", {{200, 0}, {210, 0}}, {{203, 2}, {207, 4}}, false, {0, 10}, 17},
      {"other end picked", {{210, 0}, {200, 0}}, {{203, 2}, {207, 4}}, false, {10, 5}, 17},
      {"turned a quarter", {{200, 0}, {200, 10}}, {{198, 3}, {196, 7}}, false, {10, 5}, 3},
      {"upside down", {{200, 0}, {210, 0}}, {{203, -2}, {207, -4}}, false, {0, 10}, 3},
      {"half disc upside down", {{200, 0}, {210, 0}}, {{203, -2}, {207, -2}}, true, {0, 10}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double x0 = c.rect[0][0], y0 = c.rect[0][1], x1 = c.rect[1][0], y1 = c.rect[1][1];
    line_entity(20, {c.vpr[0][0], c.vpr[0][1], 0}, {c.vpr[1][0], c.vpr[1][1], 0});
    std::vector<int> ids;
    if (c.half_disc) {
      line_entity(21, {x0, y0, 0}, {x1, y0, 0});
      arc_entity(22, {1, 0, 0}, {(x0 + x1) / 2, y0, 0}, pi, pi, (x1 - x0) / 2);
      ids = {21, 22};
    } else {
      line_entity(21, {x0, y0, 0}, {x1, y0, 0});
      line_entity(22, {x1, y0, 0}, {x1, y1, 0});
      line_entity(23, {x1, y1, 0}, {x0, y1, 0});
      line_entity(24, {x0, y1, 0}, {x0, y0, 0});
      ids = {21, 22, 23, 24};
    }
    const double bx[3] = {c.vpr[0][0], c.vpr[1][0], x0}, by[3] = {c.vpr[0][1], c.vpr[1][1], y0};
    const double bounds[6] = {std::min({bx[0], bx[1], bx[2], x1}) - 10, std::min({by[0], by[1], by[2], y1}) - 10, 0,
                              std::max({bx[0], bx[1], bx[2], x1}) + 10, std::max({by[0], by[1], by[2], y1}) + 10, 0};
    ASSERT_NO_FATAL_FAILURE(aux_view_declare(3, c.vpr[0], bounds, ids));
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, ids);
    ASSERT_EQ(info.sketch.valid, 1);
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 2, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    const double area = c.half_disc ? pi * 2 * 2 / 2 : 4 * 2;
    const yrlhost::geom::SolidSummary s = solid();
    EXPECT_NEAR(s.volume, 75 * 20 + area * 2, 1e-6);
    EXPECT_EQ(s.solids, 1);
    if (!c.half_disc) {
      // The boss's top: the one face 2 out from the slope, its middle over the centre.
      const std::vector<yrlhost::geom::Vec3> tops = plane_face_middles([&](const yrlhost::geom::FaceInfo& f) {
        return std::fabs(f.normal[0] - out[0]) <= 1e-9 && std::fabs(f.normal[1] - out[1]) <= 1e-9 &&
               std::fabs((f.origin[0] - 10) * out[0] + (f.origin[1] - 5) * out[1] - 2) <= 1e-9;
      });
      ASSERT_EQ(tops.size(), 1u);
      const double sign = c.anchor[0] == 10 ? 1 : -1;  // up the slope from (10, 5)
      const double want[3] = {c.anchor[0] + sign * 5 * up[0] + 2 * out[0], c.anchor[1] + sign * 5 * up[1] + 2 * out[1],
                              c.z};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(tops[0][k], want[k], 1e-9) << k;
    }
    YrlFeatInfoIncompleteFeatureDelete(&info);  // the wedge alone for the next case
    YrlFeatInfoEnd(&info);
  }
}

// A cut through all from an auxiliary view's profile runs along its sketch frame's
// normal, the face's outward one: out of the part, where it cuts nothing. Turned round on
// the sketch-plane page (the view direction flipped, skt_plane_flip_btn), it runs into
// the part and cuts the rectangle's pocket through the wedge under the slope (drawn
// upright: 5 down the front edge from (0, 10), 3 in from the front).
TEST_F(FeatureBuild, ACutThroughAllFromAnAuxiliaryProfileIsTurnedOnTheSketchPlanePage) {
  const double root5 = std::sqrt(5.0);
  ASSERT_NO_FATAL_FAILURE(wedge_built());
  line_entity(20, {200, 0, 0}, {210, 0, 0});
  line_entity(21, {203, 2, 0}, {207, 2, 0});
  line_entity(22, {207, 2, 0}, {207, 4, 0});
  line_entity(23, {207, 4, 0}, {203, 4, 0});
  line_entity(24, {203, 4, 0}, {203, 2, 0});
  const double vpr[2] = {200, 0}, bounds[6] = {190, -10, 0, 220, 14, 0};
  ASSERT_NO_FATAL_FAILURE(aux_view_declare(3, vpr, bounds, {21, 22, 23, 24}));
  const double up[2] = {-2 / root5, 1 / root5}, in[2] = {-1 / root5, -2 / root5};
  const double under[3] = {0 - 5 * up[0] + 1 * in[0], 10 - 5 * up[1] + 1 * in[1], 17};
  for (int flipped : {0, 1}) {
    SCOPED_TRACE(flipped);
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    info.sub_type = YRL_FEAT_CUT;
    profile(info, {21, 22, 23, 24});
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.view_dir_flipped = flipped;
    info.extent = {YRL_DEPTH_THROUGH_ALL, 0, 0, {}, 0, {}, 0, 0, 0};
    EXPECT_EQ(YrlFeatInfoFeatRegen(&info) == 0, flipped == 1);
    const yrlhost::geom::PointPlace at =
        yrlhost::geom::point_place(yrlhost::stored_model(part)->solid, {under[0], under[1], under[2]}, 1e-6);
    EXPECT_EQ(at, flipped ? yrlhost::geom::PointPlace::outside : yrlhost::geom::PointPlace::inside);
    EXPECT_EQ(solid().volume < 75 * 20 - 1, flipped == 1);
    YrlFeatInfoIncompleteFeatureDelete(&info);
    YrlFeatInfoEnd(&info);
  }
}

// A bracket 30 deep whose slope (line 3 of FRONT, from (60, 10) up to (28, 34), a 3-4-5
// run facing out along (0.6, 0.8)) carries a boss of radius 5 drawn in the auxiliary view
// A: 18 up the slope from its lower end and 10 from the back (z = 10), off the face's
// middle both ways. A is drawn as a projection square to the slope: in third angle (TOP
// above FRONT) beyond the slope, its edge nearest the slope (line 20, 20 out) the face's
// front (z = 30) and its far edge (line 21, 50 out) the back; in first angle (TOP below
// FRONT) the same picture behind the slope, its near edge the back. Whichever edge the
// view-reference line is and whichever end is picked, the boss stands where it is drawn;
// so it does with A drawn turned a quarter when its two position lines (TOP's front and
// back edges) say which edge is which. Without them A turned a quarter cannot be read,
// nor can its front edge without TOP (which shows how deep the part is): the plane is
// refused, saying what to pick. Fault: the view-reference line was always the face's
// back edge, so on the near edge of a third-angle view the boss was turned half round,
// 18 from the slope's upper end at z = 20.
TEST_F(FeatureBuild, AuxiliaryReferenceLineOnEitherEdgeBuildsTheDrawnBoss) {
  const double pi = 3.141592653589793;
  const double o[2] = {0.6, 0.8}, up[2] = {-0.8, 0.6};
  struct Case {
    const char* name;
    bool first_angle, turned, top;
    int vpr;
    int picked;  // 0 the line's first end, 1 its second
    int positions[2];
    const char* told;  // on a refusal
  } cases[] = {
      {"third angle, near edge", false, false, true, 20, 0, {0, 0}, nullptr},
      {"third angle, near edge, other end", false, false, true, 20, 1, {0, 0}, nullptr},
      {"third angle, far edge", false, false, true, 21, 1, {0, 0}, nullptr},
      {"first angle, near edge", true, false, true, 21, 0, {0, 0}, nullptr},
      {"first angle, far edge", true, false, true, 20, 1, {0, 0}, nullptr},
      {"turned a quarter, position lines", false, true, true, 20, 0, {8, 6}, nullptr},
      {"turned a quarter", false, true, true, 20, 0, {0, 0},
       "Which edge of its face the view-reference line of A stands for cannot be told: draw it along the cutting "
       "line, or pick on View Setup's Aux page the position lines of both edges in TOP, RIGHT, BOTTOM or LEFT."},
      // A view-reference line through the view's middle (35 out) has its content on
      // neither side.
      {"middle on the line", false, false, true, 25, 0, {0, 0},
       "Which edge of its face the view-reference line of A stands for cannot be told: draw it along the cutting "
       "line, or pick on View Setup's Aux page the position lines of both edges in TOP, RIGHT, BOTTOM or LEFT."},
      {"no TOP, far edge", false, false, false, 21, 0, {0, 0}, nullptr},
      {"no TOP, near edge", false, false, false, 20, 0, {0, 0},
       "The view-reference line of A stands for its face's edge at FRONT's front, which no declared view shows: "
       "declare TOP, RIGHT, BOTTOM or LEFT, or pick there the position line of that edge (View Setup's Aux page)."},
  };
  // FRONT, and TOP 30 deep above it (or below it in first angle): 6 its back edge
  // (z = 0), 8 its front edge (z = 30).
  line_entity(1, {0, 0, 0}, {60, 0, 0});
  line_entity(2, {60, 0, 0}, {60, 10, 0});
  line_entity(3, {60, 10, 0}, {28, 34, 0});
  line_entity(4, {28, 34, 0}, {0, 34, 0});
  line_entity(5, {0, 34, 0}, {0, 0, 0});
  auto top_drawn = [&](bool first_angle) {
    const double back = first_angle ? -30 : 130, front = back - 30;
    line_entity(6, {0, back, 0}, {60, back, 0});
    line_entity(7, {60, back, 0}, {60, front, 0});
    line_entity(8, {60, front, 0}, {0, front, 0});
    line_entity(9, {0, front, 0}, {0, back, 0});
    line_entity(10, {28, front, 0}, {28, back, 0});
    declare_view("TOP", 1, 0, back, {6, 7, 8, 9, 10});
  };
  declare_view("FRONT", 2, 0, 0, {1, 2, 3, 4, 5});
  top_drawn(false);
  YrlFeatInfo base;
  ASSERT_EQ(YrlFeatInfoBegin(&base, YRL_FEAT_EXTRUDE), 0);
  profile(base, {1, 2, 3, 4, 5});
  ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&base), 0);
  user("pick 77 6");
  ASSERT_EQ(YrlFeatInfoSketchPlaneSelect(&base), 0);
  base.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 30, {}, 0, 0, 0};
  ASSERT_EQ(YrlFeatInfoFeatRegen(&base), 0);
  YrlFeatInfoEnd(&base);
  const double lo[3] = {0, 0, 0}, hi[3] = {60, 34, 30};
  expect_solid(1656 * 30, 7, lo, hi);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.top) {
      top_drawn(c.first_angle);
    } else {
      YrlViewStreamDelete("TOP");  // gone after the first case without it
    }
    // A: its near edge 20 out from the slope, its far edge 50 out; the boss's circle 18
    // up the slope and 20 in from the front edge. Behind the slope (first angle) the
    // picture moves 90 in; turned a quarter, it turns about (72, 26).
    auto at = [&](double along, double out) {
      double p[2] = {60 + along * up[0] + out * o[0], 10 + along * up[1] + out * o[1]};
      if (c.first_angle) p[0] -= 90 * o[0], p[1] -= 90 * o[1];
      if (c.turned) {
        const double x = p[0] - 72, y = p[1] - 26;
        p[0] = 72 - y, p[1] = 26 + x;
      }
      return std::vector<double>{p[0], p[1], 0};
    };
    auto line = [&](int id, double a0, double a1, double b0, double b1) {
      const std::vector<double> a = at(a0, a1), b = at(b0, b1);
      line_entity(id, {a[0], a[1], 0}, {b[0], b[1], 0});
    };
    line(20, 0, 20, 40, 20);
    line(21, 0, 50, 40, 50);
    line(22, 0, 20, 0, 50);
    line(23, 40, 20, 40, 50);
    const std::vector<double> centre = at(18, 40);
    arc_entity(24, {1, 0, 0}, {centre[0], centre[1], 0}, 0, 2 * pi, 5);
    const double vpr_out = c.vpr == 20 ? 20 : c.vpr == 21 ? 50 : 35;
    line(25, 0, 35, 40, 35);
    const std::vector<double> picked = at(c.picked == 0 ? 0 : 40, vpr_out);
    double bounds[6] = {1e9, 1e9, 0, -1e9, -1e9, 0};
    for (double along : {0.0, 40.0})
      for (double out : {20.0, 50.0}) {
        const std::vector<double> p = at(along, out);
        for (int k = 0; k < 2; ++k) {
          bounds[k] = std::min(bounds[k], p[k] - 10);
          bounds[k + 3] = std::max(bounds[k + 3], p[k] + 10);
        }
      }
    ASSERT_NO_FATAL_FAILURE(
        aux_view_declare(3, picked.data(), bounds, {20, 21, 22, 23, 24, 25}, "A", c.vpr, c.positions[0], c.positions[1]));

    const int told = c.told ? message_count(c.told) : 0;
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {24});
    ASSERT_EQ(info.sketch.valid, 1);
    if (c.told) {
      EXPECT_NE(YrlFeatInfoSketchReferencesGet(&info), 0);
      EXPECT_EQ(info.sketch.aux_placed, 0);
      EXPECT_EQ(message_count(c.told) - told, 1);
      YrlFeatInfoEnd(&info);
      continue;
    }
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 5, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    const yrlhost::geom::SolidSummary s = solid();
    EXPECT_NEAR(s.volume, 1656 * 30 + pi * 25 * 5, 1e-6);
    EXPECT_EQ(s.solids, 1);
    // The boss's axis meets the slope at (45.6, 20.8, 10). Material half way up it, and
    // none beyond its side (5.5 from the axis, either way along the slope and along z)
    // or over its top; none where the turned boss stood.
    const yrlhost::geom::Shape& shape = yrlhost::stored_model(part)->solid;
    auto place = [&](double along, double out, double z) {
      const yrlhost::geom::Vec3 p{60 + along * up[0] + out * o[0], 10 + along * up[1] + out * o[1], z};
      return yrlhost::geom::point_place(shape, p, 1e-6);
    };
    const auto inside = yrlhost::geom::PointPlace::inside, outside = yrlhost::geom::PointPlace::outside;
    EXPECT_EQ(place(18, 2.5, 10), inside);
    EXPECT_EQ(place(18, 2.5, 15.5), outside);
    EXPECT_EQ(place(18, 2.5, 4.5), outside);
    EXPECT_EQ(place(23.5, 2.5, 10), outside);
    EXPECT_EQ(place(12.5, 2.5, 10), outside);
    EXPECT_EQ(place(18, 5.5, 10), outside);
    EXPECT_EQ(place(22, 2.5, 20), outside);
    YrlFeatInfoIncompleteFeatureDelete(&info);  // the bracket alone for the next case
    YrlFeatInfoEnd(&info);
  }
}

// An auxiliary view of the wedge's bottom face, which its cutting line (line 1 of FRONT)
// shows: the face's sketch frame is TOP's, facing up into the part while the face looks
// down, so the view's points reach the section mirrored. A rectangle and a quarter disc
// cut 2 deep stand where the view puts them (the rectangle's pocket floor centred at
// x 5, z 3), the quarter disc's arc turned the other way round to meet its radii.
TEST_F(FeatureBuild, AuxiliaryViewOfAFaceFramedFromInsideCutsWhereItsViewPutsIt) {
  const double pi = 3.141592653589793;
  ASSERT_NO_FATAL_FAILURE(wedge_built());
  line_entity(20, {200, 0, 0}, {210, 0, 0});
  for (bool quarter_disc : {false, true}) {
    SCOPED_TRACE(quarter_disc ? "quarter disc" : "rectangle");
    std::vector<int> ids;
    line_entity(21, {203, 2, 0}, {207, 2, 0});
    if (quarter_disc) {
      arc_entity(22, {1, 0, 0}, {203, 2, 0}, 0, pi / 2, 4);
      line_entity(23, {203, 6, 0}, {203, 2, 0});
      ids = {21, 22, 23};
    } else {
      line_entity(22, {207, 2, 0}, {207, 4, 0});
      line_entity(23, {207, 4, 0}, {203, 4, 0});
      line_entity(24, {203, 4, 0}, {203, 2, 0});
      ids = {21, 22, 23, 24};
    }
    const double vpr[2] = {200, 0}, bounds[6] = {190, -10, 0, 220, 14, 0};
    ASSERT_NO_FATAL_FAILURE(aux_view_declare(1, vpr, bounds, ids));
    YrlFeatInfo info;
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    info.sub_type = YRL_FEAT_CUT;
    profile(info, ids);
    ASSERT_EQ(info.sketch.valid, 1);
    ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
    info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 2, {}, 0, 0, 0};
    ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
    const double area = quarter_disc ? pi * 4 * 4 / 4 : 4 * 2;
    const yrlhost::geom::SolidSummary s = solid();
    EXPECT_NEAR(s.volume, 75 * 20 - area * 2, 1e-6);
    EXPECT_EQ(s.solids, 1);
    if (!quarter_disc) {
      const std::vector<yrlhost::geom::Vec3> floors =
          plane_face_middles([](const yrlhost::geom::FaceInfo& f) { return std::fabs(f.origin[1] - 2) <= 1e-9; });
      ASSERT_EQ(floors.size(), 1u);
      EXPECT_NEAR(floors[0][0], 5, 1e-9);
      EXPECT_NEAR(floors[0][2], 3, 1e-9);
    }
    YrlFeatInfoIncompleteFeatureDelete(&info);  // the wedge alone for the next case
    YrlFeatInfoEnd(&info);
  }
}

// The drawing-to-model transform of each kind of view at its own scale. The sheet
// transform carries the drawing scale, at which the orthographic views are drawn; a
// section, auxiliary or detail view drawn at a scale of its own is read at it on top of
// that, and an orthographic view's record does not scale it again. A scale that is not
// positive or not finite reads as 1, the sheet's, and the feature command refuses the
// drawing that holds it (a record's 0, never set, excepted). Fault: only a detail view was read at
// its scale, so a section or auxiliary view drawn at 2:1 made parts twice their size; a
// negative detail scale divided, and one that is not a number made every point NaN.
TEST_F(FeatureBuild, DrawingToModelTransformOfAViewAtItsOwnScale) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    int type;
    double drawing_scale, view_scale;
    double diagonal, scale;
  } cases[] = {
      {"orthographic", 1, 1, 2, 1, 2},
      {"orthographic on a drawing at 2", 1, 2, 2, 0.5, 2},
      {"section at 1", 2, 1, 1, 1, 1},
      {"section at 2", 2, 1, 2, 0.5, 2},
      {"section at 2 on a drawing at 2", 2, 2, 2, 0.25, 2},
      {"auxiliary at 2", 3, 1, 2, 0.5, 2},
      {"auxiliary at 0.5", 3, 1, 0.5, 2, 0.5},
      {"detail at 2", 4, 1, 2, 0.5, 2},
      {"section at 0", 2, 1, 0, 1, 1},
      {"detail at -2", 4, 1, -2, 1, 1},
      {"auxiliary at NaN", 3, 1, nan, 1, 1},
      {"detail at infinity", 4, 2, HUGE_VAL, 0.5, 1},
  };
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  declare_view("FRONT", 2, 0, 0, {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", c.drawing_scale), 0);
    YrlViewData view = {};
    view.view_type = c.type;
    view.group_id = 10;
    std::strcpy(view.view_name, "V");
    view.scale = c.view_scale;
    ASSERT_EQ(YrlViewDataWrite("V", view), 0);
    YrlDrawInfo draw{};
    const bool refused = c.view_scale != 0 && !IsYrlScaleUsable(c.view_scale);
    ASSERT_EQ(YrlDrawInfoFill(&draw), refused ? -1 : 0);
    double trf[4][4], scale = -7;
    ASSERT_EQ(YrlGetDrwToMdlTrfForView(&draw, 10, trf, &scale), 0);
    EXPECT_EQ(scale, c.scale);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(trf[k][k], c.diagonal) << k;
    EXPECT_EQ(trf[0][1], 0);
    EXPECT_EQ(trf[3][0], 0);
  }
}

// A section view drawn at 2:1 (its scale 2 in View Setup) builds the part the same view
// drawn at 1:1 builds: a block of 10 by 5 standing 10 deep where the cutting line is, or
// a half disc of radius 5, its arc's radius read at the view's scale too. The profile is
// drawn from the view's reference point (50, 0) at the scale. Fault: the 2:1 section made
// a block of 20 by 10.
TEST_F(FeatureBuild, SectionViewAtItsOwnScaleBuildsTheSamePart) {
  const double pi = 3.141592653589793;
  section_view(0, 0);
  for (double scale : {1.0, 2.0}) {
    for (bool half_disc : {false, true}) {
      SCOPED_TRACE(std::to_string(scale) + (half_disc ? " half disc" : " rectangle"));
      const double x1 = 50 + 10 * scale, y1 = 5 * scale;
      std::vector<int> ids;
      if (half_disc) {
        line_entity(3, {50, 0, 0}, {x1, 0, 0});
        arc_entity(4, {1, 0, 0}, {50 + 5 * scale, 0, 0}, 0, pi, 5 * scale);
        ids = {3, 4};
      } else {
        line_entity(3, {50, 0, 0}, {x1, 0, 0});
        line_entity(4, {x1, 0, 0}, {x1, y1, 0});
        line_entity(5, {x1, y1, 0}, {50, y1, 0});
        line_entity(6, {50, y1, 0}, {50, 0, 0});
        ids = {3, 4, 5, 6};
      }
      std::vector<int> members = ids;
      members.push_back(2);
      declare_view("A-A", 10, 50, 0, members, 2, 1);
      YrlViewData view{};
      ASSERT_EQ(YrlViewDataRead("A-A", &view), 0);
      view.scale = scale;
      ASSERT_EQ(YrlViewDataWrite("A-A", view), 0);
      const double lo[3] = {0, 0, 5}, hi[3] = {10, 5, 15};
      if (half_disc) expect_blind_from_auto_plane(ids, 10, 25 * pi / 2 * 10, 4, lo, hi);
      else expect_blind_from_auto_plane(ids, 10, 500, 6, lo, hi);
    }
  }
}

// An auxiliary view of the wedge's sloping face drawn at 2:1 stands the boss where the
// same view at 1:1 does: 4 by 2 (or a half disc of radius 2), 5 down the face's front
// edge from (0, 10), 3 in from the front (z = 17), 2 out. The view is drawn about the
// picked end (200, 0) of its view-reference line at the scale. Fault: at 2:1 the boss
// was 8 by 4 and stood 10 along.
TEST_F(FeatureBuild, AuxiliaryViewAtItsOwnScaleBuildsTheSamePart) {
  const double pi = 3.141592653589793, root5 = std::sqrt(5.0);
  ASSERT_NO_FATAL_FAILURE(wedge_built());
  const double up[3] = {-2 / root5, 1 / root5, 0}, out[3] = {1 / root5, 2 / root5, 0};
  for (double scale : {1.0, 2.0}) {
    for (bool half_disc : {false, true}) {
      SCOPED_TRACE(std::to_string(scale) + (half_disc ? " half disc" : " rectangle"));
      auto at = [scale](double x, double y) { return std::vector<double>{200 + (x - 200) * scale, y * scale, 0}; };
      auto line = [&](int id, double x0, double y0, double x1, double y1) {
        const std::vector<double> a = at(x0, y0), b = at(x1, y1);
        line_entity(id, {a[0], a[1], 0}, {b[0], b[1], 0});
      };
      line(20, 200, 0, 210, 0);
      std::vector<int> ids;
      if (half_disc) {
        line(21, 203, 2, 207, 2);
        const std::vector<double> c = at(205, 2);
        arc_entity(22, {1, 0, 0}, {c[0], c[1], 0}, 0, pi, 2 * scale);
        ids = {21, 22};
      } else {
        line(21, 203, 2, 207, 2);
        line(22, 207, 2, 207, 4);
        line(23, 207, 4, 203, 4);
        line(24, 203, 4, 203, 2);
        ids = {21, 22, 23, 24};
      }
      const double vpr[2] = {200, 0};
      const std::vector<double> lo = at(190, -10), hi = at(220, 14);
      const double bounds[6] = {lo[0], lo[1], 0, hi[0], hi[1], 0};
      ASSERT_NO_FATAL_FAILURE(aux_view_declare(3, vpr, bounds, ids));
      YrlViewData view{};
      ASSERT_EQ(YrlViewDataRead("AUX-1", &view), 0);
      view.scale = scale;
      ASSERT_EQ(YrlViewDataWrite("AUX-1", view), 0);
      YrlFeatInfo info;
      ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
      profile(info, ids);
      ASSERT_EQ(info.sketch.valid, 1);
      ASSERT_EQ(YrlFeatInfoSketchReferencesGet(&info), 0);
      info.extent = {YRL_DEPTH_BLIND, 0, 0, {}, 2, {}, 0, 0, 0};
      ASSERT_EQ(YrlFeatInfoFeatRegen(&info), 0);
      const double area = half_disc ? pi * 2 * 2 / 2 : 4 * 2;
      const yrlhost::geom::SolidSummary s = solid();
      EXPECT_NEAR(s.volume, 75 * 20 + area * 2, 1e-6);
      EXPECT_EQ(s.solids, 1);
      // The boss's top: the one face 2 out from the slope, its middle over the centre
      // (for the half disc, the middle of its parameter range: the middle of its line).
      const std::vector<yrlhost::geom::Vec3> tops = plane_face_middles([&](const yrlhost::geom::FaceInfo& f) {
        return std::fabs(f.normal[0] - out[0]) <= 1e-9 && std::fabs(f.normal[1] - out[1]) <= 1e-9 &&
               std::fabs((f.origin[0] - 10) * out[0] + (f.origin[1] - 5) * out[1] - 2) <= 1e-9;
      });
      ASSERT_EQ(tops.size(), 1u);
      if (!half_disc) {
        const double want[3] = {0 - 5 * up[0] + 2 * out[0], 10 - 5 * up[1] + 2 * out[1], 17};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(tops[0][k], want[k], 1e-9) << k;
      }
      YrlFeatInfoIncompleteFeatureDelete(&info);  // the wedge alone for the next case
      YrlFeatInfoEnd(&info);
    }
  }
}

}  // namespace
}  // namespace yrltest
