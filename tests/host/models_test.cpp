// The session's models: template parts and their datum planes, visits, surfaces,
// copies, erasing, model items, parameters and the model-retrieve notification.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/plugin/host_table.h"
#include "host/util/live_objects.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/plugin/plugin_session.h"
#include "host_test.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/local/mdldata.h"
#include "toolkit/local/paramdata.h"
#include "tests/support/ascii_text.h"

namespace {

using yrlhost::Behaviour;
using yrlhost::HostApi;

// The template path as the plug-in composes it: the text directory and a relative path
// with Windows delimiters.
std::u16string template_path(const std::string& file) {
  // For "inlbs_part_solid.prt" this gives text_dir followed by
  // \text\templates\inlbs_part_solid.prt. The loader must accept backslash delimiters whatever the
  // host platform.
  return yrltest::widen(yrlhost::session_defaults().text_dir + "\\text\\templates\\" + file);
}

// Fixture whose helpers call host behaviours directly through Behaviour<...>::run instead of
// through the host table.
class ModelsTest : public yrltest::HostTest {
 protected:
  // Type -1 is what every successful load here passes. Loading a model already in session answers
  // the same handle, so calling this twice is harmless. On failure the host's load error is
  // printed with the expectation.
  VynMdl load(const std::string& file = "inlbs_part_solid.prt") {
    VynMdl model = nullptr;
    std::u16string path = template_path(file);
    EXPECT_EQ(Behaviour<HostApi::VynMdlLoad>::run(1, path.c_str(), -1, 0, &model), 0)
        << yrlhost::host_model_load_error();
    return model;
  }

  std::string feature_name(VynFeature feature) {
    VynName name{};
    if (Behaviour<HostApi::VynModelitemNameGet>::run(1, &feature, name) != 0) return "<none>";
    return yrltest::narrow(name);
  }

  // The first surface item of the part's feature of that name.
  VynGeomitem plane_item(VynMdl part, const std::string& name) {
    // host_feature_find answers a positive id when the name exists. An id it never gave out, such
    // as 999, makes the visit below answer VYN_TK_BAD_INPUTS.
    VynFeature feature{yrlhost::item_type_feature, yrlhost::host_feature_find(part, name), part};
    VynGeomitem found{};
    // Returning VYN_TK_E_FOUND stops the visit after the first item, and the visit hands that
    // status back as its result.
    auto take_first = [](VynModelitem* item, VynError, void* data) -> VynError {
      *static_cast<VynGeomitem*>(data) = *item;
      return VYN_TK_E_FOUND;
    };
    // Item type 5 selects the plane's surface item. If the feature had none, found would stay
    // zeroed and this expectation would fail.
    EXPECT_EQ(Behaviour<HostApi::VynFeatureGeomitemVisit>::run(1, &feature, 5, take_first, nullptr,
                                                               &found),
              VYN_TK_E_FOUND);
    return found;
  }

