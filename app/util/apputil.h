// Application utilities: the active part, the part's default datum planes, the generic
// message dialogs, tolerant comparisons of doubles, 2-D and 3-D line functions, end points
// of drawing entities, the screen-to-drawing transform, the online help, the About dialog
// and the hidden end-points command.
#pragma once

#include "app/storage/storage.h"
#include "runtime/text/wide.h"
#include "toolkit/api/host_types.h"
#include "toolkit/tkbase.h"

// The host's model type codes of a part and a drawing.
inline constexpr int YRL_MDL_TYPE_PART = 2;
inline constexpr int YRL_MDL_TYPE_DRAWING = 4;

// ---- Application-wide state (reset for tests in apputil_testing.h) ---------------------

// The active part: whatever YrlActiveModelSet was last given; null until set.
extern VynMdl active_mdl;
// The current drawing sheet's screen-to-drawing transform and whether it is filled.
extern double scr_to_drw_matrix[4][4];
extern int ScrToDrwMatix_Set;

// ---- Records -------------------------------------------------------------------------

// Search modes of YrlDatumSearch.
enum : int {
  YRL_DATUM_SEARCH_BY_NAME = 1,
  YRL_DATUM_SEARCH_AT_POINT = 2,
};

// What a datum-plane search looks for and what it found.
struct YrlDatumSearch {
  int mode;             // YRL_DATUM_SEARCH_BY_NAME or YRL_DATUM_SEARCH_AT_POINT
  char name[32];        // the datum feature's name (by name)
  int found;            // 1 once a plane is found
  VynModelitem item;    // the found plane's first surface
  double point[3];      // a point on the wanted plane (at a point)
  double direction[3];  // the wanted plane's normal (at a point)
  int status;           // the host's refusal that stopped the search, else 0
};

// ---- Active part ---------------------------------------------------------------------

// Stores model's name in the current drawing's "ACTIVE_PART" slot and then makes it the
// active part (null: none, and nothing stored); the status of the name's read or store.
// A part whose name cannot be read or stored does not become active.
int YrlActiveModelSet(VynMdl model);
// 0 when a part is active, VYN_TK_E_NOT_FOUND when none is, else the failure of a look
// the host refused (whether a part is active is then unknown); writes the active part
// (null unless 0) when model is not null. A part that is not a model of the current
// drawing is not active there.
int YrlActiveModelGet(VynMdl* model);
// Bytes of the narrow model names the active-part functions hand out, terminator
// included: room for the narrow form of any model name the host keeps (a VynName),
// however many bytes each of its characters takes in the session's encoding.
inline constexpr int YRL_MODEL_NAME_SIZE =
    static_cast<int>(vek::wstostr_room(sizeof(VynName) / sizeof(VynWchar) - 1));

// The active part's name (name holds YRL_MODEL_NAME_SIZE chars), "" when none is active
// (in the current drawing) or its name cannot be read; nothing for a null name.
void YrlActiveModelNameGet(char* name);
// The active part as set and the name the current drawing keeps for it, taken before an
// operation that may change them (New Part) and put back when that operation fails.
struct YrlActivePartSnapshot {
  VynMdl part;                       // the active part as set, of whichever drawing
  int stored;                        // the read status of the "ACTIVE_PART" slot
  char name[YRL_STORE_STRING_SIZE];  // the slot's name when stored is 0
};
void YrlActivePartSnapshotTake(YrlActivePartSnapshot* snapshot);
// Sets the active part back and writes the kept name back (or deletes the slot the
// drawing did not have); a name that could not be read is written as the name of the
// part active again (or the slot deleted when none is active here). The status of that
// write.
int YrlActivePartSnapshotRestore(const YrlActivePartSnapshot* snapshot);
// Makes the first part model in session of that name (exact) active, or none when no
// part has it; stops at the first host failure and returns it.
int YrlActiveModelNameSet(const char* name);
// Applies the active part name stored in the current drawing again; the read's status.
// Only a drawing keeps the name: with another current model (a part that was retrieved
// and made current) nothing is registered or read, and -4 (VYN_TK_E_NOT_FOUND) is
// returned.
int YrlActiveModelNameRetrieve(VynMdl model);
// The model-retrieve notification (set by YrlNotificationsSet, app/menus/app_menus.h):
// YrlActiveModelNameRetrieve (model).
int YrlModelRetrievePostActions(VynMdl model);
// Whether the current model is a drawing (host model type 4).
bool YrlCurrentModelIsDrawing();
// 1 when the part has a feature of host type 0 or 917, else 0; -1 when its features or
// a feature's type could not be read.
int YrlPartHasFirstFeat(VynSolid part);
VynError YrlPartHasFirstFeatAction(VynFeature* feature, VynError filter_status, void* app_data);
// Whether a part model of that name (compared lower-cased) is in session: flag 1 and 0,
// or flag 0 and -1.
int YrlCheckModelinMemory(const VynWchar* name, int* flag);
// The same look, telling a session the host would not list from one without that model:
// 0 with *found 1 or 0, or the failure (the host's refusal, or VYN_TK_BAD_INPUTS for a
// name that cannot be compared) with *found 0.
int YrlModelInSessionLookup(const VynWchar* name, int* found);

