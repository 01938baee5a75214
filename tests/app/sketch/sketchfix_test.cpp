// Repairs of fixture profiles: the geometry of each repair checked on its own (points,
// arcs kept as arcs, the repaired profile validated again), and the repairs applied in
// the stand-in host's drawing (new draft entities, the fix-entity array, the view's
// member list).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/feature/featinfo.h"
#include "app/sketch/sketchfix.h"
#include "app/sketch/sketchsel.h"
#include "app/sketch/sketchvaldlg.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "host/ui/messages.h"
#include "host/ui/ui.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "host/display/graphics.h"
#include "tests/app/sketch/profile_fixture.h"
#include "tests/app/sketch/sketch_host_fixture.h"

namespace yrltest {
namespace {

constexpr double kDeg = 3.141592653589793 / 180;


// Validates the profile as an extrude and runs one repair's geometry on it.
template <typename Get>
std::vector<YrlSketchFixLine> repair(Profile& p, Get get) {
  YrlSketchValidate(&p.info, 0, nullptr);
  YrlSketchFixLineList list{};
  EXPECT_EQ(get(&p.info, &list), 0);
  std::vector<YrlSketchFixLine> out(list.items, list.items + list.count);
  YrlSketchFixLineListFree(&list);
  return out;
}

// The repaired records as shapes (an arc by its centre, radius and angles).
std::vector<Shape> shapes_of(const std::vector<YrlSketchFixLine>& lines) {
  std::vector<Shape> out;
  for (const YrlSketchFixLine& r : lines) {
    if (r.curve_type == 3) out.push_back(arc(r.centre[0], r.centre[1], r.radius, r.start_angle / kDeg, r.sweep / kDeg));
    else if (r.curve_type == 10) out.push_back(circle10(r.centre[0], r.centre[1], r.radius));
    else out.push_back(line(r.start[0], r.start[1], r.end[0], r.end[1]));
  }
  return out;
}

// The repaired profile (the untouched entities plus or in place of the records) validates.
void expect_valid(const std::vector<Shape>& shapes) {
  Profile q(shapes);
  YrlSketchValidate(&q.info, 0, nullptr);
  EXPECT_EQ(q.info.valid, 1);
  EXPECT_EQ(q.info.open_ends, 0);
}

void expect_point_xy(const double* p, double x, double y) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
}

// The segment's two ends, in either order.
void expect_segment(const YrlSketchFixLine& r, double x0, double y0, double x1, double y1) {
  bool forward = std::hypot(r.start[0] - x0, r.start[1] - y0) < 1e-6;
  if (forward) {
    expect_point_xy(r.start, x0, y0), expect_point_xy(r.end, x1, y1);
  } else {
    expect_point_xy(r.start, x1, y1), expect_point_xy(r.end, x0, y0);
  }
}

TEST(SketchFixClose, OneGapGetsOneLineAndTheProfileCloses) {
  Profile p(gap_rectangle());
  auto lines = repair(p, [](const YrlSketchValInfo* s, YrlSketchFixLineList* l) { return YrlSketchFixCloseLinesGet(s, 1, l); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].changed, 1);
  EXPECT_EQ(lines[0].curve_type, 2);
  expect_segment(lines[0], 0, 0, 0, 1);
  std::vector<Shape> closed = gap_rectangle();
  closed.push_back(shapes_of(lines)[0]);
  expect_valid(closed);
}

// A gap narrower than the old point tolerance (0.0001) but wider than the end tolerance
// is open, and its closing line is a line like any other: the profile closes.
TEST(SketchFixClose, TinyGapCloses) {
  const std::vector<Shape> shapes = {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0.00005)};
  Profile p(shapes);
  auto lines = repair(p, [](const YrlSketchValInfo* s, YrlSketchFixLineList* l) { return YrlSketchFixCloseLinesGet(s, 1, l); });
  EXPECT_EQ(p.info.open_ends, 2);
  ASSERT_EQ(lines.size(), 1u);
  expect_segment(lines[0], 0, 0, 0, 0.00005);
  std::vector<Shape> closed = shapes;
  closed.push_back(shapes_of(lines)[0]);
  expect_valid(closed);
}