  VynSurface plane_surface(VynMdl part, const std::string& name) {
    VynGeomitem item = plane_item(part, name);
    VynSurface surface = nullptr;
    // Each model gets its own surface handles: a copy's TOP surface differs from its template's.
    EXPECT_EQ(Behaviour<HostApi::VynGeomitemToSurface>::run(1, &item, &surface), 0);
    return surface;
  }
};

// ---- Template parts and their datum planes -------------------------------------------

// What a feature visit saw: the names the action got with their filter statuses.
struct VisitRecord {
  // The fixture the visit ran under.
  ModelsTest* test = nullptr;
  // One entry per action call, in visit order: the feature name and the status the filter returned
  // for it, or 0 when no filter was given.
  std::vector<std::pair<std::string, VynError>> visited;
  // The action returns VYN_TK_E_FOUND when the visited name equals this, which ends the visit.
  std::string stop_at;
};

// Passes only datum planes to the action by answering VYN_TK_E_FOUND for them. Any feature whose
// type cannot be read is skipped with VYN_TK_CONTINUE, like the coordinate system.
VynError datum_filter(VynModelitem* item, void*) {
  int type = 0;
  if (Behaviour<HostApi::VynFeatureTypeGet>::run(1, item, &type) != 0) return VYN_TK_CONTINUE;
  return type == yrlhost::feature_type_datum_plane ? VYN_TK_E_FOUND : VYN_TK_CONTINUE;
}

TEST_F(ModelsTest, TemplateDatumPlanesAreFoundByAVisitWithFilterAndAction) {
  VynMdl part = load();
  ASSERT_TRUE(yrlhost::host_model_is(part));
  auto action = [](VynModelitem* item, VynError filter_status, void* data) -> VynError {
    auto* record = static_cast<VisitRecord*>(data);
    VynName name{};
    Behaviour<HostApi::VynModelitemNameGet>::run(1, item, name);
    record->visited.emplace_back(yrltest::narrow(name), filter_status);
    // VYN_TK_NO_ERROR lets the visit go on; any other status stops it.
    return yrltest::narrow(name) == record->stop_at ? VYN_TK_E_FOUND : VYN_TK_NO_ERROR;
  };

  // A complete visit: the filter skips the coordinate system and hands -5 on.
  VisitRecord all;
  // The template's feature order is RIGHT, TOP, FRONT, then the coordinate system. The filter
  // drops the last, so three planes are visited.
  EXPECT_EQ(Behaviour<HostApi::VynSolidFeatVisit>::run(1, part, action, datum_filter, &all), 0);
  std::vector<std::pair<std::string, VynError>> planes = {
      {"RIGHT", VYN_TK_E_FOUND}, {"TOP", VYN_TK_E_FOUND}, {"FRONT", VYN_TK_E_FOUND}};
  EXPECT_EQ(all.visited, planes);

  // Without a filter every feature is visited with filter status 0.
  VisitRecord unfiltered;
  EXPECT_EQ(Behaviour<HostApi::VynSolidFeatVisit>::run(1, part, action, nullptr, &unfiltered), 0);
  // Three datum planes plus PRT_CSYS_DEF, which comes last.
  ASSERT_EQ(unfiltered.visited.size(), 4u);
  EXPECT_EQ(unfiltered.visited[3], std::make_pair(std::string("PRT_CSYS_DEF"), VynError{0}));

  // An action's status stops the visit and is its result.
  VisitRecord stopped;
  stopped.stop_at = "TOP";
  // RIGHT is visited first and TOP second; the action stops there. That gives two records and
  // E_FOUND as the visit's result.
  EXPECT_EQ(Behaviour<HostApi::VynSolidFeatVisit>::run(1, part, action, datum_filter, &stopped),
            VYN_TK_E_FOUND);
  EXPECT_EQ(stopped.visited.size(), 2u);
}

TEST_F(ModelsTest, VisitsRefuseBadInputsAndVisitNothingOfOtherItemTypes) {
  VynMdl part = load();
  auto action = [](VynModelitem*, VynError, void* data) -> VynError {
    ++*static_cast<int*>(data);
    return 0;
  };
  int calls = 0;
  // A null action is refused before any feature is visited.
  EXPECT_EQ(Behaviour<HostApi::VynSolidFeatVisit>::run(1, part, nullptr, nullptr, &calls),
            VYN_TK_BAD_INPUTS);
  VynFeature top{yrlhost::item_type_feature, yrlhost::host_feature_find(part, "TOP"), part};
  // Item type 6 matches nothing on a datum plane, so the visit succeeds without calling the
  // action.
  EXPECT_EQ(Behaviour<HostApi::VynFeatureGeomitemVisit>::run(1, &top, 6, action, nullptr, &calls), 0);
  EXPECT_EQ(calls, 0);
  VynFeature unknown{yrlhost::item_type_feature, 999, part};
  EXPECT_EQ(Behaviour<HostApi::VynFeatureGeomitemVisit>::run(1, &unknown, 5, action, nullptr, &calls),
            VYN_TK_BAD_INPUTS);
  // A null feature is refused the same way as an unknown id.
  EXPECT_EQ(Behaviour<HostApi::VynFeatureGeomitemVisit>::run(1, nullptr, 5, action, nullptr, &calls),
            VYN_TK_BAD_INPUTS);
}

// The templates' default coordinate system is a feature that makes no geometry item: the
// part has no coordinate systems to visit, and without a solid no surfaces either.
TEST_F(ModelsTest, TheTemplatesCsysFeatureMakesNoItems) {
  VynMdl part = load("mmns_part_solid.prt");
  int id = yrlhost::host_feature_find(part, "PRT_CSYS_DEF");
  ASSERT_GT(id, 0);
  VynFeature feature{yrlhost::item_type_feature, id, part};
  int type = 0;
  EXPECT_EQ(Behaviour<HostApi::VynFeatureTypeGet>::run(1, &feature, &type), 0);
  // The coordinate system's feature type as the host reports it, distinct from the datum planes'
  // 923.
  EXPECT_EQ(type, 979);
  int calls = 0;
  auto item_action = [](VynGeomitem*, VynError, void* data) -> VynError {
    ++*static_cast<int*>(data);
    return 0;
  };
  auto handle_action = [](void*, VynError, void* data) -> VynError {
    ++*static_cast<int*>(data);
    return 0;
  };
  EXPECT_EQ(Behaviour<HostApi::VynFeatureGeomitemVisit>::run(1, &feature, -1, item_action, nullptr, &calls), 0);
  // The two visits answer differently when they find nothing. The coordinate-system visit reports
  // VYN_TK_E_NOT_FOUND, while the surface visit answers 0. Neither calls its action, since datum
  // plane surfaces are not solid surfaces.
  EXPECT_EQ(Behaviour<HostApi::VynSolidCsysVisit>::run(1, part, handle_action, nullptr, &calls),
            VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(Behaviour<HostApi::VynSolidSurfaceVisit>::run(1, part, handle_action, nullptr, &calls), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(ModelsTest, BothTemplatesCarryTheSameDatumPlanesAndTheirUnits) {
  for (const char* file : {"inlbs_part_solid.prt", "mmns_part_solid.prt"}) {
    SCOPED_TRACE(file);
    VynMdl part = load(file);
    EXPECT_EQ(yrlhost::host_model_type(part), yrlhost::model_type_part);
    for (const char* name : {"TOP", "FRONT", "RIGHT"}) {
      int id = yrlhost::host_feature_find(part, name);
      ASSERT_GT(id, 0) << name;
      VynFeature feature{yrlhost::item_type_feature, id, part};
      int type = 0, status = -1, visible = 0;
      EXPECT_EQ(Behaviour<HostApi::VynFeatureTypeGet>::run(1, &feature, &type), 0);
      EXPECT_EQ(Behaviour<HostApi::VynFeatureStatusGet>::run(1, &feature, &status), 0);
      EXPECT_EQ(Behaviour<HostApi::VynFeatureVisibilityGet>::run(1, &feature, &visible), 0);
      // Every datum plane in both templates has type 923, status 0 and is visible.
      EXPECT_EQ(type, 923);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(visible, 1);
    }
  }
  // Models are found by type and by name without the file extension. Each template brings its own
  // units.
  EXPECT_EQ(yrlhost::host_model_units(yrlhost::host_model_find(2, "inlbs_part_solid")), "INCH");
  EXPECT_EQ(yrlhost::host_model_units(yrlhost::host_model_find(2, "mmns_part_solid")), "MM");
}

TEST_F(ModelsTest, PlaneSurfaceDataHasThePlaneTypeAndItsNormal) {
  VynMdl part = load();
  // One surface per datum plane: TOP, FRONT and RIGHT.
  EXPECT_EQ(yrlhost::host_part_surfaces(part).size(), 3u);
  const std::map<std::string, std::vector<double>> normals = {
      {"TOP", {0, 1, 0}}, {"FRONT", {0, 0, 1}}, {"RIGHT", {1, 0, 0}}};
  for (const auto& [name, normal] : normals) {
    SCOPED_TRACE(name);
    VynGeomitem item = plane_item(part, name);
    VynGeomitemdata* data = nullptr;
    ASSERT_EQ(Behaviour<HostApi::VynGeomitemdataGet>::run(1, &item, &data), 0);
    // The host counts geometry data it has handed out. The count is 1 here and goes back to 0 at
    // the end of each pass, once both records are freed.
    EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::geomitemdata), 1u);
    ASSERT_EQ(data->obj_type, VYN_GEOMITEMDATA_SURFACE);
    const VynSurfacedata& surface = *data->data.p_surface_data;
    EXPECT_EQ(surface.type, VYN_SRF_PLANE);
    // The surface data carries the id of the geometry item it came from.
    EXPECT_EQ(surface.id, item.id);
    // The normal is the plane's e3 axis. TOP faces +y, FRONT +z and RIGHT +x, and every origin is
    // at zero.
    EXPECT_EQ(std::vector<double>(surface.shape.plane.e3, surface.shape.plane.e3 + 3), normal);
    EXPECT_EQ(std::vector<double>(surface.shape.plane.origin, surface.shape.plane.origin + 3),
              std::vector<double>({0, 0, 0}));
    // Host-side read of the same plane, used without handing out a record.
    auto plane = yrlhost::host_surface_plane(item);
    ASSERT_TRUE(plane.has_value());
    EXPECT_EQ(std::vector<double>(plane->e3, plane->e3 + 3), normal);

    // The surface handle gives the same data.
    VynSurface handle = plane_surface(part, name);
    VynGeomitemdata* again = nullptr;
    ASSERT_EQ(Behaviour<HostApi::VynSurfaceDataGet>::run(1, handle, &again), 0);
    EXPECT_EQ(again->data.p_surface_data->id, surface.id);

    EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, &data), 0);
    // Freeing also clears the caller's pointer, so a second free of the same variable is refused
    // as null.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, &again), 0);
    EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::geomitemdata), 0u);
  }
}

