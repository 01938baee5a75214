/*
 * Runs the feature wizard: a step table for each feature type, a completeness test for each page,
 * and the driver that builds the feature once every page is complete. YrlExtDlgFeatElemCompsSet
 * picks the table by info->type and clears every flag. Each validate function writes only the flag
 * of steps[current]. YrlExtDlgValidate reruns the current step and the rechecked steps, ANDs all
 * flags into ready, previews, builds when ready, and then sets the buttons. The Next and Prev
 * callbacks run exit, move current, validate the new step and show its page, going back to the old
 * step when the host will not show it.
 */
#include "app/feature/featdlg.h"

#include <cstdio>
#include <cstring>

#include "app/menus/app_init.h"
#include "app/prefs/prefs.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"

namespace {

// The step tables: page, enter and exit (null: nothing to run), completeness.
YrlExtDlgStep yrl_feat_extrude_comps[] = {
    {"LayExtrudeMain", nullptr, nullptr, YrlExtDlgExtrudeMainValidate, 0},
    {"LaySktProfile", YrlExtDlgSketchProfileEnter, YrlExtDlgSketchProfileExit, YrlExtDlgSketchProfileValidate, 0},
    {"LaySktPlane", YrlExtDlgSketchPlaneEnter, YrlExtDlgSketchPlaneExit, YrlExtDlgSketchPlaneValidate, 0},
    {"LayDepthRef", YrlExtDlgDepthRefEnter, YrlExtDlgDepthRefExit, YrlExtDlgDepthRefValidate, 0},
};
// The revolve adds an axis page before the profile; its last page holds the angle but shares the
// depth page's enter, exit and validate functions.
YrlExtDlgStep yrl_feat_revolve_comps[] = {
    {"LayExtrudeMain", nullptr, nullptr, YrlExtDlgExtrudeMainValidate, 0},
    {"LayRevolveAxis", YrlExtDlgRevAxisEnter, YrlExtDlgRevAxisExit, YrlExtDlgRevolveAxisValidate, 0},
    {"LaySktProfile", YrlExtDlgSketchProfileEnter, YrlExtDlgSketchProfileExit, YrlExtDlgSketchProfileValidate, 0},
    {"LaySktPlane", YrlExtDlgSketchPlaneEnter, YrlExtDlgSketchPlaneExit, YrlExtDlgSketchPlaneValidate, 0},
    {"LayAngleRef", YrlExtDlgDepthRefEnter, YrlExtDlgDepthRefExit, YrlExtDlgDepthRefValidate, 0},
};
// A hole has no profile page: its circle page gives the hole its place instead.
YrlExtDlgStep yrl_feat_hole_comps[] = {
    {"LayHoleMain", nullptr, nullptr, YrlExtDlgHoleMainValidate, 0},
    {"LayHolePrf", nullptr, nullptr, YrlExtDlgHoleSurfaceValidate, 0},
    {"LaySktPlane", YrlExtDlgSketchPlaneEnter, YrlExtDlgSketchPlaneExit, YrlExtDlgSketchPlaneValidate, 0},
    {"LayDepthRef", YrlExtDlgDepthRefEnter, YrlExtDlgDepthRefExit, YrlExtDlgDepthRefValidate, 0},
};
YrlExtDlgStep yrl_feat_dtm_curve_comps[] = {
    {"LayDatumMain", nullptr, nullptr, YrlExtDlgExtrudeMainValidate, 0},
    {"LaySktProfile", YrlExtDlgSketchProfileEnter, YrlExtDlgSketchProfileExit, YrlExtDlgSketchProfileValidate, 0},
    {"LaySktPlane", YrlExtDlgSketchPlaneEnter, YrlExtDlgSketchPlaneExit, YrlExtDlgSketchPlaneValidate, 0},
};
YrlExtDlgStep yrl_feat_dtm_point_comps[] = {
    {"LayDatumMain", nullptr, nullptr, YrlExtDlgDatumMainValidate, 0},
    {"LayDtmPnt", nullptr, nullptr, YrlExtDlgDPntEntValidate, 0},
    {"LaySktPlane", YrlExtDlgSketchPlaneEnter, YrlExtDlgSketchPlaneExit, YrlExtDlgSketchPlaneValidate, 0},
};
YrlExtDlgStep yrl_feat_dtm_plane_comps[] = {
    {"LayDatumMain", nullptr, nullptr, YrlExtDlgDatumMainValidate, 0},
    {"LayOffsetRef", nullptr, nullptr, YrlExtDlgOffsetRefValidate, 0},
};
YrlExtDlgStep yrl_feat_dtm_axis_comps[] = {
    {"LayDatumMain", nullptr, nullptr, YrlExtDlgDatumMainValidate, 0},
    {"LayRevolveAxis", YrlExtDlgRevAxisEnter, YrlExtDlgRevAxisExit, YrlExtDlgRevolveAxisValidate, 0},
};
YrlExtDlgStep yrl_feat_dtm_csys_comps[] = {
    {"LayDatumMain", nullptr, nullptr, YrlExtDlgDatumMainValidate, 0},
    {"LayOffsetRef", nullptr, nullptr, YrlExtDlgOffsetRefValidate, 0},
};

// Pairs a step table with its row count and the wizard's title.
struct StepTable {
  YrlExtDlgStep* steps;
  int count;
  const char* title;
};
// N is deduced from the array itself, so the count always matches the table's rows.
template <int N>
constexpr StepTable table(YrlExtDlgStep (&steps)[N], const char* title) {
  return {steps, N, title};
}
// Indexed by feature type minus one, from extrude at index 0 to datum csys at index 7;
// YrlExtDlgFeatElemCompsSet checks the type against 1..8 before indexing.
const StepTable step_tables[8] = {
    table(yrl_feat_extrude_comps, "Extrude Feature"),     table(yrl_feat_revolve_comps, "Revolve Feature"),
    table(yrl_feat_hole_comps, "Hole Feature"),           table(yrl_feat_dtm_curve_comps, "Sketched Datum Curve"),
    table(yrl_feat_dtm_point_comps, "Sketched Datum Point"), table(yrl_feat_dtm_plane_comps, "Datum Plane"),
    table(yrl_feat_dtm_axis_comps, "Datum Axis"),         table(yrl_feat_dtm_csys_comps, "Datum Csys"),
};

// Guards every row access: without steps, or with current outside [0, count), no row is read or
// written.
bool has_current(const YrlExtDlgInfo* dlg) {
  return dlg != nullptr && dlg->steps != nullptr && dlg->current >= 0 && dlg->current < dlg->count;
}

// Writes the flag of the current row only, as 0 or 1, and returns that value so a validator can
// return its own completeness.
int set_flag(YrlExtDlgInfo* dlg, int complete) {
  if (has_current(dlg)) dlg->steps[dlg->current].complete = complete ? 1 : 0;
  return complete ? 1 : 0;
}

// Used by pages that need no pick; they are complete as soon as they are validated.
int always_complete(YrlExtDlgInfo* dlg) {
  set_flag(dlg, 1);
  return VYN_TK_NO_ERROR;
}

}  // namespace

