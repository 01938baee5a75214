// Outlines of points, lines, arcs and splines against independent computations, the box
// tests, and the reference point of a view of arcs read from the host's drawing.
#include "app/views/outline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/views/views.h"
#include "host/store/drawings.h"
#include "tests/app/util/apputil_fixture.h"
#include "tests/support/angles.h"
#include "toolkit/local/geomdata.h"

namespace {

// This is 2 pi as a literal double. A sweep exactly equal to it marks a full circle; one ulp less
// does not (see ArcPointsAndFullCircles).
constexpr double kFull = 6.283185307179586;

// The first axis lies at axis_angle, and the second axis lies a quarter turn counter-clockwise
// from it. end_angle carries the sweep: the sampling comparison treats the arc as running from
// axis + start through that sweep.
VynCurvedata arc_curve(double cx, double cy, double radius, double axis_angle, double start, double sweep) {
  VynCurvedata c{};
  c.arc.type = VYN_CURVE_ARC;
  c.arc.vec1[0] = std::cos(axis_angle);
  c.arc.vec1[1] = std::sin(axis_angle);
  c.arc.vec2[0] = -std::sin(axis_angle);
  c.arc.vec2[1] = std::cos(axis_angle);
  c.arc.origin[0] = cx;
  c.arc.origin[1] = cy;
  c.arc.start_angle = start;
  c.arc.end_angle = sweep;
  c.arc.radius = radius;
  return c;
}

ViewOutline box(double x0, double y0, double x1, double y1) { return ViewOutline{{x0, y0, 0}, {x1, y1, 0}}; }

ViewOutline outline_of(const VynCurvedata& c) {
  ViewOutline o;
  EXPECT_EQ(GetEntityOutline(&c, &o), 0);
  return o;
}

// The box of a dense sampling of the arc, computed from angles directly.
ViewOutline sampled_arc(double cx, double cy, double r, double a0, double sweep) {
  ViewOutline o;
  // There are 100001 samples. Even at a 2 pi sweep the step is 6.3e-5 rad, so an extreme falls at
  // most r(1 − cos 3.1e-5) ≈ 2.5e-9 short for r = 5, far inside the 1e-6 tolerance.
  for (int i = 0; i <= 100000; ++i) {
    double a = a0 + sweep * i / 100000.0;
    const double p[3] = {cx + r * std::cos(a), cy + r * std::sin(a), 0};
    // i == 0 makes the first sample set both corners, so o needs no InitViewOutline.
    UpdateBox(&o, p, i == 0);
  }
  return o;
}

TEST(Outline, EmptyThenGrownPointByPoint) {
  ViewOutline o;
  InitViewOutline(&o);
  // The empty box is inverted, with min at a huge positive and max at a huge negative, so any
  // first point replaces both even when first is 0.
  EXPECT_EQ(o.min[0], 999999999.9999999);
  EXPECT_EQ(o.max[2], -999999999.9999999);
  const double p[3] = {3, -4, 5};
  UpdateBox(&o, p, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(o.min[k], p[k]);
    EXPECT_EQ(o.max[k], p[k]);
  }
  const double q[3] = {-1, 7, 5};
  UpdateBox(&o, q, 0);
  EXPECT_EQ(o.min[0], -1);
  EXPECT_EQ(o.max[1], 7);
  UpdateBox(&o, q, 1);  // first: both corners become the point
  EXPECT_EQ(o.min[1], 7);
  EXPECT_EQ(o.max[0], -1);
}

TEST(Outline, PointsAndLinesWithZeroZ) {
  VynCurvedata pt{};
  const double p[3] = {2, 3, 9};
  VynPointdataInit(p, &pt);
  // The outline keeps z at 0 even though the point has z = 9.
  ViewOutline o = outline_of(pt);
  EXPECT_EQ(o.min[0], 2);
  EXPECT_EQ(o.max[1], 3);
  EXPECT_EQ(o.max[2], 0);
  VynCurvedata line{};
  const double a[3] = {5, -1, 0}, b[3] = {-2, 4, 0};
  VynLinedataInit(a, b, &line);
  o = outline_of(line);
  EXPECT_EQ(o.min[0], -2);
  EXPECT_EQ(o.min[1], -1);
  EXPECT_EQ(o.max[0], 5);
  EXPECT_EQ(o.max[1], 4);
  // Kinds without an outline leave it empty.
  VynCurvedata text{};
  text.text.type = VYN_CURVE_TEXT;
  o = outline_of(text);
  // An empty outline is recognised by min exceeding max.
  EXPECT_GT(o.min[0], o.max[0]);
}

TEST(Outline, ArcsAgainstDenseSampling) {
  struct Case {
    double cx, cy, r, axis, start, sweep;
  };
  const Case cases[] = {
      {0, 0, 5, 0, 0, yrltest::kPi / 2},                 // quarter arc: (0,0)-(r,r) and its ends
      {0, 0, 5, 0, 0, yrltest::kPi},                     // half arc reaches y = r
      {10, -3, 2, 0.3, 0.2, 4.0},               // over several extremes
      {1, 1, 3, yrltest::kPi / 2 + 0.003, 0.1, 1.0},     // first axis just past the y axis
      {1, 1, 3, -yrltest::kPi / 2 - 0.003, 0.1, 1.0},    // and its opposite
      {-4, 2, 1.5, 2.5, 5.0, 2.0},              // start beyond 2 pi
      {0, 0, 2, 1.0, 0, kFull},                 // full circle
      {3, 4, 1, 0, yrltest::kPi / 4, 1e-4},              // tiny arc
  };
  for (const Case& c : cases) {
    VynCurvedata arc = arc_curve(c.cx, c.cy, c.r, c.axis, c.start, c.sweep);
    ViewOutline o = outline_of(arc);
    // A full circle is sampled from angle 0, since full circles start at 0 whatever their axis;
    // its box is the same either way.
    double a0 = c.sweep == kFull ? 0.0 : c.axis + c.start;
    ViewOutline s = sampled_arc(c.cx, c.cy, c.r, a0, c.sweep);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(o.min[k], s.min[k], 1e-6) << c.axis << " " << c.start << " " << k;
      EXPECT_NEAR(o.max[k], s.max[k], 1e-6) << c.axis << " " << c.start << " " << k;
    }
    // A circle record (type 10) reads like the arc.
    arc.arc.type = VYN_CURVE_CIRCLE;
    ViewOutline circle = outline_of(arc);
    // The circle record must give exactly the same numbers as the arc record, not merely close
    // ones.
    EXPECT_EQ(circle.max[0], o.max[0]);
    EXPECT_EQ(circle.min[1], o.min[1]);
  }
  // The quarter arc's box is exact to 1e-12, tighter than sampling can show: (0, 0) from the
  // centre side to (5, 5).
  ViewOutline quarter = outline_of(arc_curve(0, 0, 5, 0, 0, yrltest::kPi / 2));
  EXPECT_NEAR(quarter.min[0], 0, 1e-12);
  EXPECT_NEAR(quarter.min[1], 0, 1e-12);
  EXPECT_NEAR(quarter.max[0], 5, 1e-12);
  EXPECT_NEAR(quarter.max[1], 5, 1e-12);
}

