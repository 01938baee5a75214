#include "app/sketch/sketchsel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/menus/app_init.h"
#include "app/select/select.h"
#include "app/util/apputil.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_output_udfreference_api.h"
#include "toolkit/local/geomdata.h"

namespace {


// A point of the sheet carried into view coordinates by the sheet transform (z 0).
int sheet_point(const YrlDrawInfo* draw, const double* p, double* out) {
  double t[3] = {p[0], p[1], p[2]};
  int status = VynPntTrfEval(p, draw->sheet_trf, t);
  out[0] = t[0], out[1] = t[1], out[2] = 0;
  return status;
}

// The length scale of the sheet transform (its x axis), for radii.
double sheet_scale(const YrlDrawInfo* draw) {
  const double* x = draw->sheet_trf[0];
  double s = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  return s > 0 ? s : 1.0;
}

void free_profile(YrlSketchValInfo* sketch) {
  for (int i = 0; sketch->selections != nullptr && i < sketch->count; ++i) VynSelectionFree(&sketch->selections[i]);
  std::free(sketch->selections);
  YrlSketchEntitiesFree(sketch->entities, sketch->count);
  std::free(sketch->entities);
  sketch->selections = nullptr;
  sketch->entities = nullptr;
  sketch->count = 0;
}

// One record from one pick; the first read the host refuses ends it with its status.
int entity_from_selection(const YrlDrawInfo* draw, VynSelection selection, YrlSketchEntity& e) {
  e.loop = -1;
  int status = VynSelectionModelitemGet(selection, &e.item);
  if (status != VYN_TK_NO_ERROR) return status;
  VynDtlentitydata data = nullptr;
  if ((status = VynDtlentityDataGet(&e.item, nullptr, &data)) != VYN_TK_NO_ERROR) return status;
  VynCurvedata* curve = nullptr;
  status = VynDtlentitydataIdGet(data, &e.entity_id);
  if (status == VYN_TK_NO_ERROR) status = VynDtlentitydataCurveGet(data, &curve);
  if (status == VYN_TK_NO_ERROR) status = VynDtlentitydataColorGet(data, &e.colour);
  if (status == VYN_TK_NO_ERROR && curve != nullptr) status = VynCurvedataTypeGet(curve, &e.curve_type);
  // A curve of another kind keeps no points.
  const bool shaped = status == VYN_TK_NO_ERROR && curve != nullptr;
  if (shaped && e.curve_type == VYN_CURVE_LINE) {
    double a[3], b[3];
    status = VynLinedataGet(curve, a, b);
    if (status == VYN_TK_NO_ERROR) status = sheet_point(draw, a, e.start);
    if (status == VYN_TK_NO_ERROR) status = sheet_point(draw, b, e.end);
  } else if (shaped && e.curve_type == VYN_CURVE_ARC) {
    double v1[3], v2[3], origin[3], start = 0, sweep = 0, radius = 0;
    status = VynArcdataGet(curve, v1, v2, origin, &start, &sweep, &radius);
    double centre[3];
    if (status == VYN_TK_NO_ERROR) status = sheet_point(draw, origin, centre);
    if (status == VYN_TK_NO_ERROR) {
      // The arc's angles run from its first axis; the stored angles are absolute.
      double rotation = std::atan2(v1[1], v1[0]);
      YrlSketchEntityArcSet(&e, centre, radius * sheet_scale(draw), rotation + start, sweep);
      if (!IsYrlSketchEntityCircle(&e)) {
        double p[3] = {origin[0] + radius * std::cos(rotation + start), origin[1] + radius * std::sin(rotation + start),
                       origin[2]};
        double q[3] = {origin[0] + radius * std::cos(rotation + start + sweep),
                       origin[1] + radius * std::sin(rotation + start + sweep), origin[2]};
        status = sheet_point(draw, p, e.start);
        if (status == VYN_TK_NO_ERROR) status = sheet_point(draw, q, e.end);
      }
    }
  } else if (shaped && e.curve_type == VYN_CURVE_CIRCLE) {
    // A circle record holds its centre and its radius.
    double centre[3], other[3], radius = 0, c[3];
    status = VynCircledataGet(centre, other, &radius, curve);
    if (status == VYN_TK_NO_ERROR) status = sheet_point(draw, centre, c);
    if (status == VYN_TK_NO_ERROR) YrlSketchEntityCircleSet(&e, c, radius * sheet_scale(draw));
  }
  VynDtlentitydataFree(data);
  return status;
}

}  // namespace

