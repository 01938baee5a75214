// The collection, find and traversal utilities on the stand-in host's parts, assemblies,
// element trees, parameters and windows, and on rows the tests supply for what the host
// does not model.
#include "toolkit/util/collect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "host/store/assemblies.h"
#include "host/store/elemtrees.h"
#include "host/display/graphics.h"
#include "host/util/live_objects.h"
#include "host/store/models.h"
#include "host/plugin/call_log.h"
#include "host/geometry/geometry.h"
#include "host/util/host_testing.h"
#include "host/store/model_geometry.h"
#include "host/store/model_store.h"
#include "tests/toolkit/toolkit_test.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/api/catalogue_output_udfreference_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/util/elemtree_util.h"

namespace {

// Reads the id of each record, taking the array as VynModelitem records, so it fits only arrays of
// that layout, such as features and components; the ids keep the array's order.
std::vector<int> ids_of(VynArray array) {
  std::vector<int> ids;
  int n = 0;
  // A null array or a failed size query gives an empty vector, so a test's comparison fails
  // instead of reading a bad array.
  if (!array || VynArraySizeGet(array, &n) != 0) return ids;
  for (int i = 0; i < n; ++i) ids.push_back(static_cast<VynModelitem*>(array)[i].id);
  return ids;
}

// Each path becomes the first table_num ids of its component id table: a path with table_num 2
// gives {sub1, in_sub} and ignores the unused rest of the table.
std::vector<std::vector<int>> tables_of(VynArray array) {
  std::vector<std::vector<int>> tables;
  int n = 0;
  VynArraySizeGet(array, &n);
  for (int i = 0; i < n; ++i) {
    const VynAsmcomppath& path = static_cast<VynAsmcomppath*>(array)[i];
    tables.emplace_back(path.comp_id_table, path.comp_id_table + path.table_num);
  }
  return tables;
}

// Each test gets a part BLOCK with three features, and a host table holding the rows of
// extra_rows.
class CollectTest : public yrltest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The extra rows must be in table_options before bind_table builds the table; the virtual call
    // from SetUp reaches a subclass's override.
    table_options.extra = extra_rows();
    bind_table();
    std::string error;
    part = yrlhost::host_model_create(yrlhost::model_type_part, "BLOCK", error);
    ASSERT_TRUE(part) << error;
    // boss and hidden are added before curve, so the collectors, which keep insertion order, list
    // them as boss, hidden, curve.
    boss = yrlhost::host_feature_add(part, 917, "BOSS", {});
    hidden = yrlhost::host_feature_add(part, 917, "HIDDEN", {});
    curve = yrlhost::host_feature_add(part, 949, "", {});
    // Changing this state of hidden makes the visibility-filtered finders and collectors skip it,
    // while the unfiltered ones still see it.
    ASSERT_TRUE(yrlhost::host_feature_state_set(part, hidden, 5, false));
  }
  virtual std::vector<win_export_entry> extra_rows() { return {}; }

  // A chain of assemblies, each placing the next, the last placing a part: depth levels.
  VynMdl chain(int depth, const std::string& prefix) {
    // Traced for depth 2 and prefix "P": the part PLEAF, then assembly P1 placing PLEAF, then P0
    // placing P1, and P0 is returned. A depth of 0 returns nullptr.
    std::string error;
    VynMdl leaf = yrlhost::host_model_create(yrlhost::model_type_part, prefix + "LEAF", error);
    VynMdl below = leaf;
    VynMdl top = nullptr;
    // The loop works from the bottom up, so each new assembly can place the one made just before
    // it.
    for (int level = depth - 1; level >= 0; --level) {
      top = yrlhost::host_assembly_create(prefix + std::to_string(level), error);
      EXPECT_GT(yrlhost::host_component_add(top, below, ""), 0);
      below = top;
    }
    return top;
  }

  // Set in SetUp: the part and the ids of its three features.
  VynMdl part = nullptr;
  int boss = 0, hidden = 0, curve = 0;
};

