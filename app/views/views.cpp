// Named views: identity, predicates, membership, group ids and reference points.
//
// Every lookup walks the stored records (YrlViewRecordsVisit) and stops at the first hit,
// so when two records would answer, the host's listing order decides; nothing is cached,
// since the records change under View Setup and the sketch fixes.
#include "app/views/views.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/menus/app_init.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/outline.h"
#include "app/views/viewdata.h"
#include "toolkit/api/app_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/util/strutil.h"
#include "toolkit/util/vecmath.h"

const YrlViewIdName yrl_view_id_list[6] = {
    {1, "TOP"}, {2, "FRONT"}, {3, "RIGHT"}, {4, "BOTTOM"}, {5, "REAR"}, {6, "LEFT"},
};

// TOP sees the part from above, its back edge up; BOTTOM from below, x as in FRONT and
// the front edge up (towards FRONT in third angle); RIGHT from the right, z to the left;
// LEFT from the left, z to the right; REAR from behind, x to the left.
const YrlOrthoView yrl_ortho_views[6] = {
    // id  x axis  sense  y axis  sense  depth  frame  ref corner x, y
    {1, 0, +1, 2, -1, 1, 1, 0, 1},  // TOP
    {2, 0, +1, 1, +1, 2, 2, 0, 0},  // FRONT
    {3, 2, -1, 1, +1, 0, 3, 1, 0},  // RIGHT
    {4, 0, +1, 2, +1, 1, 1, 0, 0},  // BOTTOM
    {5, 0, -1, 1, +1, 2, 2, 0, 1},  // REAR
    {6, 2, +1, 1, +1, 0, 3, 0, 0},  // LEFT
};

namespace {

// Copies a view name into a caller's buffer of YRL_VIEW_NAME_SIZE chars.
void name_copy(char* out, const char* name) {
  std::size_t length = strnlen(name, YRL_VIEW_NAME_SIZE - 1);
  std::memcpy(out, name, length);
  out[length] = '\0';
}

// ---- The three scans ----

struct Hit {
  // what is asked: by group id, by name or by member entity id
  int group_id = 0;
  const char* name = nullptr;
  int entity_id = 0;
  // what was found
  bool found = false;
  char found_name[YRL_VIEW_NAME_SIZE] = "";
  YrlViewData record{};
  int unread = VYN_TK_NO_ERROR;  // a member slot the host would not read
};

// A walk that found its view has its answer, whatever else it could not read. One that
// found nothing while a record or a member could not be read does not know that there is
// no such view: the user is told, and the failure is the walk's status.
int scan_told(int status, Hit& hit) {
  if (hit.found) return VYN_TK_NO_ERROR;
  if (status == VYN_TK_NO_ERROR) status = hit.unread;
  if (status == VYN_TK_NO_ERROR || status == VYN_TK_E_NOT_FOUND) return status;
  YrlErrorTell("The drawing's view records could not be read; the views may be taken for others. Try it again.");
  return status;
}

int hit_take(const char* view_name, const YrlViewData& record, Hit* hit) {
  hit->found = true;
  name_copy(hit->found_name, view_name);
  hit->record = record;
  return 1;
}

int scan_group_id(int group_id, Hit& hit) {
  hit.group_id = group_id;
  return scan_told(YrlViewRecordsVisit(
      [](const char* view_name, const YrlViewData& record, void* data) {
        auto* h = static_cast<Hit*>(data);
        return record.group_id == h->group_id ? hit_take(view_name, record, h) : 0;
      },
      &hit), hit);
}

int scan_name(const char* name, Hit& hit) {
  hit.name = name;
  return scan_told(YrlViewRecordsVisit(
      [](const char* view_name, const YrlViewData& record, void* data) {
        auto* h = static_cast<Hit*>(data);
        return std::strcmp(view_name, h->name) == 0 ? hit_take(view_name, record, h) : 0;
      },
      &hit), hit);
}

int scan_member(int entity_id, Hit& hit) {
  hit.entity_id = entity_id;
  return scan_told(YrlViewRecordsVisit(
      [](const char* view_name, const YrlViewData& record, void* data) {
        auto* h = static_cast<Hit*>(data);
        for (int i = 0; i < record.member_count; ++i) {
          YrlSlotName slot_name;
          int id = 0;
          // A member slot whose name cannot exist, or that is not there, holds no one; one
          // the host would not read may hold it.
          if (YrlSlotNameBuild(slot_name, "%s_%d", view_name, i) != VYN_TK_NO_ERROR) break;
          const int read = YrlViewIntegerRetrieve(slot_name, &id);
          if (read != VYN_TK_NO_ERROR) {
            if (read != VYN_TK_E_NOT_FOUND && read != YRL_SLOT_WRONG_TYPE && h->unread == VYN_TK_NO_ERROR)
              h->unread = read;
            continue;
          }
          if (id == h->entity_id) return hit_take(view_name, record, h);
        }
        return 0;
      },
      &hit), hit);
}

// Type of the view with that group id; 0 when there is none.
int group_type(int group_id) {
  Hit hit;
  scan_group_id(group_id, hit);
  return hit.found ? hit.record.view_type : 0;
}

}  // namespace