int YrlSketchGetPointsFromSelection(const YrlDrawInfo* draw, const VynSelection* selections, int count,
                                    YrlSketchEntity* entities) {
  if (draw == nullptr || entities == nullptr || (count > 0 && selections == nullptr)) return VYN_TK_BAD_INPUTS;
  for (int i = 0; i < count; ++i)
    if (int status = entity_from_selection(draw, selections[i], entities[i])) return status;
  return VYN_TK_NO_ERROR;
}

namespace {

// The view group of a pick (-1 for none); -3 after telling when the host would not read
// the pick's item (the views' own walk tells the views it could not read).
int pick_view(VynSelection selection, int* view) {
  *view = -1;
  VynModelitem item{};
  if (int status = VynSelectionModelitemGet(selection, &item)) {
    YrlErrorTell("The picked entities' views could not be read (status %d); pick them again.", status);
    return -3;
  }
  const int located = YrlViewSetupViewnameGet(item.id, nullptr, view, nullptr);
  return located == VYN_TK_NO_ERROR || located == VYN_TK_E_NOT_FOUND ? VYN_TK_NO_ERROR : -3;
}

}  // namespace

int YrlSketchViewValidate(const YrlFeatInfo* info, const VynSelection* selections, int count, int* view_id) {
  int reference = -1;
  if (view_id != nullptr) *view_id = -1;
  if (info != nullptr && info->type == YRL_FEAT_REVOLVE) reference = info->rev_axis.view_id;
  else if (count > 0 && pick_view(selections[0], &reference) != VYN_TK_NO_ERROR) return -3;
  if (reference < 1) {
    if (view_id != nullptr) *view_id = -1;
    return VYN_TK_GENERAL_ERROR;
  }
  VynMessageDisplay(YrlMsgFile, "YRL_ENT_VIEW_VALIDATE");
  for (int i = 0; i < count; ++i) {
    int view = -1;
    if (pick_view(selections[i], &view) != VYN_TK_NO_ERROR) return -3;
    if (view == -1 || view != reference) {
      if (view_id != nullptr) *view_id = view;
      return -2;
    }
  }
  if (view_id != nullptr) *view_id = reference;
  return VYN_TK_NO_ERROR;
}

int YrlSketchProfileSet(YrlFeatInfo* info, const VynSelection* selections, int count, int* view_result) {
  YrlSketchValInfo* sketch = &info->sketch;
  if (count < 1) {
    free_profile(sketch);
    return VYN_TK_NO_ERROR;
  }
  // The copies are taken before the profile is let go (selections may be its own): a
  // copy the host refuses leaves the profile as it was, and the user is told.
  auto* copies = static_cast<VynSelection*>(std::calloc(static_cast<size_t>(count), sizeof(VynSelection)));
  auto* entities = static_cast<YrlSketchEntity*>(std::calloc(static_cast<size_t>(count), sizeof(YrlSketchEntity)));
  int copied = copies != nullptr && entities != nullptr ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
  for (int i = 0; copied == VYN_TK_NO_ERROR && i < count; ++i) {
    copied = VynSelectionCopy(selections[i], &copies[i]);
    if (copied == VYN_TK_NO_ERROR && copies[i] == nullptr) copied = VYN_TK_GENERAL_ERROR;
  }
  // So are records of an entity the host would not read: a profile of unread entities
  // would be checked and built as if they were empty.
  const char* failed = "kept";
  if (copied == VYN_TK_NO_ERROR) {
    copied = YrlSketchGetPointsFromSelection(&info->draw, copies, count, entities);
    failed = "read";
  }
  // The picks' views are read before the profile is let go too (told when they cannot be).
  int view = -1;
  int result = copied == VYN_TK_NO_ERROR ? YrlSketchViewValidate(info, copies, count, &view) : VYN_TK_NO_ERROR;
  if (result == -3) {
    if (view_result != nullptr) *view_result = result;
    copied = VYN_TK_GENERAL_ERROR;
    failed = nullptr;
  }
  if (copied != VYN_TK_NO_ERROR) {
    for (int i = 0; copies != nullptr && i < count; ++i)
      if (copies[i] != nullptr) VynSelectionFree(&copies[i]);
    std::free(copies);
    if (entities != nullptr) YrlSketchEntitiesFree(entities, count);
    std::free(entities);
    if (failed != nullptr) {
      YrlErrorTell("The profile's entities could not be %s (status %d); pick the profile again.", failed, copied);
    }
    return copied;
  }
  free_profile(sketch);
  sketch->selections = copies;
  sketch->entities = entities;
  sketch->count = count;
  sketch->view_id = result == VYN_TK_NO_ERROR ? view : -1;
  sketch->view_kind = 0;
  sketch->view_name[0] = 0;
  if (view_result != nullptr) *view_result = result;
  if (result == VYN_TK_NO_ERROR) {
    YrlViewSetupViewnameGetFromGroupId(view, sketch->view_name, &sketch->view_kind);
    if (YrlFeatIsSketchValidateFeature(info->type)) YrlSketchCheckValidation(info, sketch);
  } else {
    // Entities of no view, or of two: no verdict stands for them.
    sketch->valid = 0;
  }
  return VYN_TK_NO_ERROR;
}

