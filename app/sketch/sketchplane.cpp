#include "app/sketch/sketchplane.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/feature/elemtree.h"
#include "app/menus/app_init.h"
#include "app/parts/autoview.h"
#include "app/sketch/sketchfix.h"
#include "app/sketch/sketchplane_testing.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_2d_draw_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/local/local_param.h"
#include "toolkit/util/vecmath.h"

namespace {

constexpr double kLineTol = 0.01;
constexpr double kNormalTol = 1e-6;


// Two drawing points carried into model units by a view's transform (z 0); the host's
// failure when it does not carry them, so that no plane stands on points it never gave.
int ends_in_model(const double trf[4][4], const double* p, const double* q, double* a, double* b) {
  double ta[3], tb[3];
  int status = VynPntTrfEval(p, trf, ta);
  if (status == VYN_TK_NO_ERROR) status = VynPntTrfEval(q, trf, tb);
  if (status != VYN_TK_NO_ERROR) return status;
  a[0] = ta[0], a[1] = ta[1], b[0] = tb[0], b[1] = tb[1];
  a[2] = b[2] = 0;
  return VYN_TK_NO_ERROR;
}

// Cuts the segment p-q (drawing units) to the part of it inside the view's outline (the
// box of the part's edges there); a segment that misses the outline, or a view without
// an outline, keeps its ends. An outline the host would not read gives its status: the
// line's own ends would place the section by their overshoot, unsaid.
int clip_to_view_outline(int view_id, double* p, double* q) {
  char view_name[YRL_VIEW_NAME_SIZE] = "";
  double box[6];
  int status = YrlViewSetupViewnameGetFromGroupId(view_id, view_name, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlViewOutlineGet(view_name, box);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;
  if (status != VYN_TK_NO_ERROR) return status;
  const double d[2] = {q[0] - p[0], q[1] - p[1]};
  double t0 = 0, t1 = 1;
  bool meets = true;
  for (int k = 0; k < 2 && meets; ++k) {
    const double lo = box[k], hi = box[k + 3];
    if (std::fabs(d[k]) < 1e-12) {
      meets = p[k] >= lo - kLineTol && p[k] <= hi + kLineTol;
      continue;
    }
    double ta = (lo - p[k]) / d[k], tb = (hi - p[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::fmax(t0, ta);
    t1 = std::fmin(t1, tb);
    meets = t0 < t1;
  }
  if (!meets) return VYN_TK_NO_ERROR;
  const double from[3] = {p[0] + t0 * d[0], p[1] + t0 * d[1], 0}, to[3] = {p[0] + t1 * d[0], p[1] + t1 * d[1], 0};
  std::memcpy(p, from, sizeof from);
  std::memcpy(q, to, sizeof to);
  return VYN_TK_NO_ERROR;
}

// The ends of a picked draft line carried into model units by its view's transform. With
// to_outline (a section's cutting line), from where the line meets its view's outline to
// where it leaves it: drawn past the part in a phantom or centre line type, as drawings
// draw it, its own ends would place the section by their overshoot; a line drawn in a
// solid font lies within the outline and keeps its ends.
int line_in_model(const YrlDrawInfo* draw, VynSelection sel, int view_id, double* a, double* b,
                  bool to_outline = false) {
  double p[3], q[3], trf[4][4];
  int status = YrlGetEndPointsFromSelectionNoTrf(sel, p, q);
  if (status == VYN_TK_NO_ERROR) status = YrlGetDrwToMdlTrfForView(draw, view_id, trf, nullptr);
  if (status != VYN_TK_NO_ERROR) return status;
  if (to_outline) {
    if (int failed = clip_to_view_outline(view_id, p, q)) return failed;
  }
  return ends_in_model(trf, p, q, a, b);
}

// The curve type of a picked entity; 0 when it cannot be read (and the host's status in
// *status when asked for).
int curve_type_of(VynSelection sel, int* status = nullptr) {
  VynDtlentitydata data = nullptr;
  VynCurvedata* curve = nullptr;
  int type = 0;
  int read = YrlSelectionCurveGet(sel, &data, &curve, &type);
  if (data != nullptr) VynDtlentitydataFree(data);
  if (status != nullptr) *status = read;
  return read == VYN_TK_NO_ERROR ? type : 0;
}

// Distance from p to the infinite line a-b (2-D).
double line_distance(const double* p, const double* a, const double* b) {
  double foot[3], dist = 0;
  YrlProjectPointToSeg(p, a, b, foot, &dist, 0.01);
  return dist;
}

bool group_top_bot(int v) { return IsYrlViewGroupTopBot(v) != 0; }
bool group_front_rear(int v) { return IsYrlViewGroupFrontRear(v) != 0; }
bool group_right_left(int v) { return IsYrlViewGroupRightLeft(v) != 0; }

// The model axis whose planes a line (its orientation in its view) shows edge-on: the one
// the sheet runs along across the line; -1 for an inclined line, or a view that is not an
// orthographic one.
int line_plane_axis(const YrlOrthoView* view, int orientation) {
  if (view == nullptr) return -1;
  return orientation == 1 ? view->x_axis : orientation == 2 ? view->y_axis : -1;
}

// Whether the line shows the profile view's plane edge-on.
bool line_shows_plane(int profile_view, int line_view, int orientation) {
  const YrlOrthoView* profile = YrlOrthoViewGet(profile_view);
  return profile != nullptr && line_plane_axis(YrlOrthoViewGet(line_view), orientation) == profile->depth_axis;
}

const char* valid_line_key(int profile_view) {
  if (group_top_bot(profile_view)) return "YRL_SELECT_VALID_LINE_1";
  if (group_front_rear(profile_view)) return "YRL_SELECT_VALID_LINE_2";
  return "YRL_SELECT_VALID_LINE_3";
}

// The sketch line an arc or circle stands for in a revolve: the plane through the
// revolve's axis (the arc's centre) parallel to the profile view's plane, seen edge-on in
// the arc's view, runs along that view's sheet axis that is not the profile view's depth.
// In model units; VYN_TK_E_NOT_FOUND when the arc's view shows no such plane (a view of the
// profile's own group, or one not orthographic).
int revolve_arc_line(const YrlDrawInfo* draw, VynSelection sel, int line_view, int profile_view, double* a,
                     double* b) {
  double v1[3], v2[3], c[3], start = 0, sweep = 0, radius = 0, trf[4][4];
  VynDtlentitydata data = nullptr;
  VynCurvedata* curve = nullptr;
  int type = 0;
  int status = YrlSelectionCurveGet(sel, &data, &curve, &type);
  if (status == VYN_TK_NO_ERROR) status = VynArcdataGet(curve, v1, v2, c, &start, &sweep, &radius);
  if (data != nullptr) VynDtlentitydataFree(data);
  if (status == VYN_TK_NO_ERROR) status = YrlGetDrwToMdlTrfForView(draw, line_view, trf, nullptr);
  if (status != VYN_TK_NO_ERROR) return status;
  const YrlOrthoView* shown = YrlOrthoViewGet(line_view);
  const YrlOrthoView* profile = YrlOrthoViewGet(profile_view);
  if (shown == nullptr || profile == nullptr) return VYN_TK_E_NOT_FOUND;
  double along[2] = {0, 0};
  if (shown->y_axis == profile->depth_axis) along[0] = 1;       // seen as a horizontal line
  else if (shown->x_axis == profile->depth_axis) along[1] = 1;  // seen as a vertical one
  else return VYN_TK_E_NOT_FOUND;
  double s[3] = {c[0] - along[0], c[1] - along[1], 0}, e[3] = {c[0] + along[0], c[1] + along[1], 0};
  return ends_in_model(trf, s, e, a, b);
}

// The default datum plane whose normal is the model axis (0 x RIGHT, 1 y TOP, 2 z FRONT).
const VynModelitem& datum_of_axis(const YrlPartInfo& part, int axis) {
  return axis == 0 ? part.right : axis == 1 ? part.top : part.front;
}

// Where the plane a line of a view (ends a, b in model units) shows lies: for a line
// along an orthographic view's axes, the plane's model coordinate, measured from the
// part's origin whose image is ref, with its sign (a plane on the far side of the origin
// lies there); for any other line its distance from ref.
double line_offset(int view_id, const double* ref, const double* a, const double* b) {
  const YrlOrthoView* view = YrlOrthoViewGet(view_id);
  const int axis = line_plane_axis(view, YrlLineOrientationGet(a, b));
  if (axis < 0) return line_distance(ref, a, b);
  const double mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0};
  double at[3];
  YrlOrthoViewPointToModel(view, mid, ref, 0, at);
  return at[axis];
}

// No plane from this line: the attempt failed (its message is shown).
constexpr int kLineRefused = 1;
int plane_from_line(YrlFeatInfo* info, VynSelection picked, int profile_view);

// One pick of a draft entity; the host status.
int pick_one(VynSelection* picked) {
  VynArray sels = nullptr;
  int count = 0;
  int status = VynSelect("draft_ent", 1, nullptr, nullptr, nullptr, 0, &sels, &count);
  *picked = nullptr;
  if (status == VYN_TK_NO_ERROR && count > 0 && sels != nullptr) {
    // A pick the host would not copy is lost: said, and picked again.
    if (int copied = VynSelectionCopy(static_cast<VynSelection*>(sels)[0], picked)) {
      YrlErrorTell("The picked line could not be kept (status %d); pick it again.", copied);
      *picked = nullptr;
    }
  }
  if (status == VYN_TK_NO_ERROR && *picked == nullptr) status = VYN_TK_GENERAL_ERROR;
  return status;
}

// The highest n of the part's "OFFSET_DTM_PLN<n>" datums.
struct OffsetNames {
  int highest;
};
VynError offset_name_action(VynFeature* feature, VynError, void* app_data) {
  VynName name{};
  if (VynModelitemNameGet(feature, name) != VYN_TK_NO_ERROR) return VYN_TK_NO_ERROR;
  char narrow[YRL_MODEL_NAME_SIZE] = "";
  VynWstringToString(narrow, name);
  const char prefix[] = "OFFSET_DTM_PLN";
  if (std::strncmp(narrow, prefix, sizeof prefix - 1) != 0) return VYN_TK_NO_ERROR;
  const char* digits = narrow + sizeof prefix - 1;
  char* end = nullptr;
  long n = std::strtol(digits, &end, 10);
  if (end != digits && *end == 0 && n > 0 && n < 1000000) {
    auto* names = static_cast<OffsetNames*>(app_data);
    if (n > names->highest) names->highest = static_cast<int>(n);
  }
  return VYN_TK_NO_ERROR;
}

}  // namespace

int YrlLineOrientationGet(const double* a, const double* b) {
  if (IsYrlDoubleSame(a[0], b[0], kLineTol)) return 1;
  if (IsYrlDoubleSame(a[1], b[1], kLineTol)) return 2;
  return 0;
}

int YrlSketTrf2dPntTo3dPnt(int view_id, const double* p, const double* r, double d, double* out) {
  const YrlOrthoView* view = YrlOrthoViewGet(view_id);
  if (view == nullptr) return VYN_TK_GENERAL_ERROR;
  YrlOrthoViewPointToModel(view, p, r, d, out);
  return VYN_TK_NO_ERROR;
}

int YrlViewGroupIdNormalGet(int view_id, double* n) {
  n[0] = n[1] = n[2] = 0;
  const YrlOrthoView* view = YrlOrthoViewGet(view_id);
  if (view == nullptr) return VYN_TK_GENERAL_ERROR;
  n[view->depth_axis] = 1;
  return VYN_TK_NO_ERROR;
}

// ---- Sketch references -------------------------------------------------------------------

int YrlFeatInfoPlaneIdForViewGet(const YrlPartInfo* part, const char* view_name, int* plane_id) {
  *plane_id = -1;
  char part_name[YRL_MODEL_NAME_SIZE] = "";
  VynWstringToString(part_name, part->name);
  char side[64] = "";
  int id = -1;
  if (YrlMapped2dViewDtmIdGet(part_name, view_name, side, &id) == VYN_TK_NO_ERROR && id > 0) {
    *plane_id = id;
    return VYN_TK_NO_ERROR;
  }
  VynModelitem item{};
  if (YrlDatumFindForViewName(part->part, view_name, &item) && item.id > 0) {
    *plane_id = item.id;
    return VYN_TK_NO_ERROR;
  }
  int group = 0, type = 0;
  YrlViewSetupGroupIdFromNameGet(view_name, &group, &type);
  if (view_name[0] != 0 && type == YRL_VIEW_ORTHO) {
    VynMessageDisplay(YrlMsgFile, "YRL_FEAT_NO_DATUM_FOR_VIEW", view_name);
  }
  return VYN_TK_GENERAL_ERROR;
}

int YrlSketchReferencesGet(const YrlPartInfo* part, int view_id, int* plane_id, VynModelitem* orientation_ref,
                           int* orientation_code, VynModelitem* first_ref, VynModelitem* second_ref,
                           VynModelitem* view_datum, char* view_name) {
  char name[32] = "";
  YrlViewIdNameGet(view_id, name);
  int id = -1;
  YrlFeatInfoPlaneIdForViewGet(part, name, &id);
  const VynModelitem *orient = nullptr, *first = nullptr, *second = nullptr;
  int code = 0;
  if (group_top_bot(view_id)) orient = &part->right, code = 4, first = &part->right, second = &part->front;
  else if (group_front_rear(view_id)) orient = &part->right, code = 4, first = &part->right, second = &part->top;
  else if (group_right_left(view_id)) orient = &part->front, code = 3, first = &part->top, second = &part->front;
  if (orient != nullptr) {
    if (orientation_ref) *orientation_ref = *orient;
    if (orientation_code) *orientation_code = code;
    if (first_ref) *first_ref = *first;
    if (second_ref) *second_ref = *second;
  }
  VynModelitem datum{};
  int status = YrlDatumFindForViewName(part->part, name, &datum) ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
  if (view_datum) *view_datum = datum;
  if (view_name) std::memcpy(view_name, name, sizeof name);
  if (plane_id) *plane_id = id;
  return id < 0 ? VYN_TK_GENERAL_ERROR : status;
}

namespace {

// A detail view belongs to the view that holds its position line: one without such a
// line belongs to no view of the part, and nothing can be sketched from it. Told, naming
// the pick, and true then; false for any other view (or one whose parent the host would
// not look up, which that lookup tells).
bool detail_unplaced_told(int view_id) {
  if (!IsYrlViewTypeDetail(view_id)) return false;
  char name[YRL_VIEW_NAME_SIZE] = "", parent[YRL_VIEW_NAME_SIZE] = "";
  YrlViewIdNameGet(view_id, name);
  const int read = YrlViewParentViewNameGet(name, parent);
  if ((read != VYN_TK_NO_ERROR && read != VYN_TK_E_NOT_FOUND) || parent[0] != '\0') return false;
  YrlErrorTell("The detail view %s has no position line in a view, so no view of the part holds it: pick its "
               "position line on View Setup's Det page (DetPosPickBtn).",
               name);
  return true;
}

}  // namespace

int YrlFeatInfoSketchReferencesGet(YrlFeatInfo* info) {
  YrlSketchValInfo& s = info->sketch;
  if (detail_unplaced_told(s.view_id)) return VYN_TK_GENERAL_ERROR;
  // A section view's plane is a datum plane through its cutting line; an auxiliary
  // view's is the part's face its cutting line shows edge-on.
  if (IsYrlViewTypeNonOrtho(s.view_id)) {
    int status = IsYrlViewTypeSection(s.view_id) ? YrlSketchPlaneforSectionViewGet(info)
                                                  : YrlSketchPlaneforAuxViewGet(info);
    if (status != VYN_TK_NO_ERROR) return status;
    YrlViewIdNameGet(s.view_id, s.view_name);
    YrlFeatInfoPlaneIdForViewGet(&info->part, s.view_name, &s.plane_id);
    YrlDatumFindForViewName(info->part.part, s.view_name, &s.view_datum);
    return VYN_TK_NO_ERROR;
  }
  return YrlSketchReferencesGet(&info->part, s.view_id, &s.plane_id, &s.orientation_ref, &s.orientation_code,
                                &s.first_ref, &s.second_ref, &s.view_datum, s.view_name);
}

// ---- Sketch plane ------------------------------------------------------------------------

// The part and feature type of the current run; kept for the run, read by nothing else.
VynMdl yrl_sketch_temp_part = nullptr;
int yrl_sketch_temp_type = 0;

void YrlSketchTempInit(VynMdl part, int feature_type) {
  yrl_sketch_temp_part = part;
  yrl_sketch_temp_type = feature_type;
}

int YrlSketchPlaneAutoSelect(const YrlPartInfo* part, VynModelitem* item) {
  // Views the host would not list are no proof that the drawing has not one view: their
  // refusal is answered apart from "no single default view".
  int views = 0;
  if (int status = YrlViewSetupFindNoOfViews(&views, nullptr, nullptr)) return status;
  if (views != 1) return VYN_TK_E_NOT_FOUND;
  VynArray names = nullptr;
  int count = 0;
  if (int status = YrlViewSetupOrthoViewNamesGet(&count, &names, nullptr)) {
    if (names != nullptr) VynArrayFree(&names);
    return status;
  }
  if (count != 1) {
    if (names != nullptr) VynArrayFree(&names);
    return VYN_TK_E_NOT_FOUND;
  }
  // Any of the six views: its datum plane (TOP's for BOTTOM, FRONT's for REAR, RIGHT's for
  // LEFT) is the face it sees nearest the part's origin.
  const YrlOrthoView* view = YrlOrthoViewOfName(static_cast<const char*>(names));
  VynArrayFree(&names);
  if (view == nullptr) return VYN_TK_E_NOT_FOUND;
  *item = datum_of_axis(*part, view->depth_axis);
  return VYN_TK_NO_ERROR;
}

int YrlFeatInfoSketchPlaneAutoSelect(YrlFeatInfo* info) {
  int profile_view = info->sketch.view_id;
  if (IsYrlViewTypeSection(profile_view)) {
    // No pick: the section view's cutting line stands for the picked line.
    YrlViewData view{};
    view.group_id = -1;
    YrlGroupDataGet(profile_view, &view);
    if (view.group_id != profile_view || view.cut_plane_id < 1) return VYN_TK_GENERAL_ERROR;
    VynModelitem cut{YRL_DRAFT_ENTITY_TYPE, view.cut_plane_id, info->draw.drawing};
    VynSelection sel = nullptr;
    int status = VynSelectionAlloc(nullptr, &cut, &sel);
    if (status != VYN_TK_NO_ERROR) return status;
    status = plane_from_line(info, sel, profile_view);
    VynSelectionFree(&sel);
    return status == kLineRefused ? VYN_TK_GENERAL_ERROR : status;
  }
  VynModelitem item{};
  int status = YrlSketchPlaneAutoSelect(&info->part, &item);
  if (status != VYN_TK_NO_ERROR) return status;
  info->sketch.found_plane = item;
  info->sketch.use_found_plane = 1;
  info->sketch.offset = 0;
  info->plane.ref_view_id = -1;
  info->plane.line_item = VynModelitem{};
  info->sketch.created_plane = VynModelitem{};
  info->plane.plane = item;
  info->plane.profile_view = profile_view;
  return VYN_TK_NO_ERROR;
}

namespace {

// 1 and the unit normal of a plane surface; 0 for another surface, -1 when the
// surface's data cannot be had.
int plane_normal(const VynGeomitem* surface, double* n) {
  VynGeomitemdata* data = nullptr;
  if (VynGeomitemdataGet(const_cast<VynGeomitem*>(surface), &data) != VYN_TK_NO_ERROR || data == nullptr) return -1;
  bool plane = data->obj_type == VYN_GEOMITEMDATA_SURFACE && data->data.p_surface_data != nullptr &&
               data->data.p_surface_data->type == VYN_SRF_PLANE;
  if (plane) std::memcpy(n, data->data.p_surface_data->shape.plane.e3, 3 * sizeof(double));
  VynGeomitemdataFree(&data);
  if (!plane) return 0;
  double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len <= 0) return 0;
  for (int k = 0; k < 3; ++k) n[k] /= len;
  return 1;
}

// Along the wanted normal within a tolerance: a computed normal is rarely exactly +-1.
bool along(const double* n, const double* want) {
  return 1 - std::fabs(n[0] * want[0] + n[1] * want[1] + n[2] * want[2]) <= kNormalTol;
}

// Whether a surface found at a point is one of the feature this run builds: while the
// feature stands (the wizard redefines it as the user goes on), its own faces are no
// plane to sketch it on or to run it up to. The host's status when it would not say.
int own_face(const YrlFeatInfo* info, const VynModelitem& surface, bool* own) {
  *own = false;
  if (info->feature.id < 1) return VYN_TK_NO_ERROR;
  VynGeomitem item = surface;
  VynFeature owner{};
  const int status = VynGeomitemFeatureGet(&item, &owner);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;  // a surface of no feature
  if (status != VYN_TK_NO_ERROR) return status;
  *own = owner.id == info->feature.id && owner.owner == info->feature.owner;
  return VYN_TK_NO_ERROR;
}

}  // namespace

int YrlSketchCheckSurfOrientation(const VynGeomitem* surface, int view_id, const double* dir) {
  double n[3] = {0, 0, 0};
  const int kind = plane_normal(surface, n);
  if (kind != 1) return kind < 0 ? -1 : 0;
  double want[3];
  if (YrlViewGroupIdNormalGet(view_id, want) != VYN_TK_NO_ERROR) {
    if (dir == nullptr) return 0;
    std::memcpy(want, dir, sizeof want);
  }
  return along(n, want) ? 1 : 0;
}

int YrlSketchRefSufaceNormalCheckAndCopy(const VynModelitem* surface, int view_id, const double* dir,
                                         VynModelitem* out, int* found) {
  if (surface == nullptr || out == nullptr || found == nullptr) return 0;
  if (!*found && YrlSketchCheckSurfOrientation(surface, view_id, dir) == 1) {
    *out = *surface;
    *found = 1;
  }
  return *found;
}

int YrlSketchCheckIncSurfOrientation(const VynGeomitem* surface, int view_id) {
  double n[3] = {0, 0, 0}, want[3];
  int kind = plane_normal(surface, n);
  if (kind < 0) return 0;
  if (kind == 0 || YrlViewGroupIdNormalGet(view_id, want) != VYN_TK_NO_ERROR) return 1;
  return along(n, want) ? 0 : 1;
}

int YrlSketchIncSurfFindForPoint(YrlFeatInfo* info, int mode, const double* p, const double* a, const double* b,
                                 VynModelitem* found_item, int* found) {
  *found = 0;
  int view = info->sketch.view_id;
  double trf[4][4], ref[3] = {0, 0, 0};
  YrlGetDrwToMdlTrfForView(&info->draw, view, trf, nullptr);
  YrlFeatViewRefPntGetAndTrf(view, trf, ref);
  // The profile's entities are held in the sheet's frame: taken back to the drawing, then
  // carried by the view's transform, as every other point of the view is.
  double from_sheet[4][4], carry[4][4];
  if (VynUtilMatrixInvert(info->draw.sheet_trf, from_sheet) != 1) return VYN_TK_GENERAL_ERROR;
  VynUtilMatrixProduct(from_sheet, trf, carry);
  const YrlOrthoView* profile = YrlOrthoViewGet(view);
  if (profile == nullptr) return VYN_TK_GENERAL_ERROR;
  const YrlOrthoView* shown = YrlOrthoViewGet(info->plane.ref_view_id);
  for (int i = 0; i < info->sketch.count; ++i) {
    const YrlSketchEntity& e = info->sketch.entities[i];
    double m[3];
    if (e.curve_type == VYN_CURVE_LINE) {
      double mid[3] = {(e.start[0] + e.end[0]) / 2, (e.start[1] + e.end[1]) / 2, 0};
      VynUtilPointTrans(carry, mid, m);
    } else if (e.curve_type == VYN_CURVE_ARC || e.curve_type == VYN_CURVE_CIRCLE) {
      VynUtilPointTrans(carry, e.centre, m);
    } else {
      continue;
    }
    // Where the profile's point stands in the depth line's view: its place in the part,
    // seen there (the depth it lacks is the one the line gives). Without that view's
    // axes, as drawn beside the profile's.
    double r[3] = {m[0] - ref[0] + p[0], m[1] - ref[1] + p[1], 0};
    if (shown != nullptr) {
      double at[3];
      YrlOrthoViewPointToModel(profile, m, ref, 0, at);
      r[0] = p[0] + shown->x_sense * at[shown->x_axis];
      r[1] = p[1] + shown->y_sense * at[shown->y_axis];
    }
    double depth = 0;
    if (YrlFindDistanceForInclinedExtent(mode, p, a, b, r, &depth) != VYN_TK_NO_ERROR) continue;
    double point[3];
    YrlOrthoViewPointToModel(profile, m, ref, depth, point);
    VynArray hits = nullptr;
    int n_hits = 0;
    // A face the host would not read or place is no proof that none lies there (it may be
    // the feature's own): the look ends with the host's status.
    int read = VynGeometryAtPointFind(info->part.part, point, &hits, &n_hits);
    if (read == VYN_TK_E_NOT_FOUND) read = VYN_TK_NO_ERROR;  // nothing there
    if (read != VYN_TK_NO_ERROR) return read;
    if (hits == nullptr) continue;
    auto* sels = static_cast<VynSelection*>(hits);
    for (int k = 0; k < n_hits; ++k) {
      VynModelitem hit{};
      bool own = false;
      if (!*found && read == VYN_TK_NO_ERROR) read = VynSelectionModelitemGet(sels[k], &hit);
      if (!*found && read == VYN_TK_NO_ERROR && hit.type == 5) read = own_face(info, hit, &own);
      if (!*found && read == VYN_TK_NO_ERROR && hit.type == 5 && !own && YrlSketchCheckIncSurfOrientation(&hit, view)) {
        *found_item = hit;
        *found = 1;
      }
      VynSelectionFree(&sels[k]);
    }
    VynArrayFree(&hits);
    if (*found) return VYN_TK_NO_ERROR;
    if (read != VYN_TK_NO_ERROR) return read;
  }
  return VYN_TK_E_NOT_FOUND;
}

int YrlSketchPlaneFindForEntity(YrlFeatInfo* info, const VynSelection* selections, int count, int view_id,
                                double offset, const double* ref_point, VynModelitem* found_item, int* found) {
  *found = 0;
  double trf[4][4];
  YrlGetDrwToMdlTrfForView(&info->draw, view_id, trf, nullptr);
  // An entity or a surface the host would not read is no proof that no plane lies there:
  // the look ends with the host's status.
  for (int i = 0; i < count; ++i) {
    double p[3], q[3], c[3] = {NAN, NAN, NAN}, m[3];
    VynModelitem item{};
    int read = VynSelectionModelitemGet(selections[i], &item);
    const int type = read == VYN_TK_NO_ERROR ? curve_type_of(selections[i], &read) : 0;
    const int points = read == VYN_TK_NO_ERROR ? YrlGetAllPointsFromEntityNoTrf(&item, p, q, c) : read;
    // A full circle has no ends, only its centre: its failure is no refusal.
    const bool centred = type == VYN_CURVE_ARC && !std::isnan(c[0]);
    if (read == VYN_TK_NO_ERROR && points != VYN_TK_NO_ERROR && !centred) read = points;
    if (read != VYN_TK_NO_ERROR) return read;
    if (type == VYN_CURVE_LINE) {
      double mid[3] = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, 0};
      read = VynPntTrfEval(mid, trf, m);
    } else if (type == VYN_CURVE_ARC) {
      read = VynPntTrfEval(c, trf, m);
    } else {
      continue;
    }
    if (read != VYN_TK_NO_ERROR) return read;
    double point[3];
    if (YrlSketTrf2dPntTo3dPnt(view_id, m, ref_point, offset, point) != VYN_TK_NO_ERROR) continue;
    VynArray hits = nullptr;
    int n_hits = 0;
    if (info->part.has_first_feature) read = VynGeometryAtPointFind(info->part.part, point, &hits, &n_hits);
    if (read == VYN_TK_E_NOT_FOUND) read = VYN_TK_NO_ERROR;  // nothing there
    if (read != VYN_TK_NO_ERROR) return read;
    if (hits != nullptr) {
      auto* sels = static_cast<VynSelection*>(hits);
      for (int k = 0; k < n_hits; ++k) {
        VynModelitem hit{};
        bool own = false;
        if (!*found && read == VYN_TK_NO_ERROR) read = VynSelectionModelitemGet(sels[k], &hit);
        if (!*found && read == VYN_TK_NO_ERROR && hit.type == 5) read = own_face(info, hit, &own);
        const int facing = !*found && read == VYN_TK_NO_ERROR && hit.type == 5 && !own
                               ? YrlSketchCheckSurfOrientation(&hit, view_id, nullptr)
                               : 0;
        if (facing < 0) read = VYN_TK_GENERAL_ERROR;
        if (facing > 0) {
          *found_item = hit;
          *found = 1;
        }
        VynSelectionFree(&sels[k]);
      }
      VynArrayFree(&hits);
      if (*found) return VYN_TK_NO_ERROR;
      if (read != VYN_TK_NO_ERROR) return read;
    }
    if (IsYrlDoubleSame(offset, 0.0, 0.01)) {
      const YrlOrthoView* view = YrlOrthoViewGet(view_id);
      const char* name = yrl_view_id_list[(view != nullptr ? view->frame_id : 3) - 1].name;
      if (YrlDatumFindForViewName(info->part.part, name, found_item)) return *found = 1, VYN_TK_NO_ERROR;
    }
    double normal[3];
    if (YrlViewGroupIdNormalGet(view_id, normal) == VYN_TK_NO_ERROR &&
        YrlDatumFindAtPoint(info->part.part, point, normal, found_item)) {
      return *found = 1, VYN_TK_NO_ERROR;
    }
  }
  return VYN_TK_E_NOT_FOUND;
}