TEST(Outline, ArcPointsAndFullCircles) {
  VynCurvedata arc = arc_curve(1, 2, 3, yrltest::kPi / 2, 0, yrltest::kPi);
  double p[3];
  // The parameter is a fraction of the sweep. 0.5 of a half turn from the axis at pi/2 is angle
  // pi, giving (1 − 3, 2) = (−2, 2).
  ASSERT_EQ(EvalArcEntity(&arc, 0.5, p), 0);
  EXPECT_NEAR(p[0], -2, 1e-12);
  EXPECT_NEAR(p[1], 2, 1e-12);
  // A null output is accepted and still returns 0.
  EXPECT_EQ(EvalArcEntity(&arc, 0.5, nullptr), 0);
  EXPECT_EQ(IsEntArc(&arc), 1);
  arc.arc.end_angle = kFull;
  EXPECT_EQ(IsEntArc(&arc), 0);
  // A full circle starts at angle 0 whatever its axis.
  ASSERT_EQ(EvalArcEntity(&arc, 0.25, p), 0);
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], 5, 1e-12);
  // The full-circle test is an exact comparison: one ulp below 2 pi already counts as an arc.
  arc.arc.end_angle = std::nextafter(kFull, 0.0);
  EXPECT_EQ(IsEntArc(&arc), 1);
}