// ---- Identity and names -----------------------------------------------------------------

void YrlOrthoViewPointToModel(const YrlOrthoView* view, const double* p, const double* r, double d, double* out) {
  out[view->x_axis] = view->x_sense * (p[0] - r[0]);
  out[view->y_axis] = view->y_sense * (p[1] - r[1]);
  out[view->depth_axis] = d;
}

void YrlOrthoViewFrameSenses(const YrlOrthoView* view, double* senses) {
  const YrlOrthoView& frame = yrl_ortho_views[view->frame_id - 1];
  senses[0] = view->x_sense * frame.x_sense;
  senses[1] = view->y_sense * frame.y_sense;
}

const YrlOrthoView* YrlOrthoViewOfName(const char* name) {
  int id = 0;
  YrlViewNameIdGet(name, &id);
  return id >= 1 ? &yrl_ortho_views[id - 1] : nullptr;
}

// As the group predicates have it: the view's own name first, then a detail view's
// parent's.
const YrlOrthoView* YrlOrthoViewGet(int group_id) {
  Hit hit;
  scan_group_id(group_id, hit);
  if (!hit.found) return nullptr;
  if (const YrlOrthoView* own = YrlOrthoViewOfName(hit.found_name)) return own;
  if (hit.record.view_type != YRL_VIEW_DETAIL) return nullptr;
  char parent[YRL_VIEW_NAME_SIZE] = "";
  if (YrlViewParentViewNameGet(hit.found_name, parent) != VYN_TK_NO_ERROR || parent[0] == '\0') return nullptr;
  return YrlOrthoViewOfName(parent);
}

int YrlViewNameIdGet(const char* name, int* id) {
  int found = 0;
  for (const YrlViewIdName& row : yrl_view_id_list)
    if (name && std::strcmp(name, row.name) == 0) found = row.id;
  if (id) *id = found;
  return VYN_TK_NO_ERROR;
}

int YrlViewSetupViewnameGetFromGroupId(int group_id, char* name, int* type) {
  Hit hit;
  int status = scan_group_id(group_id, hit);
  if (hit.found) {
    if (name) name_copy(name, hit.found_name);
    if (type) *type = hit.record.view_type;
  }
  return status;
}

int YrlViewIdNameGet(int group_id, char* name) {
  YrlViewSetupViewnameGetFromGroupId(group_id, name, nullptr);
  return VYN_TK_NO_ERROR;
}

int YrlViewSetupGroupIdFromNameGet(const char* name, int* group_id, int* type) {
  if (!name) return VYN_TK_BAD_INPUTS;
  Hit hit;
  int status = scan_name(name, hit);
  if (hit.found) {
    if (group_id) *group_id = hit.record.group_id;
    if (type) *type = hit.record.view_type;
  }
  return status;
}

int YrlViewNameTypeGet(const char* name, int* type) {
  if (type) *type = 0;
  if (!name || name[0] == '\0') return VYN_TK_E_NOT_FOUND;
  Hit hit;
  scan_name(name, hit);
  if (!hit.found) return VYN_TK_E_NOT_FOUND;
  if (type) *type = hit.record.view_type;
  return VYN_TK_NO_ERROR;
}