const VynWchar YrlExtDlgMsgFile[] = u"transition_msg.txt";

// Every type numbered from YRL_FEAT_DATUM_CURVE upward takes the datum name field.
const char* YrlExtDlgNameField(const YrlFeatInfo* info) {
  return info->type >= YRL_FEAT_DATUM_CURVE ? "dtm_fname_txt" : info->type == YRL_FEAT_HOLE ? "hole_fname_txt" : "fname_txt";
}

void YrlExtDlgNameRefusedTell() {
  YrlTell(YRL_TELL_WARN, "The feature's name could not be read or given; the part keeps its own.");
}

// The narrow text is widened into a buffer of VYN_PATH_SIZE before it goes to the host.
int YrlExtDlgLabelSet(const YrlExtDlgInfo* dlg, const char* label, const char* text) {
  VynWchar wide[VYN_PATH_SIZE];
  vek::strtows_bounded(wide, VYN_PATH_SIZE, text);
  return VynUILabelTextSet(dlg->name, label, wide);
}

// The step tables are file-level arrays, so the same rows serve every run of one type; clearing
// the flags here keeps a new wizard from starting with the previous run's completed pages.
int YrlExtDlgFeatElemCompsSet(YrlExtDlgInfo* dlg) {
  if (dlg == nullptr || dlg->info == nullptr) return VYN_TK_BAD_INPUTS;
  int type = dlg->info->type;
  if (type < 1 || type > 8) return VYN_TK_BAD_INPUTS;
  const StepTable& t = step_tables[type - 1];
  dlg->steps = t.steps;
  dlg->count = t.count;
  std::snprintf(dlg->title, sizeof dlg->title, "%s", t.title);
  for (int i = 0; i < dlg->count; ++i) dlg->steps[i].complete = 0;
  return VYN_TK_NO_ERROR;
}