namespace {

// A compound element under parent, while status holds no failure; one its parent would
// not take is freed.
VynElement plane_node_add(int& status, int id, VynElement parent) {
  VynElement e = nullptr;
  if (status == VYN_TK_NO_ERROR) status = VynElementAlloc(id, &e);
  if (status == VYN_TK_NO_ERROR) status = VynElemtreeElementAdd(parent, nullptr, e);
  if (status != VYN_TK_NO_ERROR && e != nullptr) {
    VynElementFree(reinterpret_cast<VynWord>(e));
    e = nullptr;
  }
  return e;
}

}  // namespace

int YrlUtilOffsetPlaneCreate(VynSolid part, const VynModelitem* reference, double offset, VynModelitem* out,
                             VynFeature* left) {
  // The plane is made whole or not at all: a call the host refused stops the making
  // there, a plane made but not named and found again is taken out (or, kept by the host,
  // handed to left), and the failure is answered with out left as it was (the caller
  // tells it).
  if (left != nullptr && left->id >= 1) {
    YrlFeatIncompleteFeatureDelete(left, nullptr, nullptr);
    if (left->id >= 1) return VYN_TK_GENERAL_ERROR;  // still there (told)
  }
  VynElement root = nullptr;
  int status = VynElementAlloc(386, &root);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElementIntAdd(387, root, 923, nullptr);
  VynElement constraint = plane_node_add(status, 411, plane_node_add(status, 410, root));
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElementIntAdd(412, constraint, 3, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElementModelItemAdd(413, constraint, reference, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatElementDblAdd(414, constraint, offset, nullptr);
  VynModelitem part_item{};
  if (status == VYN_TK_NO_ERROR) status = VynMdlToModelitem(part, &part_item);
  VynSelection part_sel = nullptr;
  if (status == VYN_TK_NO_ERROR) status = VynSelectionAlloc(nullptr, &part_item, &part_sel);
  VynFeature feature{};
  VynErrors errors{};
  if (status == VYN_TK_NO_ERROR) {
    status = VynFeatureCreate(part_sel, root, nullptr, 0, &feature, &errors);
    VynSelectionFree(&part_sel);
  }
  // The host keeps a copy of the tree with the feature: this one is ours to free.
  if (root != nullptr) VynElementFree(reinterpret_cast<VynWord>(root));
  if (status != VYN_TK_NO_ERROR) return status;
  // The next number the part has free: a reopened part may hold earlier ones. Without
  // the part's names the plane could take an older plane's.
  OffsetNames names{0};
  status = VynSolidFeatVisit(part, offset_name_action, nullptr, &names);
  char name[32];
  std::snprintf(name, sizeof name, "OFFSET_DTM_PLN%d", names.highest + 1);
  VynName wide{};
  VynStringToWstring(wide, name);
  if (status == VYN_TK_NO_ERROR) status = VynModelitemNameSet(&feature, wide);
  // A plane the host would not let be found again answers its refusal (one not found,
  // which cannot be, VYN_TK_E_NOT_FOUND).
  VynModelitem made{};
  int found = 0;
  if (status == VYN_TK_NO_ERROR) status = YrlDatumLookup(part, name, &made, &found);
  if (status == VYN_TK_NO_ERROR && (!found || made.id < 1)) status = VYN_TK_E_NOT_FOUND;
  if (status != VYN_TK_NO_ERROR) {
    YrlFeatIncompleteFeatureDelete(&feature, nullptr, nullptr);
    if (left != nullptr && feature.id >= 1) *left = feature;
    return status;
  }
  *out = made;
  return VYN_TK_NO_ERROR;
}

namespace {

// Tells that a picked line could not be read; kLineRefused, so that it is picked again.
int line_unread(int status) {
  YrlErrorTell("The picked line could not be read (status %d); pick it again.", status);
  return kLineRefused;
}

// The sketch plane a picked (or, for a section profile, given) line stands for: checks
// the line, then finds the plane (or makes a datum plane) and stores it in info. 0 or the
// plane creation's status when the line is taken; kLineRefused when it is not.
int plane_from_line(YrlFeatInfo* info, VynSelection picked, int profile_view) {
  const bool section_profile = IsYrlViewTypeSection(profile_view) != 0;
  // A line the host would not describe places no plane: said, and picked again (a view
  // walk that could not read the views has said so itself).
  VynModelitem line_item{};
  int line_view = -1;
  int read = VynSelectionModelitemGet(picked, &line_item);
  if (read == VYN_TK_NO_ERROR) {
    const int located = YrlViewSetupViewnameGet(line_item.id, nullptr, &line_view, nullptr);
    if (located != VYN_TK_NO_ERROR && located != VYN_TK_E_NOT_FOUND) return kLineRefused;
  }
  int type = read == VYN_TK_NO_ERROR ? curve_type_of(picked, &read) : 0;
  if (read != VYN_TK_NO_ERROR) return line_unread(read);
  double trf[4][4], ref[3] = {0, 0, 0}, a[3], b[3];
  // The plane's offset is measured from the view's reference point: one the host does
  // not carry into the part places no plane (a line of no view is refused below).
  if (YrlGetDrwToMdlTrfForView(&info->draw, line_view, trf, nullptr) == VYN_TK_NO_ERROR) {
    if (int failed = YrlFeatViewRefPntGetAndTrf(line_view, trf, ref)) return failed;
  }
  bool accepted = false;
  double offset = 0;
  int line_read = type == VYN_CURVE_LINE ? line_in_model(&info->draw, picked, line_view, a, b) : VYN_TK_NO_ERROR;
  if (line_read != VYN_TK_NO_ERROR) {
    line_unread(line_read);
  } else if (type == VYN_CURVE_LINE) {
    offset = line_offset(line_view, ref, a, b);
    int orientation = YrlLineOrientationGet(a, b);
    if (section_profile) {
      accepted = true;
    } else if (info->type == YRL_FEAT_DATUM_PLANE) {
      accepted = orientation != 0;
      if (!accepted) VynMessageDisplay(YrlMsgFile, "YRL_LINE_FOR_DATUM");
    } else {
      accepted = line_view != profile_view && line_shows_plane(profile_view, line_view, orientation);
      if (!accepted) VynMessageDisplay(YrlMsgFile, valid_line_key(profile_view));
    }
  } else if (type == VYN_CURVE_ARC || type == VYN_CURVE_CIRCLE) {
    if (info->type != YRL_FEAT_REVOLVE) {
      YrlTell(YRL_TELL_INFO, "Arc or Entity is allowed only for Revolve feature");
    } else if (int arc = revolve_arc_line(&info->draw, picked, line_view, profile_view, a, b)) {
      // An arc the host would not read or carry places no plane: said, and picked again;
      // so is one of a view that cannot show the profile's plane edge-on.
      if (arc != VYN_TK_E_NOT_FOUND) line_unread(arc);
      else VynMessageDisplay(YrlMsgFile, valid_line_key(profile_view));
    } else {
      // The arc shows a revolve's round face end-on: the plane through its centre,
      // parallel to the profile's view.
      offset = line_offset(line_view, ref, a, b);
      accepted = true;
    }
  }
  if (!accepted) return kLineRefused;
  VynModelitem plane{};
  int found = 0;
  int status = VYN_TK_NO_ERROR;
  if (info->type == YRL_FEAT_DATUM_PLANE && !section_profile) {
    // The default plane the line runs along; a line of a view that is not orthographic
    // is read as one of RIGHT or LEFT.
    int axis = line_plane_axis(YrlOrthoViewGet(line_view), YrlLineOrientationGet(a, b));
    if (axis < 0) axis = YrlLineOrientationGet(a, b) == 2 ? 1 : 2;
    plane = datum_of_axis(info->part, axis);
    found = 1;
  } else if (section_profile) {
    // The datum plane through the cutting line; else one made at the line's place, off
    // the default plane the line runs along, on the side the line lies.
    const int placed = YrlSketchPlaneforSectionViewGet(info);
    found = placed == VYN_TK_NO_ERROR;
    // A cutting line or view the host would not read is no proof that no plane lies there.
    if (!found && placed != VYN_TK_E_NOT_FOUND) return placed;
    if (found) {
      plane = info->sketch.found_plane;
      YrlToldTell(YrlTold::sketch_plane_found);
    } else {
      YrlToldTell(YrlTold::sketch_plane_not_found);
      const int axis = line_plane_axis(YrlOrthoViewGet(line_view), YrlLineOrientationGet(a, b));
      if (axis < 0) return VYN_TK_GENERAL_ERROR;  // a cutting line that shows no default plane edge-on
      // A plane the host would not make leaves the record as it was; the pick tells it.
      if (int failed = YrlUtilOffsetPlaneCreate(info->part.part, &datum_of_axis(info->part, axis), offset,
                                                &info->sketch.created_plane, &info->plane_left))
        return failed;
      // A section view's turn is fixed: a quarter turn, folded to -90 degrees.
      const double quarter[3] = {0, 1, 0}, x_axis[3] = {1, 0, 0};
      info->sketch.rotation = YrlSketchRotationFromDirection(quarter, x_axis, info->sketch.rotation_matrix);
    }
  } else {
    // The profile's entities at the line's depth, seen from the profile's view.
    double ptrf[4][4], pref[3] = {0, 0, 0};
    YrlGetDrwToMdlTrfForView(&info->draw, profile_view, ptrf, nullptr);
    if (int failed = YrlFeatViewRefPntGetAndTrf(profile_view, ptrf, pref)) return failed;
    const int looked = YrlSketchPlaneFindForEntity(info, info->sketch.selections, info->sketch.count, profile_view,
                                                   offset, pref, &plane, &found);
    if (!found && looked != VYN_TK_E_NOT_FOUND) return looked;
    if (found) {
      YrlToldTell(YrlTold::sketch_plane_found);
    } else {
      YrlToldTell(YrlTold::sketch_plane_not_found);
      // The profile view's own plane, moved along its normal by the offset.
      const YrlOrthoView* seen = YrlOrthoViewGet(profile_view);
      const VynModelitem& reference = datum_of_axis(info->part, seen != nullptr ? seen->depth_axis : 0);
      if (int failed = YrlUtilOffsetPlaneCreate(info->part.part, &reference, offset, &info->sketch.created_plane,
                                                &info->plane_left))
        return failed;
    }
  }
  info->sketch.found_plane = found ? plane : VynModelitem{};
  info->sketch.use_found_plane = found;
  info->sketch.offset = offset;
  info->plane.plane = found ? plane : info->sketch.created_plane;
  info->plane.ref_view_id = line_view;
  info->plane.line_item = line_item;
  info->plane.profile_view = profile_view;
  return status;
}

}  // namespace

int YrlSketchPlaneSelect(YrlFeatInfo* info) {
  int profile_view = info->sketch.view_id;
  if (IsYrlViewTypeAuxilary(profile_view)) return VYN_TK_NO_ERROR;
  // No line shows the plane of a view that belongs to none: nothing is asked for.
  if (detail_unplaced_told(profile_view)) return VYN_TK_GENERAL_ERROR;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3) {
      VynMessageDisplay(YrlMsgFile, "YRL_SELECT_LINE_FAILED");
      return VYN_TK_GENERAL_ERROR;
    }
    YrlTell(YRL_TELL_PROMPT, "%s",
            info->type == YRL_FEAT_REVOLVE
                ? "Select a LINE or ARC or CIRCLE entity that represents a SKETCH PLANE for revolve feature."
                : "Select a LINE entity that represents a SKETCH PLANE where the entity(ies) is/are located.");
    VynSelection picked = nullptr;
    int status = pick_one(&picked);
    if (status == VYN_TK_USER_ABORT) return status;
    if (status == -14) {
      VynMessageDisplay(YrlMsgFile, "YRL_SELECTION_ABORTED");
      return status;
    }
    if (status != VYN_TK_NO_ERROR) continue;
    status = plane_from_line(info, picked, profile_view);
    VynSelectionFree(&picked);
    if (status == kLineRefused) continue;
    // A line taken whose plane the host would not place or make: the page stays
    // incomplete, and the user knows why.
    if (status != VYN_TK_NO_ERROR) {
      YrlErrorTell("The sketch plane could not be taken from the line (status %d); pick it again.", status);
    }
    return status;
  }
}