// The visible finder matches whole names, ignoring case, and writes the output only on a match.
TEST_F(CollectTest, FindVisibleFeatureByName) {
  VynFeature found{0, -1, nullptr};
  EXPECT_EQ(VynUtilFindFeatvisByName(part, u"BOSS", &found), 0);
  EXPECT_EQ(found.id, boss);
  EXPECT_EQ(found.type, 3);
  EXPECT_EQ(found.owner, part);
  // A suppressed (invisible) feature and an unknown name leave the output alone.
  for (const VynWchar* name : {u"HIDDEN", u"NONE", u"BOS"}) {
    VynFeature untouched{0, -1, nullptr};
    EXPECT_EQ(VynUtilFindFeatvisByName(part, name, &untouched), 0);
    EXPECT_EQ(untouched.id, -1);
  }
  // Names compare without regard to case.
  VynFeature lower{0, -1, nullptr};
  EXPECT_EQ(VynUtilFindFeatvisByName(part, u"boss", &lower), 0);
  EXPECT_EQ(lower.id, boss);
  // Without the visibility filter the invisible one is found.
  VynFeature any{0, -1, nullptr};
  EXPECT_EQ(VynUtilFindFeatureByName(part, u"HIDDEN", &any), 0);
  EXPECT_EQ(any.id, hidden);
  // A null model answers -2, the same code the collectors give for a null argument.
  EXPECT_EQ(VynUtilFindFeatvisByName(nullptr, u"BOSS", &any), -2);
}

// The three collectors over one part: every feature, only the visible ones, and only curve.
TEST_F(CollectTest, FeatureCollectorsFilter) {
  VynArray features = nullptr;
  ASSERT_EQ(VynUtilCollectSolidFeatures(part, &features), 0);
  EXPECT_EQ(ids_of(features), (std::vector<int>{boss, hidden, curve}));
  VynArrayFree(&features);
  ASSERT_EQ(VynUtilCollectSolidFeatvis(part, &features), 0);
  EXPECT_EQ(ids_of(features), (std::vector<int>{boss, curve}));
  VynArrayFree(&features);
  ASSERT_EQ(VynUtilCollectDtmCurveFeat(part, &features), 0);
  EXPECT_EQ(ids_of(features), (std::vector<int>{curve}));
  VynArrayFree(&features);
  EXPECT_EQ(VynUtilCollectSolidFeatures(part, nullptr), -2);
  // 0x1 is a marker that is neither null nor a real array, so the next check shows the function
  // cleared the output even though it failed.
  features = reinterpret_cast<VynArray>(0x1);
  EXPECT_EQ(VynUtilCollectSolidFeatures(nullptr, &features), -2);
  EXPECT_EQ(features, nullptr);
}

// When the host finds nothing, the collector answers -4, nulls the output and leaves no array
// alive; the finder leaves its output untouched.
TEST_F(CollectTest, ASolidWithoutCsysGivesNotFoundAndNoArray) {
  std::size_t live = yrlhost::live_object_count(yrlhost::LiveKind::array);
  VynArray csys = reinterpret_cast<VynArray>(0x1);
  EXPECT_EQ(VynUtilCollectSolidCsys(part, &csys), -4);
  EXPECT_EQ(csys, nullptr);
  // An unchanged live count shows that any array made during the call was freed.
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::array), live);
  VynGeomitem item{0, -1, nullptr};
  EXPECT_EQ(VynUtilFindCsysByName(part, u"CS0", &item), -4);
  EXPECT_EQ(item.id, -1);
}

