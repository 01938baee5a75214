/*
 * Shows a validated sketch profile's rule results in a table and offers the repairs for its
 * failures. YrlSketchValDlg creates the dialog and binds every callback to one calloc'd
 * YrlSketchValDlgInfo. It then runs CompSet, ResultSet and StatusTableInit in that order, because
 * the last two read the rules, status array and rule count that CompSet chooses. Each repair
 * checkbutton draws a preview of its repair. Fix runs the one repair that is on, validates the
 * profile again and rebuilds the table. The keep list is a copy of the profile's selections that
 * the user can trim; the delete repair takes out what is not on it.
 */
#include "app/sketch/sketchvaldlg.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <strings.h>

#include "app/menus/app_init.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/sketch/sketchfix.h"
#include "app/util/apputil.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/util/vecmath.h"

namespace {

// The dialog's name, also its resource name; dlg->name is a copy of it, so check_state reads by
// kDlg and reaches the same dialog as the calls made by dlg->name.
constexpr char kDlg[] = "yrlsketchvalidate";
constexpr char kTable[] = "SketchRulesTable";
constexpr char kFix[] = "FixButton";
constexpr char kClose[] = "CloseBtn";
constexpr char kRetain[] = "RetainButton";
constexpr char kDelList[] = "rule2_del_list_btn";
constexpr char kDelPick[] = "rule2_del_pick_btn";
constexpr char kRevRadio[] = "rule2_rev_radio";
// Highlight colours given to VynSelectionHighlight: kPicked for the profile and the revolve axis,
// kKept for the entities the delete repair keeps.
constexpr int kPicked = 19;
constexpr int kKept = 20;

// The five repair checkbuttons, looked up by the index values below.
const char closed_loop_fix_opts[5][32] = {"rule2_close_btn", "rule2_extend_btn", "rule2_del_btn", "rule2_rev_btn",
                                          "rule2_divide_btn"};
// Indexes into closed_loop_fix_opts. The repairs array in YrlSketchValDlg is looked up by the same
// values, so both must keep this order.
enum { kOptClose, kOptExtend, kOptDel, kOptRev, kOptDivide };

// Each row's first value equals its index. TableSelectAction and YrlSketchValFailuresTell index
// these rows by rule code, so that equality must hold. The row text is also the table row's name,
// so the texts must differ.
const YrlSketchValRule sketchval_comps_revolve[8] = {
    {0, "Rule2", "Open Loop", YrlSketchValDlgOpenLoopFailureHlight, 0},
    {1, "Rule2", "Closed Loop", YrlSketchValDlgClosedLoopFailureHlight, 1},
    {2, "Rule2", "Multiple Open Loops", YrlSketchValDlgOpenLoopFailureHlight, 0},
    {3, "Rule2", "Multiple Closed Loops", YrlSketchValDlgClosedLoopFailureHlight, 1},
    {4, "Rule2", "Mixture of Loops", YrlSketchValDlgMixureFailureHlight, 0},
    {5, "Rule2", "Intersecting Entities", YrlSketchValDlgIntersectionsFailureHlight, 1},
    {6, "Rule2", "Overlapping Entities", YrlSketchValDlgOverlapsFailureHlight, 1},
    {7, "Rule2", "Section w.r.t Axis", YrlSketchValDlgRevAxisSideFailureHlight, 1},
};
// The general rules are the first seven of the revolve rules.
const YrlSketchValRule* const sketchval_comps_gen = sketchval_comps_revolve;
// Shared by successive runs; each run overwrites the results it computes.
YrlSketchValStatus extrude_feat_valinfo[7] = {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 2, 0}, {3, 1, 0, 0},
                                              {4, 1, 1, 0}, {5, 1, 2, 0}, {6, 1, 0, 0}};
// Chosen by CompSet for a revolve. It has eight entries so that entry 7, the axis rule, exists;
// every other type uses the seven of extrude_feat_valinfo.
YrlSketchValStatus cut_feat_valinfo[8] = {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 1, 2, 0}, {3, 1, 0, 0},
                                          {4, 1, 1, 0}, {5, 1, 2, 0}, {6, 1, 0, 0}, {7, 1, 1, 0}};

// app_data is the dialog info that YrlSketchValDlg allocated and bound to every callback.
YrlSketchValDlgInfo* dlg_of(void* app_data) { return static_cast<YrlSketchValDlgInfo*>(app_data); }

const YrlSketchValInfo& sketch_of(const YrlSketchValDlgInfo* dlg) { return dlg->info->sketch; }

// The pointer is cleared so that keep_count, keep_highlight and a later free see no list.
// keep_listed is left for the caller to set.
void keep_free(YrlSketchValDlgInfo* dlg) {
  if (dlg->keep == nullptr) return;
  YrlFeatSelectionArrayFree(&dlg->keep);
  dlg->keep = nullptr;
}

int keep_count(const YrlSketchValDlgInfo* dlg) {
  int n = 0;
  if (dlg->keep != nullptr) VynArraySizeGet(dlg->keep, &n);
  return n;
}