TEST(Outline, AngleAdjustment) {
  const double period = 2 * yrltest::kPi;
  for (double angle : {-100.0, -7.0, -3.0, 0.0, 1.0, 3.2, 9.0, 1e4}) {
    for (double ref : {0.0, 1.0, -2.0, 50.0}) {
      double a = angle;
      AdjustAngle(ref, &a, period);
      // The result lies in [ref − pi, ref + pi) and differs from the input by a whole number of
      // periods.
      EXPECT_GE(a, ref - yrltest::kPi - 1e-9);
      EXPECT_LT(a, ref + yrltest::kPi);
      double turns = (angle - a) / period;
      EXPECT_NEAR(turns, std::round(turns), 1e-9);
    }
  }
  double a = 5.0;
  // A period of 0 leaves the angle unchanged.
  AdjustAngle(0.0, &a, 0.0);
  EXPECT_EQ(a, 5.0);
}

TEST(Outline, HermiteBasis) {
  for (double s : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    double v[4], d[4], e[4];
    // v holds the four cubic Hermite basis values, d their first derivatives and e their second
    // derivatives; d[1] and e[1] go unchecked.
    YrlHermite3(s, v, d, e);
    EXPECT_NEAR(v[0], 2 * s * s * s - 3 * s * s + 1, 1e-15);
    EXPECT_NEAR(v[1], -2 * s * s * s + 3 * s * s, 1e-15);
    EXPECT_NEAR(v[2], s * s * s - 2 * s * s + s, 1e-15);
    EXPECT_NEAR(v[3], s * s * s - s * s, 1e-15);
    EXPECT_NEAR(d[0], 6 * s * s - 6 * s, 1e-15);
    EXPECT_NEAR(d[2], 3 * s * s - 4 * s + 1, 1e-15);
    EXPECT_NEAR(d[3], 3 * s * s - 2 * s, 1e-15);
    EXPECT_NEAR(e[0], 12 * s - 6, 1e-15);
    EXPECT_NEAR(e[2], 6 * s - 4, 1e-15);
    EXPECT_NEAR(e[3], 6 * s - 2, 1e-15);
  }
  // Null outputs are accepted.
  YrlHermite3(0.5, nullptr, nullptr, nullptr);
}

// The spline record only points into these vectors. The SplineData must therefore outlive every
// record built from it, and its vectors must not reallocate meanwhile.
struct SplineData {
  std::vector<double> params;
  std::vector<std::array<double, 3>> points, tangents;
  VynCurvedata curve() {
    VynCurvedata c{};
    c.spline.type = VYN_CURVE_SPLINE;
    c.spline.params = params.data();
    c.spline.points = points.data();
    c.spline.tangents = tangents.data();
    c.spline.num_points = static_cast<int>(params.size());
    return c;
  }
};