int YrlViewIdTypeMatches(int group_id, int type) { return group_type(group_id) == type ? 1 : 0; }

int YrlViewIdNameMatches(int group_id, const char* name) {
  if (!name) return 0;
  Hit hit;
  scan_group_id(group_id, hit);
  return hit.found && std::strcmp(hit.found_name, name) == 0 ? 1 : 0;
}

int YrlViewParentViewNameGet(const char* view_name, char* parent_name) {
  if (!view_name || !parent_name) return VYN_TK_E_NOT_FOUND;
  YrlViewData record;
  if (int read = YrlViewRecordRead(view_name, &record)) {
    Hit none;
    return scan_told(read, none) == VYN_TK_E_NOT_FOUND ? VYN_TK_E_NOT_FOUND : read;
  }
  if (record.position_id < 1) return VYN_TK_E_NOT_FOUND;
  Hit hit;
  int status = scan_member(record.position_id, hit);
  if (hit.found) name_copy(parent_name, hit.found_name);
  return status;
}

int YrlViewParentNameMatches(int group_id, const char* name) {
  if (!name) return 0;
  Hit hit;
  scan_group_id(group_id, hit);
  if (!hit.found || hit.record.view_type != YRL_VIEW_DETAIL) return 0;
  char parent[YRL_VIEW_NAME_SIZE] = "";
  if (YrlViewParentViewNameGet(hit.found_name, parent) != VYN_TK_NO_ERROR) return 0;
  // A detail view without a parent matches no name, not even "".
  return parent[0] != '\0' && std::strcmp(parent, name) == 0 ? 1 : 0;
}

// ---- Predicates by group id -------------------------------------------------------------

int IsYrlViewTypeSection(int group_id) { return YrlViewIdTypeMatches(group_id, YRL_VIEW_SECTION); }
int IsYrlViewTypeAuxilary(int group_id) { return YrlViewIdTypeMatches(group_id, YRL_VIEW_AUXILIARY); }
int IsYrlViewTypeDetail(int group_id) { return YrlViewIdTypeMatches(group_id, YRL_VIEW_DETAIL); }
int IsYrlViewTypeNonOrtho(int group_id) {
  return IsYrlViewTypeAuxilary(group_id) ? 1 : IsYrlViewTypeSection(group_id);
}

// For each orthographic name X: the view is X, the view is a detail view cut from X, or
// either.
#define YRL_VIEW_NAME_PREDICATES(Suffix, NAME)                                                   \
  int IsYrlViewName##Suffix(int group_id) { return YrlViewIdNameMatches(group_id, NAME); }       \
  int IsYrlViewParent##Suffix(int group_id) { return YrlViewParentNameMatches(group_id, NAME); } \
  int IsYrlViewGroup##Suffix(int group_id) {                                                     \
    return IsYrlViewName##Suffix(group_id) ? 1 : IsYrlViewParent##Suffix(group_id);              \
  }
YRL_VIEW_NAME_PREDICATES(Top, "TOP")
YRL_VIEW_NAME_PREDICATES(Front, "FRONT")
YRL_VIEW_NAME_PREDICATES(Right, "RIGHT")
YRL_VIEW_NAME_PREDICATES(Bottom, "BOTTOM")
YRL_VIEW_NAME_PREDICATES(Rear, "REAR")
YRL_VIEW_NAME_PREDICATES(Left, "LEFT")
#undef YRL_VIEW_NAME_PREDICATES

// Opposite views share a viewing axis.
#define YRL_VIEW_PAIR_PREDICATES(Pair, First, Second)                                \
  int IsYrlViewName##Pair(int group_id) {                                            \
    return IsYrlViewName##First(group_id) ? 1 : IsYrlViewName##Second(group_id);     \
  }                                                                                  \
  int IsYrlViewParent##Pair(int group_id) {                                          \
    return IsYrlViewParent##First(group_id) ? 1 : IsYrlViewParent##Second(group_id); \
  }                                                                                  \
  int IsYrlViewGroup##Pair(int group_id) {                                           \
    return IsYrlViewName##Pair(group_id) ? 1 : IsYrlViewParent##Pair(group_id);      \
  }
