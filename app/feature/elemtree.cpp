#include "app/feature/elemtree.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/util/vecmath.h"

namespace {

constexpr int kWstringChars = 81;

// Frees the wide-string copy a value-data record may hold once the host has copied it.
void value_data_release(VynValuedata* data) {
  if (data->type == VYN_VALUE_TYPE_WSTRING) std::free(const_cast<VynWchar*>(data->value.w));
  data->value.w = nullptr;
}

const VynModelitem& sketch_plane(const YrlFeatInfo* info) {
  return info->sketch.use_found_plane == 1 ? info->sketch.found_plane : info->sketch.created_plane;
}

int view_direction(const YrlFeatInfo* info) { return info->view_dir_flipped ? -1 : 1; }

// The tree builders below go through these helpers with one status: the first host call
// that failed stops the build there (each later helper does nothing), and the builder
// hands the status on, so that no feature is made from a tree missing part of its
// definition.
VynElement add_int(int& st, int id, VynElement parent, int value) {
  VynElement e = nullptr;
  if (st == VYN_TK_NO_ERROR) st = YrlFeatElementIntAdd(id, parent, value, &e);
  return e;
}
VynElement add_dbl(int& st, int id, VynElement parent, double value) {
  VynElement e = nullptr;
  if (st == VYN_TK_NO_ERROR) st = YrlFeatElementDblAdd(id, parent, value, &e);
  return e;
}
VynElement add_item(int& st, int id, VynElement parent, const VynModelitem& item) {
  VynElement e = nullptr;
  if (st == VYN_TK_NO_ERROR) st = YrlFeatElementModelItemAdd(id, parent, &item, &e);
  return e;
}
// A compound element (no value) under parent, or the root of a tree for no parent.
VynElement add_node(int& st, int id, VynElement parent) {
  VynElement e = nullptr;
  if (st != VYN_TK_NO_ERROR) return nullptr;
  st = VynElementAlloc(id, &e);
  if (st != VYN_TK_NO_ERROR) return nullptr;
  if (parent != nullptr) st = VynElemtreeElementAdd(parent, nullptr, e);
  if (st != VYN_TK_NO_ERROR) {
    VynElementFree(reinterpret_cast<VynWord>(e));
    return nullptr;
  }
  return e;
}

// A tree whose build failed is freed; the builder's status says why.
int tree_release_on_failure(int st, VynElement* root) {
  if (st != VYN_TK_NO_ERROR && *root != nullptr) {
    VynElementFree(reinterpret_cast<VynWord>(*root));
    *root = nullptr;
  }
  return st;
}

// 447{450{451, 452, 454, 455}}: the sketch set-up of a sketched feature.
VynElement add_sketch_setup(int& st, const YrlFeatInfo* info, VynElement root, bool with_setup) {
  VynElement sketch = add_node(st, 447, root);
  VynElement setup = add_node(st, 450, sketch);
  if (with_setup) {
    add_item(st, 451, setup, sketch_plane(info));
    add_int(st, 452, setup, view_direction(info));
    add_int(st, 454, setup, info->sketch.orientation_code);
    add_item(st, 455, setup, info->sketch.orientation_ref);
  }
  return sketch;
}

int set_int(VynElement tree, std::initializer_list<int> path, int value) {
  return YrlFeatElemtreeElemValueSet(tree, path.begin(), static_cast<int>(path.size()), VYN_VALUE_TYPE_INT, &value);
}
int set_dbl(VynElement tree, std::initializer_list<int> path, double value) {
  return YrlFeatElemtreeElemValueSet(tree, path.begin(), static_cast<int>(path.size()), VYN_VALUE_TYPE_DOUBLE,
                                     &value);
}

int hole_refs_get(YrlFeatInfo* info, bool* places);

}  // namespace

