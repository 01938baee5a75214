// Points and parameters along lines and arcs in the toolkit's curve records.
#include "host/display/curve_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/host/host_test.h"
#include "tests/support/angles.h"

namespace {

// An arc around (cx, cy) of radius r whose first axis points at angle axis.
VynCurvedata arc(double cx, double cy, double r, double axis, double start, double sweep) {
  // Tests curve_parameter_at and curve_point_at on line and arc records of the toolkit's curve
  // type. The arc helper sets vec1 at angle axis and vec2 a quarter turn counter-clockwise from
  // it, so the two form a unit pair, and it stores the sweep in the field named end_angle. One
  // test maps points to parameters: a point off the curve takes the parameter of the nearest curve
  // point, clamped to 0 at the start and 1 at the end. Another checks that point and parameter
  // invert each other. A third shows that points and splines get no parameter and that their
  // outputs stay unwritten.
  VynCurvedata curve{};
  curve.arc.type = VYN_CURVE_ARC;
  curve.arc.vec1[0] = std::cos(axis);
  curve.arc.vec1[1] = std::sin(axis);
  curve.arc.vec2[0] = -std::sin(axis);
  curve.arc.vec2[1] = std::cos(axis);
  curve.arc.origin[0] = cx;
  curve.arc.origin[1] = cy;
  curve.arc.start_angle = start;
  // end_angle holds the sweep, not an absolute angle. For example, start pi with sweep pi/2 ends
  // at 3pi/2, which is why (5, 4) around centre (5, 5) reads as parameter 1.
  curve.arc.end_angle = sweep;
  curve.arc.radius = r;
  return curve;
}

TEST(CurvePoints, TheParameterOfAPointIsThatOfTheNearestCurvePoint) {
  struct Case {
    const char* what;
    VynCurvedata curve;
    double x, y;
    // Worked cases: on the line from 0 to 10, x = 2.5 projects to 0.25, or to (10 - 2.5) / 10 =
    // 0.75 when the line is reversed. On a quarter arc, angle pi/6 is a third of pi/2. An angle of
    // -0.2 clamps to the start, and 2.2 rad, being nearer pi/2 than 2pi, clamps to the end.
    double parameter;
  } cases[] = {
      {"line, above a quarter", yrltest::line_curve(0, 0, 10, 0), 2.5, 3, 0.25},
      {"line, beyond its end", yrltest::line_curve(0, 0, 10, 0), 12, 1, 1.0},
      {"line, before its start", yrltest::line_curve(0, 0, 10, 0), -1, 0, 0.0},
      {"line reversed", yrltest::line_curve(10, 0, 0, 0), 2.5, 0, 0.75},
      {"line of no length", yrltest::line_curve(3, 3, 3, 3), 9, 9, 0.0},
      {"quarter arc, its end", arc(0, 0, 1, 0, 0, yrltest::kPi / 2), 0, 1, 1.0},
      {"quarter arc, a third", arc(0, 0, 2, 0, 0, yrltest::kPi / 2), 2 * std::cos(yrltest::kPi / 6), 2 * std::sin(yrltest::kPi / 6),
       1.0 / 3},
      {"quarter arc, off its start", arc(0, 0, 1, 0, 0, yrltest::kPi / 2), std::cos(-0.2), std::sin(-0.2), 0.0},
      {"quarter arc, off its end", arc(0, 0, 1, 0, 0, yrltest::kPi / 2), std::cos(2.2), std::sin(2.2), 1.0},
      {"quarter arc, its axis turned", arc(0, 0, 1, yrltest::kPi / 2, 0, yrltest::kPi / 2), -1, 0, 1.0},
      {"quarter arc, its start angle", arc(5, 5, 1, 0, yrltest::kPi, yrltest::kPi / 2), 5, 4, 1.0},
      {"quarter arc, swept backwards", arc(0, 0, 1, 0, 0, -yrltest::kPi / 2), 0, -1, 1.0},
      {"full circle", arc(0, 0, 1, 0, 0, 2 * yrltest::kPi), 0, -1, 0.75},
      {"full circle starts at angle 0", arc(0, 0, 1, yrltest::kPi / 2, 1.0, 6.283185307179586), 0, -1, 0.75},
  };
  for (const Case& c : cases) {
    const double point[3] = {c.x, c.y, 0};
    // Seeded with -1 so that a call returning true without writing fails the near check.
    double parameter = -1;
    ASSERT_TRUE(yrlhost::curve_parameter_at(c.curve, point, &parameter)) << c.what;
    EXPECT_NEAR(parameter, c.parameter, 1e-12) << c.what;
  }
}

// The point at a parameter lies on the curve, and its parameter is the one asked for.
TEST(CurvePoints, PointsAtParametersGoBackToTheirParameters) {
  const VynCurvedata curves[] = {yrltest::line_curve(1, 2, 5, 6), arc(1, 1, 3, 0.3, 0.2, 1.5),
                                 arc(0, 0, 2, 0, 0, -yrltest::kPi), arc(0, 0, 1, 0, 0, 2 * yrltest::kPi)};
  for (const VynCurvedata& curve : curves) {
    // 1.0 is not sampled; on the full circle its point would coincide with that of 0.
    for (double t : {0.0, 0.1, 0.5, 0.9}) {
      double point[3] = {};
      ASSERT_TRUE(yrlhost::curve_point_at(curve, t, point));
      double back = -1;
      ASSERT_TRUE(yrlhost::curve_parameter_at(curve, point, &back));
      EXPECT_NEAR(back, t, 1e-12) << "type " << curve.line.type << " at " << t;
    }
  }
  double point[3];
  ASSERT_TRUE(yrlhost::curve_point_at(yrltest::line_curve(1, 2, 5, 6), 0.5, point));
  // The midpoint of (1,2)-(5,6) is exactly (3,4), so exact equality holds for a line.
  EXPECT_EQ(point[0], 3);
  EXPECT_EQ(point[1], 4);
  ASSERT_TRUE(yrlhost::curve_point_at(arc(1, 1, 3, 0, 0, yrltest::kPi / 2), 1.0, point));
  // At sweep pi/2, x = 1 + 3cos(pi/2) carries rounding from the cosine, so only x is compared as
  // near.
  EXPECT_NEAR(point[0], 1, 1e-15);
  EXPECT_EQ(point[1], 4);
}

TEST(CurvePoints, OtherKindsOfCurveHaveNoParameter) {
  VynCurvedata dot{};
  dot.point.type = VYN_CURVE_POINT;
  VynCurvedata spline{};
  spline.bspline.type = VYN_CURVE_SPLINE;
  const double at[3] = {0, 0, 0};
  // Seeded with 7 so that any write on a refused call shows. Its first element also serves as the
  // parameter output.
  double written[3] = {7, 7, 7};
  for (const VynCurvedata& curve : {dot, spline}) {
    EXPECT_FALSE(yrlhost::curve_parameter_at(curve, at, &written[0]));
    EXPECT_FALSE(yrlhost::curve_point_at(curve, 0.5, written));
    EXPECT_EQ(written[0], 7);
  }
}

}  // namespace