int YrlSketchEntitiesSelect(VynArray* selections, int* count) {
  const VynSelectionEnvOption options[] = {{50, 0}, {51, 1}, {52, 1}};
  VynSelectionEnv env = nullptr;
  VynSelectionEnvAlloc(options, 3, &env);
  YrlTell(YRL_TELL_PROMPT, "Select entities for the section profile.   Click OK when done. ");
  VynArray picked = nullptr;
  int n = 0;
  int status = YrlSelect("draft_ent", -1, *selections, nullptr, env, 0, &picked, &n, 5);
  VynSelectionEnvFree(reinterpret_cast<VynWord>(env));
  if (status == VYN_TK_USER_ABORT || status == -14) return status;
  if (status != VYN_TK_NO_ERROR || n < 1 || picked == nullptr) {
    VynMessageDisplay(YrlMsgFile, "YRL_NO_ENT_SELECTED");
    return VYN_TK_GENERAL_ERROR;
  }
  // The first pick of an entity wins; pick order is kept.
  VynArray unique = nullptr;
  status = VynArrayAlloc(0, sizeof(VynSelection), 1, &unique);
  auto* sels = static_cast<VynSelection*>(picked);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    int found = 0;
    if (status == VYN_TK_NO_ERROR)
      YrlCompareSelectionWithList(sels[i], static_cast<VynSelection*>(unique), kept, &found);
    if (status == VYN_TK_NO_ERROR && !found) status = VynArrayObjectAdd(&unique, -1, 1, &sels[i]);
    if (status != VYN_TK_NO_ERROR || found) {
      VynSelectionFree(&sels[i]);
      continue;
    }
    ++kept;
  }
  VynArrayFree(&picked);
  // Picks the host would not keep make no profile: the count would stand for an array
  // that does not hold them.
  if (status != VYN_TK_NO_ERROR) {
    YrlFeatSelectionArrayFree(&unique);
    YrlErrorTell("The picked entities could not be kept (status %d); pick the profile again.", status);
    return status;
  }
  if (*selections != nullptr) VynArrayFree(selections);
  *selections = unique;
  *count = kept;
  return VYN_TK_NO_ERROR;
}

int YrlSketchSelect(YrlFeatInfo* info, const YrlDrawInfo*, YrlSketchValInfo* sketch) {
  if (info == nullptr || sketch == nullptr) return VYN_TK_BAD_INPUTS;
  VynArray current = nullptr;
  VynArrayAlloc(0, sizeof(VynSelection), 1, &current);
  for (int i = 0; i < sketch->count; ++i) {
    VynSelection copy = nullptr;
    if (VynSelectionCopy(sketch->selections[i], &copy) == VYN_TK_NO_ERROR) VynArrayObjectAdd(&current, -1, 1, &copy);
  }
  int count = 0;
  int status = YrlSketchEntitiesSelect(&current, &count);
  if (status != VYN_TK_NO_ERROR) {
    YrlFeatSelectionArrayFree(&current);
    return VYN_TK_GENERAL_ERROR;
  }
  // The picks' view is checked before they replace the profile: a refused pick leaves
  // the profile, its records and its verdict as they were.
  int result = YrlSketchViewValidate(info, static_cast<VynSelection*>(current), count, nullptr);
  if (result == -3) status = VYN_TK_GENERAL_ERROR;  // told
  if (result == VYN_TK_NO_ERROR) {
    status = YrlSketchProfileSet(info, static_cast<VynSelection*>(current), count, &result);
  }
  YrlFeatSelectionArrayFree(&current);
  if (result == -1 || result == -2) return YrlSketchViewRefusalShow(info, result);
  return status;
}

int YrlSketchViewRefusalShow(const YrlFeatInfo* info, int result) {
  if (result == -1) {
    YrlErrorTell(
        "One or more entities selected for the SKETCH (section) are NOT part of any view. Reselect section profile.");
  } else if (info != nullptr && info->type == YRL_FEAT_REVOLVE) {
    YrlToldTell(YrlTold::axis_not_in_view);
  } else {
    YrlErrorTell("Selected section profile entities are not from the same view. Reselect section profile.");
  }
  VynWindowRepaint(-1);
  VynMessageClear();
  return VYN_TK_GENERAL_ERROR;
}