YRL_VIEW_PAIR_PREDICATES(TopBot, Top, Bottom)
YRL_VIEW_PAIR_PREDICATES(FrontRear, Front, Rear)
YRL_VIEW_PAIR_PREDICATES(RightLeft, Right, Left)
#undef YRL_VIEW_PAIR_PREDICATES

// ---- Membership -------------------------------------------------------------------------

int YrlViewSetupViewnameGet(int entity_id, char* name, int* group_id, int* type) {
  Hit hit;
  int status = scan_member(entity_id, hit);
  if (hit.found) {
    if (name) name_copy(name, hit.found_name);
    if (group_id) *group_id = hit.record.group_id;
    if (type) *type = hit.record.view_type;
  }
  return status;
}

int YrlViewSetupIdGetBySelection(VynSelection selection, int* group_id) {
  if (group_id) *group_id = -1;
  VynModelitem item;
  if (int status = VynSelectionModelitemGet(selection, &item)) return status;
  return YrlViewSetupViewnameGet(item.id, nullptr, group_id, nullptr);
}

int YrlViewSetupNameGetBySelection(VynSelection selection, char* name) {
  if (name) name[0] = '\0';
  VynModelitem item;
  if (int status = VynSelectionModelitemGet(selection, &item)) return status;
  return YrlViewSetupViewnameGet(item.id, name, nullptr, nullptr);
}

int YrlViewSetupIdTypeGetBySelection(VynSelection selection, int* type, char* name) {
  if (type) *type = -1;
  VynModelitem item;
  if (int status = VynSelectionModelitemGet(selection, &item)) return status;
  return YrlViewSetupViewnameGet(item.id, name, nullptr, type);
}

// ---- Group ids --------------------------------------------------------------------------

int YrlViewGroupIdNextGet(int* group_id) {
  int next = YRL_FIRST_NEW_GROUP_ID;
  // Only a drawing without the counter starts at the first id: one whose counter cannot
  // be read might hand out a deleted view's id again.
  int status = YrlViewIntegerRetrieve("YRL_V_GROUPID", &next);
  if (status == VYN_TK_E_NOT_FOUND) next = YRL_FIRST_NEW_GROUP_ID;
  else if (status != VYN_TK_NO_ERROR) return status;
  // A sound counter lies above every id handed out: one that does not (a drawing edited
  // by hand, or a counter that could not be stored) would hand out an orthographic
  // view's id or a declared view's again.
  if (next < YRL_FIRST_NEW_GROUP_ID) next = YRL_FIRST_NEW_GROUP_ID;
  status = YrlViewRecordsVisit(
      [](const char*, const YrlViewData& record, void* data) {
        int* above = static_cast<int*>(data);
        if (record.group_id >= *above) *above = record.group_id == INT_MAX ? INT_MAX : record.group_id + 1;
        return 0;
      },
      &next);
  if (status != VYN_TK_NO_ERROR) return status;  // an unseen view may hold the id
  if (next == INT_MAX) return VYN_TK_GENERAL_ERROR;  // no id is left to count on from
  if (group_id) *group_id = next;
  return VYN_TK_NO_ERROR;
}

int YRLGetNewViewGroupID(int* group_id) {
  int next = 0;
  if (int status = YrlViewGroupIdNextGet(&next)) return status;
  if (group_id) *group_id = next;
  return YrlViewIntegerSave("YRL_V_GROUPID", next + 1);
}

// ---- Reference points -------------------------------------------------------------------

namespace {

// The row whose corner a view of that name takes, the name compared without regard to
// case; null for a view that keeps its first member's corner.
const YrlOrthoView* reference_corner_view(const char* view_name) {
  if (!view_name) return nullptr;
  for (const YrlViewIdName& row : yrl_view_id_list)
    if (VynUtilStrcmp(view_name, row.name) == 0) return &yrl_ortho_views[row.id - 1];
  return nullptr;
}

double smaller(double a, double b) { return b < a ? b : a; }
double larger(double a, double b) { return b > a ? b : a; }

}  // namespace