int YrlFeatElemValueDataSet(VynValuedata* data, int type, const void* value) {
  if (data == nullptr || value == nullptr) return VYN_TK_BAD_INPUTS;
  std::memset(data, 0, sizeof(*data));
  data->type = type;
  switch (type) {
    case VYN_VALUE_TYPE_INT:
    case VYN_VALUE_TYPE_BOOL:
      data->value.i = *static_cast<const int*>(value);
      return VYN_TK_NO_ERROR;
    case VYN_VALUE_TYPE_POINTER:
    case VYN_VALUE_TYPE_STRING:
    case VYN_VALUE_TYPE_SELECTION:
    case VYN_VALUE_TYPE_TRANSFORM:
      data->value.p = *static_cast<void* const*>(value);
      return VYN_TK_NO_ERROR;
    case VYN_VALUE_TYPE_DOUBLE:
      data->value.d = *static_cast<const double*>(value);
      return VYN_TK_NO_ERROR;
    case VYN_VALUE_TYPE_WSTRING: {
      auto* copy = static_cast<VynWchar*>(std::calloc(kWstringChars, sizeof(VynWchar)));
      if (copy == nullptr) return -10;
      const VynWchar* from = *static_cast<const VynWchar* const*>(value);
      for (int k = 0; from != nullptr && k < kWstringChars - 1 && from[k] != 0; ++k) copy[k] = from[k];
      data->value.w = copy;
      return VYN_TK_NO_ERROR;
    }
    default:
      return VYN_TK_GENERAL_ERROR;
  }
}

int YrlFeatElemValueSet(VynElement element, int type, const void* value) {
  VynValuedata data;
  int status = YrlFeatElemValueDataSet(&data, type, value);
  if (status != VYN_TK_NO_ERROR) return status;
  VynValue handle = nullptr;
  status = VynValueAlloc(&handle);
  if (status == VYN_TK_NO_ERROR) status = VynValueDataSet(handle, &data);
  if (status == VYN_TK_NO_ERROR) status = VynElementValueSet(element, handle);
  value_data_release(&data);
  return status;
}

int YrlFeatElemAddAndValueSet(int id, VynElement parent, int type, const void* value, VynElement* out) {
  VynElement element = nullptr;
  int status = VynElementAlloc(id, &element);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElemValueSet(element, type, value);
  if (status == VYN_TK_NO_ERROR) status = VynElemtreeElementAdd(parent, nullptr, element);
  // An element without its value, or one its parent does not hold, is no part of the tree.
  if (status != VYN_TK_NO_ERROR && element != nullptr) {
    VynElementFree(reinterpret_cast<VynWord>(element));
    element = nullptr;
  }
  if (out != nullptr) *out = element;
  return status;
}

int YrlFeatElementIntAdd(int id, VynElement parent, int value, VynElement* out) {
  return YrlFeatElemAddAndValueSet(id, parent, VYN_VALUE_TYPE_INT, &value, out);
}
int YrlFeatElementDblAdd(int id, VynElement parent, double value, VynElement* out) {
  return YrlFeatElemAddAndValueSet(id, parent, VYN_VALUE_TYPE_DOUBLE, &value, out);
}
int YrlFeatElementPtrAdd(int id, VynElement parent, void* value, VynElement* out) {
  return YrlFeatElemAddAndValueSet(id, parent, VYN_VALUE_TYPE_POINTER, &value, out);
}
int YrlFeatElementWstringAdd(int id, VynElement parent, const VynWchar* value, VynElement* out) {
  return YrlFeatElemAddAndValueSet(id, parent, VYN_VALUE_TYPE_WSTRING, &value, out);
}
int YrlFeatElementSelAdd(int id, VynElement parent, VynSelection value, VynElement* out) {
  return YrlFeatElemAddAndValueSet(id, parent, VYN_VALUE_TYPE_SELECTION, &value, out);
}
int YrlFeatElementModelItemAdd(int id, VynElement parent, const VynModelitem* item, VynElement* out) {
  VynSelection sel = nullptr;
  int status = VynSelectionAlloc(nullptr, const_cast<VynModelitem*>(item), &sel);
  if (status != VYN_TK_NO_ERROR) {
    if (out != nullptr) *out = nullptr;
    return status;
  }
  status = YrlFeatElementSelAdd(id, parent, sel, out);
  VynSelectionFree(&sel);
  return status;
}

int YrlFeatElemtreeElemValueSet(VynElement tree, const int* ids, int count, int type, const void* value) {
  if (ids == nullptr || count < 1 || count > 8) return VYN_TK_BAD_INPUTS;
  VynElempathItem items[8];
  for (int k = 0; k < count; ++k) items[k] = {VYN_ELEMPATH_ID, ids[k]};
  VynElempath path = nullptr;
  int status = VynElempathAlloc(&path);
  if (status != VYN_TK_NO_ERROR) return status;
  status = VynElempathDataSet(path, items, count);
  VynElement element = nullptr;
  if (status == VYN_TK_NO_ERROR) status = VynElemtreeElementGet(tree, path, &element);
  VynValue handle = nullptr;
  if (status == VYN_TK_NO_ERROR) status = VynElementValueGet(element, &handle);
  VynValuedata data{};
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElemValueDataSet(&data, type, value);
  if (status == VYN_TK_NO_ERROR) status = VynValueDataSet(handle, &data);
  if (status == VYN_TK_NO_ERROR) status = VynElementValueSet(element, handle);
  value_data_release(&data);
  VynElempathFree(&path);
  return status;
}

