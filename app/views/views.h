// Named views: the views the user declares in a drawing, each a stored record of class
// "Y_V" (app/views/viewdata.h) named by the view, with its member draft entities. Their
// identity (kind, name, group id, parent), the predicates the application asks about a
// view, new group ids, membership lookups and reference points.
//
// Functions return a status (0 success, host statuses passed up, -4 a missing record or
// entity) unless said otherwise; predicates return 1 or 0. Nothing is cached: every lookup
// walks the stored records in the host's listing order and stops at the first hit.
#pragma once

#include "toolkit/api/app_api.h"
#include "toolkit/tkbase.h"

// View kinds (the record's view type).
inline constexpr int YRL_VIEW_ORTHO = 1;
inline constexpr int YRL_VIEW_SECTION = 2;
inline constexpr int YRL_VIEW_AUXILIARY = 3;
inline constexpr int YRL_VIEW_DETAIL = 4;
// The group id handed out first when the drawing has no counter slot yet.
inline constexpr int YRL_FIRST_NEW_GROUP_ID = 10;

// The six orthographic view names and their ids (1 TOP .. 6 LEFT).
struct YrlViewIdName {
  int id;
  char name[32];
};
extern const YrlViewIdName yrl_view_id_list[6];

// How an orthographic view shows the part, as a drafter reads it: its image is the same
// in first and third angle, only its place on the sheet differs. Model axes are 0 x, 1 y,
// 2 z (x to the right in FRONT, y up, z towards FRONT's viewer); the part's origin is its
// lower, left, back corner, so its image is the view's corner where both sheet axes reach
// their smallest model coordinates.
struct YrlOrthoView {
  int id;            // the view's id in yrl_view_id_list
  int x_axis;        // the model axis the sheet's x runs along in the view
  int x_sense;       // +1 when the model coordinate grows with sheet x, -1 when it falls
  int y_axis;        // the same for the sheet's y
  int y_sense;
  int depth_axis;    // the axis the view looks along: the normal of its datum plane
  int frame_id;      // the view whose datum plane's sketch frame a plane of this view takes
  // The corner of the view's outline its stored reference point takes when the view is
  // picked (1: the larger x, or y; 0: the smaller). Drawings keep it; where it is not the
  // origin's image (REAR's upper left, x largest and y largest), the view's outline
  // gives the origin.
  int ref_max_x;
  int ref_max_y;
};
extern const YrlOrthoView yrl_ortho_views[6];

// A point p of the view (model units) as a point of the part: its offset from the origin's
// image r along the sheet's axes, and the depth d along the view's own axis.
void YrlOrthoViewPointToModel(const YrlOrthoView* view, const double* p, const double* r, double d, double* out);
// The senses (+1 or -1) by which a view's sheet x and y offsets become those of the
// sketch frame of a plane the view shows flat: the frame of the group's first view (TOP,
// FRONT or RIGHT), whose sheet axes the view shares, one the other way round in the
// opposite view (BOTTOM, REAR, LEFT).
void YrlOrthoViewFrameSenses(const YrlOrthoView* view, double* senses);
// The row of an orthographic view name (exact, case-sensitive); null for any other.
const YrlOrthoView* YrlOrthoViewOfName(const char* name);
// The row that maps a view's points into the part: its own for an orthographic view, its
// parent's for a detail view cut from one; null for any other view, or one not found.
const YrlOrthoView* YrlOrthoViewGet(int group_id);

// ---- Identity and names -----------------------------------------------------------------

// id of an orthographic name (exact, case-sensitive), 0 for any other; always 0.
int YrlViewNameIdGet(const char* name, int* id);
// Name of the view with that group id; returns 0.
int YrlViewIdNameGet(int group_id, char* name);
// The scan by group id; outputs untouched when no record has it.
int YrlViewSetupViewnameGetFromGroupId(int group_id, char* name, int* type);
// The record whose name equals name; outputs untouched when none.
int YrlViewSetupGroupIdFromNameGet(const char* name, int* group_id, int* type);
// Type of the named record (0 first); -4 for an empty name or a missing record.
int YrlViewNameTypeGet(const char* name, int* type);
int YrlViewIdTypeMatches(int group_id, int type);
int YrlViewIdNameMatches(int group_id, const char* name);
// Parent of a detail view into parent_name; -4 for a missing record, a position entity
// id below 1 or a null out-pointer; 0 with parent_name as preset when the position
// entity lies in no view.
int YrlViewParentViewNameGet(const char* view_name, char* parent_name);
int YrlViewParentNameMatches(int group_id, const char* name);

// ---- Predicates by group id -------------------------------------------------------------

int IsYrlViewTypeSection(int group_id);
int IsYrlViewTypeAuxilary(int group_id);
int IsYrlViewTypeDetail(int group_id);
int IsYrlViewTypeNonOrtho(int group_id);  // section or auxiliary, not detail

int IsYrlViewNameTop(int group_id);
int IsYrlViewNameFront(int group_id);
int IsYrlViewNameRight(int group_id);
int IsYrlViewNameBottom(int group_id);
int IsYrlViewNameRear(int group_id);
int IsYrlViewNameLeft(int group_id);

int IsYrlViewParentTop(int group_id);
int IsYrlViewParentFront(int group_id);
int IsYrlViewParentRight(int group_id);
int IsYrlViewParentBottom(int group_id);
int IsYrlViewParentRear(int group_id);
int IsYrlViewParentLeft(int group_id);

int IsYrlViewGroupTop(int group_id);
int IsYrlViewGroupFront(int group_id);
int IsYrlViewGroupRight(int group_id);
int IsYrlViewGroupBottom(int group_id);
int IsYrlViewGroupRear(int group_id);
int IsYrlViewGroupLeft(int group_id);