// sub is placed in top first, then two parts in sub, then a part in top, so a depth-first walk
// gives sub1, its two children, then in_top: four paths over every level.
TEST_F(CollectTest, ComponentPathsListParentsBeforeChildren) {
  std::string error;
  VynMdl top = yrlhost::host_assembly_create("TOP", error);
  VynMdl sub = yrlhost::host_assembly_create("SUB", error);
  int sub1 = yrlhost::host_component_add(top, sub, "SUB-1");
  int in_sub = yrlhost::host_component_add(sub, part, "BLOCK-1");
  int in_sub2 = yrlhost::host_component_add(sub, part, "BLOCK-2");
  int in_top = yrlhost::host_component_add(top, part, "BLOCK-3");
  VynArray paths = nullptr;
  int count = 0;
  ASSERT_EQ(VynUtilCollectAsmcomppath(top, &paths, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(tables_of(paths),
            (std::vector<std::vector<int>>{{sub1}, {sub1, in_sub}, {sub1, in_sub2}, {in_top}}));
  // Even a nested component's path is owned by the top assembly, with the whole chain of ids in
  // its table.
  EXPECT_EQ(static_cast<VynAsmcomppath*>(paths)[1].owner, top);
  VynArrayFree(&paths);

  // The traversal sees the same paths in the same order.
  std::vector<std::vector<int>> seen;
  // The callback captures nothing and reaches the vector through data; returning 0 lets the visit
  // go on.
  EXPECT_EQ(VynUtilAsmTraverse(
                top,
                [](VynAsmcomppath* path, void* data) {
                  static_cast<std::vector<std::vector<int>>*>(data)->emplace_back(
                      path->comp_id_table, path->comp_id_table + path->table_num);
                  return VynError{0};
                },
                &seen),
            0);
  EXPECT_EQ(seen,
            (std::vector<std::vector<int>>{{sub1}, {sub1, in_sub}, {sub1, in_sub2}, {in_top}}));

  VynArray components = nullptr;
  // This collector stays at the top level: only sub1 and in_top, not the parts inside sub.
  ASSERT_EQ(VynUtilCollectAsmcomp(top, &components), 0);
  EXPECT_EQ(ids_of(components), (std::vector<int>{sub1, in_top}));
  VynArrayFree(&components);
}

// With no components there is nothing to return: -4, a nulled output, count left at 7 and no array
// alive.
TEST_F(CollectTest, AnEmptyAssemblyClearsTheCallersArray) {
  std::string error;
  VynMdl empty = yrlhost::host_assembly_create("EMPTY", error);
  std::size_t live = yrlhost::live_object_count(yrlhost::LiveKind::array);
  VynArray paths = reinterpret_cast<VynArray>(0x1);
  int count = 7;
  EXPECT_EQ(VynUtilCollectAsmcomppath(empty, &paths, &count), -4);
  EXPECT_EQ(paths, nullptr);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::array), live);
  // Either null output is refused with -2 before any work is done.
  EXPECT_EQ(VynUtilCollectAsmcomppath(empty, nullptr, &count), -2);
  EXPECT_EQ(VynUtilCollectAsmcomppath(empty, &paths, nullptr), -2);
}

TEST_F(CollectTest, AssembliesDeeperThanAPathAreRefusedNotOverrun) {
  // 25 levels fit a path; the 26th does not.
  VynMdl fits = chain(VYN_ASMCOMPPATH_MAX, "F");
  VynArray paths = nullptr;
  int count = 0;
  ASSERT_EQ(VynUtilCollectAsmcomppath(fits, &paths, &count), 0);
  EXPECT_EQ(count, VYN_ASMCOMPPATH_MAX);
  EXPECT_EQ(static_cast<VynAsmcomppath*>(paths)[count - 1].table_num, VYN_ASMCOMPPATH_MAX);
  VynArrayFree(&paths);

  // One more level makes the leaf's path MAX+1 long: the whole collection answers -1, with a
  // nulled output and no array alive, rather than writing past the table.
  VynMdl deep = chain(VYN_ASMCOMPPATH_MAX + 1, "D");
  std::size_t live = yrlhost::live_object_count(yrlhost::LiveKind::array);
  paths = reinterpret_cast<VynArray>(0x1);
  EXPECT_EQ(VynUtilCollectAsmcomppath(deep, &paths, &count), -1);
  EXPECT_EQ(paths, nullptr);
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::array), live);

  int visited = 0;
  // The traversal still answers 0 but hands over only the MAX paths that fit. The callback counts
  // each path and returns ++count * 0, which is always 0, so the visit goes on.
  EXPECT_EQ(
      VynUtilAsmTraverse(
          deep,
          [](VynAsmcomppath*, void* data) { return VynError{++*static_cast<int*>(data) * 0}; },
          &visited),
      0);
  EXPECT_EQ(visited, VYN_ASMCOMPPATH_MAX);
}