// The keep list becomes a copy of the profile's selections, whole or not at all: a list
// short of an entity would have the delete repair take out one the user kept.
int keep_from_profile(YrlSketchValDlgInfo* dlg) {
  // Any earlier list, including one the user trimmed, is dropped first.
  keep_free(dlg);
  dlg->keep_listed = 1;
  const YrlSketchValInfo& s = sketch_of(dlg);
  // An empty profile lists nothing but still counts as listed.
  if (s.count < 1 || s.selections == nullptr) return VYN_TK_NO_ERROR;
  int status = VynArrayAlloc(0, sizeof(VynSelection), 1, &dlg->keep);
  // Copying stops at the first failure, and the partial list is thrown away below.
  for (int i = 0; i < s.count && status == VYN_TK_NO_ERROR; ++i) {
    VynSelection copy = nullptr;
    status = VynSelectionCopy(s.selections[i], &copy);
    if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(&dlg->keep, -1, 1, &copy);
    // A copy the array did not take is not owned by the list, so it is freed here.
    if (status != VYN_TK_NO_ERROR && copy != nullptr) VynSelectionFree(&copy);
  }
  // With keep_listed 0, SetEligibleToggles leaves Del unavailable and Fix refuses the delete
  // repair.
  if (status != VYN_TK_NO_ERROR) {
    keep_free(dlg);
    dlg->keep_listed = 0;
  }
  return status;
}

// The text on the list button, for example " 3 selected"; 32 characters hold any int.
void keep_text_show(YrlSketchValDlgInfo* dlg, int count) {
  char text[32];
  std::snprintf(text, sizeof text, " %d selected", count);
  VynWchar wide[32];
  vek::strtows_bounded(wide, 32, text);
  VynUIPushbuttonTextSet(dlg->name, kDelList, wide);
}

void keep_highlight(YrlSketchValDlgInfo* dlg, int colour) {
  auto* sels = static_cast<VynSelection*>(dlg->keep);
  for (int i = 0; i < keep_count(dlg); ++i) VynSelectionHighlight(sels[i], colour);
}

// True only when the host's inversion returns 1. Without an inverse, entities_highlight draws
// nothing.
bool inverse_sheet(const YrlSketchValDlgInfo* dlg, double inverse[4][4]) {
  return VynUtilMatrixInvert(dlg->info->draw.sheet_trf, inverse) == 1;
}

// The repair buttons, Fix, Close and the delete and side choices made available (on) or
// not; one the host leaves as it was is told.
void check_access(const YrlSketchValDlgInfo* dlg, const char* component, bool on) {
  YrlComponentSwitch(on ? VynUICheckbuttonEnable : VynUICheckbuttonDisable, dlg->name, component,
                     on ? "available" : "unavailable");
}
void push_access(const YrlSketchValDlgInfo* dlg, const char* component, bool on) {
  YrlComponentSwitch(on ? VynUIPushbuttonEnable : VynUIPushbuttonDisable, dlg->name, component,
                     on ? "available" : "unavailable");
}
void radio_access(const YrlSketchValDlgInfo* dlg, const char* component, bool on) {
  YrlComponentSwitch(on ? VynUIRadiogroupEnable : VynUIRadiogroupDisable, dlg->name, component,
                     on ? "available" : "unavailable");
}

// A state the host would not give is told and taken as not set.
int check_state(const char* component) {
  // It stays 0 when the read fails.
  int state = 0;
  YrlCheckbuttonStateRead(kDlg, component, &state);
  return state;
}

// 0 shows Success, 1 shows Failure, and any other value shows NA.
const char* result_text(int result) { return result == 0 ? "Success" : result == 1 ? "Failure" : "NA"; }

// The revolve side of the radio group: "revside2" 2, else 1. A choice the host would not
// give is told, and the side stays as it was.
int revolve_side_read(YrlSketchValDlgInfo* dlg) {
  int n = 0;
  char** names = nullptr;
  int side = 1;
  // A failed read returns the stored side without changing it.
  if (int status = VynUIRadiogroupSelectednamesGet(dlg->name, kRevRadio, &n, &names)) {
    YrlErrorTell("The side of %s could not be read (status %d); the side stays as it was.", kRevRadio, status);
    return dlg->revolve_side;
  }
  if (names != nullptr) {
    // Only the first selected name counts. No selection, or any other name, gives side 1.
    if (n > 0 && strcasecmp(names[0], "revside2") == 0) side = 2;
    VynStringarrayFree(names, n);
  }
  dlg->revolve_side = side;
  return side;
}

// Buttons after a repair or when a repair is switched off.
void repair_buttons_reset(YrlSketchValDlgInfo* dlg) {
  // Every repair is switched off, then the eligible ones are made available again. Fix goes off
  // and Close comes back, as before any repair was chosen.
  for (const char* opt : closed_loop_fix_opts) VynUICheckbuttonUnset(dlg->name, opt);
  YrlSketchValDlgSetEligibleToggles(dlg);
  check_access(dlg, kFix, false);
  push_access(dlg, kClose, true);
  push_access(dlg, kDelList, false);
  push_access(dlg, kDelPick, false);
  radio_access(dlg, kRevRadio, false);
}