// Two open chains (two loops, four open ends): the grouping decides which ends pair.
TEST(SketchFixClose, GroupingPairsEndsOfOtherOrOfTheSameChain) {
  // An L at the bottom and one at the top: joined across they make a rectangle, each
  // closed on itself a triangle.
  const std::vector<Shape> chains = {line(0, 0, 10, 0), line(10, 0, 10, 3), line(10, 7, 10, 10), line(10, 10, 0, 10)};
  struct Row {
    int grouping;
    double expect[2][4];
  } rows[] = {
      {1, {{0, 0, 0, 10}, {10, 3, 10, 7}}},  // ends of different chains
      {0, {{0, 0, 0, 10}, {10, 3, 10, 7}}},
      {2, {{0, 0, 10, 3}, {10, 7, 0, 10}}},  // each chain closed on itself
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.grouping);
    Profile p(chains);
    auto lines = repair(p, [&](const YrlSketchValInfo* s, YrlSketchFixLineList* l) {
      return YrlSketchFixCloseLinesGet(s, row.grouping, l);
    });
    EXPECT_EQ(p.info.loop_count, 2);
    ASSERT_EQ(lines.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const double* e = row.expect[k];
      expect_segment(lines[k], e[0], e[1], e[2], e[3]);
    }
    std::vector<Shape> closed = chains;
    for (const Shape& s : shapes_of(lines)) closed.push_back(s);
    expect_valid(closed);
  }
}

// Ends that are open but also intersect are not offered for closing: in a T, the stem's
// foot and the bar's end on the side of the crossing (by the half-way rule).
TEST(SketchFixClose, IntersectingOpenEndsAreNotOffered) {
  Profile p({line(0, 0, 10, 0), line(5, 0, 5, 5)});
  YrlSketchValidate(&p.info, 0, nullptr);
  ASSERT_TRUE(IsYrlSketchEndIntersects(p.entities[0].end_status));
  ASSERT_TRUE(IsYrlSketchEndIntersects(p.entities[1].start_status));
  YrlSketchOpenPntList ends{};
  ASSERT_EQ(YrlSketchFixOpenPointsGet(&p.info, &ends), 0);
  ASSERT_EQ(ends.count, 2);
  expect_point_xy(ends.items[0].point, 0, 0);
  expect_point_xy(ends.items[1].point, 5, 5);
  YrlSketchOpenPntListFree(&ends);
}

TEST(SketchFixExtend, OvershootIsTrimmedBackToTheCrossing) {
  const std::vector<Shape> shapes = {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, -2)};
  Profile p(shapes);
  auto pieces = repair(p, YrlSketchFixExtendLinesGet);
  ASSERT_EQ(pieces.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(pieces[k].changed, 0) << k;
  EXPECT_EQ(pieces[3].changed, 1);
  expect_segment(pieces[3], 0, 5, 0, 0);
  expect_valid(shapes_of(pieces));
}

TEST(SketchFixExtend, ShortLineIsExtendedToTheMeetingPoint) {
  Profile p(gap_rectangle());
  auto pieces = repair(p, YrlSketchFixExtendLinesGet);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[3].changed, 1);
  expect_segment(pieces[3], 0, 5, 0, 0);
  expect_valid(shapes_of(pieces));
}

// Fault: the crossing of two lines lying on neither line was dropped, so Extend could
// not close an L-corner with a gap. Both lines now run to the corner.
TEST(SketchFixExtend, LCornerGapIsClosedAtTheLinesCrossing) {
  const std::vector<Shape> l_corner = {line(0, 0, 10, 0), line(12, 2, 12, 10), line(12, 10, 0, 10), line(0, 10, 0, 0)};
  Profile p(l_corner);
  auto pieces = repair(p, YrlSketchFixExtendLinesGet);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].changed, 1);
  expect_segment(pieces[0], 0, 0, 12, 0);
  EXPECT_EQ(pieces[1].changed, 1);
  expect_segment(pieces[1], 12, 0, 12, 10);
  EXPECT_EQ(pieces[2].changed, 0);
  EXPECT_EQ(pieces[3].changed, 0);
  expect_valid(shapes_of(pieces));
}

// Fault: a gap between two collinear lines (a rectangle's bottom drawn in two pieces)
// was "extended" by running each line to the crossings beyond, over the whole edge: two
// lines over one another, and the profile still failed. The open ends facing each other
// are joined: the line listed first runs up to the other's end, which stays, in either
// order of the two; an open end that faces no collinear end is extended as before.
TEST(SketchFixExtend, CollinearLinesAcrossAGapAreJoined) {
  const std::vector<Shape> edges = {line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0)};
  struct Case {
    const char* name;
    std::vector<Shape> bottom;  // listed first
    double joined[4];           // the first bottom line after the repair
  } cases[] = {{"left piece first", {line(0, 0, 4, 0), line(6, 0, 10, 0)}, {0, 0, 6, 0}},
               {"right piece first", {line(6, 0, 10, 0), line(0, 0, 4, 0)}, {4, 0, 10, 0}},
               {"drawn against each other", {line(4, 0, 0, 0), line(6, 0, 10, 0)}, {6, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Shape> shapes = c.bottom;
    shapes.insert(shapes.end(), edges.begin(), edges.end());
    Profile p(shapes);
    auto pieces = repair(p, YrlSketchFixExtendLinesGet);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].changed, 1);
    expect_segment(pieces[0], c.joined[0], c.joined[1], c.joined[2], c.joined[3]);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(pieces[static_cast<std::size_t>(k)].changed, 0) << k;
    expect_valid(shapes_of(pieces));
  }
}