int YrlExtDlgExtrudeMainValidate(YrlExtDlgInfo* dlg) { return always_complete(dlg); }
int YrlExtDlgHoleMainValidate(YrlExtDlgInfo* dlg) { return always_complete(dlg); }
int YrlExtDlgDatumMainValidate(YrlExtDlgInfo* dlg) { return always_complete(dlg); }
int YrlExtDlgRevolveAxisValidate(YrlExtDlgInfo* dlg) { return always_complete(dlg); }
// The hole's circle page: complete with a circle (or arc) of a declared view, the
// hole's place; without one every later page has nothing to place the hole by.
int YrlExtDlgHoleSurfaceValidate(YrlExtDlgInfo* dlg) {
  const YrlHoleInfo& h = dlg->info->hole;
  // All three are needed: the pick, an item id, and the declared view it lies in.
  set_flag(dlg, h.selection != nullptr && h.item.id >= 1 && h.view_id >= 1);
  return VYN_TK_NO_ERROR;
}
int YrlExtDlgDPntEntValidate(YrlExtDlgInfo* dlg) { return always_complete(dlg); }

// A datum curve needs only picked entities; the other types also need a valid section that did not
// fail to build, and their label and icons show s.valid. Returns 1 or 0, not a status.
int YrlExtDlgSketchProfileValidate(YrlExtDlgInfo* dlg) {
  const YrlFeatInfo* info = dlg->info;
  const YrlSketchValInfo& s = info->sketch;
  bool complete = s.selections != nullptr && s.count >= 1;
  if (info->type != YRL_FEAT_DATUM_CURVE) {
    complete = complete && s.valid && !info->sketch_failed;
    YrlExtDlgLabelSet(dlg, "skt_val_label", s.valid ? "Successful" : "Failed");
    (s.valid ? VynUILabelShow : VynUILabelHide)(dlg->name, "skt_val_pass_icon");
    (s.valid ? VynUILabelHide : VynUILabelShow)(dlg->name, "skt_val_fail_icon");
  }
  return set_flag(dlg, complete);
}

namespace {

// A picked reference line, or one declared view with a plane set.
bool line_or_single_view(const YrlFeatInfo* info) {
  // Either condition alone suffices; the single-view case needs no reference line.
  return (info->plane.line_item.id >= 1 && info->plane.ref_view_id >= 1) ||
         (info->draw.view_count == 1 && info->plane.plane.id >= 1);
}

}  // namespace

// The plane must fit the profile's current view in every case; section and auxiliary views may
// also be completed by a set plane alone, with no line and more than one view.
int YrlExtDlgSketchPlaneValidate(YrlExtDlgInfo* dlg) {
  const YrlFeatInfo* info = dlg->info;
  int kind = info->sketch.view_kind;
  bool non_ortho = kind == YRL_VIEW_SECTION || kind == YRL_VIEW_AUXILIARY;
  // A plane chosen for the view the profile had before shows nothing of its view now.
  bool complete = YrlFeatInfoSketchPlaneFitsProfile(info) &&
                  (line_or_single_view(info) || (non_ortho && info->plane.plane.id > 0));
  set_flag(dlg, complete);
  return VYN_TK_NO_ERROR;
}

int YrlExtDlgOffsetRefValidate(YrlExtDlgInfo* dlg) {
  set_flag(dlg, line_or_single_view(dlg->info));
  return VYN_TK_NO_ERROR;
}

