// Sections and their error lists, called through the host's function table as the
// plug-in calls them, on sections the feature builder makes.
#include "host/store/sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/plugin/host_table.h"
#include "host/store/models.h"
#include "host/display/selection.h"
#include "host/util/utf16.h"
#include "tests/host/host_test.h"

namespace {

using yrlhost::host_function;
using yrlhost::HostApi;
namespace geom = yrlhost::geom;

using namespace yrltest::statuses;

// Each row pairs a fixture member with a HostApi row; the list is expanded twice, once to bind the
// members in SetUp and once to declare them, so a new host function needs only one row here.
#define YRL_SECTION_FUNCTIONS(X)               \
  X(entity_add, VynSectionEntityAdd)           \
  X(entity_delete, VynSectionEntityDelete)     \
  X(entity_get, VynSectionEntityGet)           \
  X(entity_ids, VynSectionEntityIdsGet)        \
  X(projection, VynSectionEntityFromProjection) \
  X(epsilon_get, VynSectionEpsilonGet)         \
  X(epsilon_set, VynSectionEpsilonSet)         \
  X(constraint_ids, VynSectionConstraintsIdsGet) \
  X(constraint_deny, VynSectionConstraintDeny) \
  X(autodim, VynSectionAutodim)                \
  X(location, VynSectionLocationGet)           \
  X(section_free, VynSectionFree)              \
  X(errors_alloc, VynSecerrorAlloc)            \
  X(errors_count, VynSecerrorCount)            \
  X(errors_free, VynSecerrorFree)              \
  X(error_item, VynSecerrorItemGet)            \
  X(error_message, VynSecerrorMsgGet)

// Each test gets a freshly built host table and a new section on the standard top frame at offset
// 0, and calls the section functions only through the bound members, as the plug-in would.
class Sections : public yrltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The table must be built before the binding below, because host_function looks each row up in
    // it.
    table = yrlhost::host_table_build();
#define YRL_SECTION_BIND(member, row) member = host_function<HostApi::row>(table);
    YRL_SECTION_FUNCTIONS(YRL_SECTION_BIND)
#undef YRL_SECTION_BIND
    section = yrlhost::section_new(geom::standard_frame(geom::StandardPlane::top, 0));
    // An ASSERT failing in SetUp stops the test before its body can use a null section.
    ASSERT_NE(section, nullptr);
  }
  // Returns 0 if the host refuses the entity, because a refused add leaves the output id as it was
  // (see BadEntitiesAndHandlesAreRefused); the EXPECT records that failure.
  int add(const Vyn2dEntity& entity) {
    int id = 0;
    EXPECT_EQ(entity_add(1, section, &entity, &id), ok);
    return id;
  }
  // The autodim status with the errors as (entity id, message).
  struct Solve {
    VynError status = ok;
    std::vector<std::pair<int, std::string>> errors;
  };
  // Each call allocates a fresh error list, runs autodim into it, copies every (id, message) pair
  // out, and frees the list, so no error list is left between calls.
  Solve solve() {
    Solve result;
    VynSecerror errors = nullptr;
    EXPECT_EQ(errors_alloc(1, &errors), ok);
    result.status = autodim(1, section, &errors);
    // Starting at -1 keeps the loop from running if errors_count fails without writing a count.
    int count = -1;
    EXPECT_EQ(errors_count(1, &errors, &count), ok);
    for (int i = 0; i < count; ++i) {
      int id = 0;
      VynWchar message[260];
      EXPECT_EQ(error_item(1, errors, i, &id), ok);
      EXPECT_EQ(error_message(1, errors, i, message), ok);
      // The message buffer holds 260 UTF-16 units, and the same bound is passed to the conversion.
      result.errors.emplace_back(id, yrlhost::utf8_from_utf16(message, 260));
    }
    // One index past the last item must be not_found, which checks that the count and the items
    // agree.
    EXPECT_EQ(error_item(1, errors, count, &count), not_found);
    EXPECT_EQ(errors_free(1, &errors), ok);
    EXPECT_EQ(errors, nullptr);
    return result;
  }
  std::vector<int> ids() {
    VynArray array = nullptr;
    int count = -1;
    EXPECT_EQ(entity_ids(1, section, &array, &count), ok);
    // The ids are copied out before the host array is released below.
    std::vector<int> list(static_cast<const int*>(array), static_cast<const int*>(array) + count);
    EXPECT_TRUE(yrlhost::host_array_release(&array));
    return list;
  }

  std::vector<win_export_entry> table;
  VynSection section = nullptr;