// One of the five repair buttons changed: it alone stays on and its preview is drawn, or,
// switched off, the current rule is highlighted again.
void repair_toggled(YrlSketchValDlgInfo* dlg, int option) {
  // option is an index into closed_loop_fix_opts; the state read below is the one after the user's
  // toggle.
  const char* own = closed_loop_fix_opts[option];
  if (check_state(own)) {
    // The repairs exclude each other: turning one on turns the other four off.
    for (int k = 0; k < 5; ++k) {
      if (k != option) VynUICheckbuttonUnset(dlg->name, closed_loop_fix_opts[k]);
    }
    if (dlg->type != YRL_FEAT_REVOLVE) check_access(dlg, closed_loop_fix_opts[kOptRev], false);
    check_access(dlg, kFix, true);
    // Close stays unavailable while a repair is chosen. It returns when the repair is switched off
    // or after Fix.
    push_access(dlg, kClose, false);
    // The repaint clears the earlier preview or highlight before the new one is drawn.
    VynWindowRepaint(-1);
    switch (option) {
      case kOptClose: YrlSketchFixPreviewClose(dlg->info, dlg->close_grouping); break;
      case kOptExtend: YrlSketchFixPreviewExtend(dlg->info); break;
      case kOptDivide: YrlSketchFixPreviewDivide(dlg->info); break;
      case kOptDel: keep_highlight(dlg, kKept); break;
      // The remaining option is kOptRev. The preview uses the side the radio group shows now, and
      // reading it also stores it.
      default: YrlSketchFixPreviewRevolve(dlg->info, revolve_side_read(dlg)); break;
    }
  } else {
    check_access(dlg, kFix, false);
    push_access(dlg, kClose, true);
    // The bounds check keeps a current_rule outside the table from indexing rules.
    if (dlg->current_rule >= 0 && dlg->current_rule < dlg->rule_count) dlg->rules[dlg->current_rule].highlight(dlg);
  }
  // In both branches, the delete list buttons follow the Del toggle and the side radio group
  // follows Rev.
  bool del = check_state(closed_loop_fix_opts[kOptDel]) != 0;
  push_access(dlg, kDelList, del);
  push_access(dlg, kDelPick, del);
  radio_access(dlg, kRevRadio, check_state(closed_loop_fix_opts[kOptRev]));
}

}  // namespace

// ---- Tables --------------------------------------------------------------------------------

int YrlSketchValDlgCompSet(YrlSketchValDlgInfo* dlg) {
  if (dlg == nullptr) return VYN_TK_BAD_INPUTS;
  // A revolve gets all eight rules, with the axis rule as the eighth. Every other type gets the
  // first seven and the seven-entry status array.
  if (dlg->type == YRL_FEAT_REVOLVE) {
    dlg->rules = sketchval_comps_revolve, dlg->status = cut_feat_valinfo, dlg->rule_count = 8;
  } else {
    dlg->rules = sketchval_comps_gen, dlg->status = extrude_feat_valinfo, dlg->rule_count = 7;
  }
  return VYN_TK_NO_ERROR;
}

namespace {

// The rules' results of a validated profile (0 Success, 1 Failure), by rule code; code 4
// (mixture of loops) is left as it is, and code 7 is written only for a revolve.
void rule_results(const YrlSketchValInfo& s, bool revolve, int* r) {
  // Example: rule1 1, no_open_ends 0 and loop_count 3 give r0 0 and r1 1, and then r2 0 and r3 1.
  // With fewer than two loops, both multiple-loop rows succeed.
  r[0] = s.rule1 ? 0 : 1;
  r[1] = s.no_open_ends ? 0 : 1;
  r[2] = s.loop_count < 2 ? 0 : r[0];
  r[3] = s.loop_count < 2 ? 0 : r[1];
  // Any end that intersects, or that overlaps, fails its rule.
  r[5] = s.intersecting_ends >= 1 ? 1 : 0;
  r[6] = s.overlapping_ends >= 1 ? 1 : 0;
  if (revolve) r[7] = s.revolve_sides ? 0 : 1;
}

// The side of the revolve axis that holds fewer profile ends (1 or 2; 2 on a tie): the
// entities with an end there break "Section w.r.t Axis". 0 when no end lies on a side
// (no axis was picked).
int minority_side(const YrlSketchValInfo& s) {
  // Counted by side value, 1 or 2; ends on the axis (0) are not counted.
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < s.count && s.entities != nullptr; ++i) {
    const YrlSketchEntity& e = s.entities[i];
    for (int side : {e.start_axis_side, e.end_axis_side})
      if (side == 1 || side == 2) ++counts[side];
  }
  if (counts[1] + counts[2] == 0) return 0;
  // Example: 3 ends on side 1 and 5 on side 2 give 1; 4 and 4 give 2.
  return counts[1] < counts[2] ? 1 : 2;
}

}  // namespace

int YrlExtDlgFeatElemResultSet(YrlSketchValDlgInfo* dlg, const YrlFeatInfo* info) {
  if (dlg == nullptr || info == nullptr || dlg->status == nullptr) return VYN_TK_BAD_INPUTS;
  // Code 4 carries over its earlier result, because rule_results does not write it.
  int results[8] = {0, 0, 0, 0, dlg->status[4].result, 0, 0, 0};
  // The revolve is judged by the table CompSet chose, not by the feature type.
  const bool revolve = dlg->rule_count > 7;
  rule_results(info->sketch, revolve, results);
  for (int k = 0; k < dlg->rule_count; ++k) dlg->status[k].result = results[k];
  return VYN_TK_NO_ERROR;
}

int YrlSketchValEntityIdsFormat(const YrlSketchValInfo* sketch, YrlSketchEntityTest breaks, int side, char* text,
                                int size) {
  // No room at all returns 0 and leaves text untouched.
  if (text == nullptr || size < 1) return 0;
  text[0] = '\0';
  int written = 0, used = 0;
  // The output looks like " 4, 7, 12": a space before the first id and a comma before each later
  // one. The return value counts the ids written.
  for (int i = 0; sketch != nullptr && breaks != nullptr && i < sketch->count && sketch->entities != nullptr; ++i) {
    const YrlSketchEntity& e = sketch->entities[i];
    if (!breaks(&e, side)) continue;
    char item[24];
    int n = std::snprintf(item, sizeof item, written == 0 ? " %d" : ", %d", e.entity_id);
    // Whole ids only: the text ends before an id that does not fit.
    if (n < 0 || used + n >= size) break;
    // The terminator is copied as well, so text is always terminated after the last whole id.
    std::memcpy(text + used, item, static_cast<size_t>(n) + 1);
    used += n;
    ++written;
  }
  return written;
}