// ---- Trees -----------------------------------------------------------------------------

int YrlFeatInfoFeatElememntsAdd(YrlFeatInfo* info, int type, VynElement* tree) {
  if (info == nullptr) return VYN_TK_BAD_INPUTS;
  int status = VYN_TK_NO_ERROR;
  switch (type) {
    case YRL_FEAT_EXTRUDE:
      status = YrlFeatExtrudeElementsAdd(info, nullptr);
      if (status == VYN_TK_NO_ERROR) status = YrlFeatDepthElementsAdd(info);
      break;
    case YRL_FEAT_REVOLVE:
      status = YrlFeatExtrudeElementsAdd(info, nullptr);
      if (status == VYN_TK_NO_ERROR) status = YrlFeatRevAngleElementsAdd(info);
      break;
    case YRL_FEAT_HOLE: {
      VynElement hole = nullptr;
      status = YrlFeatHoleMainElementsadd(info, &hole);
      if (status == VYN_TK_NO_ERROR) status = YrlFeatHoleDepthElementsadd(info, hole);
      break;
    }
    case YRL_FEAT_DATUM_CURVE:
      status = YrlFeatDatumCurveElementsAdd(info, tree);
      return status;
    case YRL_FEAT_DATUM_POINT:
      status = YrlFeatDatumPointElementsAddNew(info);
      break;
    case YRL_FEAT_DATUM_PLANE:
      status = YrlFeatDatumPlaneElementsAdd(info);
      break;
    case YRL_FEAT_DATUM_AXIS:
      status = YrlFeatDatumAxisElementsAdd(info);
      break;
    default:
      return VYN_TK_GENERAL_ERROR;
  }
  // A depth or angle the host would not build leaves no tree behind (an angle of no turn,
  // refused before the host is asked, keeps the tree without it, as it always did).
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_BAD_INPUTS) tree_release_on_failure(status, &info->tree);
  if (tree != nullptr) *tree = info->tree;
  return status;
}

int YrlFeatExtrudeElementsAdd(YrlFeatInfo* info, VynElement* sketch) {
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 1956, root, 917);
  add_int(st, 3176, root, 0);
  add_int(st, 2023, root, info->sub_type == YRL_FEAT_CUT ? 916 : -1);
  add_int(st, 388, root, info->type == YRL_FEAT_REVOLVE ? 2 : 1);
  VynElement sk = add_sketch_setup(st, info, root, info->part.datums_found != 0);
  st = tree_release_on_failure(st, &root);
  info->tree = root;
  if (sketch != nullptr) *sketch = root != nullptr ? sk : nullptr;
  return st;
}