// ---- Datum planes of the part --------------------------------------------------------

// The first surface of the part's active datum plane of that name: 1 with item written
// (when item is not null), else 0 with item untouched. The two are the same operation.
int YrlDatumFindByName(VynSolid part, const char* name, VynModelitem* item);
int YrlDatumFind(VynSolid part, const char* name, VynModelitem* item);
// The same look-up, telling a plane the host would not let be read from one that is not
// there: 0 with *found 1 (item written) or 0, or the host's refusal with *found 0.
int YrlDatumLookup(VynSolid part, const char* name, VynModelitem* item, int* found);
// The part's datum plane through point (within 0.01) whose normal is direction: 1 with
// item written (when item is not null), else 0.
int YrlDatumFindAtPoint(VynSolid part, const double* point, const double* direction,
                        VynModelitem* item);
// The datum plane of a declared view (a detail view's parent view), with the fallbacks
// BOTTOM -> TOP, LEFT -> RIGHT, REAR -> FRONT; 1 when found, else 0.
int YrlDatumFindForViewName(VynSolid part, const char* view_name, VynModelitem* item);
// The part's visible active named datum planes: count, a host array of feature ids (int)
// and a host array of wide name buffers (VynWchar*, 32 characters each, allocated with
// calloc; the caller frees the buffers and both arrays). Each output may be null; the
// given ones are zeroed first and set only when the visit returns 0. The visit's status:
// a feature whose look the host refuses fails it with that refusal.
int YrlDatumNamesGet(VynSolid part, int* count, VynArray* ids, VynArray* names);
// The visit and filter functions of the datum searches (app_data: YrlDatumSearch*, and
// for YrlFeatAction the name list being built).
VynError YrlDatumFindFeatAction(VynFeature* feature, VynError filter_status, void* app_data);
VynError YrlDatumFindGeomitemAction(VynGeomitem* item, VynError filter_status, void* app_data);
VynError YrlDatumFindGeomitemNormalFilter(VynGeomitem* item, void* app_data);
VynError YrlFeatAction(VynFeature* feature, VynError filter_status, void* app_data);

// ---- Message dialogs -----------------------------------------------------------------