// decltype does not evaluate its operand, so host_function is not called here; it only gives each
// member the function-pointer type of its row.
#define YRL_SECTION_MEMBER(member, row) decltype(host_function<HostApi::row>({})) member = nullptr;
  YRL_SECTION_FUNCTIONS(YRL_SECTION_MEMBER)
#undef YRL_SECTION_MEMBER
};

TEST_F(Sections, EntitiesKeepTheirIdsAndRecords) {
  int first = add(yrltest::line2d(0, 0, 10, 0));
  int second = add(yrltest::circle2d(5, 5, 2));
  EXPECT_EQ(ids(), (std::vector<int>{first, second}));
  Vyn2dEntity* record = nullptr;
  ASSERT_EQ(entity_get(1, section, second, &record), ok);
  EXPECT_EQ(record->type, VYN_2D_CIRCLE);
  EXPECT_EQ(record->radius, 2);
  EXPECT_EQ(entity_delete(1, section, first), ok);
  // A second delete of the same id finds nothing.
  EXPECT_EQ(entity_delete(1, section, first), not_found);
  EXPECT_EQ(entity_get(1, section, first, &record), not_found);
  // A deleted id is never given again.
  int third = add(yrltest::line2d(0, 0, 1, 1, VYN_2D_CENTERLINE));
  // Ids keep growing after a delete; here third is greater than second even though first's id is
  // free.
  EXPECT_GT(third, second);
  EXPECT_EQ(ids(), (std::vector<int>{second, third}));
}

TEST_F(Sections, BadEntitiesAndHandlesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Vyn2dEntity unknown = yrltest::line2d(0, 0, 1, 0);
  unknown.type = 7;
  // Four refusals: an unknown type, a NaN coordinate, and radii of 0 and -1. Each leaves the id at
  // -1 and adds nothing.
  for (const Vyn2dEntity& entity : {unknown, yrltest::line2d(nan, 0, 1, 0), yrltest::circle2d(0, 0, 0), yrltest::circle2d(0, 0, -1)}) {
    int id = -1;
    EXPECT_EQ(entity_add(1, section, &entity, &id), bad) << entity.type;
    EXPECT_EQ(id, -1);
  }
  EXPECT_TRUE(ids().empty());
  Vyn2dEntity good = yrltest::line2d(0, 0, 1, 0);
  int id = 0;
  EXPECT_EQ(entity_add(1, section, nullptr, &id), bad);
  EXPECT_EQ(entity_add(1, section, &good, nullptr), bad);
  // Freeing a copy nulls only the copy, so section keeps the stale handle; the calls below show
  // that a freed handle is refused, even by a second free.
  VynSection freed = section;
  ASSERT_EQ(section_free(1, &freed), ok);
  EXPECT_EQ(freed, nullptr);
  EXPECT_EQ(entity_add(1, section, &good, &id), bad);
  EXPECT_EQ(section_free(1, &section), bad);
  VynSecerror errors = nullptr;
  EXPECT_EQ(autodim(1, section, &errors), bad);
  // No section is left alive after the fixture's one is freed.
  EXPECT_EQ(yrlhost::section_counts().sections, 0u);
}