// Nonzero when either a reference line or a reference surface is set.
int YrlExtDlgExtentValid(const YrlFeatInfo* info) {
  return info->extent.line_item.id > 0 || info->extent.reference.id >= 1;
}

int YrlExtDlgDepthRefValidate(YrlExtDlgInfo* dlg) {
  const YrlFeatInfo* info = dlg->info;
  double v = info->extent.depth;
  bool complete = false;
  switch (info->extent.depth_type) {
    case YRL_DEPTH_BLIND:
      // A revolve turns by an angle above 0 and up to a full turn: the build refuses
      // any other, so such an angle leaves the step incomplete.
      complete = info->type == YRL_FEAT_REVOLVE ? v > 0 && !IsYrlDoubleSame(v, 0, 0.01) &&
                                                      IsYrlDoubleInRange(v, -360, 360, 0.01) != 0
                                                : !IsYrlDoubleSame(v, 0, 0.01);
      break;
    case YRL_DEPTH_BOTH_SIDES: complete = !IsYrlDoubleSame(v, 0, 0.01); break;
    case YRL_DEPTH_THROUGH_ALL:
      complete = info->part.has_first_feature && (info->sub_type == YRL_FEAT_CUT || info->type == YRL_FEAT_HOLE);
      break;
    case YRL_DEPTH_UP_TO_REF: complete = YrlExtDlgExtentValid(info) != 0; break;
    default: break;
  }
  return set_flag(dlg, complete);
}

// ---- Driver ------------------------------------------------------------------------------

namespace {

// The steps whose picks and choices the feature is built from: checked again on every
// validation, wherever the user is, since a section failure, a cleared axis, a deleted
// sketch plane or a profile of another view takes away what such a step once had, and
// a sub-type change may leave a depth the new type does not take (Thru All on a
// protrusion). The others are read as they were left.
bool rechecked(const YrlExtDlgStep& step) {
  // Steps are known by their validate function pointer, so a page reusing one of these functions
  // is rechecked too.
  return step.validate == YrlExtDlgSketchProfileValidate || step.validate == YrlExtDlgSketchPlaneValidate ||
         step.validate == YrlExtDlgDepthRefValidate;
}

// Runs the validate function of step i on its own row (it writes the current row).
void step_validate(YrlExtDlgInfo* dlg, int i) {
  // The validators write steps[current], so current is moved to i for the call and restored so the
  // page shown does not change.
  int saved = dlg->current;
  dlg->current = i;
  dlg->steps[i].validate(dlg);
  dlg->current = saved;
}

}  // namespace

int YrlExtDlgFeatSketchErrorCapture(YrlExtDlgInfo* dlg, int failed_before) {
  // Returns -1 only when the failure flag is set and differs from its value before the build, so
  // one failure opens the dialog once; the callers in this file ignore the result.
  if (!dlg->info->sketch_failed || dlg->info->sketch_failed == failed_before) return VYN_TK_NO_ERROR;
  ErrorDialog("SECTION CREATION FAILURE",
              "Section Profile Ceation Failed. \n\n Reselect Section Profile in previous step of the wizard.\n");
  return -1;
}

namespace {

// Makes the part window current, refreshes it, highlights the feature in colour there and
// makes the drawing window current again.
void part_window_highlight(YrlExtDlgInfo* dlg, VynFeature feature, int colour) {
  // Does nothing without a part window (0 or -1) or a feature id, and leaves the drawing window
  // current for the wizard's next picks.
  if (dlg->part_window <= 0 || feature.id <= 0) return;
  VynWindowCurrentSet(dlg->part_window);
  VynWindowRefresh(dlg->part_window);
  VynSelection sel = nullptr;
  if (VynSelectionAlloc(nullptr, &feature, &sel) == VYN_TK_NO_ERROR) {
    VynSelectionHighlight(sel, colour);
    VynSelectionFree(&sel);
  }
  VynWindowCurrentSet(dlg->drawing_window);
}

}  // namespace