void YrlFindReferencePointofView(int first, const char* view_name, const double* outline, double* ref_point,
                                 double* bounds) {
  const double* min = outline;
  const double* max = outline + 3;
  if (first) {
    ref_point[0] = min[0];
    ref_point[1] = min[1];
    bounds[0] = min[0];
    bounds[1] = min[1];
    bounds[2] = 0.0;
    bounds[3] = max[0];
    bounds[4] = max[1];
    bounds[5] = 0.0;
  } else {
    bounds[0] = smaller(smaller(bounds[0], min[0]), max[0]);
    bounds[1] = smaller(smaller(bounds[1], min[1]), max[1]);
    bounds[3] = larger(larger(bounds[3], min[0]), max[0]);
    bounds[4] = larger(larger(bounds[4], min[1]), max[1]);
  }
  // A named view's corner is the corner of the box of all its members so far, whatever
  // the order they were picked in: a round view's first member (a circle) has no corner
  // of the view. Other views keep their first member's lower-left corner.
  if (const YrlOrthoView* corner = reference_corner_view(view_name)) {
    ref_point[0] = corner->ref_max_x ? bounds[3] : bounds[0];
    ref_point[1] = corner->ref_max_y ? bounds[4] : bounds[1];
  }
}

namespace {

// The outline of a draft entity {min x, y, z, max x, y, z} (z 0); with font, its font
// and in *font_read the status of reading that (a font not read is solid).
int entity_outline(VynModelitem item, double* outline, int* font = nullptr, int* font_read = nullptr) {
  VynDtlentitydata data = nullptr;
  if (int status = VynDtlentityDataGet(&item, nullptr, &data)) return status;
  VynCurvedata* curve = nullptr;
  ViewOutline box;
  int status = VynDtlentitydataCurveGet(data, &curve);
  if (status == VYN_TK_NO_ERROR) status = GetEntityOutline(curve, &box);
  if (font != nullptr && font_read != nullptr) *font_read = YrlDtlentitydataFontGet(data, font);
  VynDtlentitydataFree(data);
  if (status != VYN_TK_NO_ERROR) return status;
  const double read[6] = {box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]};
  std::memcpy(outline, read, sizeof read);
  return VYN_TK_NO_ERROR;
}

}  // namespace

int YrlReferencePointGet(int first, const char* view_name, VynSelection selection, double* ref_point,
                         double* bounds) {
  if (!ref_point || !bounds) return VYN_TK_BAD_INPUTS;
  VynModelitem item;
  if (int status = VynSelectionModelitemGet(selection, &item)) return status;
  double outline[6];
  if (int status = entity_outline(item, outline)) return status;
  YrlFindReferencePointofView(first, view_name, outline, ref_point, bounds);
  return VYN_TK_NO_ERROR;
}