// Each collected record owns a copy of its element's path, and the array's own free function must
// be used so those copies are freed too.
TEST_F(CollectTest, ElementsWithCopiesOfTheirPaths) {
  VynUtilElemtreeRow rows[] = {
      {0, 386, {-1, 0, {0}}}, {1, 387, {1, 0, {0}}}, {1, 447, {-1, 0, {0}}}};
  VynElement tree = nullptr;
  ASSERT_EQ(VynUtilElemtreeCreate(rows, 3, nullptr, &tree), 0);
  VynArray elements = nullptr;
  ASSERT_EQ(VynUtilCollectElemtreeElements(tree, nullptr, &elements), 0);
  int n = 0;
  VynArraySizeGet(elements, &n);
  ASSERT_EQ(n, 3);
  const auto* records = static_cast<VynUtilElemRecord*>(elements);
  std::vector<VynElempathItem> items;
  // The third element's path holds a single item, whose value is the third row's 447.
  ASSERT_TRUE(yrlhost::tree_path_items(records[2].path, items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 447);
  // One live path per collected element; after the free the count drops to 0 and the pointer is
  // nulled.
  EXPECT_EQ(yrlhost::tree_counts().paths, 3u);
  EXPECT_EQ(VynUtilElemtreeElementArrayFree(&elements), 0);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(yrlhost::tree_counts().paths, 0u);

  // A copy or an add that fails ends the visit: the paths already collected are freed
  // with the array, the one being copied by the action.
  for (const char* key : {"VynElempathCopy_v", "VynArrayObjectAdd_v"}) {
    // The host is set to fail a call of key with VYN_TK_GENERAL_ERROR, and the collector passes
    // that error on.
    yrlhost::call_log_fail_on_call(key, 3, VYN_TK_GENERAL_ERROR);
    elements = reinterpret_cast<VynArray>(0x1);
    EXPECT_EQ(VynUtilCollectElemtreeElements(tree, nullptr, &elements), VYN_TK_GENERAL_ERROR)
        << key;
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(yrlhost::tree_counts().paths, 0u) << key;
  }
  yrlhost::tree_free(tree);
}

TEST_F(CollectTest, ParametersOfAModelItem) {
  VynModelitem owner{3, boss, part};
  // room only receives the created parameter handle, which the test does not read.
  unsigned char room[512];
  VynParamvalue value{};
  value.type = 50;  // a double
  for (const VynWchar* name : {u"DEPTH", u"WIDTH"})
    ASSERT_EQ(VynParameterCreate(&owner, name, &value, reinterpret_cast<VynParameter*>(room)), 0);
  VynArray params = nullptr;
  ASSERT_EQ(VynUtilCollectParameters(&owner, &params), 0);
  int n = 0;
  VynArraySizeGet(params, &n);
  ASSERT_EQ(n, 2);
  // The records are not exposed as a struct, so the name is found by byte offset: one record's
  // size plus the offset of name within the host's record. memcpy avoids an unaligned read.
  const auto* bytes = static_cast<const unsigned char*>(params);
  // The records are packed at 84 bytes each: the second one's name is copied out.
  VynName name = {};
  std::memcpy(name, bytes + VYN_UTIL_PARAMETER_SIZE + offsetof(yrlhost::HostParameterRecord, name),
              sizeof name);
  EXPECT_EQ(std::u16string(name), u"WIDTH");
  VynArrayFree(&params);
}

TEST_F(CollectTest, LayersOfADrawing) {
  std::string error;
  VynMdl drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "SHEETS", error);
  ASSERT_TRUE(drawing) << error;
  VynLayer layer{};
  ASSERT_EQ(VynLayerCreate(drawing, u"NOTES", &layer), 0);
  ASSERT_EQ(VynLayerCreate(drawing, u"DIMS", &layer), 0);
  VynArray layers = nullptr;
  ASSERT_EQ(VynUtilCollectMdlLayers(drawing, &layers), 0);
  int n = 0;
  VynArraySizeGet(layers, &n);
  ASSERT_EQ(n, 2);
  VynName name = {};
  // Layers keep their creation order, so index 1 is DIMS.
  ASSERT_EQ(VynModelitemNameGet(&static_cast<VynLayer*>(layers)[1], name), 0);
  EXPECT_EQ(std::u16string(name), u"DIMS");
  VynArrayFree(&layers);
  // A drawing's notes: none yet, a complete visit and an empty array.
  VynArray notes = nullptr;
  // With no notes the visit still completes, and the result is an empty array rather than -4.
  ASSERT_EQ(VynUtilCollectModelNotes(drawing, &notes), 0);
  EXPECT_EQ(ids_of(notes), std::vector<int>{});
  VynArrayFree(&notes);
}