namespace {

// 515 and the sides of depth type `type` under root.
int depth_elements(const YrlFeatInfo* info, VynElement root, int type) {
  int st = root != nullptr ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
  VynElement depth = add_node(st, 515, root);
  const YrlExtentInfo& x = info->extent;
  bool picked = x.parallel_ref && x.surface_found;
  if (type == YRL_DEPTH_UP_TO_REF && !picked) type = YRL_DEPTH_BLIND;
  switch (type) {
    case YRL_DEPTH_BLIND:
      add_int(st, 430, add_node(st, 428, depth), 4096);
      {
        VynElement s2 = add_node(st, 429, depth);
        add_int(st, 433, s2, 262144);
        add_dbl(st, 434, s2, x.depth);
      }
      break;
    case YRL_DEPTH_BOTH_SIDES: {
      VynElement s1 = add_node(st, 428, depth);
      add_int(st, 430, s1, 128);
      add_dbl(st, 431, s1, x.depth / 2);
      VynElement s2 = add_node(st, 429, depth);
      add_int(st, 433, s2, 262144);
      add_dbl(st, 434, s2, x.depth / 2);
      break;
    }
    case YRL_DEPTH_THROUGH_ALL:
      add_int(st, 430, add_node(st, 428, depth), 512);
      add_int(st, 433, add_node(st, 429, depth), 1048576);
      break;
    case YRL_DEPTH_UP_TO_REF:
      if (info->direction_flipped) {
        add_int(st, 430, add_node(st, 428, depth), 4096);
        VynElement s2 = add_node(st, 429, depth);
        add_int(st, 433, s2, 4194304);
        add_item(st, 435, s2, x.reference);
      } else {
        VynElement s1 = add_node(st, 428, depth);
        add_int(st, 430, s1, 2048);
        add_item(st, 432, s1, x.reference);
        add_int(st, 433, add_node(st, 429, depth), 8388608);
      }
      break;
    default:  // "next" and anything else: the depth stays empty
      break;
  }
  return st;
}

// 6 and its sides under root: up to the reference, or the record's angle.
int angle_elements(const YrlFeatInfo* info, VynElement root, bool picked) {
  const YrlExtentInfo& x = info->extent;
  // An angle of no turn cannot make a solid; the angle tree is not built.
  if (!picked && x.depth <= 0) return VYN_TK_BAD_INPUTS;
  int st = root != nullptr ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
  VynElement angles = add_node(st, 6, root);
  if (picked) {
    add_int(st, 439, add_node(st, 437, angles), 262144);
    VynElement s2 = add_node(st, 438, angles);
    add_int(st, 440, s2, 134217728);
    add_item(st, 444, s2, x.reference);
    return st;
  }
  if (x.depth <= 360) {
    add_int(st, 439, add_node(st, 437, angles), 262144);
    VynElement s2 = add_node(st, 438, angles);
    add_int(st, 440, s2, 4194304);
    add_dbl(st, 442, s2, x.depth);
    return st;
  }
  int status = MessageDialog("FEATURE INFO",
                             "Could not determine the angle of revolution.\n\n Using 360 as the angle of revolution.");
  add_int(st, 439, add_node(st, 437, angles), 65536);
  add_int(st, 440, add_node(st, 438, angles), 268435456);
  return st != VYN_TK_NO_ERROR ? st : status;
}

}  // namespace

int YrlFeatDepthElementsAdd(YrlFeatInfo* info) { return depth_elements(info, info->tree, info->extent.depth_type); }

int YrlFeatRevAngleElementsAdd(YrlFeatInfo* info) {
  return angle_elements(info, info->tree, info->extent.parallel_ref && info->extent.surface_found);
}

int YrlFeatHoleMainElementsadd(YrlFeatInfo* info, VynElement* hole_out) {
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 387, root, 911);
  add_int(st, 388, root, 1);
  VynElement hole = add_node(st, 1671, root);
  add_int(st, 1689, hole, 34);
  add_int(st, 1672, hole, 16);
  add_int(st, 1672, hole, 16);  // the host's tree holds 1672 twice
  add_dbl(st, 82, hole, info->hole.diameter);
  VynElement place = add_node(st, 1340, root);
  add_item(st, 1341, place, sketch_plane(info));
  add_int(st, 696, place, 1);
  // A view that places no hole leaves the references empty, as the host's tree takes
  // them; a view that places one whose point the host would not read or carry stops the
  // build: the hole would stand at the datums' crossing.
  bool places = false;
  const int refs = hole_refs_get(info, &places);
  if (st == VYN_TK_NO_ERROR && places && refs != VYN_TK_NO_ERROR) st = refs;
  static const VynModelitem none{};
  add_item(st, 704, place, info->hole.first_ref ? *info->hole.first_ref : none);
  add_dbl(st, 706, place, info->hole.first_distance);
  add_item(st, 707, place, info->hole.second_ref ? *info->hole.second_ref : none);
  add_dbl(st, 708, place, info->hole.second_distance);
  st = tree_release_on_failure(st, &root);
  info->tree = root;
  if (hole_out != nullptr) *hole_out = root != nullptr ? hole : nullptr;
  return st;
}

int YrlFeatHoleRefDistancesGet(YrlFeatInfo* info) {
  bool places = false;
  return hole_refs_get(info, &places);
}