int YrlViewOutlineGet(const char* view_name, double* outline) {
  if (!view_name || !outline) return VYN_TK_BAD_INPUTS;
  // A record that is not there has no outline; one the host would not read hands on its
  // status.
  YrlViewData record;
  if (int status = YrlViewDataReadMembers(view_name, &record)) return status;
  VynMdl drawing = nullptr;
  VynMdlCurrentGet(&drawing);
  // Two boxes: of the edges, and of everything (for a view of annotations alone).
  double boxes[2][6];
  bool found[2] = {false, false};
  bool unread_told = false;
  for (int i = 0; i < record.member_count; ++i) {
    YrlSlotName slot_name;
    int id = 0;
    if (YrlSlotNameBuild(slot_name, "%s_%d", view_name, i) != VYN_TK_NO_ERROR) break;
    double box[6];
    int font = YRL_FONT_SOLID, font_read = VYN_TK_NO_ERROR;
    int status = YrlViewIntegerRetrieve(slot_name, &id);
    if (status == VYN_TK_NO_ERROR)
      status = entity_outline(VynModelitem{YRL_DRAFT_ENTITY_TYPE, id, drawing}, box, &font, &font_read);
    // A member gone from the drawing has no outline to give. One the host will not read
    // leaves the outline unknown: a box without it could place a section off, unsaid.
    if (status == VYN_TK_E_NOT_FOUND) continue;
    if (status != VYN_TK_NO_ERROR) {
      VynMessageDisplay(YrlMsgFile, "YRL_VIEW_OUTLINE_UNREAD", view_name, &i, &status);
      return status;
    }
    // A member whose font the host will not tell counts as an edge, as one of an unknown
    // font does; the user is told once that the outline may hold a centre line.
    if (font_read != VYN_TK_NO_ERROR && !unread_told) {
      VynMessageDisplay(YrlMsgFile, "YRL_VIEW_OUTLINE_FONT_UNREAD", view_name, &id, &font_read);
      unread_told = true;
    }
    const bool edge = !IsYrlFontAnnotation(font);
    for (int k = edge ? 0 : 1; k < 2; ++k) {
      for (int c = 0; c < 3; ++c) {
        boxes[k][c] = found[k] && boxes[k][c] < box[c] ? boxes[k][c] : box[c];
        boxes[k][c + 3] = found[k] && boxes[k][c + 3] > box[c + 3] ? boxes[k][c + 3] : box[c + 3];
      }
      found[k] = true;
    }
  }
  if (!found[1]) return VYN_TK_E_NOT_FOUND;
  std::memcpy(outline, boxes[found[0] ? 0 : 1], sizeof boxes[0]);
  return VYN_TK_NO_ERROR;
}

int YrlViewNameRefPointGet(const char* view_name, double* point) {
  if (!view_name || !point) return VYN_TK_BAD_INPUTS;
  YrlViewData record;
  // A record the host would not read is handed on: taken for no view, it would place the
  // part at the sheet's origin.
  if (int status = YrlViewRecordRead(view_name, &record)) return status;
  if (record.view_type == YRL_VIEW_SECTION || record.view_type == YRL_VIEW_AUXILIARY)
    std::memcpy(point, record.vpr_point, sizeof record.vpr_point);
  else if (record.member_count != 0)
    std::memcpy(point, record.ref_point, sizeof record.ref_point);
  else
    std::memset(point, 0, sizeof record.ref_point);  // a view without members has no point
  return VYN_TK_NO_ERROR;
}

namespace {

// The end of a detail view's position line that stands for the end of its view-reference
// line the user picked (point): the two lines are parallel, and their ends pair by the
// lines' directions, not by where each pick fell (a pick without a point takes each
// line's own first end: opposite ends of lines drawn opposite ways). A record without
// both lines keeps its stored position point; a line the host will not read gives its
// status.
int detail_position_paired(const char* name, const double* point, double* position) {
  YrlViewData record{};
  int status = YrlViewDataRead(name, &record);
  if (status != VYN_TK_NO_ERROR || record.vpr_id < 1 || record.position_id < 1) return status;
  VynMdl drawing = nullptr;
  VynMdlCurrentGet(&drawing);
  VynDtlentity vpr{YRL_DRAFT_ENTITY_TYPE, record.vpr_id, drawing};
  VynDtlentity line{YRL_DRAFT_ENTITY_TYPE, record.position_id, drawing};
  double v[2][3], p[2][3];
  status = YrlGetEndPointsFromEntity(&vpr, v[0], v[1]);
  if (status == VYN_TK_NO_ERROR) status = YrlGetEndPointsFromEntity(&line, p[0], p[1]);
  if (status != VYN_TK_NO_ERROR) return status;
  const int picked =
      std::hypot(v[0][0] - point[0], v[0][1] - point[1]) <= std::hypot(v[1][0] - point[0], v[1][1] - point[1]) ? 0 : 1;
  const double run[2] = {v[1 - picked][0] - v[picked][0], v[1 - picked][1] - v[picked][1]};
  const int end = (p[1][0] - p[0][0]) * run[0] + (p[1][1] - p[0][1]) * run[1] >= 0 ? 0 : 1;
  std::memcpy(position, p[end], sizeof p[end]);
  return VYN_TK_NO_ERROR;
}

}  // namespace