// These tests take the side argument to fit YrlSketchEntityTest; only IsYrlSketchEntityOnAxisSide
// uses it.
int IsYrlSketchEntityOpen(const YrlSketchEntity* e, int) {
  return IsYrlSketchEndOpen(e->start_status) || IsYrlSketchEndOpen(e->end_status);
}
int IsYrlSketchEntityIntersecting(const YrlSketchEntity* e, int) {
  return IsYrlSketchEndIntersects(e->start_status) || IsYrlSketchEndIntersects(e->end_status);
}
int IsYrlSketchEntityOverlapping(const YrlSketchEntity* e, int) {
  return IsYrlSketchEndOverlaps(e->start_status) || IsYrlSketchEndOverlaps(e->end_status);
}
int IsYrlSketchEntityOnAxisSide(const YrlSketchEntity* e, int side) {
  return e->start_axis_side == side || e->end_axis_side == side;
}
int IsYrlSketchEntityDegenerate(const YrlSketchEntity* e, int) { return e->degenerate; }
// Only ends on opposite sides count; an end on the axis (0) is not a crossing.
int IsYrlSketchEntityAcrossAxis(const YrlSketchEntity* e, int) {
  const int a = e->start_axis_side, b = e->end_axis_side;
  return (a == 1 && b == 2) || (a == 2 && b == 1);
}

int YrlSketchValFailuresTell(const YrlFeatInfo* info) {
  // Nothing is told for a valid profile or one with no entities. The return value is the number of
  // warnings given.
  if (info == nullptr || info->sketch.valid || info->sketch.count < 1) return 0;
  const YrlSketchValInfo& s = info->sketch;
  const bool revolve = info->type == YRL_FEAT_REVOLVE;
  int results[8] = {};
  rule_results(s, revolve, results);
  const struct {
    int code;
    YrlSketchEntityTest breaks;
  } rows[] = {{1, IsYrlSketchEntityOpen},         {3, IsYrlSketchEntityOpen},
              {5, IsYrlSketchEntityIntersecting}, {6, IsYrlSketchEntityOverlapping},
              {7, IsYrlSketchEntityOnAxisSide}};
  int told = 0;
  char ids[192], text[512];
  for (const auto& row : rows) {
    if (row.code == 7 && !revolve) continue;
    if (results[row.code] != 1) continue;
    const char* rule = sketchval_comps_revolve[row.code].text;
    // The side matters only to the axis rule. 0 means no end lies on either side of the axis.
    const int side = row.code == 7 ? minority_side(s) : 0;
    if (row.code == 7 && side == 0) {
      std::snprintf(text, sizeof text, "%s: Failure: no revolve axis was picked", rule);
    } else if (row.code == 7) {
      // What the user must change: the entities that cross the axis, when some do (a
      // whole outline picked), else those on the side with fewer ends.
      const bool across = YrlSketchValEntityIdsFormat(&s, IsYrlSketchEntityAcrossAxis, 0, ids, sizeof ids) > 0;
      // With no crossing entity, the ids are those with an end on the side that holds fewer ends.
      if (!across) YrlSketchValEntityIdsFormat(&s, row.breaks, side, ids, sizeof ids);
      std::snprintf(text, sizeof text,
                    "%s: Failure at entities%s: %s. The profile must lie on one side of the revolve axis: pick only "
                    "the half to revolve, up to the axis.",
                    rule, ids, across ? "they cross the revolve axis" : "they lie on the other side of the revolve axis");
    } else {
      YrlSketchValEntityIdsFormat(&s, row.breaks, side, ids, sizeof ids);
      std::snprintf(text, sizeof text, "%s: Failure at entities%s", rule, ids);
    }
    YrlTell(YRL_TELL_WARN, "%s", text);
    ++told;
  }
  // Lines whose ends coincide are told whatever the rule results are.
  if (s.degenerate_entities > 0) {
    YrlSketchValEntityIdsFormat(&s, IsYrlSketchEntityDegenerate, 0, ids, sizeof ids);
    std::snprintf(text, sizeof text, "Lines of no length at entities%s", ids);
    YrlTell(YRL_TELL_WARN, "%s", text);
    ++told;
  }
  return told;
}

int YrlSketchValDlgStatusTableRowUpdate(YrlSketchValDlgInfo* dlg, const char* row, int result) {
  VynWchar wide[32];
  vek::strtows_bounded(wide, 32, result_text(result));
  // The Num cell's component is deleted here, so that RowAdd can copy a fresh label into it
  // afterwards.
  int status = VynUITableCellLabelSet(dlg->name, kTable, row, "Result", wide);
  VynUITableCellComponentDelete(dlg->name, kTable, row, "Num");
  return status;
}