int YrlFeatInfoSketchPlaneSelect(YrlFeatInfo* info) { return YrlSketchPlaneSelect(info); }

// ---- Depth -------------------------------------------------------------------------------

int YrlFindDistanceForInclinedExtent(int mode, const double* p, const double* a, const double* b, const double* r,
                                     double* distance) {
  double A[2] = {a[0] - p[0], a[1] - p[1]};
  double B[2] = {b[0] - p[0], b[1] - p[1]};
  int along = mode == 1 ? 1 : 0;  // the coordinate climbed (y for mode 1)
  int across = 1 - along;
  double rise = std::fabs(A[along] - B[along]);
  // A line that does not climb towards r (horizontal in mode 1, vertical in mode 2)
  // reaches r's height nowhere: no distance.
  if (rise <= 0) return VYN_TK_GENERAL_ERROR;
  const double* lower = A[along] <= B[along] ? A : B;
  const double* other = lower == A ? B : A;
  double step = std::fabs(lower[along] - (r[along] - p[along])) / rise * std::fabs(A[across] - B[across]);
  double reached = other[across] >= lower[across] ? lower[across] + step : lower[across] - step;
  *distance = std::fabs(reached);
  return VYN_TK_NO_ERROR;
}

namespace {

// What a depth line is measured against: the reference point of the sketch-plane line's
// view and that line's ends, in model units. The status of the reference point's read.
int extent_frame(YrlFeatInfo* info, double* ref, double* pa, double* pb) {
  const int ref_view = info->plane.ref_view_id;
  double trf[4][4];
  // Depths are measured from the view's reference point, as the plane's offset is.
  if (YrlGetDrwToMdlTrfForView(&info->draw, ref_view, trf, nullptr) == VYN_TK_NO_ERROR) {
    if (int failed = YrlFeatViewRefPntGetAndTrf(ref_view, trf, ref)) return failed;
  }
  // A sketch-plane line the host would not read measures no depth.
  if (info->plane.line_item.id > 0) {
    VynSelection sel = nullptr;
    int status = VynSelectionAlloc(nullptr, &info->plane.line_item, &sel);
    if (status == VYN_TK_NO_ERROR) status = line_in_model(&info->draw, sel, ref_view, pa, pb);
    if (sel != nullptr) VynSelectionFree(&sel);
    if (status != VYN_TK_NO_ERROR) return status;
  }
  return VYN_TK_NO_ERROR;
}

// Whether the line can give the depth of the sketch plane picked: a line of the plane
// line's view and not that line; its ends in model units into a and b (and its item into
// line_item when given). With tell, the user hears why not.
bool extent_line_usable(YrlFeatInfo* info, VynSelection line, bool tell, double* a, double* b,
                        VynModelitem* line_item = nullptr) {
  // A line the host would not describe is none of the others below (a view walk that
  // could not read the views has said so itself).
  VynModelitem item{};
  int view = -1;
  int read = VynSelectionModelitemGet(line, &item);
  if (read == VYN_TK_NO_ERROR) {
    const int located = YrlViewSetupViewnameGet(item.id, nullptr, &view, nullptr);
    if (located != VYN_TK_NO_ERROR && located != VYN_TK_E_NOT_FOUND) return false;
  }
  const int type = read == VYN_TK_NO_ERROR ? curve_type_of(line, &read) : 0;
  if (read != VYN_TK_NO_ERROR) {
    if (tell) line_unread(read);
    return false;
  }
  if (view != info->plane.ref_view_id) {
    if (tell)
      YrlErrorTell(
          "The LINE entity representing the BLIND DEPTH or REFERENCE SURFACE is not from the same view as the line "
          "indicating the SKETCH PLANE.");
    return false;
  }
  if (item.id == info->plane.line_item.id) {
    if (tell)
      YrlErrorTell(
          "The LINE entity representing the BLIND DEPTH or REFERENCE SURFACE cannot be the same as the line indicating "
          "the SKETCH PLANE.");
    return false;
  }
  if (type != VYN_CURVE_LINE) return false;
  if (line_item != nullptr) *line_item = item;
  read = line_in_model(&info->draw, line, view, a, b);
  if (read != VYN_TK_NO_ERROR && tell) line_unread(read);
  return read == VYN_TK_NO_ERROR;
}

// The normal the host builds a sketched feature along: for a plane along the view's
// axes, the host's standard frame (+x, +y or +z), else the plane's own normal.
bool sketch_frame_normal(const YrlFeatInfo* info, double* n) {
  if (!IsYrlViewTypeNonOrtho(info->sketch.view_id)) return YrlViewGroupIdNormalGet(info->sketch.view_id, n) == VYN_TK_NO_ERROR;
  const VynModelitem& plane =
      info->sketch.use_found_plane == 1 ? info->sketch.found_plane : info->sketch.created_plane;
  if (plane_normal(&plane, n) != 1) return false;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(std::fabs(n[k]) - 1) < 1e-9) {
      n[0] = n[1] = n[2] = 0;
      n[k] = 1;
    }
  }
  return true;
}