// Refreshes a feature already created with an id, otherwise regenerates it; created and failure
// follow the result. The name refusal is told only when a feature exists, and the name shown is
// cut to 31 characters.
int YrlExtDlgFeatCreate(YrlExtDlgInfo* dlg) {
  YrlFeatInfo* info = dlg->info;
  int failed_before = info->sketch_failed;
  // A feature the host refused to delete is still in the part: it is deleted again, and
  // while it stays nothing is built beside it (the failure flag is left as it was, so the
  // next validation tries again).
  if (dlg->ready && YrlFeatInfoFeatureLeftOver(info)) YrlFeatInfoIncompleteFeatureOnlyDelete(info);
  if (dlg->ready && !YrlFeatInfoFeatureLeftOver(info)) {
    int result = info->created && info->feature.id > 0 ? YrlFeatInfoFeatRefresh(info) : YrlFeatInfoFeatRegen(info);
    info->created = result == VYN_TK_NO_ERROR;
    info->failure = result != VYN_TK_NO_ERROR;
    YrlExtDlgFeatSketchErrorCapture(dlg, failed_before);
    if (YrlFeatInfoFeatNameUpdate(info) != VYN_TK_NO_ERROR && info->feature.id > 0) YrlExtDlgNameRefusedTell();
    if (info->feature.id > 0) {
      char name[32];
      vek::wstostr_bounded(name, sizeof name, info->name);
      VynUIInputpanelStringSet(dlg->name, YrlExtDlgNameField(info), name);
    }
    part_window_highlight(dlg, info->feature, 19);
  }
  // Runs even when nothing was built, so the drawing window is current after every call.
  VynWindowCurrentSet(dlg->drawing_window);
  return VYN_TK_NO_ERROR;
}

// With four extrude steps and current 0, rows 1 to 3 are rechecked and row 0 is current, so every
// flag is recomputed; a step that is neither current nor rechecked keeps the flag it had. The
// preview is made and highlighted on every call, ready or not.
int YrlExtDlgValidate(YrlExtDlgInfo* dlg) {
  if (dlg == nullptr || dlg->info == nullptr || dlg->steps == nullptr) return VYN_TK_BAD_INPUTS;
  YrlFeatInfo* info = dlg->info;
  int all = 1;
  for (int i = 0; i < dlg->count; ++i) {
    if (i == dlg->current || rechecked(dlg->steps[i])) step_validate(dlg, i);
    all = all && dlg->steps[i].complete;
  }
  // This first ready decides whether to build.
  dlg->ready = all && !info->failure;
  int failed_before = info->sketch_failed;
  YrlSketchedDatumPreviewFeatCreate(info);
  part_window_highlight(dlg, info->preview, 12);
  YrlExtDlgFeatSketchErrorCapture(dlg, failed_before);
  if (dlg->ready) {
    VynMessageDisplay(YrlExtDlgMsgFile, "YRL_FEAT_PROCESSING");
    YrlExtDlgFeatCreate(dlg);
  }
  // Recomputed after the build, since a build failure or a feature the host would not delete
  // withdraws the OK button.
  dlg->ready = all && !info->failure && !YrlFeatInfoFeatureLeftOver(info);
  YrlExtDlgSetNavigateAccess(dlg);
  YrlExtDlgSetButtonsAccess(dlg);
  return VYN_TK_NO_ERROR;
}

// The page is selected before enter runs; with current 1 of 4 steps the label reads "Step 2 Of 4".
int YrlExtDlgShowCurTabLay(YrlExtDlgInfo* dlg) {
  if (!has_current(dlg)) return VYN_TK_BAD_INPUTS;
  const char* layout = dlg->steps[dlg->current].layout;
  if (int status = YrlSelectedNameSet(VynUITabSelectednamesSet, dlg->name, "FeatCreationTab", layout)) {
    YrlErrorTell("The wizard's page %s could not be shown (status %d).", layout, status);
    return status;
  }
  char text[32];
  std::snprintf(text, sizeof text, "Step %d Of %d", dlg->current + 1, dlg->count);
  YrlExtDlgLabelSet(dlg, "page_label", text);
  YrlExtDlgSetNavigateAccess(dlg);
  if (dlg->steps[dlg->current].enter != nullptr) dlg->steps[dlg->current].enter(dlg);
  return VYN_TK_NO_ERROR;
}

