// The part's datum planes: lookups by name, at a point with a normal, for a declared view
// (with the opposite view's plane as fallback), and the list of named planes.
#include <cstdlib>
#include <cstring>

#include "app/util/apputil.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/util/strutil.h"

namespace {

constexpr int kDatumPlaneType = 923;
constexpr int kFeatureActive = 0;
constexpr int kSurfaceItemType = 5;
constexpr int kNameUnits = 32;  // wide characters of each entry of the names list
// Room the name list's arrays are created with and grow by.
constexpr int kNamesGrowth = 6;

// Whether the feature is an active datum plane: 0 with *is set, or the host's refusal.
int datum_plane_look(VynFeature* feature, bool* is) {
  *is = false;
  int type = -1;
  if (int status = VynFeatureTypeGet(feature, &type)) return status;
  if (type != kDatumPlaneType) return VYN_TK_NO_ERROR;
  int state = -1;
  if (int status = VynFeatureStatusGet(feature, &state)) return status;
  *is = state == kFeatureActive;
  return VYN_TK_NO_ERROR;
}

// Copies name into the search record; false when it does not fit (no feature name can
// then match it).
bool search_name_set(YrlDatumSearch& search, const char* name) {
  if (!name || std::strlen(name) >= sizeof search.name) return false;
  std::strcpy(search.name, name);
  return true;
}

// A visit's answer that is a refusal, not its end or a find.
bool refused(int status) {
  return status != VYN_TK_NO_ERROR && status != VYN_TK_E_FOUND && status != VYN_TK_E_NOT_FOUND &&
         status != VYN_TK_CONTINUE;
}

int datum_search_run(VynSolid part, YrlDatumSearch& search, VynModelitem* item) {
  int status = VynSolidFeatVisit(part, YrlDatumFindFeatAction, nullptr, &search);
  if (refused(status) && search.status == VYN_TK_NO_ERROR && !search.found) search.status = status;
  if (!search.found) return 0;
  if (item) *item = search.item;
  return 1;
}

// The datum plane whose name stands for the opposite side of a view name.
const char* opposite_datum_name(const char* name) {
  static const char* const pairs[][2] = {{"BOTTOM", "TOP"}, {"LEFT", "RIGHT"}, {"REAR", "FRONT"}};
  for (const auto& pair : pairs) {
    if (std::strcmp(name, pair[0]) == 0) return pair[1];
  }
  return name;
}

// The names list being built by YrlFeatAction.
struct DatumNames {
  VynArray ids;
  VynArray names;
  int held;  // the names the list holds, freed with it (counted here: the host may not say)
};

// Skips the features that are not shown. A refused look is handed on to the action, which
// ends the visit with it: the feature may be a shown plane.
VynError visible_feature_filter(VynFeature* feature, void*) {
  int visible = 0;
  if (VynError status = VynFeatureVisibilityGet(feature, &visible)) return status;
  return visible ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

// Appends one entry: the id and a new zeroed wide name buffer holding text.
VynError datum_names_add(DatumNames& list, int id, const char* text) {
  VynWchar* name = static_cast<VynWchar*>(std::calloc(kNameUnits, sizeof(VynWchar)));
  if (!name) return VYN_TK_GENERAL_ERROR;
  for (int i = 0; text[i] && i < kNameUnits - 1; ++i) name[i] = static_cast<unsigned char>(text[i]);
  VynError status = VynArrayObjectAdd(&list.names, -1, 1, &name);
  if (status != VYN_TK_NO_ERROR) {
    std::free(name);
    return status;
  }
  ++list.held;
  status = VynArrayObjectAdd(&list.ids, -1, 1, &id);
  // Keep the two arrays the same length: take the name back out. A name the array keeps
  // (the removal refused) is freed with it, once.
  if (status != VYN_TK_NO_ERROR && VynArrayObjectRemove(&list.names, list.held - 1, 1) == VYN_TK_NO_ERROR) {
    --list.held;
    std::free(name);
  }
  return status;
}

void datum_names_release(DatumNames& list) {
  if (list.names) {
    VynWchar** names = static_cast<VynWchar**>(list.names);
    for (int i = 0; i < list.held; ++i) std::free(names[i]);
    VynArrayFree(&list.names);
  }
  if (list.ids) VynArrayFree(&list.ids);
}

}  // namespace

VynError YrlDatumFindGeomitemAction(VynGeomitem* item, VynError, void* app_data) {
  YrlDatumSearch* search = static_cast<YrlDatumSearch*>(app_data);
  search->item = *item;
  search->found = 1;
  return VYN_TK_E_FOUND;
}

VynError YrlDatumFindGeomitemNormalFilter(VynGeomitem* item, void* app_data) {
  const YrlDatumSearch* search = static_cast<const YrlDatumSearch*>(app_data);
  VynSurface surface = nullptr;
  if (VynGeomitemToSurface(item, &surface) != VYN_TK_NO_ERROR) return VYN_TK_CONTINUE;

  VynGeomitemdata* data = nullptr;
  if (VynSurfaceDataGet(surface, &data) != VYN_TK_NO_ERROR || !data) return VYN_TK_CONTINUE;
  bool plane = data->obj_type == VYN_GEOMITEMDATA_SURFACE && data->data.p_surface_data &&
               data->data.p_surface_data->type == VYN_SRF_PLANE;
  double origin[3] = {};
  if (plane) std::memcpy(origin, data->data.p_surface_data->shape.plane.origin, sizeof origin);
  VynGeomitemdataFree(&data);
  if (!plane) return VYN_TK_CONTINUE;

  double uv[2] = {};
  double normal[3] = {};
  if (VynSurfaceParamEval(item->owner, surface, search->point, uv) != VYN_TK_NO_ERROR ||
      VynSurfaceXyzdataEval(surface, uv, nullptr, nullptr, nullptr, normal) != VYN_TK_NO_ERROR) {
    return VYN_TK_CONTINUE;
  }
  if (!YrlUtilVectorsParallel(normal, search->direction)) return VYN_TK_CONTINUE;
  for (int i = 0; i < 3; ++i) {
    if (normal[i] == 1.0 && IsYrlDoubleSame(origin[i], search->point[i], 0.01)) return VYN_TK_E_FOUND;
  }
  return VYN_TK_CONTINUE;
}

VynError YrlDatumFindFeatAction(VynFeature* feature, VynError, void* app_data) {
  YrlDatumSearch* search = static_cast<YrlDatumSearch*>(app_data);
  bool is = false;
  if (int status = datum_plane_look(feature, &is)) {
    // It may have been the plane: the search goes on, and the refusal is kept.
    if (search->status == VYN_TK_NO_ERROR) search->status = status;
    return VYN_TK_NO_ERROR;
  }
  if (!is) return VYN_TK_NO_ERROR;

  if (search->mode == YRL_DATUM_SEARCH_BY_NAME) {
    VynName name = {};
    // A plane whose name the host would not give may have been the one: the search goes
    // on, and the refusal is kept.
    if (int status = VynModelitemNameGet(feature, name)) {
      if (search->status == VYN_TK_NO_ERROR) search->status = status;
      return VYN_TK_NO_ERROR;
    }
    if (VynUtilStrwscmp(search->name, name) != 0) return VYN_TK_NO_ERROR;
    int status = VynFeatureGeomitemVisit(feature, kSurfaceItemType, YrlDatumFindGeomitemAction, nullptr, search);
    if (refused(status)) {
      // The plane whose surface the host would not give is no plane found: its item
      // would be empty.
      search->found = 0;
      search->status = status;
      return status;
    }
    search->found = 1;
    return VYN_TK_E_FOUND;
  }
  if (search->mode == YRL_DATUM_SEARCH_AT_POINT) {
    VynFeatureGeomitemVisit(feature, kSurfaceItemType, YrlDatumFindGeomitemAction,
                            YrlDatumFindGeomitemNormalFilter, search);
    return search->found ? VYN_TK_E_FOUND : VYN_TK_NO_ERROR;
  }
  return VYN_TK_NO_ERROR;
}

int YrlDatumFind(VynSolid part, const char* name, VynModelitem* item) {
  YrlDatumSearch search = {};
  search.mode = YRL_DATUM_SEARCH_BY_NAME;
  if (!search_name_set(search, name)) return 0;
  return datum_search_run(part, search, item);
}

int YrlDatumFindByName(VynSolid part, const char* name, VynModelitem* item) {
  return YrlDatumFind(part, name, item);
}

int YrlDatumLookup(VynSolid part, const char* name, VynModelitem* item, int* found) {
  YrlDatumSearch search = {};
  search.mode = YRL_DATUM_SEARCH_BY_NAME;
  int is = search_name_set(search, name) ? datum_search_run(part, search, item) : 0;
  if (found) *found = is;
  return is ? VYN_TK_NO_ERROR : search.status;
}

int YrlDatumFindAtPoint(VynSolid part, const double* point, const double* direction,
                        VynModelitem* item) {
  if (!point || !direction) return 0;
  YrlDatumSearch search = {};
  search.mode = YRL_DATUM_SEARCH_AT_POINT;
  std::memcpy(search.point, point, sizeof search.point);
  std::memcpy(search.direction, direction, sizeof search.direction);
  return datum_search_run(part, search, item);
}

int YrlDatumFindForViewName(VynSolid part, const char* view_name, VynModelitem* item) {
  char name[32] = "";
  if (!view_name || std::strlen(view_name) >= sizeof name) return 0;
  std::strcpy(name, view_name);

  int group_id = 0;
  YrlViewSetupGroupIdFromNameGet(name, &group_id, nullptr);
  if (IsYrlViewTypeDetail(group_id)) {
    char parent[32] = "";
    YrlViewParentViewNameGet(name, parent);
    std::memcpy(name, parent, sizeof name);
  }

  VynModelitem found = {};
  if (YrlDatumFind(part, name, &found) && (!item || found.id > 0)) {
    if (item) *item = found;
    return 1;
  }
  return YrlDatumFind(part, opposite_datum_name(name), item);
}

// A feature whose look the host refuses ends the visit with the refusal: a list without a
// plane that may be one of the part's would pair views as if the plane were not there.
VynError YrlFeatAction(VynFeature* feature, VynError filter_status, void* app_data) {
  DatumNames* list = static_cast<DatumNames*>(app_data);
  if (filter_status != VYN_TK_NO_ERROR) return filter_status;
  bool datum = false;
  if (VynError status = datum_plane_look(feature, &datum)) return status;
  if (!datum) return VYN_TK_NO_ERROR;
  VynName name = {};
  VynError named = VynModelitemNameGet(feature, name);
  if (named == VYN_TK_E_NOT_FOUND || (named == VYN_TK_NO_ERROR && name[0] == 0)) return VYN_TK_NO_ERROR;  // unnamed
  if (named != VYN_TK_NO_ERROR) return named;

  static const char* const sides[][3] = {{"TOP", "TOP(Side1)", "TOP(Side2)"},
                                         {"FRONT", "FRONT(Side1)", "FRONT(Side2)"},
                                         {"RIGHT", "RIGHT(Side1)", "RIGHT(Side2)"}};
  for (const auto& side : sides) {
    if (VynUtilStrwscmp(side[0], name) != 0) continue;
    VynError status = datum_names_add(*list, feature->id, side[1]);
    if (status == VYN_TK_NO_ERROR) status = datum_names_add(*list, feature->id, side[2]);
    return status;
  }
  return datum_names_add(*list, feature->id, "");
}

int YrlDatumNamesGet(VynSolid part, int* count, VynArray* ids, VynArray* names) {
  if (count) *count = 0;
  if (ids) *ids = nullptr;
  if (names) *names = nullptr;

  DatumNames list = {};
  VynError status = VynArrayAlloc(0, sizeof(int), kNamesGrowth, &list.ids);
  if (status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, sizeof(VynWchar*), kNamesGrowth, &list.names);
  if (status == VYN_TK_NO_ERROR) status = VynSolidFeatVisit(part, YrlFeatAction, visible_feature_filter, &list);
  int size = 0;
  if (status == VYN_TK_NO_ERROR) status = VynArraySizeGet(list.ids, &size);
  if (status != VYN_TK_NO_ERROR) {
    datum_names_release(list);
    return status;
  }
  if (count) *count = size;
  if (ids) {
    *ids = list.ids;
    list.ids = nullptr;
  }
  if (names) {
    *names = list.names;
    list.names = nullptr;
  }
  datum_names_release(list);
  return VYN_TK_NO_ERROR;
}