int YrlSketchValDlgStatusTableRowAdd(YrlSketchValDlgInfo* dlg, const YrlSketchValRule* rule) {
  int count = 0;
  char** rows = nullptr;
  VynUITableRownamesGet(dlg->name, kTable, &count, &rows);
  char* name = const_cast<char*>(rule->text);
  // The new row goes after the last existing row. Its name is the rule text, which
  // TableSelectAction matches later.
  int status = VynUITableRowsInsert(dlg->name, kTable, count > 0 && rows != nullptr ? rows[count - 1] : nullptr, 1, &name);
  if (rows != nullptr) VynStringarrayFree(rows, count);
  VynWchar wide[64];
  vek::strtows_bounded(wide, 64, rule->text);
  VynUITableCellLabelSet(dlg->name, kTable, rule->text, "Rule", wide);
  // status is indexed by rule code, so each code must be below the status array's length.
  int result = dlg->status[rule->code].result;
  YrlSketchValDlgStatusTableRowUpdate(dlg, rule->text, result);
  char copy[32];
  // Example: code 5 names the copy "Rule6Row". A failure copies FailureLabel and any other result
  // copies SuccessLabel.
  std::snprintf(copy, sizeof copy, "Rule%dRow", rule->code + 1);
  VynUITableCellComponentCopy(dlg->name, kTable, rule->text, "Num", dlg->name, result != 0 ? "FailureLabel" : "SuccessLabel",
                              copy);
  return status;
}

int YrlSketchValDlgStatusTableInit(YrlSketchValDlgInfo* dlg) {
  // This runs when the dialog opens and again after each successful Fix.
  int fixes = 0;
  // Repair lines the host would not count may be there: Retain stays for the user to set.
  if (dlg->info->fix_entities != nullptr && VynArraySizeGet(dlg->info->fix_entities, &fixes) != VYN_TK_NO_ERROR)
    fixes = 1;
  int added = 0;
  // Only rules marked to be shown get a row, and the table shows that many rows.
  for (int k = 0; k < dlg->rule_count; ++k) {
    if (!dlg->rules[k].shown) continue;
    YrlSketchValDlgStatusTableRowAdd(dlg, &dlg->rules[k]);
    ++added;
  }
  VynUITableVisiblerowsSet(dlg->name, kTable, added);
  // The keep list is rebuilt from the profile, so selections the user removed are back after a
  // Fix.
  if (int status = keep_from_profile(dlg)) {
    YrlErrorTell(
        "The profile's entities could not be listed for the delete repair (status %d); it is not offered until the "
        "profile is checked again.",
        status);
  }
  // The button shows the profile's count even when the list could not be made.
  keep_text_show(dlg, sketch_of(dlg).count);
  push_access(dlg, kDelList, false);
  push_access(dlg, kDelPick, false);
  radio_access(dlg, kRevRadio, false);
  YrlSelectDialogData sel{};
  sel.initial = dlg->keep;
  YrlSelectDialogBoxInit(&sel);
  // Retain is offered only when repair lines exist or cannot be counted. Its check shows the
  // stored choice.
  check_access(dlg, kRetain, fixes > 0);
  (dlg->info->keep_fix_entities ? VynUICheckbuttonSet : VynUICheckbuttonUnset)(dlg->name, kRetain);
  return VYN_TK_NO_ERROR;
}

int YrlSketchValDlgSetEligibleToggles(YrlSketchValDlgInfo* dlg) {
  const YrlSketchValInfo& s = sketch_of(dlg);
  // Close is offered when any end is open.
  check_access(dlg, closed_loop_fix_opts[kOptClose], s.open_ends > 0);
  bool extend = false;
  // Extend is offered when an end that is not closed has a recorded meeting on its side, which
  // gives it something to reach.
  for (int i = 0; i < s.count && s.entities != nullptr && !extend; ++i) {
    const YrlSketchEntity& e = s.entities[i];
    extend = (!IsYrlSketchEndClosed(e.start_status) && e.start_side.count > 0) ||
             (!IsYrlSketchEndClosed(e.end_status) && e.end_side.count > 0);
  }
  check_access(dlg, closed_loop_fix_opts[kOptExtend], extend);
  // Divide is offered for intersections, Rev only for a revolve, and Del only when the keep list
  // was made.
  check_access(dlg, closed_loop_fix_opts[kOptDivide], s.intersecting_ends >= 1);
  check_access(dlg, closed_loop_fix_opts[kOptRev], dlg->type == YRL_FEAT_REVOLVE);
  check_access(dlg, closed_loop_fix_opts[kOptDel], dlg->keep_listed != 0);
  return VYN_TK_NO_ERROR;
}

// ---- Highlights ----------------------------------------------------------------------------

void YrlSketchValDlgNewSketchHlight(YrlSketchValDlgInfo* dlg) {
  // The repaint clears earlier markers. The profile is highlighted through the keep list, so
  // entities the user removed from it stay unhighlighted.
  VynWindowRepaint(-1);
  keep_highlight(dlg, kPicked);
  if (dlg->type == YRL_FEAT_REVOLVE && dlg->info->rev_axis.selection != nullptr)
    VynSelectionHighlight(dlg->info->rev_axis.selection, kPicked);
}
// These three rules mark no points; they only redraw the profile and the axis.
void YrlSketchValDlgOpenLoopFailureHlight(YrlSketchValDlgInfo* dlg) { YrlSketchValDlgNewSketchHlight(dlg); }
void YrlSketchValDlgMixureFailureHlight(YrlSketchValDlgInfo* dlg) { YrlSketchValDlgNewSketchHlight(dlg); }
void YrlSketchValDlgRevAxisSideFailureHlight(YrlSketchValDlgInfo* dlg) { YrlSketchValDlgNewSketchHlight(dlg); }