// Crossings with the extension of a line beyond its open start, met one after the other:
// Extend runs the line between the nearest of them and the one that was nearest before
// it, as the pairs were met. Far crossings are not all kept: however many lines cross
// the extension, the side keeps two.
TEST(SketchFixExtend, CrossingsBeyondAnEndKeepTheNearestAndTheOneBefore) {
  struct Case {
    const char* name;
    std::vector<double> crossings;  // x of the vertical lines, in the order given
    double segment[4];
  } cases[] = {{"far to near", {-50, -30, -10}, {-30, 0, -10, 0}},
               {"near to far", {-10, -30, -50}, {0, 0, -10, 0}},
               {"mixed", {-30, -50, -20, -40, -10, -60}, {-20, 0, -10, 0}},
               // Each nearer than the last: the one before the nearest is the one kept
               // last time, after the one before it was dropped.
               {"four, each nearer", {-40, -30, -20, -10}, {-20, 0, -10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Shape> shapes = {line(0, 0, 10, 0)};
    for (double x : c.crossings) shapes.push_back(line(x, -5, x, 5));
    Profile p(shapes);
    auto pieces = repair(p, YrlSketchFixExtendLinesGet);
    ASSERT_EQ(pieces.size(), shapes.size());
    EXPECT_EQ(pieces[0].changed, 1);
    expect_segment(pieces[0], c.segment[0], c.segment[1], c.segment[2], c.segment[3]);
  }
  std::vector<Shape> many = {line(0, 0, 10, 0)};
  for (int k = 200; k >= 1; --k) many.push_back(line(-k, -5, -k, 5));
  Profile p(many);
  YrlSketchValidate(&p.info, 0, nullptr);
  EXPECT_EQ(p.entities[0].start_side.count, 2);
  EXPECT_EQ(p.info.unclosed_with_points, 1 + 200);
  // A side whose only crossing lies very far out still meets something: its open end is
  // one with points.
  Profile far({line(0, 0, 1, 0), line(0, 30, 1, 30.002)});
  YrlSketchValidate(&far.info, 0, nullptr);
  EXPECT_EQ(far.entities[0].start_side.count, 1);
  EXPECT_EQ(far.info.unclosed_with_points, 2);
  // Lines whose extensions cross a line within its ends meet it off themselves: the line
  // keeps only the few crossings Extend reads of them, not one for each.
  std::vector<Shape> over = {line(0, 0, 100, 0)};
  for (int k = 1; k < 100; ++k) over.push_back(line(k, 1, k, 2));
  Profile q(over);
  YrlSketchValidate(&q.info, 0, nullptr);
  EXPECT_LE(q.entities[0].start_side.count + q.entities[0].end_side.count, 4);
}

// Fault: a stem whose only crossing lies at its foot (on a bar's middle) had both ends
// moved onto that crossing: a line of no length was made. It stays as it is.
TEST(SketchFixExtend, NoPieceOfNoLength) {
  Profile p({line(0, 0, 10, 0), line(5, 0, 5, 5)});
  auto pieces = repair(p, YrlSketchFixExtendLinesGet);
  ASSERT_EQ(pieces.size(), 2u);
  for (const YrlSketchFixLine& r : pieces) {
    EXPECT_GT(std::hypot(r.end[0] - r.start[0], r.end[1] - r.start[1]), YRL_SKETCH_DIST_TOL);
  }
  EXPECT_EQ(pieces[1].changed, 0);
  expect_segment(pieces[1], 5, 0, 5, 5);
}

// Fault: the extend fix replaced every changed entity by a line, arcs too. A trimmed arc
// stays on its circle.
TEST(SketchFixExtend, ArcIsTrimmedAlongItsCircle) {
  // A quarter sector whose arc overshoots the vertical line and whose line overshoots the arc.
  const std::vector<Shape> shapes = {line(0, 0, 10, 0), arc(0, 0, 10, 0, 100), line(0, 0, 0, 12)};
  Profile p(shapes);
  auto pieces = repair(p, YrlSketchFixExtendLinesGet);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].changed, 0);
  ASSERT_EQ(pieces[1].changed, 1);
  EXPECT_EQ(pieces[1].curve_type, 3);
  expect_point_xy(pieces[1].centre, 0, 0);
  EXPECT_NEAR(pieces[1].radius, 10, 1e-9);
  EXPECT_NEAR(pieces[1].start_angle, 0, 1e-9);
  EXPECT_NEAR(pieces[1].sweep, 90 * kDeg, 1e-9);
  expect_point_xy(pieces[1].end, 0, 10);
  EXPECT_EQ(pieces[2].changed, 1);
  expect_segment(pieces[2], 0, 0, 0, 10);
  expect_valid(shapes_of(pieces));
}