TEST_F(ModelsTest, GeometryDataFreeRefusesWhatItDidNotHandOut) {
  VynGeomitemdata fake{};
  VynGeomitemdata* pointer = &fake;
  VynGeomitemdata* null_data = nullptr;
  // Only records the host handed out can be freed. A foreign pointer is refused and left as it
  // was.
  EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, &pointer), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(pointer, &fake);
  EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, &null_data), VYN_TK_BAD_INPUTS);
  // Both a null record and a null address are refused.
  EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, nullptr), VYN_TK_BAD_INPUTS);
}

TEST_F(ModelsTest, ParamEvalAndXyzdataEvalRoundTripThroughEachPlane) {
  VynMdl part = load();
  const double point[3] = {3.0, -4.0, 7.5};
  for (const char* name : {"TOP", "FRONT", "RIGHT"}) {
    SCOPED_TRACE(name);
    VynSurface surface = plane_surface(part, name);
    double uv[2] = {};
    // Projects the point onto the plane as (u, v). The evaluation then maps (u, v) back to a 3D
    // point with its derivatives and normal.
    ASSERT_EQ(Behaviour<HostApi::VynSurfaceParamEval>::run(1, part, surface, point, uv), 0);
    double on_plane[3], d1[6], d2[9], normal[3];
    ASSERT_EQ(Behaviour<HostApi::VynSurfaceXyzdataEval>::run(1, surface, uv, on_plane, d1, d2, normal), 0);
    // The point comes back with its component along the normal removed.
    double along = point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2];
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(on_plane[i], point[i] - along * normal[i]);
    // d/du and d/dv span the plane; the normal is their cross product.
    double cross[3] = {d1[1] * d1[5] - d1[2] * d1[4], d1[2] * d1[3] - d1[0] * d1[5],
                       d1[0] * d1[4] - d1[1] * d1[3]};
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cross[i], normal[i]);
    // A plane has no curvature, so every second derivative is zero.
    for (double value : d2) EXPECT_EQ(value, 0.0);

    // Only the outputs asked for are written.
    double only_normal[3] = {9, 9, 9};
    // Null outputs are skipped. only_normal starts as nines, so a match proves it was written.
    EXPECT_EQ(Behaviour<HostApi::VynSurfaceXyzdataEval>::run(1, surface, uv, nullptr, nullptr,
                                                             nullptr, only_normal), 0);
    EXPECT_EQ(std::vector<double>(only_normal, only_normal + 3),
              std::vector<double>(normal, normal + 3));
  }
  // The surface must belong to the solid named.
  VynMdl other = load("mmns_part_solid.prt");
  double uv[2];
  // TOP of the inch part evaluated against the mm part is refused, because the surface is not that
  // solid's.
  EXPECT_EQ(Behaviour<HostApi::VynSurfaceParamEval>::run(1, other, plane_surface(part, "TOP"),
                                                          point, uv),
            VYN_TK_BAD_INPUTS);
}