// Prev is available from the second step on; Next only before the last step and when the current
// step is complete. Returns the Prev button's status when it failed, else Next's.
int YrlExtDlgSetNavigateAccess(YrlExtDlgInfo* dlg) {
  if (!has_current(dlg)) return VYN_TK_BAD_INPUTS;
  int status = YrlExtDlgButtonAccessSet(dlg, "prev_btn", dlg->current >= 1);
  bool next = dlg->current < dlg->count - 1 && dlg->steps[dlg->current].complete;
  int next_status = YrlExtDlgButtonAccessSet(dlg, "next_btn", next);
  return status != VYN_TK_NO_ERROR ? status : next_status;
}

int YrlExtDlgSetOKAccess(YrlExtDlgInfo* dlg) { return YrlExtDlgButtonAccessSet(dlg, "ok_btn", dlg->ready != 0); }

// The text given to YrlComponentSwitch is the state the button is meant to take.
int YrlExtDlgButtonAccessSet(const YrlExtDlgInfo* dlg, const char* button, bool on) {
  return YrlComponentSwitch(on ? VynUIPushbuttonEnable : VynUIPushbuttonDisable, dlg->name, button,
                            on ? "available" : "unavailable");
}
int YrlExtDlgSetButtonsAccess(YrlExtDlgInfo* dlg) { return YrlExtDlgSetOKAccess(dlg); }

// On the last step nothing happens and exit is not run; otherwise exit runs for the step being
// left before current moves.
int YrlExtDlgMoveToNextTab(YrlExtDlgInfo* dlg) {
  if (!has_current(dlg) || dlg->current >= dlg->count - 1) return VYN_TK_NO_ERROR;
  if (dlg->steps[dlg->current].exit != nullptr) dlg->steps[dlg->current].exit(dlg);
  ++dlg->current;
  return VYN_TK_NO_ERROR;
}

namespace {

// Shows the current step's page; a page the host would not show leaves the wizard on the
// step shown before (was), its buttons set for it.
int show_or_stay(YrlExtDlgInfo* dlg, int was) {
  int status = YrlExtDlgShowCurTabLay(dlg);
  if (status != VYN_TK_NO_ERROR) {
    dlg->current = was;
    YrlExtDlgSetNavigateAccess(dlg);
  }
  return status;
}

}  // namespace

// Moves on only when auto forward is on and the current step is complete.
int YrlExtDlgMoveAutoForward(YrlExtDlgInfo* dlg) {
  if (!has_current(dlg) || !dlg->auto_forward || !dlg->steps[dlg->current].complete) return VYN_TK_NO_ERROR;
  int was = dlg->current;
  YrlExtDlgMoveToNextTab(dlg);
  return show_or_stay(dlg, was);
}

int YrlExtDlgAutoForwardInit(YrlExtDlgInfo* dlg) {
  dlg->auto_forward = YrlPreferencesAutomaticForwardGet() ? 1 : 0;
  (dlg->auto_forward ? VynUICheckbuttonSet : VynUICheckbuttonUnset)(dlg->name, "auto_ff_btn");
  return VYN_TK_NO_ERROR;
}

// On the last step the move does nothing, so the current step is validated again and its page
// shown again.
void YrlExtDlgCBNext(char*, char*, void* app_data) {
  auto* dlg = static_cast<YrlExtDlgInfo*>(app_data);
  if (!has_current(dlg)) return;
  int was = dlg->current;
  YrlExtDlgMoveToNextTab(dlg);
  dlg->steps[dlg->current].validate(dlg);
  show_or_stay(dlg, was);
}

// On the first step current stays; its page is validated and shown again without running exit.
void YrlExtDlgCBPrev(char*, char*, void* app_data) {
  auto* dlg = static_cast<YrlExtDlgInfo*>(app_data);
  if (!has_current(dlg)) return;
  int was = dlg->current;
  if (dlg->current > 0) {
    if (dlg->steps[dlg->current].exit != nullptr) dlg->steps[dlg->current].exit(dlg);
    --dlg->current;
  }
  dlg->steps[dlg->current].validate(dlg);
  show_or_stay(dlg, was);
}