// A detail view is drawn away from its parent at its own scale: its point is carried to
// the parent through the position line, point + s * (parent reference - position).
int YrlViewIdRefPointGet(int group_id, double* point) {
  if (!point) return VYN_TK_BAD_INPUTS;
  char name[YRL_VIEW_NAME_SIZE] = "";
  int type = 0;
  YrlViewSetupViewnameGetFromGroupId(group_id, name, &type);
  int status = YrlViewNameRefPointGet(name, point);
  if (status != VYN_TK_NO_ERROR || type != YRL_VIEW_DETAIL) return status;

  // The view's scale and position point the host would not read are handed on: taken as
  // 1 and the origin, they would carry the point elsewhere without a word.
  double scale = 1.0;
  double own_point[3];
  double own_bounds[6];
  if (int failed = YrlViewDataGet(name, &scale, own_point, own_bounds, 0)) return failed;
  scale = YrlViewScaleUsable(scale);
  double position[3] = {0.0, 0.0, 0.0};
  if (int failed = YrlSectionViewDataGet(name, point, position, nullptr)) return failed;
  if (int failed = detail_position_paired(name, point, position)) return failed;

  char parent[YRL_VIEW_NAME_SIZE] = "";
  double parent_point[3] = {0.0, 0.0, 0.0};
  double parent_bounds[6];
  YrlViewParentViewNameGet(name, parent);
  // Without a readable parent there is nothing to carry the point to; it stays the
  // detail view's own and the failure is returned.
  status = YrlViewDataGet(parent, nullptr, parent_point, parent_bounds, 0);
  if (status != VYN_TK_NO_ERROR) return status;

  double screen_to_drawing[4][4];
  if (YrlGetScrToDrwMatrix(screen_to_drawing) == VYN_TK_NO_ERROR) {
    double inverse[4][4];
    if (VynUtilMatrixInvert(screen_to_drawing, inverse) != 1) return VYN_TK_GENERAL_ERROR;
    double carried[3];
    std::memcpy(carried, point, sizeof carried);
    VynUtilPointTrans(inverse, carried, point);
    std::memcpy(carried, position, sizeof carried);
    VynUtilPointTrans(inverse, carried, position);
  }
  double shift[3];
  VynUtilVectorDiff(parent_point, position, shift);
  VynUtilVectorScale(scale, shift, shift);
  double moved[3];
  VynUtilVectorSum(point, shift, moved);
  std::memcpy(point, moved, sizeof moved);
  return VYN_TK_NO_ERROR;
}

int YrlViewOriginShiftGet(int group_id, double* shift) {
  if (!shift) return VYN_TK_BAD_INPUTS;
  shift[0] = shift[1] = shift[2] = 0.0;
  const YrlOrthoView* view = YrlOrthoViewGet(group_id);
  if (!view) return VYN_TK_NO_ERROR;
  // The origin's image takes the larger sheet x where the model's x falls with it, and
  // likewise for y.
  const int origin_max_x = view->x_sense < 0 ? 1 : 0, origin_max_y = view->y_sense < 0 ? 1 : 0;
  if (origin_max_x == view->ref_max_x && origin_max_y == view->ref_max_y) return VYN_TK_NO_ERROR;
  double outline[6];
  if (int status = YrlViewOutlineGet(yrl_view_id_list[view->id - 1].name, outline)) return status;
  double scale = 1.0;
  if (IsYrlViewTypeDetail(group_id)) {
    if (YrlViewIdScaleGet(group_id, &scale) != VYN_TK_NO_ERROR) scale = 1.0;
    scale = YrlViewScaleUsable(scale);
  }
  shift[0] = (origin_max_x - view->ref_max_x) * (outline[3] - outline[0]) * scale;
  shift[1] = (origin_max_y - view->ref_max_y) * (outline[4] - outline[1]) * scale;
  return VYN_TK_NO_ERROR;
}

int IsYrlScaleUsable(double scale) { return scale >= YRL_SCALE_MIN && scale <= YRL_SCALE_MAX ? 1 : 0; }