namespace {

// Repaints, highlights every profile entity in the picked colour and lets mark draw its
// markers (with the inverse sheet transform).
template <typename Mark>
void entities_highlight(YrlSketchValDlgInfo* dlg, Mark mark) {
  // No highlight or marker is drawn when the sheet transform cannot be inverted.
  VynWindowRepaint(-1);
  double inverse[4][4];
  if (!inverse_sheet(dlg, inverse)) return;
  const YrlSketchValInfo& s = sketch_of(dlg);
  for (int i = 0; i < s.count && s.entities != nullptr; ++i) {
    // Selections and entities each hold count entries, matched by index.
    VynSelectionHighlight(s.selections[i], kPicked);
    mark(s.entities[i], inverse);
  }
}

}  // namespace

void YrlSketchValDlgClosedLoopFailureHlight(YrlSketchValDlgInfo* dlg) {
  entities_highlight(dlg, [](const YrlSketchEntity& e, const double (*m)[4]) {
    if (IsYrlSketchEndOpen(e.start_status)) YrlTestPointDraw(e.start, m);
    if (IsYrlSketchEndOpen(e.end_status)) YrlTestPointDraw(e.end, m);
  });
}

void YrlSketchValDlgIntersectionsFailureHlight(YrlSketchValDlgInfo* dlg) {
  entities_highlight(dlg, [](const YrlSketchEntity& e, const double (*m)[4]) {
    // On the start side, meetings with the revolve axis are left out; these record the entity's
    // own index twice.
    for (int k = 0; k < e.start_side.count; ++k) {
      const YrlSketchIntPoint& p = e.start_side.items[k];
      if (YrlSketchParamsIntersects(p.t_first, p.t_second) && p.first != p.second) YrlTestPointDraw(p.point, m);
    }
    for (int k = 0; k < e.end_side.count; ++k) {
      const YrlSketchIntPoint& p = e.end_side.items[k];
      if (YrlSketchParamsIntersects(p.t_first, p.t_second)) YrlTestPointDraw(p.point, m);
    }
  });
}

int YrlSketchValOverlapTextFormat(const YrlSketchValInfo* sketch, char* text, int size) {
  return YrlSketchValEntityIdsFormat(sketch, IsYrlSketchEntityOverlapping, 0, text, size);
}

void YrlSketchValDlgOverlapsFailureHlight(YrlSketchValDlgInfo* dlg) {
  entities_highlight(dlg, [](const YrlSketchEntity& e, const double (*m)[4]) {
    // Both ends are marked even when only one of them overlaps.
    if (IsYrlSketchEndOverlaps(e.start_status) || IsYrlSketchEndOverlaps(e.end_status)) {
      YrlTestPointDraw(e.start, m);
      YrlTestPointDraw(e.end, m);
    }
  });
  const YrlSketchValInfo& s = sketch_of(dlg);
  // The message names the overlapping entities, as a list of whole ids cut to fit 256 characters.
  if (s.overlapping_ends >= 1) {
    char text[256];
    YrlSketchValOverlapTextFormat(&s, text, sizeof text);
    VynMessageDisplay(YrlMsgFile, "YRL_FEAT_OVERLAP_ENTITIES", text);
  }
}

// ---- Callbacks -----------------------------------------------------------------------------

void YrlSketchValDlgCloseAction(char*, char*, void* app_data) { YrlDialogExit(dlg_of(app_data)->name, -1); }

void YrlSketchValDlgTableSelectAction(char* dialog, char*, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  int n = 0;
  char** names = nullptr;
  // Nothing changes when the selection cannot be read.
  if (VynUITableSelectednamesGet(dialog, kTable, &n, &names) != VYN_TK_NO_ERROR || names == nullptr) return;
  if (n > 0) {
    const char* row = names[0];
    // The grouping chosen here is the one the Close repair and its preview use.
    if (strcasecmp(row, "Closed Loop") == 0) dlg->close_grouping = 1;
    if (strcasecmp(row, "Multiple Closed Loops") == 0) dlg->close_grouping = 2;
    for (int k = 0; k < dlg->rule_count; ++k) {
      // The rule is found by its row text. With no match, the previous rule stays current.
      if (std::strcmp(dlg->rules[k].text, row) == 0) dlg->current_rule = dlg->rules[k].code;
    }
  }
  VynStringarrayFree(names, n);
  // current_rule holds a code, and it works as an index because each rule's code is its index.
  const YrlSketchValRule& rule = dlg->rules[dlg->current_rule];
  // The tab switches to the rule's repair page before the rule is highlighted.
  YrlSelectedNameSet(VynUITabSelectednamesSet, dlg->name, "SketchValRules", rule.fix_page);
  rule.highlight(dlg);
}

// Each callback passes its own repair's index to the shared handler.
void YrlSketchValDlgCBRule2Close(char*, char*, void* app_data) { repair_toggled(dlg_of(app_data), kOptClose); }
void YrlSketchValDlgCBRule2Extend(char*, char*, void* app_data) { repair_toggled(dlg_of(app_data), kOptExtend); }
void YrlSketchValDlgCBRule2Divide(char*, char*, void* app_data) { repair_toggled(dlg_of(app_data), kOptDivide); }
void YrlSketchValDlgCBRule2Del(char*, char*, void* app_data) { repair_toggled(dlg_of(app_data), kOptDel); }
void YrlSketchValDlgCBRule2Rev(char*, char*, void* app_data) { repair_toggled(dlg_of(app_data), kOptRev); }