// A modal dialog ("error", "confirm", "message") showing text with an OK button. A null
// text gives VYN_TK_BAD_INPUTS and shows nothing; a null title reads "Message". The text
// shows at most 255 characters, the title 80. The last host call's status.
int ErrorDialog(const char* title, const char* text);
int ConfirmDialog(const char* title, const char* text);
int MessageDialog(const char* title, const char* text);
// The modal "okcancel" dialog; *ok (when not null) is 1 when the user pressed OK, else 0.
// A null title reads "Confirm?".
int OkCancelDialog(const char* title, const char* text, int* ok);
// The modal yes/no dialog "yrlconfirmdlg" with the text of a key of the application's
// message file; 1 when the user said yes, else 0.
int YrlConfirmDlg(const char* key);
// A failed set-up step of one of the application's dialogs: shows "YRL_DIALOG_ERROR"
// naming component, destroys the dialog when it was created and hands status back.
int YrlDialogSetupFailed(const char* dialog, const char* component, int status, bool created);
// Ends dialog with exit_status; a dialog the host would not close stays open, and the
// user is told so. The host's status.
int YrlDialogExit(const char* dialog, int exit_status);
// Shows dialog modally (VynUIDialogActivate); one the host would not show is told
// ("YRL_DIALOG_ERROR" naming the dialog): the command would end without a word. The
// host's status.
int YrlDialogActivate(const char* dialog, int* exit_status);
// The kinds of the generic messages that carry a literal text, by their keys:
// "YRLFORM ERROR %0s", "YRLFORM WARN %0s", "YRLFORM INFO %0s", "YRLFORM PROMPT %0s".
enum YrlTellKind : int { YRL_TELL_ERROR, YRL_TELL_WARN, YRL_TELL_INFO, YRL_TELL_PROMPT };
// The one teller of the application's literal texts: shows the text that format and its
// values make (at most 511 characters) under the generic key of kind.
void YrlTell(YrlTellKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// YrlTell of an error: what the host would not do, or an input refused, told to the user.
void YrlErrorTell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The texts told from more than one place, each with its kind.
enum class YrlTold : int {
  no_entity_selected,     // a pick that took nothing
  axis_not_in_view,       // a revolve axis from another view than the profile's
  selection_aborted,      // a pick left by another menu button
  sketch_plane_found,     // an existing surface or default datum plane is the sketch plane
  sketch_plane_not_found, // none there: a datum plane is made (two messages)
};
void YrlToldTell(YrlTold told);
// Switches one component of an open dialog with switch_call (enable or disable, editable or
// read-only, show or hide); one the host leaves as it was is told, naming the component
// and the state it should have had (state: "available", "read-only", ...), since the user
// would meet a dialog that cannot go on, or goes on when it should not, without a word.
// The host's status.
int YrlComponentSwitch(VynError (*switch_call)(const char* dialog, const char* component), const char* dialog,
                       const char* component, const char* state);
// The state of a check button (1 set, 0 not) into *state; a state the host would not give
// is told naming the button, and *state is left as it was. The host's status.
int YrlCheckbuttonStateRead(const char* dialog, const char* component, int* state);
// Push button and close actions that end the dialog with 0, 1, 0 and -1.
void YrlErrorOKAction(char* dialog, char* component, void* app_data);
void YrlConfirmOKAction(char* dialog, char* component, void* app_data);
void YrlConfirmCancelAction(char* dialog, char* component, void* app_data);
void YrlAboutCloseAction(char* dialog, char* component, void* app_data);

// ---- Comparisons and geometry --------------------------------------------------------

// 1 when |a - b| <= tol.
int IsYrlDoubleSame(double a, double b, double tol);
// 1 when lo - tol < x < hi + tol.
int IsYrlDoubleInRange(double x, double lo, double hi, double tol);
// 1 when lo + tol < x < hi - tol.
int IsYrlDoubleFullyInsideRange(double x, double lo, double hi, double tol);
// 1 when the points are within 0.0001 of each other.
int IsYrlTwoPointsAtSameLoc(const double* p, const double* q);
void YrlDoubleSwap(double* a, double* b);
// Unit vectors u and v: 1 when 1 - |u.v| <= 1e-6.
int YrlUtilVectorsParallel(const double* u, const double* v);
// Lines given by two points each (first, then second).
int YrlUtilLinesParallel(const double l1[2][3], const double l2[2][3]);
int YrlUtilLinesPerpendicular(const double l1[2][3], const double l2[2][3]);
// The crossing of two coplanar, non-parallel 3-D lines in out; out, or null when the
// lines are parallel or skew.
double* YrlUtilLineLineX(const double l1[2][3], const double l2[2][3], double* out);
// kind: 1 vertical (equal x), 2 horizontal (equal y), 0 neither; 0.
int IsLineVertorHoriz(const double* p1, const double* p2, int* kind);
// The angle in degrees between the 2-D lines p1-p2 and q1-q2, shown in the message area
// and written to angle; the message's status.
int YrlUtilFindAngleBetweenLines(const double* p1, const double* p2, const double* q1,
                                 const double* q2, double* angle);
// The 2-D midpoint of a and b in out (x and y only); 0.
int YrlLineMidPointGet(const double* a, const double* b, double* out);
// The foot of p on the segment a-b and the distance from p to it; 1 when the foot's
// parameter lies within (-tol, |ab| + tol).
int YrlProjectPointToSeg(const double* p, const double* a, const double* b, double* foot,
                         double* dist, double tol);
// The signed relative position of p's foot along a-b: s/L inside or beyond b, -s/L
// beyond a.
double YrlProjectPntOnLineParamEval(const double* p, const double* a, const double* b);

// ---- Drawing entities and selections -------------------------------------------------

// The end points (first, second) and centre of a draft line or arc; transformed to
// drawing coordinates when transform is not 0 and the screen-to-drawing transform is
// set. Outputs may be null. -1 for a full circle; the last host step's status.
int YrlGetAllPointsFromEntityWithTrans(VynDtlentity* entity, double* first, double* second,
                                       double* centre, int transform);
int YrlGetAllPointsFromEntity(VynDtlentity* entity, double* first, double* second,
                              double* centre);
int YrlGetAllPointsFromEntityNoTrf(VynDtlentity* entity, double* first, double* second,
                                   double* centre);
int YrlGetEndPointsFromEntity(VynDtlentity* entity, double* first, double* second);
int YrlGetEndPointsFromEntityNoTrf(VynDtlentity* entity, double* first, double* second);
int YrlGetEndPointsFromSelection(VynSelection selection, double* first, double* second);
int YrlGetEndPointsFromSelectionNoTrf(VynSelection selection, double* first, double* second);
// The end point of the picked entity nearest the pick (parameter <= 0.5: the first);
// VYN_TK_E_NOT_FOUND for an entity without ends.
int YrlEntSelNearestEndGet(VynSelection selection, double* end);
// The point an entity stands for as the end of a dimension, in drawing coordinates when
// the screen-to-drawing transform is set (as end points are): a line's first end, with
// the line through its two ends in line and *has_line 1; a circle's or an arc's centre
// (*centre 1; an arc however short of full) or a point entity's position, with no line
// (*has_line 0, line untouched). 0, the host's failure, or -1 (nothing written) for an
// entity that gives no point.
int YrlDimensionEndGet(VynDtlentity* entity, double* point, double line[2][3], int* has_line,
                       int* centre = nullptr);
// An arc's radius in drawing units; nothing written for other entities.
int YrlGetRadiusFromEntity(VynDtlentity* entity, double* radius);
// The draft entity id of a selection; 0.
int YrlSelectionDtlEntityIdGet(VynSelection selection, int* id);
// found = 1 when value is one of the count entries of list; 0.
int YrlCompareSelectionWithList(VynSelection value, const VynSelection* list, int count,
                                int* found);
// The fonts a draft entity's line is drawn in, as the host names them ("solid",
// "hidden", "centre", "phantom"; VynDtlentitydataFontGet).
enum : int { YRL_FONT_SOLID = 0, YRL_FONT_HIDDEN = 1, YRL_FONT_CENTRE = 2, YRL_FONT_PHANTOM = 3 };
// The font of an entity's data into *font: solid for a name the host gives that is not
// one of the four, as an entity drawn in an unknown font is drawn as an edge. 0, or the
// host's refusal (*font solid): what the font decides is then not known, and the caller
// says so or fails.
int YrlDtlentitydataFontGet(VynDtlentitydata data, int* font);
// The font of a draft entity, the same way; the failure of reading its data or its font.
int YrlEntityFontGet(const VynModelitem* item, int* font);
// Whether a font is a centre-line or phantom font: an annotation (an axis, a symmetry
// line, a neighbouring part) that shows no edge of the part, and so never decides where
// a view stands.
int IsYrlFontAnnotation(int font);
// Fills the screen-to-drawing transform from the current drawing's current sheet once.
int YrlInitScrToDrwMatrix();
// Forgets it so that the next YrlInitScrToDrwMatrix reads it again; 0.
int YrlClearScrToDrwMatrix();
// Copies it; VYN_TK_E_NOT_FOUND when it is not filled.
int YrlGetScrToDrwMatrix(double matrix[4][4]);

// ---- Help, About and the end-points command ------------------------------------------

// Shows the online help's start page; its status.
int YrlOpenHelpBrowser();
// Runs the modal About dialog; 0.
int YrlAboutDialog();
// Prints the end points of picked draft lines and arcs until the user stops picking; 0.
int YrlCmdEndPoints();