namespace {

// Whether a view the mapping took for one that places no hole may place one: it answers
// "no" for a view record the host would not hand out too. The view's record, read once
// more: one that cannot be read, or that names an orthographic view (itself or as a
// detail view's parent), places a hole whose place was not read.
bool view_unread_places_hole(int view_id) {
  char name[YRL_VIEW_NAME_SIZE] = "";
  int type = 0;
  // A model that holds no view records has no view that places one.
  int read = YrlViewSetupViewnameGetFromGroupId(view_id, name, &type);
  if (read == YRL_CLASS_NOT_REGISTERED) return false;
  if (read != VYN_TK_NO_ERROR) return true;
  if (type == YRL_VIEW_DETAIL) {
    char parent[YRL_VIEW_NAME_SIZE] = "";
    read = YrlViewParentViewNameGet(name, parent);
    if (read != VYN_TK_NO_ERROR && read != VYN_TK_E_NOT_FOUND) return true;
    std::memcpy(name, parent, sizeof name);
  }
  return YrlOrthoViewOfName(name) != nullptr;
}

// A default datum plane's unit normal and a point of it; false when the host will not
// give them.
bool datum_plane(const VynModelitem& datum, double* normal, double* origin) {
  VynGeomitemdata* data = nullptr;
  if (VynGeomitemdataGet(const_cast<VynModelitem*>(&datum), &data) != VYN_TK_NO_ERROR || data == nullptr) return false;
  const bool plane = data->obj_type == VYN_GEOMITEMDATA_SURFACE && data->data.p_surface_data != nullptr &&
                     data->data.p_surface_data->type == VYN_SRF_PLANE;
  if (plane) {
    std::memcpy(normal, data->data.p_surface_data->shape.plane.e3, 3 * sizeof(double));
    std::memcpy(origin, data->data.p_surface_data->shape.plane.origin, 3 * sizeof(double));
  }
  VynGeomitemdataFree(&data);
  const double len = plane ? VynUtilVectorLength(normal) : 0;
  if (!(len > 0)) return false;
  for (int k = 0; k < 3; ++k) normal[k] /= len;
  return true;
}

// The references of a hole whose circle an auxiliary view draws: its centre goes onto
// the face the view shows (where the view's profile goes), and is placed there from the
// two default datum planes that cross the face most squarely (those whose normals with
// the face's span the most volume), at its distances from them. The host's status when
// a plane cannot be had, VYN_TK_GENERAL_ERROR when no two datums cross the face.
int aux_hole_refs(YrlFeatInfo* info) {
  YrlHoleInfo& h = info->hole;
  YrlPartInfo& p = info->part;
  double face_normal[3], face_origin[3], centre[3], at[3] = {h.centre[0], h.centre[1], 0};
  if (!datum_plane(info->sketch.found_plane, face_normal, face_origin)) return VYN_TK_GENERAL_ERROR;
  VynUtilPointTrans(info->sketch.aux_to_part, at, centre);
  const VynModelitem* datums[3] = {&p.top, &p.front, &p.right};
  double normals[3][3], origins[3][3];
  for (int i = 0; i < 3; ++i)
    if (!datum_plane(*datums[i], normals[i], origins[i])) return VYN_TK_GENERAL_ERROR;
  int first = -1, second = -1;
  double best = 1e-6;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      double across[3];
      VynUtilVectorCross(normals[i], normals[j], across);
      const double volume = std::fabs(VynUtilVectorDot(face_normal, across));
      if (volume > best) best = volume, first = i, second = j;
    }
  }
  if (first < 0) return VYN_TK_GENERAL_ERROR;
  auto distance = [&](int i) {
    return (centre[0] - origins[i][0]) * normals[i][0] + (centre[1] - origins[i][1]) * normals[i][1] +
           (centre[2] - origins[i][2]) * normals[i][2];
  };
  h.first_ref = datums[first], h.second_ref = datums[second];
  h.first_distance = distance(first), h.second_distance = distance(second);
  return VYN_TK_NO_ERROR;
}