void YrlSketchValDlgCBFix(char*, char*, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  int on[5];
  // All states are read first. Only one should be on, but if more were, the order below (Close,
  // Extend, Del, Rev, Divide) picks one.
  for (int k = 0; k < 5; ++k) on[k] = check_state(closed_loop_fix_opts[k]);
  int status = VYN_TK_NO_ERROR;
  bool ran = false;
  if (on[kOptClose]) status = YrlSketchFixClose(dlg->info, dlg->close_grouping), ran = true;
  else if (on[kOptExtend]) status = YrlSketchFixExtend(dlg->info), ran = true;
  else if (on[kOptDel]) status = dlg->keep_listed ? YrlSketchFixRemove(dlg->info, dlg->keep) : VYN_TK_GENERAL_ERROR, ran = true;
  else if (on[kOptRev]) status = YrlSketchFixRevolve(dlg->info, dlg->revolve_side), ran = true;
  else if (on[kOptDivide]) status = YrlSketchFixDivide(dlg->info), ran = true;
  if (ran && status != VYN_TK_NO_ERROR) {
    // Part of the repair may stand (the lines that could be made); the table keeps the
    // results it showed, and the profile is checked again when the dialog closes.
    YrlErrorTell(
        "The sketch could not be repaired whole (status %d); the profile keeps what could be made and is checked "
        "again when this dialog closes.",
        status);
  }
  if (ran && status == VYN_TK_NO_ERROR) {
    // Order matters: validate again, recompute the results from the new profile, rebuild the table
    // and keep list, then tell the new failures.
    YrlSketchCheckValidation(dlg->info, &dlg->info->sketch);
    YrlExtDlgFeatElemResultSet(dlg, dlg->info);
    YrlSketchValDlgStatusTableInit(dlg);
    YrlSketchValFailuresTell(dlg->info);
  }
  // The buttons are reset even when no repair was on.
  repair_buttons_reset(dlg);
  YrlSketchValDlgNewSketchHlight(dlg);
}

void YrlSketchValDlgCBRetain(char*, char*, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  // It starts as the stored choice, so a failed read keeps that choice.
  int keep = dlg->info->keep_fix_entities;
  if (YrlCheckbuttonStateRead(kDlg, kRetain, &keep) != VYN_TK_NO_ERROR) {
    // Not taken (the user was told): the button shows the choice that stands.
    (keep ? VynUICheckbuttonSet : VynUICheckbuttonUnset)(dlg->name, kRetain);
  }
  dlg->info->keep_fix_entities = keep ? 1 : 0;
}

void YrlSketchValDlgCBRule2DelListSelect(char* dialog, char* component, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  VynArray chosen = nullptr;
  int count = 0;
  YrlSelectDialogData sel{};
  sel.initial = dlg->keep;
  sel.filter = "draft_ent";
  sel.max_count = -1;
  sel.out_sels = &chosen;
  sel.out_count = &count;
  YrlSelectDialogBoxInit(&sel);
  YrlEntSelectedAction(dialog, component, &sel);
  // A failed read keeps the old list.
  if (YrlSelectCurrSelArrayGet(&chosen, &count) != VYN_TK_NO_ERROR) return;
  keep_free(dlg);
  // The chosen array becomes the keep list. An empty choice is freed and leaves no list, though it
  // still counts as listed.
  dlg->keep = count > 0 ? chosen : nullptr;
  dlg->keep_listed = 1;
  if (count <= 0 && chosen != nullptr) VynArrayFree(&chosen);
  keep_text_show(dlg, keep_count(dlg));
}

void YrlSketchValDlgCBRule2DelPick(char*, char*, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  // The kept entities are shown before the user picks which to remove.
  keep_highlight(dlg, kKept);
  YrlTell(YRL_TELL_PROMPT, "Select entities to remove from section profile");
  VynArray picked = nullptr;
  int n = 0;
  if (VynSelect("draft_ent", -1, nullptr, nullptr, nullptr, 0, &picked, &n) == VYN_TK_NO_ERROR && picked != nullptr) {
    auto* picks = static_cast<VynSelection*>(picked);
    // A pick or kept entry that cannot be read, or a kept entry the list would not give
    // up, is told: the entity would stay kept, and be left in the profile, without a word.
    int status = VYN_TK_NO_ERROR;
    for (int p = 0; p < n && status == VYN_TK_NO_ERROR; ++p) {
      VynModelitem item{};
      int kept_count = 0;
      status = VynSelectionModelitemGet(picks[p], &item);
      if (status == VYN_TK_NO_ERROR && dlg->keep != nullptr) status = VynArraySizeGet(dlg->keep, &kept_count);
      // Only entities of the keep list leave it; other picks are ignored.
      for (int k = kept_count - 1; k >= 0 && status == VYN_TK_NO_ERROR; --k) {
        VynSelection kept = static_cast<VynSelection*>(dlg->keep)[k];
        VynModelitem other{};
        status = VynSelectionModelitemGet(kept, &other);
        // A kept entry matches the pick when both the model item's id and its type match.
        if (status != VYN_TK_NO_ERROR || other.id != item.id || other.type != item.type) continue;
        // Out of the list first: freed while the list still held it, it would be freed again.
        status = VynArrayObjectRemove(&dlg->keep, k, 1);
        if (status != VYN_TK_NO_ERROR) continue;
        VynSelectionUnhighlight(kept);
        VynSelectionFree(&kept);
      }
    }
    // A failure is told once, after the loop stops at it.
    if (status != VYN_TK_NO_ERROR) YrlPickRefusedTell("The pick", status);
  }
  // The remaining kept entities are highlighted again, and the count is updated.
  keep_highlight(dlg, kKept);
  keep_text_show(dlg, keep_count(dlg));
}