TEST(SketchFixDivide, TwoLinesCrossingInTheirMiddlesGiveFourNewLines) {
  Profile p({line(0, 0, 10, 10), line(0, 10, 10, 0)});
  auto pieces = repair(p, YrlSketchFixDivideLinesGet);
  ASSERT_EQ(pieces.size(), 4u);
  for (const YrlSketchFixLine& r : pieces) EXPECT_EQ(r.changed, 1);
  expect_segment(pieces[0], 0, 0, 5, 5);
  expect_segment(pieces[1], 5, 5, 10, 10);
  expect_segment(pieces[2], 0, 10, 5, 5);
  expect_segment(pieces[3], 5, 5, 10, 0);
}

// Fault: crossings were walked in array order, so pieces overlapped and doubled back.
// Two crossings on the same side, recorded in the opposite order of their position.
TEST(SketchFixDivide, PiecesFollowThePositionAlongTheEntity) {
  Profile p({line(0, 0, 10, 0), line(4, -1, 4, 1), line(2, -1, 2, 1)});
  auto pieces = repair(p, YrlSketchFixDivideLinesGet);
  std::vector<YrlSketchFixLine> first;
  for (const YrlSketchFixLine& r : pieces) {
    if (r.index == 0) first.push_back(r);
  }
  ASSERT_EQ(first.size(), 3u);
  expect_segment(first[0], 0, 0, 2, 0);
  expect_segment(first[1], 2, 0, 4, 0);
  expect_segment(first[2], 4, 0, 10, 0);
  double total = 0;
  for (const YrlSketchFixLine& r : first) total += std::hypot(r.end[0] - r.start[0], r.end[1] - r.start[1]);
  EXPECT_NEAR(total, 10, 1e-9);  // pieces neither overlap nor leave a gap
}

// Crossings met nearer and nearer the middle, each on both lines, are all kept: every one
// divides the line, however many came after it.
TEST(SketchFixDivide, EveryCrossingOnBothLinesDividesThem) {
  Profile p({line(0, 0, 10, 0), line(1, -1, 1, 1), line(2, -1, 2, 1), line(3, -1, 3, 1), line(4, -1, 4, 1)});
  auto pieces = repair(p, YrlSketchFixDivideLinesGet);
  std::vector<double> cuts;
  for (const YrlSketchFixLine& r : pieces)
    if (r.index == 0) cuts.push_back(r.end[0]);
  EXPECT_EQ(cuts, (std::vector<double>{1, 2, 3, 4, 10}));
}

// Fault: divided arcs became lines. A half circle crossed in its middle gives two arcs.
TEST(SketchFixDivide, ArcIsDividedIntoArcs) {
  Profile p({arc(0, 0, 5, 0, 180), line(0, -1, 0, 6)});
  auto pieces = repair(p, YrlSketchFixDivideLinesGet);
  std::vector<YrlSketchFixLine> arcs;
  for (const YrlSketchFixLine& r : pieces) {
    if (r.index == 0) arcs.push_back(r);
  }
  ASSERT_EQ(arcs.size(), 2u);
  const double starts[2] = {0, 90};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(arcs[k].curve_type, 3);
    EXPECT_EQ(arcs[k].changed, 1);
    EXPECT_NEAR(arcs[k].radius, 5, 1e-9);
    EXPECT_NEAR(arcs[k].start_angle, starts[k] * kDeg, 1e-9);
    EXPECT_NEAR(arcs[k].sweep, 90 * kDeg, 1e-9);
  }
  expect_point_xy(arcs[0].end, 0, 5);
  expect_point_xy(arcs[1].start, 0, 5);
}