// For a depth line a-b parallel to the sketch-plane line pa-pb (both in the plane line's
// view, measured from ref): whether it lies against the sketch frame's normal, into
// against. False when that cannot be worked out; other lines give no side (0).
bool extent_line_side(const YrlFeatInfo* info, const double* ref, const double* pa, const double* pb,
                      const double* a, const double* b, int* against) {
  *against = 0;
  const double l1[2][3] = {{pa[0], pa[1], 0}, {pb[0], pb[1], 0}};
  const double l2[2][3] = {{a[0], a[1], 0}, {b[0], b[1], 0}};
  if (info->type == YRL_FEAT_REVOLVE || !YrlUtilLinesParallel(l1, l2)) return true;
  const double plane_mid[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, 0};
  const double line_mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0};
  double from[3], to[3], n[3];
  if (YrlSketTrf2dPntTo3dPnt(info->plane.ref_view_id, plane_mid, ref, 0, from) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(info->plane.ref_view_id, line_mid, ref, 0, to) != VYN_TK_NO_ERROR ||
      !sketch_frame_normal(info, n))
    return false;
  const double along = (to[0] - from[0]) * n[0] + (to[1] - from[1]) * n[1] + (to[2] - from[2]) * n[2];
  if (!std::isfinite(along) || std::fabs(along) < 1e-9) return false;
  *against = along < 0 ? 1 : 0;
  return true;
}