int IsYrlViewNameTopBot(int group_id);
int IsYrlViewNameFrontRear(int group_id);
int IsYrlViewNameRightLeft(int group_id);
int IsYrlViewParentTopBot(int group_id);
int IsYrlViewParentFrontRear(int group_id);
int IsYrlViewParentRightLeft(int group_id);
int IsYrlViewGroupTopBot(int group_id);
int IsYrlViewGroupFrontRear(int group_id);
int IsYrlViewGroupRightLeft(int group_id);

// ---- Membership -------------------------------------------------------------------------

// The view that holds the draft entity as a member; outputs untouched when none.
int YrlViewSetupViewnameGet(int entity_id, char* name, int* group_id, int* type);
// Group id of the view holding the selected entity; -1 first (in no view).
int YrlViewSetupIdGetBySelection(VynSelection selection, int* group_id);
// Its name; "" first.
int YrlViewSetupNameGetBySelection(VynSelection selection, char* name);
// Its type (-1 first) and name.
int YrlViewSetupIdTypeGetBySelection(VynSelection selection, int* type, char* name);

// ---- Group ids --------------------------------------------------------------------------

// The group id a new view would get now (10 when the drawing has no counter, and never
// below 10 or at a declared view's id, whatever a damaged counter holds), nothing stored:
// -1 when no id is left, the host's status when the counter or a view cannot be read.
int YrlViewGroupIdNextGet(int* group_id);
// Hands out that id: stores it + 1 as the counter and returns the status of that store
// (or YrlViewGroupIdNextGet's failure, nothing stored).
int YRLGetNewViewGroupID(int* group_id);

// ---- Reference points and scale (points are three doubles, bounds six) ------------------

// Folds one picked draft entity into a view's reference point and bounds while the view
// is created; first is 1 for the first entity only.
int YrlReferencePointGet(int first, const char* view_name, VynSelection selection, double* ref_point,
                         double* bounds);
// The fold itself on an entity's outline {min x, y, z, max x, y, z}.
void YrlFindReferencePointofView(int first, const char* view_name, const double* outline, double* ref_point,
                                 double* bounds);
// The outline of a view's drawing {min x, y, z, max x, y, z} (drawing coordinates, z 0):
// the box of its members, leaving out those drawn in a centre-line or phantom font
// (annotations that reach past the view's edges), unless the view holds nothing else. A
// member whose font cannot be read counts as an edge, and the user is told; a member gone
// from the drawing is passed over, and one the host will not read fails the outline with
// the host's status, told to the user. The host's status for a record it would not read
// too; -4 for a view without a record or without a member whose outline can be had, -2
// without a name or an outline to fill.
int YrlViewOutlineGet(const char* view_name, double* outline);
// The stored reference point (the view-reference point for section and auxiliary views);
// -4 when the record is missing.
int YrlViewNameRefPointGet(const char* view_name, double* point);
// The reference point by group id, carried to the parent for a detail view.
int YrlViewIdRefPointGet(int group_id, double* point);
// The step (drawing units, z 0) from a view's reference point to the image of the part's
// origin: 0 but for a view whose stored corner is not the origin's image (REAR: its upper
// left, the origin's image its lower right), where the view's outline gives its width and
// height; a detail view takes its parent's step at the detail's scale. The outline's
// failure when it cannot be had (told to the user).
int YrlViewOriginShiftGet(int group_id, double* shift);
// The record's scale; -1 when the view's data cannot be read.
int YrlViewIdScaleGet(int group_id, double* scale);
// The scales a drawing or a view may be drawn at, from 1:1000 to 1000:1. Below, a sheet's
// thousand units would stand for more than the million units of the host's model-size
// box; above, the drawing's own tolerance (0.01) would stand for less than the sections'
// (1e-6). Typed, computed, stored or read, a scale outside is refused with a message.
constexpr double YRL_SCALE_MIN = 0.001;
constexpr double YRL_SCALE_MAX = 1000.0;
// 1 when scale lies within YRL_SCALE_MIN to YRL_SCALE_MAX (a finite number), else 0.
int IsYrlScaleUsable(double scale);
// Tells the user that the scale (what names it: "The scale", "The computed scale") is
// outside the usable ones, with advice.
void YrlScaleRefusedTell(const char* what, double scale, const char* advice);
// Tells the user that the text typed for a scale is not a number (or none a double
// holds), with the usable scales and the advice.
void YrlScaleNotNumberTell(const char* advice);
// A scale as typed: a number, or a ratio a:b of two positive finite numbers (blanks
// around each aside), as scales are written; 1 and the scale, or 0 when text is neither.
int YrlScaleTextRead(const char* text, double* scale);
// The scale typed in an input panel of dialog, read as YrlScaleTextRead reads it: 0,
// VYN_TK_INVALID_TYPE when the text is no scale, or the host's status when the panel
// cannot be read.
int YrlScalePanelRead(const char* dialog, const char* panel, double* scale);
// A scale as a ratio for the user, "1:5" or "4:1".
void YrlScaleRatioText(double scale, char* text, int size);
// The scale a view's drawing is read at: the stored one, or 1 (the sheet's) when it is
// not a usable one. View Setup never stores such a scale; the feature command refuses a
// drawing that holds one (YrlDrawInfoFill).
double YrlViewScaleUsable(double stored);
// Centre of the view's stored bounds (z 0) and its scale.
int YrlViewNameCentrePointGet(const char* view_name, double* scale, double* point);