void YrlSketchValDlgCBRule2RevSelect(char*, char*, void* app_data) {
  YrlSketchValDlgInfo* dlg = dlg_of(app_data);
  // The new side is stored, and the revolve preview is redrawn for it.
  revolve_side_read(dlg);
  VynWindowRepaint(-1);
  YrlSketchFixPreviewRevolve(dlg->info, dlg->revolve_side);
}

// ---- The dialog ----------------------------------------------------------------------------

int YrlSketchValDlg(YrlFeatInfo* info) {
  VynMdl model = nullptr;
  if (info == nullptr) return -1;
  // A drawing the host would not give is no drawing missing: the check is not shown, and
  // the user is told (the profile stays as it is).
  if (int status = VynMdlCurrentGet(&model)) {
    YrlErrorTell("The sketch check could not read the drawing (status %d); open it again.", status);
    return status;
  }
  // Without a current drawing, the dialog is not shown.
  if (model == nullptr) return -1;
  // calloc zeroes the info: no keep list, keep_listed 0 and current_rule 0.
  auto* dlg = static_cast<YrlSketchValDlgInfo*>(std::calloc(1, sizeof(YrlSketchValDlgInfo)));
  if (dlg == nullptr) return VYN_TK_GENERAL_ERROR;
  std::snprintf(dlg->name, sizeof dlg->name, "%s", kDlg);
  dlg->info = info;
  dlg->type = info->type;
  // The defaults are close grouping 1, as for "Closed Loop", and revolve side 1.
  dlg->close_grouping = 1;
  dlg->revolve_side = 1;
  int status = VynUIDialogCreate(kDlg, kDlg);
  if (status != VYN_TK_NO_ERROR) {
    std::free(dlg);
    // Nothing is bound yet, so only the info is freed.
    return YrlDialogSetupFailed(kDlg, kDlg, status, false);
  }
  // A binding the host refused would leave its button doing nothing when pressed: the
  // dialog is not shown, and the user is told which one.
  const char* failed = kDlg;
  // Only the first failed binding is kept, both its status and its component.
  auto bound = [&](int bind_status, const char* component) {
    if (status == VYN_TK_NO_ERROR && bind_status != VYN_TK_NO_ERROR) status = bind_status, failed = component;
  };
  bound(VynUIDialogCloseActionSet(kDlg, YrlSketchValDlgCloseAction, dlg), kDlg);
  bound(VynUIPushbuttonActivateActionSet(kDlg, kClose, YrlSketchValDlgCloseAction, dlg), kClose);
  // CompSet must come before ResultSet and StatusTableInit, which read the rules and status it
  // chooses.
  YrlSketchValDlgCompSet(dlg);
  YrlExtDlgFeatElemResultSet(dlg, info);
  YrlSketchValDlgStatusTableInit(dlg);
  YrlSketchValFailuresTell(info);
  bound(VynUITableSelectActionSet(kDlg, kTable, YrlSketchValDlgTableSelectAction, dlg), kTable);
  const VynUIAction repairs[5] = {YrlSketchValDlgCBRule2Close, YrlSketchValDlgCBRule2Extend, YrlSketchValDlgCBRule2Del,
                                  YrlSketchValDlgCBRule2Rev, YrlSketchValDlgCBRule2Divide};
  // The loop's order differs from the index order, but each button gets repairs[k], its own
  // callback.
  for (int k : {kOptClose, kOptExtend, kOptDivide, kOptDel, kOptRev})
    bound(VynUICheckbuttonActivateActionSet(kDlg, closed_loop_fix_opts[k], repairs[k], dlg), closed_loop_fix_opts[k]);
  bound(VynUICheckbuttonActivateActionSet(kDlg, kFix, YrlSketchValDlgCBFix, dlg), kFix);
  bound(VynUICheckbuttonActivateActionSet(kDlg, kRetain, YrlSketchValDlgCBRetain, dlg), kRetain);
  bound(VynUIPushbuttonActivateActionSet(kDlg, kDelList, YrlSketchValDlgCBRule2DelListSelect, dlg), kDelList);
  bound(VynUIPushbuttonActivateActionSet(kDlg, kDelPick, YrlSketchValDlgCBRule2DelPick, dlg), kDelPick);
  bound(VynUIRadiogroupSelectActionSet(kDlg, kRevRadio, YrlSketchValDlgCBRule2RevSelect, dlg), kRevRadio);
  // Fix starts unavailable until a repair is chosen.
  VynUICheckbuttonDisable(kDlg, kFix);
  YrlSketchValDlgSetEligibleToggles(dlg);
  // The dialog is activated only when every binding succeeded.
  if (status == VYN_TK_NO_ERROR) {
    int exit_status = 0;
    status = VynUIDialogActivate(kDlg, &exit_status);
  }
  // Destroyed also after a failed set-up or activation: a dialog left behind makes every
  // later creation of this name fail.
  if (status != VYN_TK_NO_ERROR) YrlDialogSetupFailed(kDlg, failed, status, false);
  // The dialog is destroyed and the info freed on every path past creation. The caller then gets
  // VYN_TK_NO_ERROR; any failure was already told.
  VynUIDialogDestroy(kDlg);
  keep_free(dlg);
  std::free(dlg);
  return VYN_TK_NO_ERROR;
}