void extent_side_refused() {
  YrlErrorTell(
      "The side of the SKETCH PLANE on which the depth line lies cannot be worked out, so the feature cannot be built "
      "towards it. Pick another depth line, or choose Blind and type the depth.");
}

// The depth (or angle) the line a-b gives against the sketch-plane line pa-pb, measured
// from ref, into the depth block with the line's item. A reference surface that could not
// be looked for (the host refused a read) leaves the depth block as it was: the host's
// status.
int extent_from_line(YrlFeatInfo* info, const double* ref, const double* pa, const double* pb, const double* a,
                     const double* b, const VynModelitem& item) {
  YrlExtentInfo& x = info->extent;
  const YrlExtentInfo before = x;
  x.parallel_ref = 0;
  x.surface_found = 0;
  const double l1[2][3] = {{pa[0], pa[1], 0}, {pb[0], pb[1], 0}};
  const double l2[2][3] = {{a[0], a[1], 0}, {b[0], b[1], 0}};
  x.parallel_ref = YrlUtilLinesParallel(l1, l2);
  double distance = line_offset(info->plane.ref_view_id, ref, a, b);
  double value = 0;
  if (info->type == YRL_FEAT_REVOLVE) {
    double angle = 0;
    YrlUtilFindAngleBetweenLines(pa, pb, a, b, &angle);
    if (IsYrlDoubleSame(angle, 0.0, 0.01)) angle = 360;
    else if (angle < 0) angle += 360;
    value = angle;
  } else if (!x.parallel_ref) {
    value = std::hypot(b[0] - a[0], b[1] - a[1]);
  } else {
    // A reference surface: under an inclined line, or a plane parallel to the sketch
    // plane at the line's distance, looked for where the profile lies.
    if (YrlLineOrientationGet(a, b) == 0) {
      double mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0};
      const int mode = YrlLineOrientationGet(pa, pb);
      const int looked = info->part.has_first_feature
                             ? YrlSketchIncSurfFindForPoint(info, mode, ref, a, b, &x.reference, &x.surface_found)
                             : VYN_TK_E_NOT_FOUND;
      if (looked != VYN_TK_NO_ERROR && looked != VYN_TK_E_NOT_FOUND) {
        x = before;
        return looked;
      }
      distance = IsYrlViewTypeNonOrtho(info->sketch.view_id) ? line_distance(mid, pa, pb)
                                                               : std::hypot(mid[0] - ref[0], mid[1] - ref[1]);
    } else if (info->part.has_first_feature) {
      double ptrf[4][4], pref[3] = {0, 0, 0};
      YrlGetDrwToMdlTrfForView(&info->draw, info->sketch.view_id, ptrf, nullptr);
      int looked = YrlFeatViewRefPntGetAndTrf(info->sketch.view_id, ptrf, pref);
      if (looked == VYN_TK_NO_ERROR)
        looked = YrlSketchPlaneFindForEntity(info, info->sketch.selections, info->sketch.count, info->sketch.view_id,
                                             distance, pref, &x.reference, &x.surface_found);
      if (looked != VYN_TK_NO_ERROR && looked != VYN_TK_E_NOT_FOUND) {
        x = before;
        return looked;
      }
    }
    if (x.surface_found) {
      YrlTell(YRL_TELL_INFO, "Found an EXISTING SURFACE to be used as a REFERENCE SURFACE for the extent plane..");
    } else {
      YrlTell(YRL_TELL_WARN,
              "Could not find an EXISTING SURFACE to be used as a REFERENCE SURFACE for the extent plane..");
      YrlTell(YRL_TELL_INFO,
              "Calculating the distance between the lines representing the SKETCH SURFACE and REFERENCE SURFACE..");
    }
    value = x.surface_found ? distance : std::fabs(distance - info->sketch.offset);
  }
  x.direction = distance > info->sketch.offset ? 1 : 0;
  x.line_item = item;
  x.depth = value;
  return VYN_TK_NO_ERROR;
}

}  // namespace

int YrlSketchExtentSelect(YrlFeatInfo* info) {
  YrlExtentInfo& x = info->extent;
  double ref[3] = {0, 0, 0}, pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
  if (int failed = extent_frame(info, ref, pa, pb)) return failed;
  x.parallel_ref = 0;
  x.surface_found = 0;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3) {
      VynMessageDisplay(YrlMsgFile, "YRL_COULD_NOT_SELECT_BLIND");
      return VYN_TK_GENERAL_ERROR;
    }
    if (attempt == 2) {
      YrlTell(YRL_TELL_WARN,
              "Try one more time to select a LINE entity representing a BLIND DEPTH or a REFERENCE SURFACE. If not "
              "successful, feature creation will be aborted.");
    }
    YrlTell(YRL_TELL_PROMPT, "%s",
            info->type == YRL_FEAT_REVOLVE
                ? "Select a LINE entity that represents either an ANGLE of REVOLUTION or a REFERENCE SURFACE."
                : "Select a LINE entity that represents either a BLIND DEPTH or a REFERENCE SURFACE.");
    VynSelection picked = nullptr;
    int status = pick_one(&picked);
    if (status == VYN_TK_USER_ABORT || status == -14) {
      YrlToldTell(YrlTold::selection_aborted);
      return status;
    }
    if (status != VYN_TK_NO_ERROR) continue;
    VynModelitem item{};
    double a[3], b[3];
    const bool usable = extent_line_usable(info, picked, true, a, b, &item);
    VynSelectionFree(&picked);
    if (!usable) continue;
    int against = 0;
    if (!extent_line_side(info, ref, pa, pb, a, b, &against)) {
      extent_side_refused();
      continue;
    }
    if (int failed = extent_from_line(info, ref, pa, pb, a, b, item)) return failed;
    x.against = against;
    x.typed = 0;
    return VYN_TK_NO_ERROR;
  }
}

