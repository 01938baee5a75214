// End points of draft entities and picks, the screen-to-drawing transform and the
// end-points command.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/util/apputil.h"
#include "host/plugin/call_log.h"
#include "host/ui/messages.h"
#include "host/display/selection.h"
#include "toolkit/api/app_api.h"
#include "tests/app/util/apputil_fixture.h"
#include "tests/support/angles.h"

namespace {

// Adds to the utility fixture one sheet transform whose effect on points is easy to check by hand,
// so the tests below can state transformed coordinates as plain numbers.
class Entities : public yrltest::UtilTest {
 protected:
  // A sheet that doubles and moves by (10, 20): p' = 2p + (10, 20, 0).
  void doubling_sheet() {
    // Row-vector layout: the translation sits in the bottom row, so a point (x, y, z, 1) times m
    // gives (2x + 10, 2y + 20, 2z).
    const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {10, 20, 0, 1}};
    sheet_set(m);
  }
};

// The 1e-12 tolerance absorbs rounding in the 2p + offset arithmetic, yet any untransformed or
// wrongly transformed point is off by whole units and fails.
void expect_point(const double* p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-12);
  EXPECT_NEAR(p[1], y, 1e-12);
  EXPECT_NEAR(p[2], z, 1e-12);
}

// One line goes through every end-point reader. Before the transform is read, the transformed
// forms give raw coordinates. Afterwards they give 2p + (10, 20), while the NoTrf forms keep the
// raw ones.
TEST_F(Entities, LineEndsWithAndWithoutTheSheetTransform) {
  line_entity(12, {1, 2, 0}, {5, 6, 0});
  VynDtlentity line = entity(12);
  double a[3] = {}, b[3] = {};
  // Without a transform read, both forms give the entity's own coordinates.
  EXPECT_EQ(YrlGetEndPointsFromEntity(&line, a, b), 0);
  expect_point(a, 1, 2, 0);
  expect_point(b, 5, 6, 0);

  // Setting the sheet alone changes nothing; the readers see the new transform only after
  // YrlInitScrToDrwMatrix has read it.
  doubling_sheet();
  EXPECT_EQ(YrlInitScrToDrwMatrix(), 0);
  EXPECT_EQ(YrlGetEndPointsFromEntity(&line, a, b), 0);
  // (1, 2) becomes (2 + 10, 4 + 20) = (12, 24), and (5, 6) becomes (20, 32).
  expect_point(a, 12, 24, 0);
  expect_point(b, 20, 32, 0);
  EXPECT_EQ(YrlGetEndPointsFromEntityNoTrf(&line, a, b), 0);
  expect_point(a, 1, 2, 0);

  // A line has no centre: the output stays as it was.
  double c[3] = {-1, -1, -1};
  EXPECT_EQ(YrlGetAllPointsFromEntity(&line, a, b, c), 0);
  expect_point(c, -1, -1, -1);

  // A pick of the same line: the selection readers must return the same ends as the entity
  // readers, transformed or raw.
  VynSelection pick = yrlhost::selection_make(line, 0, nullptr);
  EXPECT_EQ(YrlGetEndPointsFromSelection(pick, a, b), 0);
  expect_point(b, 20, 32, 0);
  EXPECT_EQ(YrlGetEndPointsFromSelectionNoTrf(pick, a, b), 0);
  expect_point(b, 5, 6, 0);
  int id = 0;
  EXPECT_EQ(YrlSelectionDtlEntityIdGet(pick, &id), 0);
  EXPECT_EQ(id, 12);

  // The nearest end: a parameter of exactly 0.5 gives the first.
  for (double u : {0.0, 0.5, 0.5000001, 1.0}) {
    const double uv[2] = {u, 0};
    ASSERT_TRUE(yrlhost::selection_uv_set(pick, uv));
    double end[3] = {};
    EXPECT_EQ(YrlEntSelNearestEndGet(pick, end), 0);
    // Both expected ends are transformed ones, because the matrix read earlier in this test is
    // still held.
    expect_point(end, u <= 0.5 ? 12 : 20, u <= 0.5 ? 24 : 32, 0);
  }
  EXPECT_EQ(VynSelectionFree(&pick), 0);
}