TEST(SketchFixDivide, CrossingAtAnEndGivesNoZeroLengthPiece) {
  Profile p({line(0, 0, 10, 0), line(10, -5, 10, 5)});
  auto pieces = repair(p, YrlSketchFixDivideLinesGet);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].index, 0);
  EXPECT_EQ(pieces[0].changed, 0);
  expect_segment(pieces[0], 0, 0, 10, 0);
  expect_segment(pieces[1], 10, -5, 10, 0);
  expect_segment(pieces[2], 10, 0, 10, 5);
}

// A line across the axis x = 0: each side keeps the part from its end on that side to the axis.
TEST(SketchFixRevolve, LineAcrossTheAxisIsTrimmedAtTheAxis) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    Profile axis({line(0, -10, 0, 10)});
    Profile p({line(-5, 0, 5, 2), line(-8, 5, -6, 5)});
    YrlSketchIntersectionsFill(p.info.entities, p.info.count);
    YrlSketchRevolveSidesCheck(&axis.entities[0], p.info.entities, p.info.count);
    const YrlSketchEntity& e = p.entities[0];
    ASSERT_NE(e.start_axis_side, e.end_axis_side);
    YrlSketchFixLineList list{};
    ASSERT_EQ(YrlSketchFixRevolveLinesGet(&p.info, side, &list), 0);
    std::vector<YrlSketchFixLine> kept(list.items, list.items + list.count);
    YrlSketchFixLineListFree(&list);
    bool left = p.entities[1].start_axis_side == side;  // the line wholly at x < 0
    ASSERT_EQ(kept.size(), left ? 2u : 1u);
    EXPECT_EQ(kept[0].changed, 1);
    if (e.start_axis_side == side) {
      expect_segment(kept[0], -5, 0, 0, 1);
    } else {
      expect_segment(kept[0], 0, 1, 5, 2);
    }
    if (left) {
      EXPECT_EQ(kept[1].changed, 0);
    }
  }
}

// ---- Applied in the stand-in host ---------------------------------------------------------


// Close in the drawing: one new line, in the fix entities and in FRONT; the profile of
// five entities validates. Fault: when the run ends without keeping it, the line is
// deleted, and FRONT must not list it any more.
TEST_F(SketchFixHost, CloseAddsALineThatLeavesTheViewWhenDeleted) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  ASSERT_EQ(info.sketch.valid, 0);

  ASSERT_EQ(YrlSketchFixClose(&info, 1), 0);
  ASSERT_EQ(info.sketch.count, 5);
  EXPECT_EQ(info.sketch.valid, 1);
  ASSERT_EQ(fix_count(info), 1);
  int made = static_cast<VynModelitem*>(info.fix_entities)[0].id;
  EXPECT_EQ(info.sketch.entities[4].entity_id, made);
  EXPECT_EQ(info.sketch.entities[4].curve_type, 2);
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4, made}));

  YrlFeatInfoEnd(&info);
  EXPECT_FALSE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, made));
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4}));
  // Fault: the last member's slot stayed behind in the drawing, naming the deleted line.
  int stale = 0;
  EXPECT_NE(YrlViewIntegerRetrieve("FRONT_4", &stale), 0) << stale;
}

// Kept fix entities stay in the drawing and in the view.
TEST_F(SketchFixHost, KeptFixEntitiesStayInTheView) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  ASSERT_EQ(YrlSketchFixClose(&info, 1), 0);
  int made = static_cast<VynModelitem*>(info.fix_entities)[0].id;
  info.keep_fix_entities = 1;
  YrlFeatInfoEnd(&info);
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, made));
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4, made}));
}

// Extend in the drawing: the overshooting arc is replaced by a new arc draft entity that
// reads back as an arc on the same circle; the replaced entities stay in the drawing.
TEST_F(SketchFixHost, ExtendMakesAnArcForAnArc) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  arc_entity(2, {1, 0, 0}, {0, 0, 0}, 0, 100 * kDeg, 10);
  line_entity(3, {0, 0, 0}, {0, 12, 0});
  declare_front({1, 2, 3});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3});
  ASSERT_EQ(info.sketch.valid, 0);
  ASSERT_EQ(YrlSketchFixExtend(&info), 0);
  ASSERT_EQ(info.sketch.count, 3);
  EXPECT_EQ(fix_count(info), 2);
  const YrlSketchEntity& a = info.sketch.entities[1];
  EXPECT_NE(a.entity_id, 2);
  EXPECT_EQ(a.curve_type, 3);
  EXPECT_NEAR(a.radius, 10, 1e-9);
  EXPECT_NEAR(a.end_angle - a.start_angle, 90 * kDeg, 1e-9);
  EXPECT_NEAR(a.end[0], 0, 1e-9);
  EXPECT_NEAR(a.end[1], 10, 1e-9);
  EXPECT_EQ(info.sketch.valid, 1);
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, 2));
  YrlFeatInfoEnd(&info);
}