// The hole's references and distances, as YrlFeatHoleRefDistancesGet gives them; places
// says whether the hole's view is one that places a hole (an orthographic view, or a
// detail view of one), so that a failure there (a point the host would not read or
// carry) is told apart from a view that places none.
int hole_refs_get(YrlFeatInfo* info, bool* places) {
  YrlHoleInfo& h = info->hole;
  *places = false;
  // A view that places no hole leaves none of the references an earlier view gave.
  h.first_ref = h.second_ref = nullptr;
  h.first_distance = h.second_distance = 0;
  if (h.view_id < 1) return VYN_TK_GENERAL_ERROR;
  double trf[4][4];
  int status = YrlGetDrwToMdlTrfForView(&info->draw, h.view_id, trf, nullptr);
  // The centre and the view's point both come through the drawing-to-model transform,
  // which carries the drawing's and the view's scales already: their difference is a
  // model distance, as every profile's is, and is not divided by a scale a second time.
  double point[3] = {0, 0, 0};
  if (status == VYN_TK_NO_ERROR) status = YrlFeatViewRefPntGetAndTrf(h.view_id, trf, point);
  const YrlOrthoView* view = YrlOrthoViewGet(h.view_id);
  if (view == nullptr && IsYrlViewTypeAuxilary(h.view_id) && info->sketch.aux_placed &&
      info->sketch.view_id == h.view_id) {
    *places = true;
    return status != VYN_TK_NO_ERROR ? status : aux_hole_refs(info);
  }
  if (view == nullptr) {
    *places = view_unread_places_hole(h.view_id);
    return VYN_TK_GENERAL_ERROR;
  }
  *places = true;
  if (status != VYN_TK_NO_ERROR) return status;
  // The centre in the part: each distance is its coordinate along a reference datum's
  // normal, the datums of the two axes the view shows (the higher axis first: FRONT and
  // RIGHT for a hole seen along y, TOP and RIGHT along z, FRONT and TOP along x).
  double at[3];
  YrlOrthoViewPointToModel(view, h.centre, point, 0, at);
  const YrlPartInfo& p = info->part;
  const VynModelitem* datum[3] = {&p.right, &p.top, &p.front};
  const int first = view->depth_axis == 2 ? 1 : 2, second = view->depth_axis == 0 ? 1 : 0;
  h.first_ref = datum[first], h.second_ref = datum[second];
  h.first_distance = at[first], h.second_distance = at[second];
  return VYN_TK_NO_ERROR;
}

// 1684 and the sides of depth type `type` under the hole element.
int hole_depth_elements(const YrlFeatInfo* info, VynElement hole, int type) {
  int st = hole != nullptr ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
  VynElement depth = add_node(st, 1684, hole);
  const YrlExtentInfo& x = info->extent;
  if (type == YRL_DEPTH_BLIND && info->direction_flipped) {
    add_int(st, 1687, add_node(st, 1685, depth), 6);
    VynElement s2 = add_node(st, 1686, depth);
    add_int(st, 1688, s2, 1);
    add_dbl(st, 434, s2, x.depth);
  } else if (type == YRL_DEPTH_BLIND) {
    VynElement s1 = add_node(st, 1685, depth);
    add_int(st, 1687, s1, 1);
    add_dbl(st, 431, s1, x.depth);
    add_int(st, 1688, add_node(st, 1686, depth), 6);
  } else if (type == YRL_DEPTH_THROUGH_ALL) {
    VynElement s1 = add_node(st, 1685, depth);
    add_int(st, 1687, s1, 3);
    add_dbl(st, 431, s1, 0.0);
    VynElement s2 = add_node(st, 1686, depth);
    add_int(st, 1688, s2, 3);
    add_dbl(st, 434, s2, 0.0);
  } else if (type == YRL_DEPTH_UP_TO_REF && x.parallel_ref && x.surface_found) {
    add_int(st, 1687, add_node(st, 1685, depth), 6);
    VynElement s2 = add_node(st, 1686, depth);
    add_int(st, 1688, s2, 5);
    add_item(st, 435, s2, x.reference);
  }
  return st;
}

}  // namespace

int YrlFeatHoleDepthElementsadd(YrlFeatInfo* info, VynElement hole) {
  return hole_depth_elements(info, hole, info->extent.depth_type);
}

int YrlFeatDatumCurveElementsAdd(YrlFeatInfo* info, VynElement* tree) {
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 387, root, info->part.datums_found ? 949 : 0);
  add_int(st, 511, root, 0);
  add_sketch_setup(st, info, root, true);
  st = tree_release_on_failure(st, &root);
  if (tree != nullptr) *tree = root;
  else info->tree = root;
  return st;
}

int YrlFeatDatumPointElementsAddNew(YrlFeatInfo* info) {
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 387, root, 931);
  add_int(st, 3179, root, 22);
  add_sketch_setup(st, info, root, true);
  st = tree_release_on_failure(st, &root);
  info->tree = root;
  return st;
}