TEST_F(CollectTest, WindowIds) {
  VynArray ids = nullptr;
  ASSERT_EQ(VynUtilCollectWindowIds(&ids), 0);
  int n = 0;
  VynArraySizeGet(ids, &n);
  std::vector<int> collected(static_cast<int*>(ids), static_cast<int*>(ids) + n);
  // The ids are taken straight from the returned int array and must match the host's list in the
  // same order.
  EXPECT_EQ(collected, yrlhost::window_ids());
  VynArrayFree(&ids);
}

// ---- Rows the tests supply

int dimension_count = 0;
// Answers dimension_count in place of a status and points ids at a static array; the collector
// reads that answer as the number of ids: 0 gives -4, a negative value -1, and 3 gives 11, 12, 13.
int dimension_ids[3] = {11, 12, 13};
VynError dim_ids(int, VynMdl, int, int, int** ids) {
  *ids = dimension_ids;
  return dimension_count;
}

// The answered axis is a line from (1,1,1) of length 2 at axis_degrees in the xy plane: at 90
// degrees it ends at (1,3,1), so its direction is (0,2,0).
double axis_degrees = 0;
// Static storage keeps the answered pointers valid after the row returns.
VynGeomitemdata axis_geometry;
VynCurvedata axis_line;
VynError axis_data(int, VynAxis, VynGeomitemdata** data) {
  double a = axis_degrees * 3.14159265358979323846 / 180.0;
  const double start[3] = {1, 1, 1}, end[3] = {1 + 2 * std::cos(a), 1 + 2 * std::sin(a), 1};
  VynLinedataInit(start, end, &axis_line);
  axis_geometry.obj_type = 21;
  axis_geometry.data.p_curve_data = &axis_line;
  *data = &axis_geometry;
  return 0;
}
// Counts frees so a test can check that every geometry handed out is given back.
int geometry_freed = 0;
VynError geometry_free(int, VynGeomitemdata** data) {
  ++geometry_freed;
  *data = nullptr;
  return 0;
}
// Visits no section and answers -4.
VynError xsec_visit(int, VynSolid, VynItemVisitActionNoStatus, void*) { return -4; }

class CollectRowsTest : public CollectTest {
 protected:
  std::vector<win_export_entry> extra_rows() override {
    return {yrltest::host_row(&dim_ids, "vyndim_get_dim_ids_v"),
            yrltest::host_row(&axis_data, "VynAxisDataGet_v"),
            yrltest::host_row(&geometry_free, "VynGeomitemdataFree_v"),
            yrltest::host_row(&xsec_visit, "VynSolidXsecVisit_v")};
  }
};

TEST_F(CollectRowsTest, DimensionIds) {
  std::size_t live = yrlhost::live_object_count(yrlhost::LiveKind::array);
  dimension_count = 0;
  VynArray ids = reinterpret_cast<VynArray>(0x1);
  EXPECT_EQ(VynUtilCollectDimension(part, 1, 0, &ids), -4);
  // With no ids, no array is left alive.
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::array), live);
  dimension_count = -3;
  EXPECT_EQ(VynUtilCollectDimension(part, 1, 0, &ids), -1);
  dimension_count = 3;
  ASSERT_EQ(VynUtilCollectDimension(part, 1, 0, &ids), 0);
  int n = 0;
  VynArraySizeGet(ids, &n);
  EXPECT_EQ(std::vector<int>(static_cast<int*>(ids), static_cast<int*>(ids) + n),
            (std::vector<int>{11, 12, 13}));
  VynArrayFree(&ids);
}