// Lines 1 to 3 in FRONT, the profile; a removal that keeps 2 and 1, with the n-th call
// of key refused (none without a key): its answer, the profile's entities after it, the
// fix entities made, and whether the refused call was reached.
struct Removal {
  int status = 0;
  std::vector<int> entities;
  int fixes = 0;
  bool reached = false;
};

class SketchFixRemoval : public SketchFixHost {
 protected:
  Removal keep_two_of_three(const char* key = nullptr, int n = 0);
};

Removal SketchFixRemoval::keep_two_of_three(const char* key, int n) {
  line_entity(1, {0, 0, 0}, {10, 0, 0});
  line_entity(2, {10, 0, 0}, {10, 5, 0});
  line_entity(3, {50, 50, 0}, {60, 50, 0});
  declare_front({1, 2, 3});
  Removal r;
  YrlFeatInfo info;
  EXPECT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2, 3});
  VynArray keep = nullptr;
  EXPECT_EQ(VynArrayAlloc(0, sizeof(VynSelection), 1, &keep), 0);
  for (int k : {1, 0}) EXPECT_EQ(VynArrayObjectAdd(&keep, -1, 1, &info.sketch.selections[k]), 0);
  yrlhost::call_log_clear();
  if (key != nullptr) yrlhost::call_log_fail_on_call(key, n, -1);
  r.status = YrlSketchFixRemove(&info, keep);
  if (key != nullptr) {
    r.reached = yrlhost::call_log_count(key) >= static_cast<std::size_t>(n);
    yrlhost::call_log_fail_on_call(key, 0);
  }
  VynArrayFree(&keep);
  for (int k = 0; k < info.sketch.count; ++k) r.entities.push_back(info.sketch.entities[k].entity_id);
  r.fixes = fix_count(info);
  YrlFeatInfoEnd(&info);
  return r;
}

// Remove: the profile becomes the given selections; nothing is created.
TEST_F(SketchFixRemoval, RemoveKeepsTheGivenSelections) {
  const Removal r = keep_two_of_three();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.entities, (std::vector<int>{2, 1}));
  EXPECT_EQ(r.fixes, 0);
}

// A removal under a refusal at each call it makes (counting and copying the kept
// selections, then rebuilding the profile) leaves the profile as it was and answers the
// host's status: a count that could not be read was taken for "keep nothing".
TEST_F(SketchFixRemoval, ARefusedRemovalLeavesTheProfileWhole) {
  for (const char* key : {"VynArraySizeGet_v", "VynSelectionCopy_v"}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(key) + " refused at call " + std::to_string(n));
      const Removal r = keep_two_of_three(key, n);
      if (!r.reached) {
        EXPECT_EQ(r.entities, (std::vector<int>{2, 1}));
        break;
      }
      EXPECT_EQ(r.status, -1);
      EXPECT_EQ(r.entities, (std::vector<int>{1, 2, 3}));
      ASSERT_LT(n, 50);
    }
  }
}