TEST_F(Sections, AutodimNamesTheFaultyEntities) {
  // A closed rectangle solves without errors.
  add(yrltest::line2d(0, 0, 10, 0));
  add(yrltest::line2d(10, 0, 10, 5));
  int top = add(yrltest::line2d(10, 5, 0, 5));
  int left = add(yrltest::line2d(0, 5, 0, 0));
  Solve closed = solve();
  EXPECT_EQ(closed.status, ok);
  EXPECT_TRUE(closed.errors.empty());
  // Taking a side away leaves two open ends.
  ASSERT_EQ(entity_delete(1, section, left), ok);
  Solve open = solve();
  // With the left side gone, the free ends are the bottom's start (0, 0) and the top's end (0, 5).
  EXPECT_EQ(open.status, VYN_TK_GENERAL_ERROR);
  std::vector<int> named;
  for (const auto& [id, message] : open.errors) {
    named.push_back(id);
    EXPECT_EQ(message, "open end");
  }
  // The first entity added to a fresh section gets id 1, so the bottom line is named as 1.
  EXPECT_EQ(named, (std::vector<int>{1, top}));
  // A line across the rectangle's middle crosses two sides.
  ASSERT_EQ(entity_delete(1, section, top), ok);
  // The top and left sides come back with new ids, which closes the rectangle again.
  add(yrltest::line2d(10, 5, 0, 5));
  add(yrltest::line2d(0, 5, 0, 0));
  // The line x = 5 from y -1 to 6 crosses the bottom at (5, 0) and the top at (5, 5).
  int across = add(yrltest::line2d(5, -1, 5, 6));
  Solve crossing = solve();
  EXPECT_EQ(crossing.status, VYN_TK_GENERAL_ERROR);
  bool names_across = false;
  // Other entities may be named too; only the crossing line is required.
  for (const auto& error : crossing.errors) names_across |= error.first == across;
  EXPECT_TRUE(names_across);
}

// An open section (a datum curve's) may end anywhere; its other faults still count.
TEST_F(Sections, AnOpenSectionReportsNoOpenEnds) {
  ASSERT_EQ(section_free(1, &section), ok);
  // The true argument makes the section open, which section_open confirms below.
  section = yrlhost::section_new(geom::standard_frame(geom::StandardPlane::top, 0), true);
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(yrlhost::section_open(section));
  add(yrltest::line2d(0, 0, 10, 0));
  add(yrltest::line2d(10, 0, 10, 5));
  // A centerline standing apart from the two-line chain adds no error.
  add(yrltest::line2d(20, 0, 20, 5, VYN_2D_CENTERLINE));
  Solve chain = solve();
  EXPECT_EQ(chain.status, ok);
  EXPECT_TRUE(chain.errors.empty());
  // The line x = 5 from y -1 to 1 crosses the bottom side at (5, 0).
  int across = add(yrltest::line2d(5, -1, 5, 1));
  Solve crossing = solve();
  EXPECT_EQ(crossing.status, VYN_TK_GENERAL_ERROR);
  ASSERT_FALSE(crossing.errors.empty());
  // The chain's free ends are still not reported.
  for (const auto& error : crossing.errors) EXPECT_NE(error.second, "open end");
  bool names_across = false;
  for (const auto& error : crossing.errors) names_across |= error.first == across;
  EXPECT_TRUE(names_across);
}