TEST_F(CollectRowsTest, AxisByVectorWithinAMillionthOfTheCosine) {
  // Mode 0 accepts a cosine within 1e-6 of plus or minus 1: at 0.08 degrees, 1 - cos is about
  // 9.7e-7 and passes, while at 1 degree it is about 1.5e-4 and gives -7.
  const struct {
    double degrees;
    int mode;
    VynError result;
  } cases[] = {
      {0.0, 0, 0},
      {0.08, 0, 0},
      {180.0, 0, 0},
      {1.0, 0, -7},
      // Perpendicular: the cosine itself must be below 1e-6 (about 0.00006 degrees).
      {90.0, 1, 0},
      {89.99995, 1, 0},
      {89.95, 1, -7},
      {0.0, 1, -7},
      {0.0, 2, -7},  // no such mode
  };
  // The reference vector is the x axis, so the angle between it and the line equals axis_degrees.
  VynUtilAxisByVectorData data{nullptr, {1, 0, 0}, 0};
  for (const auto& c : cases) {
    axis_degrees = c.degrees;
    data.mode = c.mode;
    geometry_freed = 0;
    // 0x10 stands for the axis handle; axis_data ignores the handle.
    EXPECT_EQ(VynUtilAxisByVectorFilterAction(reinterpret_cast<void*>(0x10), &data), c.result)
        << c.degrees << " mode " << c.mode;
    // The geometry is freed exactly once on every call, whether or not the axis passes.
    EXPECT_EQ(geometry_freed, 1);
  }
}

TEST_F(CollectRowsTest, CrossSectionsKeepAnEmptyArray) {
  VynArray sections = nullptr;
  // The host visit answers -4, yet the collector answers 0 and keeps an allocated, empty array.
  EXPECT_EQ(VynUtilCollectSolidXsec(part, &sections), 0);
  ASSERT_NE(sections, nullptr);
  int n = -1;
  VynArraySizeGet(sections, &n);
  EXPECT_EQ(n, 0);
  VynArrayFree(&sections);
}

// A feature visit that answers -4 when it visits nothing, as a host may.
VynError feature_visit_or_not_found(int, VynSolid solid, VynFeatureVisitAction action,
                                    VynFeatureFilterAction filter, void* data) {
  int visited = 0;
  for (int id : yrlhost::host_feature_ids(solid)) {
    VynFeature feature{yrlhost::item_type_feature, id, solid};
    // As the host does, the filter's status is handed to the action, and VYN_TK_CONTINUE skips the
    // feature.
    VynError status = filter ? filter(&feature, data) : VYN_TK_NO_ERROR;
    if (status == VYN_TK_CONTINUE) continue;
    ++visited;
    status = action(&feature, status, data);
    if (status != VYN_TK_NO_ERROR) return status;
  }
  // Answering -4 only when nothing passed the filter is what drives the not-found paths below.
  return visited ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
}

class CollectNotFoundTest : public CollectTest {
 protected:
  std::vector<win_export_entry> extra_rows() override {
    return {yrltest::host_row(&feature_visit_or_not_found, "VynSolidFeatVisit_v")};
  }
};