TEST(Outline, SplinesAgainstTheHostsHermiteCurve) {
  // Tangents that make the curve bulge well beyond its points and its segment middles.
  SplineData s{{0, 1, 3, 3.5},
               {{{0, 0, 0}}, {{4, 1, 0}}, {{6, -2, 0}}, {{7, 0, 0}}},
               {{{0, 9, 0}}, {{8, -1, 0}}, {{-3, -7, 0}}, {{2, 12, 0}}}};
  VynCurvedata c = s.curve();
  ViewOutline o = outline_of(c);
  // The host's curve is built from the same knots, to serve as an independent reference.
  yrlhost::DraftCurve host;
  host.record = c;
  for (std::size_t i = 0; i < s.params.size(); ++i) {
    yrlhost::SplineKnot knot;
    knot.parameter = s.params[i];
    for (int j = 0; j < 3; ++j) knot.point[j] = s.points[i][j], knot.tangent[j] = s.tangents[i][j];
    host.spline.push_back(knot);
  }
  ViewOutline sampled;
  const int n = 200000;
  for (int i = 0; i <= n; ++i) {
    double p[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(host, static_cast<double>(i) / n, p));
    UpdateBox(&sampled, p, i == 0);
    double q[3];
    // The same fraction i/n goes in with the flag set to 1, and the two points must agree to 1e-9.
    // With the flag 0 (below), the raw parameter 1.0 lands on the second knot.
    EvalSplineEntity(s.params.data(), reinterpret_cast<const double(*)[3]>(s.points.data()),
                     reinterpret_cast<const double(*)[3]>(s.tangents.data()), 4, static_cast<double>(i) / n, 1, q,
                     nullptr, nullptr);
    EXPECT_NEAR(q[0], p[0], 1e-9);
    EXPECT_NEAR(q[1], p[1], 1e-9);
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(o.min[k], sampled.min[k], 1e-6) << k;
    EXPECT_NEAR(o.max[k], sampled.max[k], 1e-6) << k;
    // Beyond closeness, the outline must enclose every sampled point, never cut inside the curve.
    EXPECT_LE(o.min[k], sampled.min[k]);
    EXPECT_GE(o.max[k], sampled.max[k]);
  }
  // Derivatives against differences of points.
  const auto* pts = reinterpret_cast<const double(*)[3]>(s.points.data());
  const auto* tan = reinterpret_cast<const double(*)[3]>(s.tangents.data());
  double p0[3], p1[3], d[3], dd[3], d1[3];
  // A forward difference with h = 1e-6 has an error of order h times the next derivative, hence
  // the loose 1e-3 and 1e-2 tolerances.
  const double h = 1e-6;
  EvalSplineEntity(s.params.data(), pts, tan, 4, 0.4, 1, p0, d, dd);
  EvalSplineEntity(s.params.data(), pts, tan, 4, 0.4 + h, 1, p1, d1, nullptr);
  EXPECT_NEAR((p1[0] - p0[0]) / h, d[0], 1e-3);
  EXPECT_NEAR((d1[1] - d[1]) / h, dd[1], 1e-2);
  // At a point the curve passes through it with its tangent.
  EvalSplineEntity(s.params.data(), pts, tan, 4, 1.0, 0, p0, d, nullptr);
  // The knot at parameter 1 is (4, 1) with tangent (8, −1), so with raw parameters the derivative
  // equals the given tangent.
  EXPECT_NEAR(p0[0], 4, 1e-12);
  EXPECT_NEAR(d[1], -1, 1e-12);
  // One point adds nothing.
  c.spline.num_points = 1;
  o = outline_of(c);
  EXPECT_GT(o.min[0], o.max[0]);
}

TEST(BoxTests, PointsOnAndNearEdges) {
  // The corners are given high first, to show that the box tests order them.
  const ViewOutline b = box(10, 10, 0, 0);  // corners in any order
  struct Case {
    double x, y;
    int inside;
  };
  const Case cases[] = {
      {5, 5, 1},           {0, 0, 1},          {10, 10, 1},        {10, 5, 1},
      {10 * (1 + 1e-13), 5, 1}, {10 * (1 + 1e-11), 5, 0}, {-1e-31, 5, 1}, {-1e-20, 5, 0},
      {11, 5, 0},          {5, -0.5, 0},
  };
  for (const Case& c : cases) {
    const double p[2] = {c.x, c.y};
    EXPECT_EQ(IsPntIn2dBox(p, &b), c.inside) << c.x << "," << c.y;
    const double p3[3] = {c.x, c.y, 0};
    EXPECT_EQ(IsLocationCrossBox(p3, &b), c.inside) << c.x << "," << c.y;
  }
  // These pairs bracket the same tolerance: equal within 1e-13 at 1, but at 0 only for differences
  // as small as 1e-31, not 1e-29.
  EXPECT_EQ(floating_equal(0, 1e-31), 1);
  EXPECT_EQ(floating_equal(0, 1e-29), 0);
  EXPECT_EQ(floating_equal(1, 1 + 1e-13), 1);
}