int YrlFeatDatumPlaneElementsAdd(YrlFeatInfo* info) {
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 387, root, 923);
  VynElement constraint = add_node(st, 411, add_node(st, 410, root));
  add_int(st, 412, constraint, 3);
  add_item(st, 413, constraint, sketch_plane(info));
  add_dbl(st, 414, constraint, info->sketch.offset);
  add_int(st, 3123, root, 0);
  st = tree_release_on_failure(st, &root);
  info->tree = root;
  return st;
}

int YrlFeatDatumAxisElementsAdd(YrlFeatInfo* info) {
  const YrlDatumAxisRefs& a = info->axis_refs;
  int st = VYN_TK_NO_ERROR;
  VynElement root = add_node(st, 386, nullptr);
  add_int(st, 387, root, 926);
  VynElement c = add_node(st, 2016, add_node(st, 2015, root));
  add_int(st, 2017, c, 0);
  add_item(st, 413, c, a.refs[0]);
  VynElement offsets = add_node(st, 2019, root);
  for (int k = 0; k < 2; ++k) {
    VynElement o = add_node(st, 2020, offsets);
    add_item(st, 2021, o, a.refs[k + 1]);
    add_dbl(st, 2022, o, a.offsets[k]);
  }
  st = tree_release_on_failure(st, &root);
  info->tree = root;
  return st;
}

// ---- Setters -----------------------------------------------------------------------------

namespace {

// The element at the path of ids from tree (tree itself for no ids) into out: 0, -4
// when the path leads to no element, or the status of the host call that failed.
int element_at(VynElement tree, std::initializer_list<int> ids, VynElement* out) {
  *out = nullptr;
  if (ids.size() == 0) {
    *out = tree;
    return VYN_TK_NO_ERROR;
  }
  VynElempathItem items[8];
  int n = 0;
  for (int id : ids) {
    if (n == 8) return VYN_TK_BAD_INPUTS;
    items[n++] = {VYN_ELEMPATH_ID, id};
  }
  VynElempath path = nullptr;
  int status = VynElempathAlloc(&path);
  if (status != VYN_TK_NO_ERROR) return status;
  status = VynElempathDataSet(path, items, n);
  if (status == VYN_TK_NO_ERROR) status = VynElemtreeElementGet(tree, path, out);
  VynElempathFree(&path);
  if (status != VYN_TK_NO_ERROR) *out = nullptr;
  return status;
}

// The element id under the element at parent (a path from tree) built afresh by build
// (which adds it under the parent it is given): another depth type holds other elements
// than the one before (through all has no depth value, blind no reference), so a change
// of depth type cannot be made by setting values. Only an element known to be absent is
// built without freeing the old one: a lookup that failed would leave two side by side.
template <typename Build>
int subtree_rebuild(VynElement tree, std::initializer_list<int> parent, int id, Build build) {
  VynElement at = nullptr, old = nullptr;
  int status = element_at(tree, parent, &at);
  if (status != VYN_TK_NO_ERROR) return status;
  status = element_at(at, {id}, &old);
  if (status == VYN_TK_NO_ERROR) status = VynElementFree(reinterpret_cast<VynWord>(old));
  else if (status == VYN_TK_E_NOT_FOUND) status = VYN_TK_NO_ERROR;
  if (status != VYN_TK_NO_ERROR) return status;
  return build(at);
}

}  // namespace

int YrlFeatElemtreeDepthTypeSet(YrlFeatInfo* info, VynElement tree, int depth_type) {
  if (depth_type != YRL_DEPTH_BLIND && depth_type != YRL_DEPTH_BOTH_SIDES && depth_type != YRL_DEPTH_THROUGH_ALL &&
      depth_type != YRL_DEPTH_UP_TO_REF)
    return VYN_TK_BAD_INPUTS;
  return subtree_rebuild(tree, {}, 515, [&](VynElement root) { return depth_elements(info, root, depth_type); });
}

int YrlFeatElemtreeRevAngleSet(YrlFeatInfo* info, VynElement tree, int depth_type) {
  const YrlExtentInfo& x = info->extent;
  const bool to_reference = depth_type == YRL_DEPTH_UP_TO_REF && x.surface_found;
  // A blind angle of no turn is refused before the tree is touched.
  if ((depth_type != YRL_DEPTH_BLIND && !to_reference) || (!to_reference && x.depth <= 0)) return VYN_TK_BAD_INPUTS;
  return subtree_rebuild(tree, {}, 6, [&](VynElement root) { return angle_elements(info, root, to_reference); });
}