namespace {

// What was refused, the usable scales and the advice, told as an error.
void scale_refusal_tell(const char* refused, const char* advice) {
  const bool advised = advice && advice[0];
  YrlErrorTell("%s: a scale must be from %g to %g (1:1000 to 1000:1).%s%s", refused, YRL_SCALE_MIN, YRL_SCALE_MAX,
               advised ? " " : "", advised ? advice : "");
}

}  // namespace

void YrlScaleRefusedTell(const char* what, double scale, const char* advice) {
  char refused[160];
  std::snprintf(refused, sizeof refused, "%s %g is not usable", what, scale);
  scale_refusal_tell(refused, advice);
}

void YrlScaleNotNumberTell(const char* advice) { scale_refusal_tell("The scale typed is not a number", advice); }

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The number that is the whole of [from, to), blanks around it aside, in the C locale's
// form whatever locale the host set; false when there is none.
bool number_read(const char* from, const char* to, double* value) {
  while (from < to && is_blank(*from)) ++from;
  while (to > from && is_blank(to[-1])) --to;
  if (to - from > 1 && *from == '+' && from[1] != '-') ++from;
  double v = 0;
  const std::from_chars_result read = std::from_chars(from, to, v);
  if (from == to || read.ec != std::errc() || read.ptr != to) return false;
  *value = v;
  return true;
}

}  // namespace

int YrlScaleTextRead(const char* text, double* scale) {
  if (text == nullptr || scale == nullptr) return 0;
  const char* end = text + std::strlen(text);
  const char* colon = std::strchr(text, ':');
  double value = 0, a = 0, b = 0;
  if (colon == nullptr) {
    if (!number_read(text, end, &value)) return 0;
  } else {
    // Both sides positive numbers (a third side is no number): a ratio of a zero or
    // negative side is no scale, nor one whose quotient a double cannot hold.
    if (!number_read(text, colon, &a) || !number_read(colon + 1, end, &b) || !(a > 0) || !(b > 0)) return 0;
    value = a / b;
    if (!std::isfinite(value) || !(value > 0)) return 0;
  }
  *scale = value;
  return 1;
}

int YrlScalePanelRead(const char* dialog, const char* panel, double* scale) {
  double value = 0;
  int status = VynUIInputpanelDoubleGet(dialog, panel, &value);
  // Text that is no number may be a ratio.
  if (status == VYN_TK_INVALID_TYPE) {
    char* text = nullptr;
    const int read = VynUIInputpanelStringGet(dialog, panel, &text);
    if (read != VYN_TK_NO_ERROR) {
      status = read;
    } else if (YrlScaleTextRead(text, &value)) {
      status = VYN_TK_NO_ERROR;
    }
    if (text != nullptr) VynStringFree(text);
  }
  if (status == VYN_TK_NO_ERROR) *scale = value;
  return status;
}

void YrlScaleRatioText(double scale, char* text, int size) {
  if (scale >= 1) std::snprintf(text, static_cast<std::size_t>(size), "%g:1", scale);
  else std::snprintf(text, static_cast<std::size_t>(size), "1:%g", 1 / scale);
}

double YrlViewScaleUsable(double stored) { return IsYrlScaleUsable(stored) ? stored : 1.0; }

int YrlViewIdScaleGet(int group_id, double* scale) {
  Hit hit;
  scan_group_id(group_id, hit);
  if (!hit.found) return VYN_TK_GENERAL_ERROR;
  if (scale) *scale = hit.record.scale;
  return VYN_TK_NO_ERROR;
}

int YrlViewNameCentrePointGet(const char* view_name, double* scale, double* point) {
  if (!point) return VYN_TK_BAD_INPUTS;
  double ref_point[3];
  double bounds[6];
  int status = YrlViewDataGet(view_name, scale, ref_point, bounds, 0);
  if (status != VYN_TK_NO_ERROR) return status;
  point[0] = bounds[0] + (bounds[3] - bounds[0]) / 2;
  point[1] = bounds[1] + (bounds[4] - bounds[1]) / 2;
  point[2] = 0.0;
  return VYN_TK_NO_ERROR;
}