TEST_F(ModelsTest, GeometryItemsAndSurfacesMapBothWays) {
  VynMdl part = load();
  VynGeomitem item = plane_item(part, "FRONT");
  VynSurface surface = plane_surface(part, "FRONT");
  VynGeomitem back{};
  // Mapping the surface back gives the same item type and id, owned by the part.
  EXPECT_EQ(Behaviour<HostApi::VynSurfaceToGeomitem>::run(1, part, surface, &back), 0);
  EXPECT_EQ(back.type, item.type);
  EXPECT_EQ(back.id, item.id);
  EXPECT_EQ(back.owner, part);
  VynFeature feature{};
  // A geometry item leads back to the feature that made it.
  EXPECT_EQ(Behaviour<HostApi::VynGeomitemFeatureGet>::run(1, &item, &feature), 0);
  EXPECT_EQ(feature_name(feature), "FRONT");
  VynName type_name{};
  EXPECT_EQ(Behaviour<HostApi::VynFeatureTypenameGet>::run(1, &feature, type_name), 0);
  EXPECT_EQ(yrltest::narrow(type_name), "DATUM PLANE");
}

// ---- Loading -------------------------------------------------------------------------

TEST_F(ModelsTest, LoadRefusesBadPathsAndLoadsNothing) {
  // A label for the trace, the path, the requested model type and the expected status.
  struct Case {
    const char* what;
    std::u16string path;
    int type;
    VynError status;
  };
  const std::string dir = yrlhost::session_defaults().text_dir;
  // Malformed requests answer VYN_TK_BAD_INPUTS: an empty or overlong path, an invalid file name,
  // or a type that does not match the file. Well-formed paths to nothing loadable answer
  // VYN_TK_E_NOT_FOUND, and this includes a folder.
  const std::vector<Case> cases = {
      {"empty path", u"", -1, VYN_TK_BAD_INPUTS},
      {"missing file", template_path("no_such_part.prt"), -1, VYN_TK_E_NOT_FOUND},
      {"missing folder", yrltest::widen(dir + "\\no_such_folder\\x.prt"), -1, VYN_TK_E_NOT_FOUND},
      {"a folder", yrltest::widen(dir + "\\text\\templates"), -1, VYN_TK_E_NOT_FOUND},
      {"invalid name", yrltest::widen(dir + "\\a|b.prt"), -1, VYN_TK_BAD_INPUTS},
      {"part loaded as a drawing", template_path("inlbs_part_solid.prt"), 4, VYN_TK_BAD_INPUTS},
      {"unknown model type", template_path("inlbs_part_solid.prt"), 7, VYN_TK_BAD_INPUTS},
      {"path too long", std::u16string(300, u'a'), -1, VYN_TK_BAD_INPUTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VynMdl model = reinterpret_cast<VynMdl>(0x1);
    EXPECT_EQ(Behaviour<HostApi::VynMdlLoad>::run(1, c.path.c_str(), c.type, 0, &model), c.status);
    // No refused load leaves a model in session.
    EXPECT_TRUE(yrlhost::host_models().empty());
  }
  VynMdl model = nullptr;
  std::u16string path = template_path("inlbs_part_solid.prt");
  EXPECT_EQ(Behaviour<HostApi::VynMdlLoad>::run(1, nullptr, -1, 0, &model), VYN_TK_BAD_INPUTS);
  // A null path or a null output address is refused.
  EXPECT_EQ(Behaviour<HostApi::VynMdlLoad>::run(1, path.c_str(), -1, 0, nullptr), VYN_TK_BAD_INPUTS);
}

TEST_F(ModelsTest, LoadingAModelInSessionAnswersThatModel) {
  VynMdl first = load();
  VynMdl second = load();
  // A second load of the same file answers the existing handle and adds nothing to the session.
  EXPECT_EQ(first, second);
  EXPECT_EQ(yrlhost::host_models().size(), 1u);
}

TEST_F(ModelsTest, LoadIsServedThroughTheHostTable) {
  // Builds the function table handed to plug-ins. Load is fetched from it and called as a plain
  // function pointer.
  auto table = yrlhost::host_table_build();
  auto load_function = yrlhost::host_function<HostApi::VynMdlLoad>(table);
  ASSERT_NE(load_function, nullptr);
  std::u16string path = template_path("mmns_part_solid.prt");
  VynMdl model = nullptr;
  EXPECT_EQ(load_function(1, path.c_str(), -1, 0, &model), 0);
  // The model is named after the file without its extension.
  EXPECT_EQ(yrlhost::host_model_name(model), "mmns_part_solid");
  EXPECT_EQ(yrlhost::host_current_model(), nullptr);  // retrieving does not display
}

// ---- Session, copies and erasing -----------------------------------------------------

TEST_F(ModelsTest, CurrentModelFollowsCreationAndDisplay) {
  // Starts as a non-null value to show that the query writes nullptr when no model is current.
  VynMdl current = reinterpret_cast<VynMdl>(0x1);
  EXPECT_EQ(Behaviour<HostApi::VynMdlCurrentGet>::run(1, &current), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(Behaviour<HostApi::VynMdlCurrentGet>::run(1, nullptr), VYN_TK_BAD_INPUTS);
  std::string error;
  // Creating a model makes it current.
  VynMdl drawing = yrlhost::host_model_create(4, "PLATE", error);
  ASSERT_NE(drawing, nullptr) << error;
  EXPECT_EQ(Behaviour<HostApi::VynMdlCurrentGet>::run(1, &current), 0);
  EXPECT_EQ(current, drawing);
  VynMdl part = load();
  // Displaying makes the loaded part current in place of the drawing.
  EXPECT_EQ(Behaviour<HostApi::VynMdlDisplay>::run(1, part), 0);
  EXPECT_EQ(yrlhost::host_current_model(), part);
}

TEST_F(ModelsTest, HostSideCreateRefusesBadNamesAndTakenNames) {
  std::string error;
  ASSERT_NE(yrlhost::host_model_create(4, "PLATE", error), nullptr);
  // Names are unique per model type. The same type and name is refused with an error text, while
  // the same name with another type is accepted.
  EXPECT_EQ(yrlhost::host_model_create(4, "PLATE", error), nullptr);
  EXPECT_NE(error.find("already in session"), std::string::npos);
  EXPECT_NE(yrlhost::host_model_create(2, "PLATE", error), nullptr);  // another type
  EXPECT_EQ(yrlhost::host_model_create(4, "", error), nullptr);
  // Names may be at most 31 characters: 32 is refused and 31 accepted.
  EXPECT_EQ(yrlhost::host_model_create(4, std::string(32, 'N'), error), nullptr);
  EXPECT_NE(yrlhost::host_model_create(4, std::string(31, 'N'), error), nullptr);
  // Only types 2 and 4 are created here; type 3 is refused.
  EXPECT_EQ(yrlhost::host_model_create(3, "X", error), nullptr);
  // Units must name a known unit. "MILLI METRE" and an empty unit are refused, while "MM" is
  // accepted below.
  EXPECT_EQ(yrlhost::host_model_create(2, "Y", error, "MILLI METRE"), nullptr);
  EXPECT_EQ(yrlhost::host_model_create(2, "Y", error, ""), nullptr);
}

TEST_F(ModelsTest, OlderStyleUnitsQueryAnswersOneAndTheUnitsName) {
  std::string error;
  VynMdl drawing = yrlhost::host_model_create(4, "D1", error, "MM");
  ASSERT_NE(drawing, nullptr) << error;
  VynName name{};
  int type = -1;
  double factor = 0;
  // This older-style query answers 1 on success rather than 0. With code 21 it gives the units
  // name, type 0 and factor 1.0, and null type and factor pointers are allowed.
  EXPECT_EQ(Behaviour<HostApi::vyndb_get_model_units>::run(1, drawing, 21, &type, name, &factor), 1);
  EXPECT_EQ(yrltest::narrow(name), "MM");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(factor, 1.0);
  VynName other{};
  // Code 22 answers 0 and an empty name.
  EXPECT_EQ(Behaviour<HostApi::vyndb_get_model_units>::run(1, drawing, 22, nullptr, other, nullptr), 0);
  EXPECT_EQ(yrltest::narrow(other), "");
  // A null name buffer answers −2, and so does an erased model below.
  EXPECT_EQ(Behaviour<HostApi::vyndb_get_model_units>::run(1, drawing, 21, nullptr, nullptr, nullptr), -2);
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  EXPECT_EQ(Behaviour<HostApi::vyndb_get_model_units>::run(1, drawing, 21, nullptr, name, nullptr), -2);
}

TEST_F(ModelsTest, ModelNameTypeAndDataRecord) {
  std::string error;
  VynMdl drawing = yrlhost::host_model_create(4, "Plate 7", error);
  VynName name{};
  int type = 0;
  EXPECT_EQ(Behaviour<HostApi::VynMdlNameGet>::run(1, drawing, name), 0);
  // The name keeps its case and its space.
  EXPECT_EQ(yrltest::narrow(name), "Plate 7");
  EXPECT_EQ(Behaviour<HostApi::VynMdlTypeGet>::run(1, drawing, &type), 0);
  EXPECT_EQ(type, 4);
  VynMdldata data{};
  EXPECT_EQ(Behaviour<HostApi::VynMdlDataGet>::run(1, drawing, &data), 0);
  EXPECT_EQ(yrltest::narrow(data.name), "Plate 7");
  // Type 4 is reported as "DRW". A created model has no file, so its path is empty.
  EXPECT_EQ(yrltest::narrow(data.type), "DRW");
  EXPECT_EQ(yrltest::narrow(data.path), "");
  VynModelitem item{};
  EXPECT_EQ(Behaviour<HostApi::VynMdlToModelitem>::run(1, drawing, &item), 0);
  // A model's own model item has the model's type and is owned by the model, and the item name
  // query gives the model's name.
  EXPECT_EQ(item.type, 4);
  EXPECT_EQ(item.owner, drawing);
  EXPECT_EQ(Behaviour<HostApi::VynModelitemNameGet>::run(1, &item, name), 0);
  EXPECT_EQ(yrltest::narrow(name), "Plate 7");
}

TEST_F(ModelsTest, SessionListGivesTheModelsOfOneTypeInOrder) {
  std::string error;
  VynMdl a = yrlhost::host_model_create(2, "A", error);
  yrlhost::host_model_create(4, "D", error);
  VynMdl b = yrlhost::host_model_create(2, "B", error);
  VynArray models = nullptr;
  int count = -1;
  // Only models of type 2 are listed, in creation order, so the drawing D is skipped.
  ASSERT_EQ(Behaviour<HostApi::VynSessionMdlList>::run(1, 2, &models, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(yrlhost::host_array_size(models), 2);
  EXPECT_EQ(static_cast<VynMdl*>(models)[0], a);
  EXPECT_EQ(static_cast<VynMdl*>(models)[1], b);
  // The array belongs to the caller and is released through the host.
  EXPECT_TRUE(yrlhost::host_array_release(&models));
  // A null array address is refused.
  EXPECT_EQ(Behaviour<HostApi::VynSessionMdlList>::run(1, 2, nullptr, &count), VYN_TK_BAD_INPUTS);
}

TEST_F(ModelsTest, CopyTakesTheFeaturesUnderANewNameAndRefusesATakenName) {
  VynMdl part = load();
  VynMdl copy = nullptr;
  std::u16string name = u"BRACKET";
  ASSERT_EQ(Behaviour<HostApi::VynMdlCopy>::run(1, part, name.c_str(), &copy), 0);
  EXPECT_NE(copy, part);
  EXPECT_EQ(yrlhost::host_model_name(copy), "BRACKET");
  // The copy gets the same feature ids as its template but new surface handles.
  EXPECT_EQ(yrlhost::host_feature_ids(copy), yrlhost::host_feature_ids(part));
  EXPECT_NE(plane_surface(copy, "TOP"), plane_surface(part, "TOP"));

  VynMdl again = nullptr;
  // A name already in session answers VYN_TK_E_FOUND and leaves the output null.
  EXPECT_EQ(Behaviour<HostApi::VynMdlCopy>::run(1, part, name.c_str(), &again), VYN_TK_E_FOUND);
  EXPECT_EQ(again, nullptr);
  std::u16string too_long(32, u'N');
  EXPECT_EQ(Behaviour<HostApi::VynMdlCopy>::run(1, part, too_long.c_str(), &again), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(Behaviour<HostApi::VynMdlCopy>::run(1, part, u"", &again), VYN_TK_BAD_INPUTS);
  // The refused copies added nothing: the session holds only the part and BRACKET.
  EXPECT_EQ(yrlhost::host_models().size(), 2u);

  // The copy outlives its template.
  EXPECT_EQ(Behaviour<HostApi::VynMdlErase>::run(1, part), 0);
  // The copy's features are its own, so they outlive the erased template.
  EXPECT_GT(yrlhost::host_feature_find(copy, "RIGHT"), 0);
}

TEST_F(ModelsTest, ErasedModelsHandlesAreStaleEverywhere) {
  std::string error;
  VynMdl drawing = yrlhost::host_model_create(4, "D", error);
  VynMdl part = load();
  VynGeomitem item = plane_item(part, "TOP");
  VynSurface surface = plane_surface(part, "TOP");
  // Item type 3 is a feature, the same type passed to VynModelitemInit further on.
  VynFeature feature{3, yrlhost::host_feature_find(part, "TOP"), part};
  VynGeomitemdata* kept = nullptr;
  ASSERT_EQ(Behaviour<HostApi::VynGeomitemdataGet>::run(1, &item, &kept), 0);
  // Makes the part current, so erasing it must also clear the current model.
  ASSERT_EQ(Behaviour<HostApi::VynMdlDisplay>::run(1, part), 0);

  ASSERT_EQ(Behaviour<HostApi::VynMdlErase>::run(1, part), 0);
  EXPECT_FALSE(yrlhost::host_model_is(part));
  EXPECT_TRUE(yrlhost::host_model_is(drawing));
  VynMdl current = nullptr;
  // Erasing the current model leaves no model current.
  EXPECT_EQ(Behaviour<HostApi::VynMdlCurrentGet>::run(1, &current), VYN_TK_E_NOT_FOUND);

  VynName name{};
  int value = 0;
  VynMdldata data{};
  VynModelitem out{};
  VynMdl copy = nullptr;
  VynSurface surface_out = nullptr;
  VynGeomitemdata* geometry = nullptr;
  double point[3] = {}, uv[2] = {};
  auto action = [](VynModelitem*, VynError, void*) -> VynError { return 0; };
  // Every call runs while the list is built, all against the erased part or handles taken from it.
  // Each must answer VYN_TK_BAD_INPUTS, and that includes a second erase.
  const std::vector<std::pair<const char*, VynError>> answers = {
      {"NameGet", Behaviour<HostApi::VynMdlNameGet>::run(1, part, name)},
      {"TypeGet", Behaviour<HostApi::VynMdlTypeGet>::run(1, part, &value)},
      {"DataGet", Behaviour<HostApi::VynMdlDataGet>::run(1, part, &data)},
      {"Display", Behaviour<HostApi::VynMdlDisplay>::run(1, part)},
      {"Erase", Behaviour<HostApi::VynMdlErase>::run(1, part)},
      {"ToModelitem", Behaviour<HostApi::VynMdlToModelitem>::run(1, part, &out)},
      {"Copy", Behaviour<HostApi::VynMdlCopy>::run(1, part, u"X", &copy)},
      {"ModelitemInit", Behaviour<HostApi::VynModelitemInit>::run(1, part, 1, 3, &out)},
      {"SolidFeatVisit", Behaviour<HostApi::VynSolidFeatVisit>::run(1, part, action, nullptr, nullptr)},
      {"SolidRegenerate", Behaviour<HostApi::VynSolidRegenerate>::run(1, part, 0)},
      {"FeatureTypeGet", Behaviour<HostApi::VynFeatureTypeGet>::run(1, &feature, &value)},
      {"FeatureNameGet", Behaviour<HostApi::VynModelitemNameGet>::run(1, &feature, name)},
      {"GeomitemToSurface", Behaviour<HostApi::VynGeomitemToSurface>::run(1, &item, &surface_out)},
      {"GeomitemdataGet", Behaviour<HostApi::VynGeomitemdataGet>::run(1, &item, &geometry)},
      {"SurfaceDataGet", Behaviour<HostApi::VynSurfaceDataGet>::run(1, surface, &geometry)},
      {"SurfaceParamEval", Behaviour<HostApi::VynSurfaceParamEval>::run(1, part, surface, point, uv)},
      {"SurfaceXyzdataEval", Behaviour<HostApi::VynSurfaceXyzdataEval>::run(1, surface, uv, point,
                                                                           nullptr, nullptr, nullptr)},
  };
  for (const auto& [what, status] : answers) EXPECT_EQ(status, VYN_TK_BAD_INPUTS) << what;

  // Geometry data handed out before stays the caller's until freed; a new model never
  // takes the erased one's handle.
  EXPECT_EQ(kept->data.p_surface_data->type, VYN_SRF_PLANE);
  EXPECT_EQ(Behaviour<HostApi::VynGeomitemdataFree>::run(1, &kept), 0);
  // Reloading the same file gives a new handle, never the erased one's.
  EXPECT_NE(load(), part);
}

// ---- Model items ---------------------------------------------------------------------

TEST_F(ModelsTest, FeatureNamesDefaultNamesAndRenaming) {
  VynMdl part = load();
  // Adds a datum plane (type 923) with no name.
  int id = yrlhost::host_feature_add(part, 923, "", {yrlhost::HostPlane{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 5}}});
  ASSERT_GT(id, 0);
  VynModelitem feature{};
  ASSERT_EQ(Behaviour<HostApi::VynModelitemInit>::run(1, part, id, 3, &feature), 0);
  VynName name{};
  // An unnamed feature has no name, but it has a default name made of "DTM" and its id.
  EXPECT_EQ(Behaviour<HostApi::VynModelitemNameGet>::run(1, &feature, name), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(Behaviour<HostApi::VynModelitemDefaultnameGet>::run(1, &feature, name), 0);
  EXPECT_EQ(yrltest::narrow(name), "DTM" + std::to_string(id));

  EXPECT_EQ(Behaviour<HostApi::VynModelitemNameSet>::run(1, &feature, u"OFFSET_DTM_PLN1"), 0);
  EXPECT_EQ(feature_name(feature), "OFFSET_DTM_PLN1");
  // Renaming also updates the lookup by name.
  EXPECT_EQ(yrlhost::host_feature_find(part, "OFFSET_DTM_PLN1"), id);
  // A name another feature holds is refused with VYN_TK_E_FOUND.
  EXPECT_EQ(Behaviour<HostApi::VynModelitemNameSet>::run(1, &feature, u"TOP"), VYN_TK_E_FOUND);
  std::u16string too_long(32, u'N');
  EXPECT_EQ(Behaviour<HostApi::VynModelitemNameSet>::run(1, &feature, too_long.c_str()),
            VYN_TK_BAD_INPUTS);
  // A refused rename leaves the earlier name in place.
  EXPECT_EQ(feature_name(feature), "OFFSET_DTM_PLN1");

  // A removed feature is gone for the functions that name it.
  EXPECT_TRUE(yrlhost::host_feature_remove(part, id));
  int type = 0;
  // A handle to a removed feature is refused like an unknown id.
  EXPECT_EQ(Behaviour<HostApi::VynFeatureTypeGet>::run(1, &feature, &type), VYN_TK_BAD_INPUTS);
}

// ---- Parameters ----------------------------------------------------------------------

VynParamvalue string_value(const std::u16string& text) {
  // Zero-initialisation supplies the terminator after the copied characters.
  VynParamvalue value{};
  value.type = VYN_PARAM_STRING;
  std::copy(text.begin(), text.end(), value.value.as_string);
  return value;
}

TEST_F(ModelsTest, ParameterCreateAnswersFoundWhenItExistsAndValueSetFollows) {
  VynMdl part = load();
  VynModelitem owner{};
  ASSERT_EQ(Behaviour<HostApi::VynMdlToModelitem>::run(1, part, &owner), 0);
  // The plug-in's parameter record; its layout is the host's, the host keeps it by address.
  alignas(8) unsigned char storage[128] = {};
  auto* parameter = reinterpret_cast<VynParameter*>(storage);

  VynParamvalue first = string_value(u"Bracket, left");
  // Creating the parameter stores its value and fills the record the host keeps by address, which
  // VynParameterValueSet uses below.
  ASSERT_EQ(Behaviour<HostApi::VynParameterCreate>::run(1, &owner, u"DESCRIPTION", &first, parameter), 0);
  auto stored = yrlhost::host_parameter_value(owner, "DESCRIPTION");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(std::u16string(stored->value.as_string), u"Bracket, left");

  VynParamvalue second = string_value(u"Bracket, right");
  // Creating an existing name answers VYN_TK_E_FOUND and keeps the old value. The change goes
  // through VynParameterValueSet instead.
  EXPECT_EQ(Behaviour<HostApi::VynParameterCreate>::run(1, &owner, u"DESCRIPTION", &second, parameter),
            VYN_TK_E_FOUND);
  EXPECT_EQ(std::u16string(yrlhost::host_parameter_value(owner, "DESCRIPTION")->value.as_string),
            u"Bracket, left");
  EXPECT_EQ(Behaviour<HostApi::VynParameterValueSet>::run(1, parameter, &second), 0);
  EXPECT_EQ(std::u16string(yrlhost::host_parameter_value(owner, "DESCRIPTION")->value.as_string),
            u"Bracket, right");

  VynParamvalue bad{};
  bad.type = 55;
  // An unknown value type is refused.
  EXPECT_EQ(Behaviour<HostApi::VynParameterCreate>::run(1, &owner, u"MODELED_BY", &bad, parameter),
            VYN_TK_BAD_INPUTS);
  VynParamvalue unterminated{};
  unterminated.type = VYN_PARAM_STRING;
  // A string that fills the whole buffer with no terminator is refused, and nothing is stored
  // under that name.
  std::fill_n(unterminated.value.as_string, VYN_PARAM_STRING_SIZE, u'x');
  EXPECT_EQ(Behaviour<HostApi::VynParameterCreate>::run(1, &owner, u"MODELED_BY", &unterminated,
                                                        parameter),
            VYN_TK_BAD_INPUTS);
  EXPECT_FALSE(yrlhost::host_parameter_value(owner, "MODELED_BY").has_value());
  alignas(8) unsigned char unknown[128] = {};
  // A record that no create call filled is refused.
  EXPECT_EQ(Behaviour<HostApi::VynParameterValueSet>::run(1, reinterpret_cast<VynParameter*>(unknown),
                                                          &second),
            VYN_TK_BAD_INPUTS);
  // Type 2 with an id the part does not have is refused as an owner.
  VynModelitem stale_owner{2, 999, part};
  EXPECT_EQ(Behaviour<HostApi::VynParameterCreate>::run(1, &stale_owner, u"X", &first, parameter),
            VYN_TK_BAD_INPUTS);

  // A copy takes its template's parameters; an erased model's parameter record is stale.
  VynMdl copy = nullptr;
  ASSERT_EQ(Behaviour<HostApi::VynMdlCopy>::run(1, part, u"COPY", &copy), 0);
  VynModelitem copy_item{};
  Behaviour<HostApi::VynMdlToModelitem>::run(1, copy, &copy_item);
  // A copy takes its template's parameters.
  EXPECT_TRUE(yrlhost::host_parameter_value(copy_item, "DESCRIPTION").has_value());
  Behaviour<HostApi::VynMdlErase>::run(1, part);
  // After its model is erased, the record is stale and refused.
  EXPECT_EQ(Behaviour<HostApi::VynParameterValueSet>::run(1, parameter, &first), VYN_TK_BAD_INPUTS);
}

// ---- Notifications -------------------------------------------------------------------

std::vector<VynMdl> retrieved;
// Kept as globals because the notification function takes only the model. SetUp clears them before
// each test.
std::vector<VynMdl> current_at_retrieve;

VynError record_retrieve(VynMdl model) {
  retrieved.push_back(model);
  // Records which model was current when the notification fired.
  current_at_retrieve.push_back(yrlhost::host_current_model());
  return 0;
}

class NotificationTest : public ModelsTest {
 protected:
  void SetUp() override {
    ModelsTest::SetUp();
    retrieved.clear();
    current_at_retrieve.clear();
  }
  void set_retrieve(VynNotificationFunction function) {
    // Registers the function for notification 18, which these tests use as model retrieve. A null
    // function clears it.
    ASSERT_EQ(Behaviour<HostApi::VynNotificationSet>::run(1, 18, function), 0);
  }
};

TEST_F(NotificationTest, RetrieveNotificationFiresOnLoadOnlyWhileSet) {
  // The retrieve handler takes a model, so it is cast to the generic notification type.
  set_retrieve(reinterpret_cast<VynNotificationFunction>(&record_retrieve));
  VynMdl part = load();
  load();  // already in session: not retrieved again
  EXPECT_EQ(retrieved, std::vector<VynMdl>{part});

  set_retrieve(nullptr);
  // Clearing leaves no function registered, so the next load does not fire.
  EXPECT_EQ(yrlhost::host_notification_function(18), nullptr);
  load("mmns_part_solid.prt");
  EXPECT_EQ(retrieved.size(), 1u);
  // An invalid notification id is refused.
  EXPECT_EQ(Behaviour<HostApi::VynNotificationSet>::run(1, -1, nullptr), VYN_TK_BAD_INPUTS);
}

TEST_F(NotificationTest, RetrieveNotificationFiresOnOpeningADrawingWhichIsThenCurrent) {
  std::string error;
  VynMdl drawing = yrlhost::host_model_create(4, "PLATE_DRW", error);
  // Saves the drawing as lines. All models are then erased so that reading it back is a real
  // retrieve, not a model already in session.
  std::vector<std::string> lines = yrlhost::host_model_lines(drawing);
  yrlhost::host_models_erase_all();
  set_retrieve(reinterpret_cast<VynNotificationFunction>(&record_retrieve));
  VynMdl opened = yrlhost::host_model_read(lines, "plate.drw", error);
  ASSERT_NE(opened, nullptr) << error;
  EXPECT_EQ(retrieved, std::vector<VynMdl>{opened});
  // The opened drawing is already current when the notification fires.
  EXPECT_EQ(current_at_retrieve, std::vector<VynMdl>{opened});
}

}  // namespace