TEST_F(Entities, ArcEndsFollowTheFirstAxisInEveryQuadrant) {
  // first_angle and second_angle are the expected end angles: the axis angle atan2(vec1) plus
  // start, and plus start + sweep. For axis (0, 1), start 0.25 and sweep 1, that gives pi/2 + 0.25
  // and pi/2 + 1.25.
  struct Case {
    const char* what;
    double vec1[2];
    double start, sweep;
    double first_angle, second_angle;
  } cases[] = {
      {"axis along x", {1, 0}, 0, yrltest::kPi / 2, 0, yrltest::kPi / 2},
      {"axis along -x", {-1, 0}, 0, yrltest::kPi / 2, yrltest::kPi, 1.5 * yrltest::kPi},
      {"axis along y", {0, 1}, 0.25, 1, yrltest::kPi / 2 + 0.25, yrltest::kPi / 2 + 1.25},
      {"axis near y, slightly left", {-0.00005, 1}, 0, yrltest::kPi / 2, std::atan2(1, -0.00005),
       std::atan2(1, -0.00005) + yrltest::kPi / 2},
      {"axis near -y, slightly right", {0.00005, -1}, 0, 1, std::atan2(-1, 0.00005),
       std::atan2(-1, 0.00005) + 1},
      {"third quadrant", {-1, -1}, 0.5, 0.5, -0.75 * yrltest::kPi + 0.5, -0.75 * yrltest::kPi + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entity 14 is reused on each pass. The fixture replaces the curve of an id that already
    // exists, so each case reads a fresh arc of radius 2 around (3, 4).
    arc_entity(14, {c.vec1[0], c.vec1[1], 0}, {3, 4, 0}, c.start, c.sweep, 2);
    VynDtlentity arc = entity(14);
    double a[3], b[3], centre[3];
    // No transform has been read in this test, and the NoTrf form is used as well, so the ends are
    // plain centre + 2(cos, sin).
    EXPECT_EQ(YrlGetAllPointsFromEntityNoTrf(&arc, a, b, centre), 0);
    expect_point(a, 3 + 2 * std::cos(c.first_angle), 4 + 2 * std::sin(c.first_angle), 0);
    expect_point(b, 3 + 2 * std::cos(c.second_angle), 4 + 2 * std::sin(c.second_angle), 0);
    expect_point(centre, 3, 4, 0);
  }
}

TEST_F(Entities, FullCircleOtherCurvesAndFailures) {
  doubling_sheet();
  ASSERT_EQ(YrlInitScrToDrwMatrix(), 0);
  // A sweep equal to 2 pi as a double makes the arc a full circle, which has no ends.
  arc_entity(13, {1, 0, 0}, {3, 4, 0}, 0, 6.283185307179586, 2);
  VynDtlentity circle = entity(13);
  double a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1}, centre[3] = {};
  // The full circle returns -1 and leaves both end buffers untouched, yet it still writes its
  // centre.
  EXPECT_EQ(YrlGetAllPointsFromEntity(&circle, a, b, centre), -1);
  expect_point(a, -1, -1, -1);
  expect_point(b, -1, -1, -1);
  expect_point(centre, 3, 4, 0);  // untransformed

  // The arc's centre follows the transform with its ends.
  arc_entity(14, {1, 0, 0}, {3, 4, 0}, 0, 1, 2);
  VynDtlentity arc = entity(14);
  EXPECT_EQ(YrlGetAllPointsFromEntity(&arc, a, b, centre), 0);
  // The arc's centre is transformed: 2(3, 4) + (10, 20) = (16, 28). The full circle's centre above
  // stays at (3, 4).
  expect_point(centre, 16, 28, 0);

  point_entity(15, {0, 0, 0});
  VynDtlentity dot = entity(15);
  a[0] = -1;
  // A point entity succeeds but writes no end; a[0] keeps its marker value.
  EXPECT_EQ(YrlGetAllPointsFromEntity(&dot, a, b, centre), 0);
  EXPECT_EQ(a[0], -1);

  VynDtlentity missing = entity(99);
  // An id with no entity gives not-found; a null entity pointer gives bad-inputs.
  EXPECT_EQ(YrlGetEndPointsFromEntity(&missing, a, b), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(YrlGetEndPointsFromEntity(nullptr, a, b), VYN_TK_BAD_INPUTS);
  VynSelection pick = yrlhost::selection_make(dot, 0, nullptr);
  double end[3] = {-1, -1, -1};
  // A point has no ends: "not found", apart from a read the host refused.
  EXPECT_EQ(YrlEntSelNearestEndGet(pick, end), VYN_TK_E_NOT_FOUND);
  expect_point(end, -1, -1, -1);
  VynSelectionFree(&pick);
}

// What an entity gives as a dimension's end, transformed alike: a line's first end with
// its line, a full circle's centre and a point's position without one.
TEST_F(Entities, DimensionEnds) {
  doubling_sheet();
  ASSERT_EQ(YrlInitScrToDrwMatrix(), 0);
  line_entity(12, {1, 2, 0}, {5, 6, 0});
  arc_entity(13, {1, 0, 0}, {3, 4, 0}, 0, 6.283185307179586, 2);
  point_entity(14, {7, 8, 0});
  struct Case {
    int id;
    double x, y;
    int has_line;
  };
  // Expected points: the line's first end 2(1, 2) + (10, 20) = (12, 24), the circle's centre 2(3,
  // 4) + (10, 20) = (16, 28), and the point 2(7, 8) + (10, 20) = (24, 36).
  for (const Case& c : {Case{12, 12, 24, 1}, Case{13, 16, 28, 0}, Case{14, 24, 36, 0}}) {
    SCOPED_TRACE(c.id);
    VynDtlentity e = entity(c.id);
    // The line buffer and has_line start at -1, so the test sees whether each was written.
    double point[3] = {}, line[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    int has_line = -1;
    EXPECT_EQ(YrlDimensionEndGet(&e, point, line, &has_line), 0);
    expect_point(point, c.x, c.y, 0);
    EXPECT_EQ(has_line, c.has_line);
    if (c.has_line) {
      expect_point(line[0], 12, 24, 0);
      expect_point(line[1], 20, 32, 0);
    } else {
      expect_point(line[0], -1, -1, -1);
    }
  }
  // The host's refusal and a missing entity come back; nothing is written.
  VynDtlentity circle = entity(13);
  double point[3] = {-1, -1, -1};
  // The host's entity-data read is made to fail once; YrlDimensionEndGet is expected to return
  // that -1 unchanged.
  yrlhost::call_log_fail_on_call("VynDtlentityDataGet_v", 1);
  EXPECT_EQ(YrlDimensionEndGet(&circle, point, nullptr, nullptr), -1);
  VynDtlentity missing = entity(99);
  EXPECT_EQ(YrlDimensionEndGet(&missing, point, nullptr, nullptr), VYN_TK_E_NOT_FOUND);
  expect_point(point, -1, -1, -1);
}

TEST_F(Entities, RadiusInDrawingUnits) {
  arc_entity(12, {1, 0, 0}, {3, 4, 0}, 0, 1, 2.5);
  VynDtlentity arc = entity(12);
  double radius = 0;
  // No sheet transform read: the entity's own units.
  EXPECT_EQ(YrlGetRadiusFromEntity(&arc, &radius), 0);
  EXPECT_EQ(radius, 2.5);
  doubling_sheet();
  ASSERT_EQ(YrlInitScrToDrwMatrix(), 0);
  // With the doubling sheet read, the radius is scaled to drawing units: 2 × 2.5 = 5.
  EXPECT_EQ(YrlGetRadiusFromEntity(&arc, &radius), 0);
  EXPECT_EQ(radius, 5.0);
  // A full circle has a radius too; a line has none.
  arc_entity(13, {1, 0, 0}, {3, 4, 0}, 0, 6.283185307179586, 1);
  VynDtlentity circle = entity(13);
  // A full circle of radius 1 gives 2 under the same transform.
  EXPECT_EQ(YrlGetRadiusFromEntity(&circle, &radius), 0);
  EXPECT_EQ(radius, 2.0);
  line_entity(14, {1, 2, 0}, {5, 6, 0});
  VynDtlentity line = entity(14);
  // A line returns 0 and leaves radius at its previous value of 2.0.
  EXPECT_EQ(YrlGetRadiusFromEntity(&line, &radius), 0);
  EXPECT_EQ(radius, 2.0);
}

TEST_F(Entities, ScreenToDrawingTransformIsReadOnce) {
  double m[4][4] = {};
  // Before any read, nothing is held and the getter reports not-found.
  EXPECT_EQ(YrlGetScrToDrwMatrix(m), VYN_TK_E_NOT_FOUND);
  doubling_sheet();
  EXPECT_EQ(YrlInitScrToDrwMatrix(), 0);
  // The global flag shows that a matrix is now held.
  EXPECT_EQ(ScrToDrwMatix_Set, 1);
  EXPECT_EQ(YrlGetScrToDrwMatrix(m), 0);
  EXPECT_EQ(m[0][0], 2);
  // m[3][1] is the y translation of the doubling sheet.
  EXPECT_EQ(m[3][1], 20);

  // Kept until cleared: a changed sheet is read only after the clear.
  const double tripling[4][4] = {{3, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {10, 20, 0, 1}};
  sheet_set(tripling);
  // A matrix is already held, so this call returns 0 without rereading the sheet; m[0][0] stays 2.
  EXPECT_EQ(YrlInitScrToDrwMatrix(), 0);
  YrlGetScrToDrwMatrix(m);
  EXPECT_EQ(m[0][0], 2);
  EXPECT_EQ(YrlClearScrToDrwMatrix(), 0);
  EXPECT_EQ(YrlGetScrToDrwMatrix(m), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(YrlInitScrToDrwMatrix(), 0);
  YrlGetScrToDrwMatrix(m);
  EXPECT_EQ(m[0][0], 3);

  YrlClearScrToDrwMatrix();
  // The host's sheet-transform read is made to fail, so Init returns -1 and no matrix is held.
  yrlhost::call_log_fail_on_call("VynDrawingSheetTrfGet_v", 1, -1);
  EXPECT_EQ(YrlInitScrToDrwMatrix(), -1);
  EXPECT_EQ(ScrToDrwMatix_Set, 0);
  // Not-found is returned before the null output is touched.
  EXPECT_EQ(YrlGetScrToDrwMatrix(nullptr), VYN_TK_E_NOT_FOUND);
}

TEST_F(Entities, CompareSelectionWithList) {
  // These handles are made from plain numbers, so a match can rest only on handle values.
  VynSelection list[3] = {reinterpret_cast<VynSelection>(0x10), reinterpret_cast<VynSelection>(0x20),
                          reinterpret_cast<VynSelection>(0x30)};
  int found = -1;
  EXPECT_EQ(YrlCompareSelectionWithList(list[2], list, 3, &found), 0);
  // found acts as a flag, not an index: list[2] sits at index 2 but found is 1.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(YrlCompareSelectionWithList(list[2], list, 2, &found), 0);
  // The count limits the search to the first two entries, so list[2] is not found.
  EXPECT_EQ(found, 0);
  // A null list gives 0 with found cleared.
  EXPECT_EQ(YrlCompareSelectionWithList(list[0], nullptr, 3, &found), 0);
  EXPECT_EQ(found, 0);
}

TEST_F(Entities, EndPointsCommandPrintsLinesAndArcsUntilThePickEnds) {
  doubling_sheet();
  line_entity(12, {1, 2, 0}, {5, 6, 0});
  arc_entity(13, {1, 0, 0}, {0, 0, 0}, 0, 6.283185307179586, 1);  // full circle
  arc_entity(14, {1, 0, 0}, {0, 0, 0}, 0, yrltest::kPi, 1);
  point_entity(15, {0, 0, 0});
  // The user picks entities 12, 13, 15 and 14 in turn, then aborts to end the command's pick loop.
  for (const char* pick : {"pick 77 12", "pick 77 13", "pick 77 15", "pick 77 14", "abort"}) user(pick);

  // No YrlInitScrToDrwMatrix call comes before the command, yet the printed ends below are
  // transformed.
  EXPECT_EQ(YrlCmdEndPoints(), 0);
  std::vector<std::string> shown;
  for (const std::string& text : yrlhost::messages_displayed()) {
    // Only messages that start with the info prefix are kept for comparison.
    if (text.rfind("YRLFORM INFO", 0) == 0) shown.push_back(text);
  }
  // The line prints (12, 24)–(20, 32). The half arc of radius 1 prints (1, 0) → (12, 20) and (-1,
  // 0) → (8, 20), padded to " 8.00". The full circle and the point print nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "YRLFORM INFO  Point1 = 12.00,24.00  Point2 = 20.00,32.00",
                       "YRLFORM INFO  Point1 = 12.00,20.00  Point2 =  8.00,20.00"}));
  // The message area was cleared before each.
  EXPECT_EQ(yrlhost::message_area().size(), 1u);
}

}  // namespace