// One level without datum-point features passes the collector's -4 on; the collection
// over an assembly goes on to its components all the same.
TEST_F(CollectNotFoundTest, DatumPointsOfAssemblyComponents) {
  int point_feature = yrlhost::host_feature_add(part, 931, "PNT0", {});
  yrlhost::StoredDatum point;
  point.feature_id = point_feature;
  point.kind = yrlhost::DatumKind::point;
  point.name = u"PNT0";
  std::vector<int> ids;
  // The part gets no shape and one datum point on the PNT0 feature; ids receives the stored
  // point's item id.
  ASSERT_TRUE(yrlhost::part_geometry_testing_set(part, yrlhost::geom::Shape{}, {point}, &ids));
  std::string error;
  VynMdl assembly = yrlhost::host_assembly_create("ASM", error);
  ASSERT_TRUE(assembly) << error;
  int component = yrlhost::host_component_add(assembly, part, "");
  ASSERT_GT(component, 0);

  VynArray selections = nullptr;
  // An empty array is allocated first because the one-level collector adds to a caller's array
  // rather than making its own.
  ASSERT_EQ(VynArrayAlloc(0, sizeof(VynSelection), 1, &selections), 0);
  // The assembly itself has no datum-point features, so the host visit's -4 comes straight back.
  EXPECT_EQ(VynUtilCollectOneLevelDtmPnts(assembly, nullptr, &selections), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(VynUtilCollectOneLevelDtmPnts(part, nullptr, &selections), 0);
  int n = 0;
  VynArraySizeGet(selections, &n);
  EXPECT_EQ(n, 1);
  VynUtilSelectionArrayFree(&selections);

  int count = 0;
  // Over the whole assembly, the -4 from its own level is passed over and the component's point is
  // still collected.
  ASSERT_EQ(VynUtilCollectSolidDtmPnts(assembly, &selections, &count), 0);
  ASSERT_EQ(count, 1);
  VynModelitem item{};
  ASSERT_EQ(VynSelectionModelitemGet(static_cast<VynSelection*>(selections)[0], &item), 0);
  EXPECT_EQ(item.type, yrlhost::item_type_point);
  EXPECT_EQ(item.id, ids[0]);
  // The selected item is owned by the part, not by the assembly that places it.
  EXPECT_EQ(item.owner, part);
  VynUtilSelectionArrayFree(&selections);

  // A part of no datum points gives -4 and no array.
  VynMdl empty = yrlhost::host_model_create(yrlhost::model_type_part, "EMPTY", error);
  // The marker and the count of 7 show that the output is nulled and the count left alone on -4.
  selections = reinterpret_cast<VynArray>(0x1);
  count = 7;
  EXPECT_EQ(VynUtilCollectSolidDtmPnts(empty, &selections, &count), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(selections, nullptr);
  EXPECT_EQ(count, 7);
}

// A host that fills the whole 32-character name field, with no terminator.
VynError name_fills_the_field(int, VynModelitem*, VynWchar* name) {
  // All 32 units are written, so only the reader's limit stops the name.
  for (int i = 0; i < 32; ++i) name[i] = u'N';
  return 0;
}

class CollectFullNameTest : public CollectTest {
 protected:
  std::vector<win_export_entry> extra_rows() override {
    return {yrltest::host_row(&name_fills_the_field, "VynModelitemNameGet_v")};
  }
};

// Such a name is its first 31 characters, as everywhere a host name is read; nothing
// past the field is compared.
TEST_F(CollectFullNameTest, ANameThatFillsItsFieldIsItsFirst31Characters) {
  VynModelitem item{3, boss, part};
  const std::u16string n31(31, u'N'), n32(32, u'N');
  const std::u16string lower31(31, u'n');
  const struct {
    const std::u16string* name;
    VynError expected;
  } rows[] = {{&n31, 0}, {&lower31, 0}, {&n32, VYN_TK_CONTINUE}};
  for (const auto& row : rows) {
    VynUtilFindData data{nullptr, row.name->c_str()};
    // The filter answers 0 on a match and VYN_TK_CONTINUE otherwise.
    EXPECT_EQ(VynUtilByNameFilterAction(&item, &data), row.expected) << row.name->size();
  }
  VynFeature found{0, -1, nullptr};
  // Every feature gets the same name from this row, so the first feature, boss, is found.
  EXPECT_EQ(VynUtilFindFeatureByName(part, n31.c_str(), &found), 0);
  EXPECT_EQ(found.id, boss);
}

}  // namespace