int YrlFeatElemtreeHoleDepthSet(YrlFeatInfo* info, VynElement tree, int depth_type) {
  const YrlExtentInfo& x = info->extent;
  const bool to_reference = depth_type == YRL_DEPTH_UP_TO_REF && x.parallel_ref && x.surface_found;
  if (depth_type != YRL_DEPTH_BLIND && depth_type != YRL_DEPTH_THROUGH_ALL && !to_reference) return VYN_TK_BAD_INPUTS;
  return subtree_rebuild(tree, {1671}, 1684, [&](VynElement hole) { return hole_depth_elements(info, hole, depth_type); });
}

int YrlFeatElemtreeFeatTypeSet(YrlFeatInfo* info) {
  int value = info->sub_type == YRL_FEAT_CUT && info->part.datums_found ? 916 : -1;
  return set_int(info->tree, {2023}, value);
}

int YrlFeatElemtreeSktPlaneViewDirSet(VynElement tree, int value) { return set_int(tree, {447, 450, 452}, value); }
int YrlFeatElemtreeDirectionSet(VynElement tree, int value) { return set_int(tree, {436}, value); }
int YrlFeatElemtreeMaterialsideSet(VynElement tree, int value) { return set_int(tree, {499}, value); }
int YrlFeatElemtreeHoleDirectionSet(VynElement tree, int value) { return set_int(tree, {1671, 1689}, value); }
int YrlFeatElemtreeDatumOffsetSet(VynElement tree, double offset) { return set_dbl(tree, {410, 411, 414}, offset); }
int YrlFeatElemtreeDatumFlipSet(VynElement tree, int value) { return set_int(tree, {3123}, value); }

// ---- View transforms -------------------------------------------------------------------

int YrlGetDrwToMdlTrfForView(const YrlDrawInfo* draw, int view_id, double trf[4][4], double* scale) {
  if (draw == nullptr || trf == nullptr) return VYN_TK_BAD_INPUTS;
  VynUtilMatrixCopy(draw->sheet_trf, trf);
  double s = 1.0;
  if (YrlViewIdScaleGet(view_id, &s) != VYN_TK_NO_ERROR) s = 1.0;
  s = YrlViewScaleUsable(s);
  // The sheet transform carries the drawing scale, at which the orthographic views are
  // drawn. A section, auxiliary or detail view is drawn at its own scale on top of that
  // (2 draws it twice the size of the orthographic views): its sizes are divided by it.
  if (IsYrlViewTypeNonOrtho(view_id) || IsYrlViewTypeDetail(view_id)) {
    for (int k = 0; k < 3; ++k) trf[k][k] /= s;
  }
  if (scale != nullptr) *scale = s;
  return VYN_TK_NO_ERROR;
}

int YrlFeatViewRefPntGetAndTrf(int view_id, const double trf[4][4], double* point) {
  if (point == nullptr) return VYN_TK_BAD_INPUTS;
  double ref[3] = {0, 0, 0};
  int status = YrlViewIdRefPointGet(view_id, ref);
  if (status != VYN_TK_NO_ERROR) return status;
  if (IsYrlViewTypeSection(view_id)) {
    for (int k = 0; k < 3; ++k) point[k] = ref[k];
    return VYN_TK_NO_ERROR;
  }
  // A point the host does not carry is no point of the part: the failure is handed on,
  // not the point as it was drawn.
  if (IsYrlViewTypeAuxilary(view_id)) {
    double screen[4][4], inverse[4][4], carried[3];
    if (YrlGetScrToDrwMatrix(screen) == VYN_TK_NO_ERROR && VynUtilMatrixInvert(screen, inverse) == 1) {
      if (int failed = VynPntTrfEval(ref, inverse, carried)) return failed;
      for (int k = 0; k < 3; ++k) ref[k] = carried[k];
    }
  }
  // An orthographic view's points are measured from the part's origin as the view shows
  // it, which is not its reference point where that stands at another corner (REAR).
  double shift[3];
  if (int failed = YrlViewOriginShiftGet(view_id, shift)) return failed;
  for (int k = 0; k < 2; ++k) ref[k] += shift[k];
  double carried[3];
  if (int failed = VynPntTrfEval(ref, trf, carried)) return failed;
  for (int k = 0; k < 3; ++k) point[k] = carried[k];
  return VYN_TK_NO_ERROR;
}