// A view whose stored member count is damaged (as a drawing edited by hand may hold it):
// a fix entity is taken out of the view, or another added, by walking no more members
// than the drawing holds slots, and the count stays a count of the members. A walk of
// every stored count would take hours: the child process that runs each is bounded by an
// alarm, so a regression fails instead of hanging the suite.
TEST_F(SketchFixHost, AViewOfADamagedMemberCountLosesAndGainsMembers) {
  for (int k = 1; k <= 5; ++k) line_entity(k, {10.0 * k, 0, 0}, {10.0 * k + 5, 0, 0});
  struct Case {
    const char* what;
    int (*change)();
    std::vector<int> members;  // the entities found in FRONT afterwards
  };
  const Case cases[] = {
      {"remove 3", [] { return YrlViewSetupEntityRemove("FRONT", 3); }, {1, 2, 4}},
      {"add 5", [] { return YrlViewSetupEntityAdd("FRONT", 5); }, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    declare_front({1, 2, 3, 4});
    YrlViewData r{};
    ASSERT_EQ(YrlViewDataRead("FRONT", &r), 0);
    r.member_count = INT_MAX;
    ASSERT_EQ(YrlViewDataWrite("FRONT", r), 0);
    EXPECT_EXIT(
        {
          alarm(60);
          bool ok = c.change() == 0;
          YrlViewData after{};
          ok = ok && YrlViewDataRead("FRONT", &after) == 0 && after.member_count >= 0;
          for (int id = 1; id <= 5; ++id) {
            char name[YRL_VIEW_NAME_SIZE] = "";
            YrlViewSetupViewnameGet(id, name, nullptr, nullptr);
            bool member = std::find(c.members.begin(), c.members.end(), id) != c.members.end();
            ok = ok && std::string(name) == (member ? "FRONT" : "");
          }
          std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    ASSERT_EQ(YrlViewStreamDelete("FRONT"), 0);
  }
}

// Taking an entity out of a view under each host refusal, at each call it can come: the
// view lists its members as before, or (only when the removal answers 0, or when just the
// slots past the new count could not be deleted) without the entity; never one twice,
// and a member whose slot could not be read is never dropped.
TEST_F(SketchFixHost, ARefusedMemberRemovalLeavesTheMemberListWhole) {
  for (int k = 1; k <= 4; ++k) line_entity(k, {10.0 * k, 0, 0}, {10.0 * k + 5, 0, 0});
  const std::vector<int> before = {1, 2, 3, 4}, after = {1, 3, 4};
  for (const char* key : {"VynExtdataSlotRead_v", "VynExtdataSlotWrite_v", "VynExtdataSlotDelete_v"}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(key) + " refused at call " + std::to_string(n));
      declare_front(before);
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(key, n, -1);
      const int status = YrlViewSetupEntityRemove("FRONT", 2);
      const bool reached = yrlhost::call_log_count(key) >= static_cast<std::size_t>(n);
      yrlhost::call_log_fail_on_call(key, 0);
      const std::vector<int> members = front_members();
      if (!reached) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(members, after);
        break;
      }
      EXPECT_NE(status, 0);
      const bool tail_only = std::string(key) == "VynExtdataSlotDelete_v";
      EXPECT_EQ(members, tail_only ? after : before);
      ASSERT_LT(n, 100);
    }
  }
}

// The fix entities that cannot be taken out of the profile's view are not deleted (the
// view would list entities that are gone): they stay in the drawing as its members, and
// the user is told. Taken out later, they go.
TEST_F(SketchFixHost, FixEntitiesThatCannotLeaveTheViewStayAndAreTold) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  ASSERT_EQ(YrlSketchFixClose(&info, 1), 0);
  ASSERT_EQ(fix_count(info), 1);
  const int made = static_cast<VynModelitem*>(info.fix_entities)[0].id;
  yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 1, -1);
  EXPECT_NE(YrlFeatInfoSketchFixEntErase(&info), 0);
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, made));
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4, made}));
  const std::vector<std::string> shown = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       "The fix entities could not be taken out of the view FRONT (status -1): 1 of them stay in "
                       "the drawing."),
            1);
  YrlFeatInfoEnd(&info);
  EXPECT_FALSE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, made));
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4}));
}