TEST_F(Sections, EpsilonLocationAndConstraints) {
  double epsilon = 0;
  ASSERT_EQ(epsilon_get(1, section, &epsilon), ok);
  EXPECT_EQ(epsilon, yrlhost::section_epsilon_default);
  // A tolerance of 0 or infinity is refused, and the default stays in force.
  EXPECT_EQ(epsilon_set(1, section, 0), bad);
  EXPECT_EQ(epsilon_set(1, section, std::numeric_limits<double>::infinity()), bad);
  ASSERT_EQ(epsilon_set(1, section, 0.5), ok);
  // Ends 0.3 apart meet with the wider tolerance.
  add(yrltest::line2d(0, 0, 10, 0));
  // This line starts at (10, 0.3), 0.3 from the first line's end at (10, 0). That gap is within
  // 0.5, so the triangle closes.
  add(yrltest::line2d(10, 0.3, 5, 5));
  add(yrltest::line2d(5, 5, 0, 0));
  EXPECT_EQ(solve().status, ok);

  // TOP: the sketch's (u, v) lies at (u, 0, -v).
  double location_out[4][4] = {};
  ASSERT_EQ(location(1, section, location_out), ok);
  // Columns 0 to 2 hold the images of u, v and the normal: u goes to (1, 0, 0), v to (0, 0, -1)
  // and the normal to (0, 1, 0), with no offset.
  const double expected[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(location_out[r][c], expected[r][c], 1e-12) << r << c;

  VynArray constraints = nullptr;
  int count = -1;
  ASSERT_EQ(constraint_ids(1, section, &constraints, &count), ok);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(yrlhost::host_array_release(&constraints));
  // A section with no constraints has no id 1 to deny.
  EXPECT_EQ(constraint_deny(1, section, 1), not_found);
}

TEST_F(Sections, ADatumPlaneSeenEdgeOnProjectsToACenterline) {
  std::string error;
  VynMdl part = yrlhost::host_model_create(yrlhost::model_type_part, "P", error);
  ASSERT_NE(part, nullptr) << error;
  // RIGHT (x = 3) and FRONT (z = 0) on a sketch on TOP; TOP itself is parallel.
  yrlhost::HostPlane right{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {3, 0, 0}};
  yrlhost::HostPlane top{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}};
  int right_id = yrlhost::host_feature_add(part, yrlhost::feature_type_datum_plane, "RIGHT", {right});
  int top_id = yrlhost::host_feature_add(part, yrlhost::feature_type_datum_plane, "TOP", {top});
  VynSelection right_pick = yrlhost::selection_make({yrlhost::item_type_feature, right_id, part}, 0, nullptr);
  VynSelection top_pick = yrlhost::selection_make({yrlhost::item_type_feature, top_id, part}, 0, nullptr);
  int id = 0;
  // RIGHT is perpendicular to the sketch plane, so it projects to one line.
  ASSERT_EQ(projection(1, section, right_pick, &id), ok);
  Vyn2dEntity* record = nullptr;
  ASSERT_EQ(entity_get(1, section, id, &record), ok);
  EXPECT_EQ(record->type, VYN_2D_CENTERLINE);
  // On TOP, x = 3 is the sketch line u = 3.
  EXPECT_NEAR(record->start[0], 3, 1e-9);
  EXPECT_NEAR(record->end[0], 3, 1e-9);
  // The centerline is 1000 long, and its v ends sum to 0, so it runs from v -500 to 500.
  EXPECT_NEAR(std::abs(record->end[1] - record->start[1]), 1000, 1e-9);
  EXPECT_NEAR(record->start[1] + record->end[1], 0, 1e-9);
  // A parallel plane leaves no trace: a status of its own, apart from a refusal's -1.
  EXPECT_EQ(projection(1, section, top_pick, &id), VYN_TK_EMPTY);
  VynSelection part_pick = yrlhost::selection_make({yrlhost::model_type_part, 0, part}, 0, nullptr);
  // A pick of the part itself, rather than a datum feature, is refused.
  EXPECT_EQ(projection(1, section, part_pick, &id), bad);
  // A centerline alone is no profile: nothing to complain about.
  EXPECT_EQ(solve().status, ok);
  // The selections made above are released here.
  for (VynSelection pick : {right_pick, top_pick, part_pick}) yrlhost::selection_release(pick);
}

}  // namespace

// The sources compiled after this one in its batch see none of its macros.
#undef YRL_SECTION_FUNCTIONS