TEST(BoxTests, InsideAndCrossing) {
  const ViewOutline b = box(0, 0, 10, 10);
  VynCurvedata line{};
  auto line_at = [&](double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, e[3] = {x1, y1, 0};
    VynLinedataInit(a, e, &line);
    return line;
  };
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    int inside, cross;
  };
  const Case cases[] = {
      {"inside", 1, 1, 9, 9, 1, 1},
      {"on the edges", 0, 0, 10, 10, 1, 1},
      {"one end out", 5, 5, 15, 5, 0, 1},
      {"through in x", -5, 5, 15, 5, 0, 1},
      {"through in y", 4, -5, 4, 15, 0, 1},
      {"diagonal through, no corner inside", -5, -4, 15, 16, 0, 0},
      {"outside", 11, 11, 20, 20, 0, 0},
      {"beside in y", -5, 12, 15, 12, 0, 0},
  };
  for (const Case& c : cases) {
    VynCurvedata l = line_at(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(IsEntityInBox(&l, &b), c.inside) << c.what;
    EXPECT_EQ(IsEntityCrossBox(&l, &b), c.cross) << c.what;
  }
  const double inside[3] = {3, 3, 0}, outside[3] = {-3, 3, 0};
  EXPECT_EQ(IsLocationInBox(inside, &b), 1);
  EXPECT_EQ(IsLocationInBox(outside, &b), 0);
  // The count of corners asked and found.
  ViewOutline o = box(5, 5, 15, 15);
  int count = 2;
  // count goes in as the number of corners required and comes back as the number found. Only (5,
  // 5) of the outline lies in b, so asking for 2 returns 0 with count 1.
  EXPECT_EQ(OutlineAcrossBox(&o, &b, &count), 0);
  EXPECT_EQ(count, 1);
  count = 1;
  EXPECT_EQ(OutlineAcrossBox(&o, &b, &count), 1);
  // A null count returns 0.
  EXPECT_EQ(OutlineAcrossBox(&o, &b, nullptr), 0);
}

// ---- Reference points of views of arcs (the host's drawing) ----

class ArcViews : public yrltest::UtilTest {};

TEST_F(ArcViews, ReferencePointAndBoundsComeFromTheOutlines) {
  arc_entity(5, {1, 0, 0}, {0, 0, 0}, 0, yrltest::kPi / 2, 4);  // quarter arc radius 4
  arc_entity(6, {1, 0, 0}, {20, 0, 0}, 0, kFull, 3);  // circle around (20, 0)
  VynSelection first = nullptr, second = nullptr;
  VynModelitem a = entity(5), b = entity(6);
  ASSERT_EQ(VynSelectionAlloc(nullptr, &a, &first), 0);
  ASSERT_EQ(VynSelectionAlloc(nullptr, &b, &second), 0);
  double ref[3] = {9999999.0, 9999999.0, 0};
  double bounds[6] = {};
  // The first argument 1 starts the bounds afresh: the quarter arc gives box (0, 0)–(4, 4), and
  // ref takes its low corner (0, 0).
  ASSERT_EQ(YrlReferencePointGet(1, "FRONT", first, ref, bounds), 0);
  EXPECT_NEAR(ref[0], 0, 1e-12);
  EXPECT_NEAR(ref[1], 0, 1e-12);
  EXPECT_NEAR(bounds[3], 4, 1e-12);
  EXPECT_NEAR(bounds[4], 4, 1e-12);
  // With 0 the bounds grow from the previous call. Max x becomes 23 and min y becomes −3 from the
  // circle, max y stays 4 from the quarter arc, and ref's y follows the new low bound.
  ASSERT_EQ(YrlReferencePointGet(0, "FRONT", second, ref, bounds), 0);
  EXPECT_NEAR(ref[1], -3, 1e-12);
  EXPECT_NEAR(bounds[3], 23, 1e-12);
  EXPECT_NEAR(bounds[1], -3, 1e-12);
  EXPECT_NEAR(bounds[4], 4, 1e-12);
  VynSelectionFree(&first);
  VynSelectionFree(&second);
}

}  // namespace