int YrlFeatInfoExtentReread(YrlFeatInfo* info) {
  if (!info) return VYN_TK_BAD_INPUTS;
  YrlExtentInfo& x = info->extent;
  if (x.line_item.id <= 0) return VYN_TK_NO_ERROR;
  // A value typed counts only while the depth is one of a value (Blind, both sides):
  // Until, chosen after the typing, takes its depth from the line again.
  if (x.depth_type != YRL_DEPTH_BLIND && x.depth_type != YRL_DEPTH_BOTH_SIDES) x.typed = 0;
  const VynModelitem item = x.line_item;
  double ref[3] = {0, 0, 0}, pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0}, a[3], b[3];
  VynSelection line = nullptr;
  bool usable = extent_frame(info, ref, pa, pb) == VYN_TK_NO_ERROR &&
                VynSelectionAlloc(nullptr, &x.line_item, &line) == VYN_TK_NO_ERROR &&
                extent_line_usable(info, line, false, a, b);
  if (line) VynSelectionFree(&line);
  int against = 0;
  if (usable && !extent_line_side(info, ref, pa, pb, a, b, &against)) {
    extent_side_refused();
    usable = false;
  }
  // A depth typed after the line's pick is the user's latest word: the new plane keeps
  // it, whatever the line would give now.
  const double typed = x.typed ? x.depth : 0;
  // A reference surface that could not be looked for gives no depth either.
  if (usable && extent_from_line(info, ref, pa, pb, a, b, item) != VYN_TK_NO_ERROR) usable = false;
  if (usable) {
    x.against = against;
    if (x.typed) x.depth = typed;
    return VYN_TK_NO_ERROR;
  }
  // The line gives no depth for the new plane: it goes, and the depth with it unless it
  // was typed; a lost depth is picked again.
  x.line_item = VynModelitem{};
  x.reference = VynModelitem{};
  x.parallel_ref = 0;
  x.surface_found = 0;
  x.direction = 0;
  x.against = 0;
  x.depth = typed;
  if (x.typed) {
    YrlTell(YRL_TELL_INFO,
            "The depth line (entity %d) cannot be used with the new SKETCH PLANE; the depth typed, %g, is kept.",
            item.id, typed);
    return VYN_TK_NO_ERROR;
  }
  YrlTell(YRL_TELL_WARN,
          "The depth line (entity %d) cannot give the depth from the new SKETCH PLANE: it is not a line of the "
          "sketch-plane line's view, or it is that line. Pick the depth again.",
          item.id);
  return VYN_TK_GENERAL_ERROR;
}

int YrlFeatInfoExtentSelect(YrlFeatInfo* info) {
  int status = YrlSketchExtentSelect(info);
  if (status != VYN_TK_NO_ERROR) VynMessageDisplay(YrlMsgFile, "YRL_SELECT_SECTPLN_FAILED");
  return status;
}

// ---- Fix lines ---------------------------------------------------------------------------

int YrlSketchFixCreate(const YrlDrawInfo* draw, const double* start, const double* end, const VynColor* colour,
                       VynSelection* selection) {
  if (draw == nullptr || start == nullptr || end == nullptr || selection == nullptr) return VYN_TK_BAD_INPUTS;
  *selection = nullptr;
  double inverse[4][4];
  if (VynUtilMatrixInvert(draw->sheet_trf, inverse) != 1) return VYN_TK_BAD_INPUTS;
  double a[3], b[3];
  int status = VynPntTrfEval(start, inverse, a);
  if (status == VYN_TK_NO_ERROR) status = VynPntTrfEval(end, inverse, b);
  VynCurvedata* curve = nullptr;
  if (status == VYN_TK_NO_ERROR) status = VynCurvedataAlloc(&curve);
  if (status == VYN_TK_NO_ERROR) status = VynLinedataInit(a, b, curve);
  if (status != VYN_TK_NO_ERROR) {
    if (curve != nullptr) VynCurvedataFree(reinterpret_cast<VynWord>(curve));
    return status;
  }
  return YrlSketchFixCurveCreate(draw, curve, colour, selection);
}

// ---- Section and auxiliary views ---------------------------------------------------------

namespace {

// The fold of a sketch rotation angle: 90 degrees or less becomes its negative, more
// becomes 180 minus itself; radians out, with its z rotation matrix.
double rotation_fold(double degrees, double matrix[4][4]) {
  double folded = degrees <= 90 ? -degrees : 180 - degrees;
  if (matrix != nullptr) {
    VynUtilMatrixCopy(nullptr, matrix);
    VynUtilRotZ(folded, matrix);
  }
  return folded * 3.141592653589793 / 180.0;
}

}  // namespace

double YrlSketchRotationFromDirection(const double* direction, const double* axis, double matrix[4][4]) {
  double dot = direction[0] * axis[0] + direction[1] * axis[1] + direction[2] * axis[2];
  // Two unit vectors can give a dot product just past 1 by rounding.
  if (dot > 1) dot = 1;
  if (dot < -1) dot = -1;
  return rotation_fold(std::fabs(std::acos(dot) * 180.0 / 3.141592653589793), matrix);
}