// A drawing made before names that share a view's member slots were refused: the section
// FRONT_2 has its record in FRONT's member slot 2, among FRONT's members or after them.
// Taking an entity out of FRONT moves its members past that slot, and never writes over
// or deletes the section's record.
TEST_F(SketchFixHost, AnotherViewsRecordAmongAViewsMemberSlotsStaysWhereItIs) {
  for (int k = 1; k <= 6; ++k) line_entity(k, {10.0 * k, 0, 0}, {10.0 * k + 5, 0, 0});
  // FRONT's count, then each of its slots FRONT_0 .. FRONT_4: an id, "rec" for a view's
  // record, "-" for none.
  auto front_slots = [] {
    YrlViewData r{};
    std::string out = YrlViewDataRead("FRONT", &r) == 0 ? std::to_string(r.member_count) + ":" : "none:";
    for (int i = 0; i < 5; ++i) {
      const std::string slot = "FRONT_" + std::to_string(i);
      int id = 0;
      if (YrlViewRecordRead(slot.c_str(), nullptr) == 0) out += " rec";
      else if (YrlViewIntegerRetrieve(slot.c_str(), &id) == 0) out += " " + std::to_string(id);
      else out += " -";
    }
    return out;
  };
  struct Case {
    int count;         // FRONT's: its slots 0 .. count-1 hold i + 1, slot 2 the section
    int removed;
    const char* slots;  // front_slots() afterwards
  };
  for (const Case& c : {Case{5, 1, "4: 2 4 rec 5 -"}, Case{5, 2, "4: 1 4 rec 5 -"}, Case{5, 5, "4: 1 2 rec 4 -"},
                        Case{5, 9, "5: 1 2 rec 4 5"}, Case{3, 1, "1: 2 - rec - -"}, Case{3, 9, "2: 1 2 rec - -"}}) {
    SCOPED_TRACE(std::to_string(c.count) + " members, " + std::to_string(c.removed) + " removed");
    for (int i = 0; i < 5; ++i) YrlViewStreamDelete(("FRONT_" + std::to_string(i)).c_str());
    declare_view("FRONT_2", 10, 0, 0, {6}, 2);
    YrlViewData front{};
    front.view_type = 1;
    front.group_id = 2;
    std::strcpy(front.view_name, "FRONT");
    front.scale = 1.0;
    front.member_count = c.count;
    ASSERT_EQ(YrlViewDataWrite("FRONT", front), 0);
    for (int i = 0; i < c.count; ++i) {
      if (i == 2) continue;
      ASSERT_EQ(YrlViewIntegerSave(("FRONT_" + std::to_string(i)).c_str(), i + 1), 0);
    }

    EXPECT_EQ(YrlViewSetupEntityRemove("FRONT", c.removed), 0);
    EXPECT_EQ(front_slots(), c.slots);
    YrlViewData section{};
    ASSERT_EQ(YrlViewDataRead("FRONT_2", &section), 0);
    EXPECT_EQ(section.view_type, 2);
    EXPECT_EQ(section.member_count, 1);
    char name[YRL_VIEW_NAME_SIZE] = "";
    EXPECT_EQ(YrlViewSetupViewnameGet(6, name, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "FRONT_2");
    for (const char* view : {"FRONT", "FRONT_2"}) ASSERT_EQ(YrlViewStreamDelete(view), 0);
  }
}

// A divide whose second piece cannot be made still replaces the profile, as a repair
// does whatever its calls answer, and keeps a whole selection in that place: the
// divided line itself, which then overlaps its first piece, so the profile fails and
// says so. The repair answers the failure; the pieces made are fix entities.
TEST_F(SketchFixHost, ADivideWhosePieceCannotBeMadeKeepsTheEntityInItsPlace) {
  line_entity(1, {0, 0, 0}, {10, 10, 0});
  line_entity(2, {0, 10, 0}, {10, 0, 0});
  declare_front({1, 2});
  YrlFeatInfo info;
  ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
  profile(info, {1, 2});
  yrlhost::call_log_fail_on_call("VynDtlentityCreate_v", 2);
  EXPECT_NE(YrlSketchFixDivide(&info), 0);
  ASSERT_EQ(info.sketch.count, 4);
  EXPECT_EQ(info.sketch.entities[1].entity_id, 1);
  for (int i : {0, 2, 3}) EXPECT_GT(info.sketch.entities[i].entity_id, 2) << i;
  for (int i = 0; i < 4; ++i) {
    VynModelitem item{};
    EXPECT_EQ(VynSelectionModelitemGet(info.sketch.selections[i], &item), 0) << i;
  }
  EXPECT_EQ(fix_count(info), 3);
  EXPECT_EQ(info.sketch.valid, 0);
  EXPECT_GE(info.sketch.overlapping_ends, 1);
  YrlFeatInfoEnd(&info);
}

// The previews draw in temporary graphics and change nothing: the close preview draws
// the closing line, then the four entities.
TEST_F(SketchFixHost, PreviewsDrawAndLeaveTheProfileAsItWas) {
  YrlFeatInfo info;
  gap_rectangle_run(info);
  const yrlhost::WindowState* window = yrlhost::window_find(yrlhost::window_current());
  ASSERT_NE(window, nullptr);
  size_t before = window->display_list.size();
  EXPECT_EQ(YrlSketchFixPreviewClose(&info, 1), 0);
  ASSERT_EQ(window->display_list.size(), before + 5);
  const yrlhost::DrawEntry& closing = window->display_list[before];
  EXPECT_EQ(closing.kind, yrlhost::DrawKind::line);
  ASSERT_EQ(closing.points.size(), 2u);
  EXPECT_NEAR(closing.points[0][1], 0, 1e-9);
  EXPECT_NEAR(closing.points[1][1], 1, 1e-9);
  EXPECT_EQ(YrlSketchFixPreviewExtend(&info), 0);
  EXPECT_EQ(YrlSketchFixPreviewDivide(&info), 0);
  EXPECT_EQ(YrlSketchFixPreviewRevolve(&info, 1), 0);
  EXPECT_EQ(info.sketch.count, 4);
  EXPECT_EQ(fix_count(info), 0);
  EXPECT_EQ(front_members(), (std::vector<int>{1, 2, 3, 4}));
  YrlFeatInfoEnd(&info);
}

}  // namespace
}  // namespace yrltest