int YrlSketchPlaneforSectionViewGet(YrlFeatInfo* info) {
  info->sketch.section_placed = 0;
  YrlViewData view{};
  view.group_id = -1;
  // What the host would not read is handed on; a plane that is not there is not found.
  int status = YrlGroupDataGet(info->sketch.view_id, &view);
  if (view.group_id != info->sketch.view_id) return status != VYN_TK_NO_ERROR ? status : VYN_TK_E_NOT_FOUND;
  if (view.cut_plane_id < 1) return VYN_TK_E_NOT_FOUND;
  VynModelitem cut{YRL_DRAFT_ENTITY_TYPE, view.cut_plane_id, info->draw.drawing};
  VynSelection sel = nullptr;
  status = VynSelectionAlloc(nullptr, &cut, &sel);
  if (status != VYN_TK_NO_ERROR) return status;
  int cut_view = -1;
  status = YrlViewSetupIdGetBySelection(sel, &cut_view);
  double trf[4][4], ref[3] = {0, 0, 0}, a[3], b[3];
  if (status == VYN_TK_NO_ERROR) status = YrlGetDrwToMdlTrfForView(&info->draw, cut_view, trf, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatViewRefPntGetAndTrf(cut_view, trf, ref);
  if (status == VYN_TK_NO_ERROR) status = line_in_model(&info->draw, sel, cut_view, a, b, true);
  VynSelectionFree(&sel);
  if (status != VYN_TK_NO_ERROR) return status;
  double pa[3], pb[3], n_view[3];
  if (YrlSketTrf2dPntTo3dPnt(cut_view, a, ref, 0, pa) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(cut_view, b, ref, 0, pb) != VYN_TK_NO_ERROR ||
      YrlViewGroupIdNormalGet(cut_view, n_view) != VYN_TK_NO_ERROR) {
    return VYN_TK_E_NOT_FOUND;
  }
  double dir[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  double normal[3];
  VynUtilVectorCross(dir, n_view, normal);
  double len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (len <= 0) return VYN_TK_E_NOT_FOUND;
  for (double& c : normal) c /= len;
  // Where the section view's points go (the plane, found or made, holds the cutting
  // line): its view-reference point stands for the end of the cutting line (in its
  // view's reference plane) that the section view draws first along the line; without a
  // view-reference line the corner of the section's outline on that end's side does
  // (section building chooses both). The outline is the section's as a whole, not its
  // first picked entity's: the pick order must not move the part.
  YrlSketchValInfo& s = info->sketch;
  std::memcpy(s.section_line[0], pa, sizeof pa);
  std::memcpy(s.section_line[1], pb, sizeof pb);
  std::memcpy(s.section_normal, n_view, sizeof n_view);
  s.section_ref_given = view.vpr_id > 0;
  std::memcpy(s.section_ref, view.vpr_id > 0 ? view.vpr_point : view.ref_point, sizeof s.section_ref);
  s.section_ref[2] = 0;
  if (!s.section_ref_given && YrlViewOutlineGet(view.view_name, s.section_outline) != VYN_TK_NO_ERROR) {
    // A section whose outline cannot be had stands by its stored point, as drawn.
    s.section_ref_given = 1;
  }
  s.section_placed = 1;
  // The plane through the cutting line, facing either way, at either end.
  const double* points[2] = {pa, pb};
  for (int k = 0; k < 4; ++k) {
    double n[3] = {normal[0], normal[1], normal[2]};
    if (k % 2) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    s.orientation_code = k % 2 ? 1 : 2;
    VynModelitem item{};
    if (YrlDatumFindAtPoint(info->part.part, points[k / 2], n, &item)) {
      s.found_plane = item;
      s.use_found_plane = 1;
      s.offset = 0.0;
      info->plane.plane = item;
      info->plane.ref_view_id = cut_view;
      info->plane.profile_view = info->sketch.view_id;
      s.rotation = rotation_fold(90, s.rotation_matrix);  // a section view's is fixed
      return VYN_TK_NO_ERROR;
    }
  }
  return VYN_TK_E_NOT_FOUND;
}

namespace {

// A drawn entity of the view data as a line in model units with its view; -1 when the
// entity is not a line or its view is not one of the orthographic groups. With
// to_outline (a cutting line), read where it crosses its view's outline.
int view_line_in_model(const YrlDrawInfo* draw, int entity_id, int* view, double* a, double* b, double* ref,
                       bool to_outline = false) {
  VynModelitem item{YRL_DRAFT_ENTITY_TYPE, entity_id, draw->drawing};
  VynSelection sel = nullptr;
  int status = VynSelectionAlloc(nullptr, &item, &sel);
  if (status != VYN_TK_NO_ERROR) return status;
  *view = -1;
  YrlViewSetupIdGetBySelection(sel, view);
  double trf[4][4];
  ref[0] = ref[1] = ref[2] = 0;
  status = YrlGetDrwToMdlTrfForView(draw, *view, trf, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatViewRefPntGetAndTrf(*view, trf, ref);
  if (status == VYN_TK_NO_ERROR) status = line_in_model(draw, sel, *view, a, b, to_outline);
  VynSelectionFree(&sel);
  double n[3];
  if (status == VYN_TK_NO_ERROR && YrlViewGroupIdNormalGet(*view, n) != VYN_TK_NO_ERROR) status = VYN_TK_GENERAL_ERROR;
  return status;
}

// The first plane face at point that faces along normal, directly or beside an edge
// met there; found set when one is.
void aux_face_at(VynSolid part, const double* point, int view_id, const double* normal, VynModelitem* out,
                 int* found) {
  VynArray hits = nullptr;
  int n = 0;
  if (VynGeometryAtPointFind(part, const_cast<double*>(point), &hits, &n) != VYN_TK_NO_ERROR || hits == nullptr) return;
  auto* sels = static_cast<VynSelection*>(hits);
  for (int k = 0; k < n; ++k) {
    VynModelitem hit{};
    if (!*found && VynSelectionModelitemGet(sels[k], &hit) == VYN_TK_NO_ERROR) {
      if (hit.type == 5) {
        YrlSketchRefSufaceNormalCheckAndCopy(&hit, view_id, normal, out, found);
      } else if (hit.type == 6) {
        VynEdge edge = nullptr, e1 = nullptr, e2 = nullptr;
        VynSurface s1 = nullptr, s2 = nullptr;
        if (VynGeomitemToEdge(&hit, &edge) == VYN_TK_NO_ERROR &&
            VynEdgeNeighborsGet(edge, &e1, &e2, &s1, &s2) == VYN_TK_NO_ERROR) {
          for (VynSurface side : {s1, s2}) {
            VynModelitem face{};
            if (side != nullptr && VynSurfaceToGeomitem(part, side, &face) == VYN_TK_NO_ERROR) {
              YrlSketchRefSufaceNormalCheckAndCopy(&face, view_id, normal, out, found);
            }
          }
        }
      }
    }
    VynSelectionFree(&sels[k]);
  }
  VynArrayFree(&hits);
}

// How an auxiliary view is drawn, in model units (its drawing-to-model transform
// applied): its reference point (the view-reference line's picked end), x along that
// line away from the picked end, and y across it towards the view's middle; middle_off
// is false when the middle lies on the line, where y tells nothing.
struct AuxDrawn {
  double ref[3];
  double x[2];
  double y[2];
  bool middle_off;
};

// The view-reference line of view read as AuxDrawn: the host's status when the line or
// the reference point cannot be read, VYN_TK_E_NOT_FOUND when the line is no line of the
// view itself or has no length.
int aux_drawn(const YrlDrawInfo* draw, const YrlViewData& view, AuxDrawn* out) {
  double trf[4][4];
  out->ref[0] = out->ref[1] = out->ref[2] = 0;
  int status = YrlGetDrwToMdlTrfForView(draw, view.group_id, trf, nullptr);
  if (status == VYN_TK_NO_ERROR) status = YrlFeatViewRefPntGetAndTrf(view.group_id, trf, out->ref);
  if (status != VYN_TK_NO_ERROR) return status;
  out->ref[2] = 0;
  VynModelitem vpr{YRL_DRAFT_ENTITY_TYPE, view.vpr_id, draw->drawing};
  VynSelection sel = nullptr;
  if ((status = VynSelectionAlloc(nullptr, &vpr, &sel)) != VYN_TK_NO_ERROR) return status;
  int vpr_view = -1;
  double a[3], b[3];
  YrlViewSetupIdGetBySelection(sel, &vpr_view);
  status = vpr_view == view.group_id ? line_in_model(draw, sel, vpr_view, a, b) : VYN_TK_E_NOT_FOUND;
  VynSelectionFree(&sel);
  if (status != VYN_TK_NO_ERROR) return status;
  const double* ref = out->ref;
  const double* far = std::hypot(a[0] - ref[0], a[1] - ref[1]) > std::hypot(b[0] - ref[0], b[1] - ref[1]) ? a : b;
  const double len = std::hypot(far[0] - ref[0], far[1] - ref[1]);
  if (!(len > 0)) return VYN_TK_E_NOT_FOUND;
  out->x[0] = (far[0] - ref[0]) / len, out->x[1] = (far[1] - ref[1]) / len;
  out->y[0] = -out->x[1], out->y[1] = out->x[0];
  out->middle_off = false;
  double centre[3] = {0, 0, 0}, middle[3];
  if (YrlViewNameCentrePointGet(view.view_name, nullptr, centre) == VYN_TK_NO_ERROR) {
    VynUtilPointTrans(trf, centre, middle);
    const double across = (middle[0] - ref[0]) * out->y[0] + (middle[1] - ref[1]) * out->y[1];
    out->middle_off = std::fabs(across) > kLineTol;
    if (across < 0) out->y[0] = -out->y[0], out->y[1] = -out->y[1];
  }
  return VYN_TK_NO_ERROR;
}

// Which edge of the face its cutting line a-b shows (in the cut view, model units) an
// auxiliary view's reference line stands for, read as a drafter reads the view: turned
// back by less than a quarter turn so that its reference line runs along the cutting
// line, the view shows the face from outside with the edge nearest the cut view's viewer
// nearest the cutting line when it lies beyond the face (third angle) and farthest when
// it lies behind it (first angle); either way, going from that edge to the other runs
// out of the part across the cutting line. So: +1 when the view's content lies on the
// outer side of the reference line (the line is the edge nearest the viewer), -1 on the
// inner side (the far edge), 0 when the drawing cannot tell (the reference line runs
// across the cutting line, or the view's middle lies on it). n_out is the face's outward
// normal in the part.
int aux_edge_side(const AuxDrawn& drawn, int cut_view, const double* a, const double* b, const double* ref,
                  const double* n_out) {
  double l[2] = {b[0] - a[0], b[1] - a[1]};
  const double len = std::hypot(l[0], l[1]);
  if (!(len > 0) || !drawn.middle_off) return 0;
  l[0] /= len, l[1] /= len;
  const double along = drawn.x[0] * l[0] + drawn.x[1] * l[1];
  if (std::fabs(along) < 1e-6) return 0;
  // The cutting line's outer side on the sheet: the side its face's normal points to.
  const double mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0}, off[3] = {mid[0] - l[1], mid[1] + l[0], 0};
  double p[3], q[3];
  if (YrlSketTrf2dPntTo3dPnt(cut_view, mid, ref, 0, p) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(cut_view, off, ref, 0, q) != VYN_TK_NO_ERROR)
    return 0;
  const double outer = (q[0] - p[0]) * n_out[0] + (q[1] - p[1]) * n_out[1] + (q[2] - p[2]) * n_out[2];
  if (std::fabs(outer) < 1e-9) return 0;
  // Turned back by less than a quarter turn, x runs along the cutting line's way or
  // against it (along), and the content lies left of x or right of it (turn): which of
  // the cutting line's sides the content lies on.
  const double turn = drawn.x[0] * drawn.y[1] - drawn.x[1] * drawn.y[0];
  return (along > 0) == (turn > 0) ? (outer > 0 ? 1 : -1) : (outer > 0 ? -1 : 1);
}

// Where an auxiliary view's points stand on the face its cutting line shows: the
// reference line stands for the face's edge pa-pb (the cutting line at that edge's
// depth), its picked end (the view's reference point) for one end of it, and the view's
// content runs from it into the face along inward (a unit vector along the cut view's
// depth). The view shows the face from outside, as every view shows what faces it: so
// its points are not mirrored on the way (their turn seen along the face's outward
// normal n_out is the one they are drawn with), and this decides which end of the edge
// the reference point stands for. out carries a point in model units (the view's
// drawing-to-model transform applied) onto the face.
int aux_placement(const AuxDrawn& drawn, const double* pa, const double* pb, const double* inward,
                  const double* n_out, double out[4][4]) {
  const double* x = drawn.x;
  const double* y = drawn.y;
  const double turn = x[0] * y[1] - x[1] * y[0] > 0 ? 1.0 : -1.0;
  // In the part: y runs along inward, x along the edge, turned with y about n_out as the
  // view turns them.
  double e1[3], e2[3] = {inward[0], inward[1], inward[2]};
  VynUtilVectorCross(e2, n_out, e1);
  double len = VynUtilVectorLength(e1);
  if (!(len > 0)) return VYN_TK_GENERAL_ERROR;
  for (double& c : e1) c *= turn / len;
  const double along = (pb[0] - pa[0]) * e1[0] + (pb[1] - pa[1]) * e1[1] + (pb[2] - pa[2]) * e1[2];
  const double* anchor = along >= 0 ? pa : pb;
  const double* ref = drawn.ref;
  VynUtilMatrixCopy(nullptr, out);
  for (int k = 0; k < 3; ++k) {
    out[0][k] = x[0] * e1[k] + y[0] * e2[k];
    out[1][k] = x[1] * e1[k] + y[1] * e2[k];
    out[2][k] = n_out[k];
    out[3][k] = anchor[k] - ref[0] * out[0][k] - ref[1] * out[1][k];
  }
  return VYN_TK_NO_ERROR;
}

// An auxiliary view's reference line stands for the edge of the face the cutting line
// shows, and its picked end for one end of that edge: drawn past the face, that end
// would move everything in the view along the face by the overshoot. One longer than the
// cutting line across its view's outline (both in model units) reaches past the face:
// refused, and the user is told (-1). 0 when it fits, or when either cannot be read.
int aux_reference_line_check(const YrlDrawInfo* draw, const YrlViewData& view) {
  if (view.vpr_id < 1 || view.cut_plane_id < 1) return VYN_TK_NO_ERROR;
  double ca[3], cb[3], va[3], vb[3];
  int cut_view = -1, vpr_view = -1;
  // A line's ends in model units by its own view's transform; the cutting line's taken
  // where it crosses its view's outline, as a section's is.
  auto read_line = [draw](int id, int* view_id, double* a, double* b, bool to_outline) {
    VynModelitem item{YRL_DRAFT_ENTITY_TYPE, id, draw->drawing};
    VynSelection sel = nullptr;
    if (VynSelectionAlloc(nullptr, &item, &sel) != VYN_TK_NO_ERROR) return false;
    YrlViewSetupIdGetBySelection(sel, view_id);
    const bool read = line_in_model(draw, sel, *view_id, a, b, to_outline) == VYN_TK_NO_ERROR;
    VynSelectionFree(&sel);
    return read;
  };
  const bool read = read_line(view.cut_plane_id, &cut_view, ca, cb, true) &&
                    read_line(view.vpr_id, &vpr_view, va, vb, false);
  if (!read || vpr_view != view.group_id) return VYN_TK_NO_ERROR;
  const double face = std::hypot(cb[0] - ca[0], cb[1] - ca[1]);
  const double drawn = std::hypot(vb[0] - va[0], vb[1] - va[1]);
  if (drawn <= face + kLineTol) return VYN_TK_NO_ERROR;
  YrlErrorTell(
      "The view-reference line of %s (entity %d) is %g long, longer than the face its cutting line shows "
      "(%g): it reaches past the view's outline and would move the view's features along the face. Draw it "
      "from edge to edge of the face and pick it again in View Setup.",
      view.view_name, view.vpr_id, drawn, face);
  return VYN_TK_GENERAL_ERROR;
}

}  // namespace

namespace {

// The model axis (0 x, 1 y, 2 z) along which each orthographic view looks, by its id
// (1 TOP .. 6 LEFT).
constexpr int kViewAxis[7] = {-1, 1, 2, 0, 1, 2, 0};

// The orthographic views that show the model axis k on the sheet, as a list for a
// message ("TOP, BOTTOM, RIGHT or LEFT").
void views_showing(int k, char* text, std::size_t size) {
  const char* names[4];
  int n = 0;
  for (const YrlViewIdName& v : yrl_view_id_list)
    if (kViewAxis[v.id] != k && n < 4) names[n++] = v.name;
  std::snprintf(text, size, "%s, %s, %s or %s", names[0], names[1], names[2], names[3]);
}

// The place along model axis k of a line of an orthographic view that shows that axis
// on the sheet and runs across it (a plane across the axis seen edge-on): false when
// the line is none of these or cannot be read.
bool line_across_axis(const YrlDrawInfo* draw, int entity_id, int k, double* place) {
  int view = -1;
  double a[3], b[3], ref[3], pa[3], pb[3], n[3];
  if (view_line_in_model(draw, entity_id, &view, a, b, ref) != VYN_TK_NO_ERROR ||
      YrlViewGroupIdNormalGet(view, n) != VYN_TK_NO_ERROR || n[k] != 0 ||
      YrlSketTrf2dPntTo3dPnt(view, a, ref, 0, pa) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(view, b, ref, 0, pb) != VYN_TK_NO_ERROR || std::fabs(pa[k] - pb[k]) > kLineTol)
    return false;
  *place = (pa[k] + pb[k]) / 2 + 0.0;  // no -0 in what the user is told
  return true;
}

// The part's depth along model axis k as a declared orthographic view that shows that
// axis draws it: the extent of its outline along it, in model units (the part reaches
// from 0, its origin corner, to there); false when no declared view shows it.
bool part_depth_along(const YrlDrawInfo* draw, int k, double* depth) {
  for (const YrlViewIdName& v : yrl_view_id_list) {
    int type = 0;
    double box[6], trf[4][4], ref[3] = {0, 0, 0}, lo[3], hi[3], p[3], q[3];
    if (kViewAxis[v.id] == k || YrlViewSetupViewnameGetFromGroupId(v.id, nullptr, &type) != VYN_TK_NO_ERROR ||
        type != YRL_VIEW_ORTHO || YrlViewOutlineGet(v.name, box) != VYN_TK_NO_ERROR ||
        YrlGetDrwToMdlTrfForView(draw, v.id, trf, nullptr) != VYN_TK_NO_ERROR ||
        YrlFeatViewRefPntGetAndTrf(v.id, trf, ref) != VYN_TK_NO_ERROR || VynPntTrfEval(box, trf, lo) != VYN_TK_NO_ERROR ||
        VynPntTrfEval(box + 3, trf, hi) != VYN_TK_NO_ERROR || YrlSketTrf2dPntTo3dPnt(v.id, lo, ref, 0, p) != VYN_TK_NO_ERROR ||
        YrlSketTrf2dPntTo3dPnt(v.id, hi, ref, 0, q) != VYN_TK_NO_ERROR)
      continue;
    *depth = std::fabs(q[k] - p[k]);
    return true;
  }
  return false;
}

// Whether item is a plane facing the way of the unit normal n.
bool plane_facing(const VynModelitem& item, const double* n) {
  double m[3];
  return plane_normal(&item, m) == 1 && along(m, n) && m[0] * n[0] + m[1] * n[1] + m[2] * n[2] > 0;
}

// The plane face that the cutting line a-b (cut view, model units) shows at place along
// the cut view's axis k, looked for a third and two thirds along the line (inside the
// face, off its ends), directly or beside an edge met there.
bool aux_face_along(YrlFeatInfo* info, int cut_view, const double* a, const double* b, const double* ref, int k,
                    double place, VynModelitem* face) {
  double n_view[3], pa[3], pb[3], normal[3];
  if (YrlViewGroupIdNormalGet(cut_view, n_view) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(cut_view, a, ref, 0, pa) != VYN_TK_NO_ERROR ||
      YrlSketTrf2dPntTo3dPnt(cut_view, b, ref, 0, pb) != VYN_TK_NO_ERROR)
    return false;
  pa[k] = pb[k] = place;
  const double dir[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  VynUtilVectorCross(dir, n_view, normal);
  const double len = VynUtilVectorLength(normal);
  if (!(len > 0)) return false;
  for (double& c : normal) c /= len;
  int found = 0;
  for (double t : {1.0 / 3, 2.0 / 3}) {
    double point[3];
    for (int c = 0; c < 3; ++c) point[c] = pa[c] + t * (pb[c] - pa[c]);
    if (!found) aux_face_at(info->part.part, point, info->sketch.view_id, normal, face, &found);
  }
  return found != 0;
}

}  // namespace

int YrlSketchPlaneforAuxViewGet(YrlFeatInfo* info) {
  YrlSketchValInfo& s = info->sketch;
  s.aux_placed = 0;
  YrlViewData view{};
  view.group_id = -1;
  YrlGroupDataGet(s.view_id, &view);
  if (view.group_id != s.view_id) {
    VynMessageDisplay(YrlMsgFile, "YRL_AUX_SEC_VIEW_NO_SRF_EDGE");
    return VYN_TK_GENERAL_ERROR;
  }
  // Without its cutting line the view shows no face; without its reference line its
  // points stand nowhere on it.
  if (view.cut_plane_id < 1 || view.vpr_id < 1) {
    YrlErrorTell("The auxiliary view %s has no %s line: pick it on View Setup's Aux page (%s).", view.view_name,
                 view.cut_plane_id < 1 ? "cutting-plane" : "view-reference",
                 view.cut_plane_id < 1 ? "AuxCPPickBtn" : "AuxVPRPickBtn");
    return VYN_TK_GENERAL_ERROR;
  }
  if (int refused = aux_reference_line_check(&info->draw, view)) return refused;
  int cut_view = -1;
  double a[3], b[3], ref[3], n_view[3];
  AuxDrawn drawn{};
  // The cutting line is read where it crosses its view's outline, as a section's is:
  // drawn past the part in a phantom line type, its own ends lie off the face.
  int status = view_line_in_model(&info->draw, view.cut_plane_id, &cut_view, a, b, ref, true);
  if (status == VYN_TK_NO_ERROR) status = YrlViewGroupIdNormalGet(cut_view, n_view);
  if (status == VYN_TK_NO_ERROR) status = aux_drawn(&info->draw, view, &drawn);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_AUX_SEC_VIEW_NO_SRF_EDGE");
    return VYN_TK_GENERAL_ERROR;
  }
  // The cut view's depth runs along axis k; its viewer looks from the + side of it for
  // TOP, FRONT and RIGHT, from the - side for BOTTOM, REAR and LEFT. The part reaches
  // from 0 (its origin corner) to its depth along it.
  const int k = n_view[0] != 0 ? 0 : n_view[1] != 0 ? 1 : 2;
  const double viewer =
      IsYrlViewGroupBottom(cut_view) || IsYrlViewGroupRear(cut_view) || IsYrlViewGroupLeft(cut_view) ? -1.0 : 1.0;
  char cut_name[YRL_VIEW_NAME_SIZE] = "", beside[64];
  YrlViewIdNameGet(cut_view, cut_name);
  views_showing(k, beside, sizeof beside);
  double depth = 0;
  const bool depth_known = part_depth_along(&info->draw, k, &depth);
  // The position lines, when picked, show the planes of the reference line's edge and of
  // the face's other edge, seen edge-on in a view beside the cut view.
  const int position_ids[2] = {view.position_id, view.position1_id};
  double places[2];
  int positions = 0;
  for (int i = 0; i < 2 && position_ids[i] >= 1; positions = ++i) {
    if (!line_across_axis(&info->draw, position_ids[i], k, &places[i])) {
      YrlErrorTell("The %s line of %s (entity %d) is no line of %s across %s's depth: pick one that is on View Setup's "
                   "Aux page.",
                   i == 0 ? "position" : "second position", view.view_name, position_ids[i], beside, cut_name);
      return VYN_TK_GENERAL_ERROR;
    }
  }
  // The face: at the reference line's edge when a position line gives it, else at the
  // part's back or front along the depth.
  VynModelitem face{};
  const double tried[2] = {positions > 0 ? places[0] : 0.0, depth};
  const int tries = positions == 0 && depth_known ? 2 : 1;
  double searched = 0;
  bool found = false;
  for (int t = 0; t < tries && !found; ++t) {
    searched = tried[t];
    found = aux_face_along(info, cut_view, a, b, ref, k, searched, &face);
  }
  double n_out[3];
  if (!found || plane_normal(&face, n_out) != 1) {
    VynMessageDisplay(YrlMsgFile, "YRL_AUX_SEC_VIEW_NO_SRF_EDGE");
    return VYN_TK_GENERAL_ERROR;
  }
  // Which way the view's content runs into the face from the reference line's edge: by
  // the two position lines, else as the view is drawn.
  double inward[3] = {0, 0, 0};
  if (positions == 2 && std::fabs(places[1] - places[0]) > kLineTol) {
    inward[k] = places[1] > places[0] ? 1 : -1;
  } else {
    const int side = aux_edge_side(drawn, cut_view, a, b, ref, n_out);
    if (side == 0) {
      YrlErrorTell("Which edge of its face the view-reference line of %s stands for cannot be told: draw it along the "
                   "cutting line, or pick on View Setup's Aux page the position lines of both edges in %s.",
                   view.view_name, beside);
      return VYN_TK_GENERAL_ERROR;
    }
    inward[k] = side > 0 ? -viewer : viewer;
  }
  // Where that edge lies along the depth.
  double edge = 0;
  if (positions > 0) {
    edge = places[0];
  } else if (inward[k] < 0) {
    if (!depth_known) {
      YrlErrorTell("The view-reference line of %s stands for its face's edge at %s's front, which no declared view "
                   "shows: declare %s, or pick there the position line of that edge (View Setup's Aux page).",
                   view.view_name, cut_name, beside);
      return VYN_TK_GENERAL_ERROR;
    }
    edge = depth;
  }
  // The face must reach that edge: the same face, or one that faces the same way, there.
  VynModelitem at_edge = face;
  if (edge != searched &&
      (!aux_face_along(info, cut_view, a, b, ref, k, edge, &at_edge) || !plane_facing(at_edge, n_out))) {
    YrlErrorTell("The face the cutting line of %s shows does not reach %g along %s's depth, where its view-reference "
                 "line stands: pick the position line of that edge in %s (View Setup's Aux page).",
                 view.view_name, edge, cut_name, beside);
    return VYN_TK_GENERAL_ERROR;
  }
  // A position line stands where the user put it: the face must run from there the way
  // the view goes (else the view's points would stand off the part).
  VynModelitem inside{};
  const double into = positions == 2 ? (places[0] + places[1]) / 2 : edge + 0.05 * inward[k];
  if (positions > 0 &&
      (!aux_face_along(info, cut_view, a, b, ref, k, into, &inside) || !plane_facing(inside, n_out))) {
    YrlErrorTell("The face the cutting line of %s shows does not run the way the view goes from its position line "
                 "(%g along %s's depth): pick the position lines of the face's edges again (View Setup's Aux page).",
                 view.view_name, edge, cut_name);
    return VYN_TK_GENERAL_ERROR;
  }
  double pa[3], pb[3];
  YrlSketTrf2dPntTo3dPnt(cut_view, a, ref, 0, pa);
  YrlSketTrf2dPntTo3dPnt(cut_view, b, ref, 0, pb);
  pa[k] = pb[k] = edge;
  if (aux_placement(drawn, pa, pb, inward, n_out, s.aux_to_part) != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_AUX_SEC_VIEW_NO_SRF_EDGE");
    return VYN_TK_GENERAL_ERROR;
  }
  s.aux_placed = 1;
  s.found_plane = at_edge;
  s.use_found_plane = 1;
  s.offset = 0.0;
  info->plane.plane = at_edge;
  info->plane.ref_view_id = cut_view;
  info->plane.profile_view = s.view_id;
  // The view's turn, the cutting line's angle to the sheet's x axis, kept with the
  // sketch (the placement above already carries the view's points as they are drawn).
  double line[3] = {b[0] - a[0], b[1] - a[1], 0};
  double len = std::hypot(line[0], line[1]);
  line[0] /= len, line[1] /= len;
  const double x_axis[3] = {1, 0, 0};
  s.rotation = YrlSketchRotationFromDirection(line, x_axis, s.rotation_matrix);
  return VYN_TK_NO_ERROR;
}
