// Creating and clearing named views, and the readers, writers, highlights and queries of
// their records beyond those the named-view code needs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/menus/app_init.h"
#include "app/parts/autoview.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/view_setup.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/util/strutil.h"

namespace {

constexpr double kStartRef = 9999999.0;
constexpr double kBoundsMargin = 10.0;

// Releases the current group and starts it empty (an empty group is kept).
int group_release_and_start() {
  YrlClearCurSel();
  if (view_sel) return VYN_TK_NO_ERROR;
  return VynArrayAlloc(0, static_cast<int>(sizeof(VynSelection)), 16, &view_sel);
}


// An entity id of the record picked by field.
int record_id(const char* view_name, int YrlViewData::*field, int* id) {
  YrlViewData record;
  if (!id) return VYN_TK_BAD_INPUTS;
  if (YrlViewDataRead(view_name, &record) != VYN_TK_NO_ERROR) return VYN_TK_E_NOT_FOUND;
  *id = record.*field;
  return VYN_TK_NO_ERROR;
}

int record_id_text(const char* view_name, int YrlViewData::*field, char* text) {
  if (!text) return VYN_TK_BAD_INPUTS;
  text[0] = '\0';
  int id = 0;
  if (int status = record_id(view_name, field, &id)) return status;
  if (id < 1) return VYN_TK_E_NOT_FOUND;
  VynMdl drawing = nullptr;
  VynMdlCurrentGet(&drawing);
  VynModelitem item{YRL_DRAFT_ENTITY_TYPE, id, drawing};
  return YrlEntityDisplayGet(&item, text);
}

int entity_mark(int entity_id, bool on) {
  VynMdl drawing = nullptr;
  VynModelitem item{};
  VynSelection selection = nullptr;
  int status = VynMdlCurrentGet(&drawing);
  if (status == VYN_TK_NO_ERROR) status = VynModelitemInit(drawing, entity_id, YRL_DRAFT_ENTITY_TYPE, &item);
  if (status == VYN_TK_NO_ERROR) status = VynSelectionAlloc(nullptr, &item, &selection);
  if (status == VYN_TK_NO_ERROR) status = on ? VynSelectionHighlight(selection, 5) : VynSelectionUnhighlight(selection);
  if (selection) VynSelectionFree(&selection);
  return status;
}

int record_highlight(const char* view_name, int YrlViewData::*field) {
  int id = 0;
  if (int status = record_id(view_name, field, &id)) return status;
  return id >= 1 ? YrlEntHighlight(id) : VYN_TK_E_NOT_FOUND;
}

}  // namespace

// ---- Drawing views of the declared views ----

namespace {

}  // namespace

int YrlDrawingViewFind(VynMdl drawing, const char* name, VynView* view) {
  VynArray views = nullptr;
  if (int status = VynDrawingViewsCollect(drawing, &views)) return status;
  VynWchar wanted[YRL_VIEW_NAME_SIZE];
  vek::strtows_bounded(wanted, YRL_VIEW_NAME_SIZE, name);
  int count = 0;
  int status = VynArraySizeGet(views, &count);
  int unread = VYN_TK_NO_ERROR;
  bool found = false;
  for (int i = 0; status == VYN_TK_NO_ERROR && i < count && !found; ++i) {
    VynView candidate = static_cast<VynView*>(views)[i];
    VynName each = {};
    int named = VynDrawingViewNameGet(drawing, candidate, each);
    if (named != VYN_TK_NO_ERROR) {
      if (unread == VYN_TK_NO_ERROR) unread = named;
    } else if (VynUtilWstrcmp(each, wanted) == 0) {
      *view = candidate;
      found = true;
    }
  }
  VynArrayFree(&views);
  if (found || status != VYN_TK_NO_ERROR) return status;
  return unread != VYN_TK_NO_ERROR ? unread : VYN_TK_E_NOT_FOUND;
}

namespace {

int drawing_view_named(VynMdl drawing, const char* name, VynView* view) { return YrlDrawingViewFind(drawing, name, view); }

// Deletes the drawing view of that host name: 0 when it was deleted, -4 when the drawing
// has none, else the failure.
int drawing_view_delete_named(VynMdl drawing, const char* name) {
  VynView view = nullptr;
  int status = drawing_view_named(drawing, name, &view);
  return status == VYN_TK_NO_ERROR ? VynDrawingViewDelete(drawing, view, 1) : status;
}

// The name of the part's drawing view of the view of that group id, as the part keeps it:
// 0, -4 when the part keeps none (a slot name that cannot exist, or a slot of another
// kind, keeps none either), else the host's failure.
int part_drawing_view_name(const char* part_name, int group_id, YrlSlotName& slot, char* name) {
  if (YrlPartViewSlotName(slot, part_name, group_id) != VYN_TK_NO_ERROR) return VYN_TK_E_NOT_FOUND;
  int status = YrlPartStringRetrieve(slot, name);
  return status == YRL_SLOT_WRONG_TYPE ? VYN_TK_E_NOT_FOUND : status;
}

}  // namespace

int YrlPartDrawingViewHas(VynMdl drawing, const char* part_name, const char* view_name, int group_id, int sheet,
                          bool* has) {
  *has = false;
  YrlSlotName slot;
  char name[YRL_STORE_STRING_SIZE] = "";
  VynView view = nullptr;
  int status = part_drawing_view_name(part_name, group_id, slot, name);
  if (status == VYN_TK_NO_ERROR) {
    status = drawing_view_named(drawing, name, &view);
    if (status == VYN_TK_NO_ERROR) return *has = true, VYN_TK_NO_ERROR;
  }
  if (status != VYN_TK_E_NOT_FOUND) return status;
  // The drawing view the record names is the part's when it lies on the part's sheet.
  YrlViewData record{};
  status = YrlViewDataRead(view_name, &record);
  if (status == VYN_TK_E_NOT_FOUND || (status == VYN_TK_NO_ERROR && !record.dwg_view_name[0]))
    return VYN_TK_NO_ERROR;
  if (status == VYN_TK_NO_ERROR) status = drawing_view_named(drawing, record.dwg_view_name, &view);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;
  int on = 0;
  if (status == VYN_TK_NO_ERROR)
    status = VynDrawingViewSheetGet(reinterpret_cast<VynWord>(drawing), reinterpret_cast<VynWord>(view),
                                    reinterpret_cast<VynWord>(&on));
  if (status == VYN_TK_NO_ERROR) *has = on == sheet;
  return status;
}

namespace {

// The names of the drawing's parts in session (YRL_MODEL_NAME_SIZE blocks).
struct PartNames {
  char (*names)[YRL_MODEL_NAME_SIZE] = nullptr;
  int count = 0;
};

// The model's name, narrow (YRL_MODEL_NAME_SIZE chars): 0, or the host's failure.
int model_name(VynMdl model, char* name) {
  VynName wide{};
  int status = VynMdlNameGet(model, wide);
  if (status == VYN_TK_NO_ERROR) vek::wstostr_bounded(name, YRL_MODEL_NAME_SIZE, wide);
  return status;
}

// 0 with every part's name, else the host's failure (and no names).
int part_names(VynMdl drawing, PartNames* parts) {
  VynArray solids = nullptr;
  int status = VynDrawingSolidsCollect(drawing, &solids);
  if (status != VYN_TK_NO_ERROR || !solids) return status != VYN_TK_NO_ERROR ? status : VYN_TK_GENERAL_ERROR;
  int count = 0;
  status = VynArraySizeGet(solids, &count);
  if (status == VYN_TK_NO_ERROR && count > 0) {
    parts->names = static_cast<char(*)[YRL_MODEL_NAME_SIZE]>(
        std::calloc(static_cast<std::size_t>(count), YRL_MODEL_NAME_SIZE));
    if (!parts->names) status = VYN_TK_GENERAL_ERROR;
  }
  for (int i = 0; status == VYN_TK_NO_ERROR && i < count; ++i) {
    status = model_name(static_cast<VynMdl*>(solids)[i], parts->names[parts->count]);
    if (status == VYN_TK_NO_ERROR) ++parts->count;
  }
  VynArrayFree(&solids);
  if (status != VYN_TK_NO_ERROR) {
    std::free(parts->names);
    *parts = PartNames{};
  }
  return status;
}

}  // namespace

// ---- Creation ----

namespace {

// Shows that the drawing's view data could not be read, so that nothing was changed for
// view_name; answers the host's status.
int data_unread(const char* view_name, int status) {
  VynMessageDisplay(YrlMsgFile, "YRL_VIEW_DATA_UNREAD", &status, view_name);
  return status;
}

// The active part's automatic drawing view of a declared view, on the part's own sheet
// once it has one, and the view's pair in the part's mapping. A part that has a drawing
// view of the view already gets no second one. What fails is said.
void active_part_view_add(const char* view_name, int group_id) {
  VynMdl part = nullptr;
  char part_name[YRL_MODEL_NAME_SIZE] = "";
  int active = YrlActiveModelGet(&part);
  if (active == VYN_TK_E_NOT_FOUND) return;
  // A part the host would not tell of may be active: its drawing view is not made.
  if (active != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_DRAWING_VIEW_PART_UNREAD", view_name, &active);
    return;
  }
  // The part's sheet and pairs are kept under its name: without it no drawing view is
  // made, and the user is told.
  if (int named = model_name(part, part_name)) {
    VynMessageDisplay(YrlMsgFile, "YRL_DRAWING_VIEW_FAILED", view_name, "whose name could not be read", &named);
    return;
  }
  // The part's sheet and mapping are kept in class "Y_P", which View Setup's command does
  // not register.
  int status = YrlPartClassRegister();
  if (!part_name[0]) return;
  int sheet = 0;
  if (status == VYN_TK_NO_ERROR) {
    status = YrlDrwPartSheetNumGet(part_name, &sheet);
    if (status == VYN_TK_E_NOT_FOUND) return;  // no sheet of its own yet
  }
  if (status == VYN_TK_NO_ERROR && sheet <= 1) return;
  VynMdl drawing = nullptr;
  bool has = false;
  if (status == VYN_TK_NO_ERROR) status = VynMdlCurrentGet(&drawing);
  if (status == VYN_TK_NO_ERROR) status = YrlPartDrawingViewHas(drawing, part_name, view_name, group_id, sheet, &has);
  if (status == VYN_TK_NO_ERROR && has) return;
  if (status == VYN_TK_NO_ERROR) status = YrlDrwPartSheetViewCreate(view_name, drawing, part, sheet);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_DRAWING_VIEW_FAILED", view_name, part_name, &status);
    return;
  }
  if (!YrlPreferencesAutoViewMapGet()) return;
  if ((status = YrlMappedViewAdd(part_name, part, view_name)) != VYN_TK_NO_ERROR)
    VynMessageDisplay(YrlMsgFile, "YRL_VIEW_MAP_ADD_FAILED", view_name, part_name, &status);
}

int name_taken(const char* view_name) {
  VynMessageDisplay(YrlMsgFile, "YRL_VIEW_NAME_TAKEN", view_name);
  return VYN_TK_E_FOUND;
}

// Whether name is "<view>_<digits>" (view compared without regard to case): the name of
// one of view's member slots, now or once it has that many members.
bool is_member_slot_name(const char* name, const char* view) {
  std::size_t length = std::strlen(view);
  if (length == 0 || std::strlen(name) < length + 2 || name[length] != '_') return false;
  if (VynUtilStrncmp(name, view, static_cast<int>(length) - 1) != 0) return false;
  for (const char* digit = name + length + 1; *digit; ++digit)
    if (*digit < '0' || *digit > '9') return false;
  return true;
}

// Whether views named a and b would share slots: either name is a member slot of the other.
bool slots_shared(const char* a, const char* b) { return is_member_slot_name(a, b) || is_member_slot_name(b, a); }

int name_shares_slots(const char* view_name, const char* other) {
  VynMessageDisplay(YrlMsgFile, "YRL_VIEW_NAME_SLOTS", view_name, other);
  return VYN_TK_E_FOUND;
}

// 0 when the view's member slots "<name>_<i>", i < count, have names that fit a slot;
// else "YRL_SLOT_NAME_TOO_LONG" is shown.
int member_names_fit(const char* view_name, int count) {
  if (count < 1) return VYN_TK_NO_ERROR;
  YrlSlotName slot;
  return YrlSlotNameFormat(slot, "%s_%d", view_name, count - 1);
}

void selections_free(VynArray* picks, int count) {
  if (!*picks) return;
  for (int i = 0; i < count; ++i) VynSelectionFree(&static_cast<VynSelection*>(*picks)[i]);
  VynArrayFree(picks);
}

// Marks the picked entities drawn in a centre-line or phantom font (axes, symmetry
// lines): they reach past the outline and never move where the view stands, unless the
// view holds nothing else (then none is marked). *marks is the caller's to free (null
// without picks). A font the host will not tell fails the pick, said: whether that
// entity may move the view is not known.
int annotations_mark(const char* view_name, VynArray picks, int count, unsigned char** marks) {
  *marks = nullptr;
  if (count < 1 || !picks) return VYN_TK_NO_ERROR;
  auto* marked = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(count), 1));
  if (!marked) return VYN_TK_GENERAL_ERROR;
  const auto* selections = static_cast<const VynSelection*>(picks);
  bool any_edge = false;
  for (int i = 0; i < count; ++i) {
    VynModelitem item{};
    // A pick whose item cannot be read may be an axis taken for an edge: the view is
    // not stored, said.
    if (int status = VynSelectionModelitemGet(selections[i], &item)) {
      YrlErrorTell("The view %s was not stored: a picked entity could not be read (status %d).", view_name, status);
      std::free(marked);
      return status;
    }
    int font = YRL_FONT_SOLID;
    if (int status = YrlEntityFontGet(&item, &font)) {
      VynMessageDisplay(YrlMsgFile, "YRL_VIEW_FONT_UNREAD", view_name, &item.id, &status);
      std::free(marked);
      return status;
    }
    marked[i] = IsYrlFontAnnotation(font) ? 1 : 0;
    any_edge = any_edge || !marked[i];
  }
  if (!any_edge) std::memset(marked, 0, static_cast<std::size_t>(count));
  *marks = marked;
  return VYN_TK_NO_ERROR;
}

// A view as it was before it was picked again: its record and its members' ids (0 where
// the member's slot was missing).
struct PreviousView {
  bool existed = false;
  YrlViewData record{};
  int* ids = nullptr;
};

// Reads the view as it is: 0 (existed false for a view not declared yet), or the status of
// a read the host refused. A view that cannot be read whole cannot be put back, so it is
// not picked again.
int previous_take(const char* view_name, PreviousView* previous) {
  int status = YrlViewDataReadMembers(view_name, &previous->record);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;
  if (status != VYN_TK_NO_ERROR) return status;
  previous->existed = true;
  int n = previous->record.member_count;
  if (n < 1) return VYN_TK_NO_ERROR;
  previous->ids = static_cast<int*>(std::calloc(static_cast<std::size_t>(n), sizeof(int)));
  if (!previous->ids) return VYN_TK_GENERAL_ERROR;
  for (int i = 0; i < n; ++i) {
    YrlSlotName slot;
    if (YrlSlotNameBuild(slot, "%s_%d", view_name, i) != VYN_TK_NO_ERROR) continue;  // cannot exist
    int read = YrlViewIntegerRetrieve(slot, &previous->ids[i]);
    if (read == VYN_TK_E_NOT_FOUND || read == YRL_SLOT_WRONG_TYPE) previous->ids[i] = 0;
    else if (read != VYN_TK_NO_ERROR) return read;
  }
  return VYN_TK_NO_ERROR;
}

// Puts the view back as it was (or removes the new one) after a failed creation: the
// record, and each member slot below written as it was (a slot the view did not use as a
// member is no member of anything: it goes); its members are the current group again.
// Every step is tried; the first that fails is answered.
int previous_restore(const char* view_name, const PreviousView& previous, int written) {
  group_release_and_start();
  int status = previous.existed ? YrlViewDataWrite(view_name, previous.record) : YrlViewStreamDelete(view_name);
  if (status == VYN_TK_E_NOT_FOUND) status = VYN_TK_NO_ERROR;  // a new record that was never stored
  const int had = previous.existed ? previous.record.member_count : 0;
  for (int i = 0; i < written; ++i) {
    YrlSlotName slot;
    if (YrlSlotNameBuild(slot, "%s_%d", view_name, i) != VYN_TK_NO_ERROR) continue;
    int step = i < had && previous.ids[i] != 0 ? YrlViewIntegerSave(slot, previous.ids[i]) : YrlViewStreamDelete(slot);
    if (status == VYN_TK_NO_ERROR && step != VYN_TK_E_NOT_FOUND) status = step;
  }
  if (previous.existed) YrlViewDataGet(view_name, nullptr, nullptr, nullptr, 1);
  return status;
}

// What must hold before the user picks: the name is free for a view of that type, a new
// section, auxiliary or detail view has a group id left, and the view as it stands can be
// read. A refusal is shown and answered; previous gets the view as it stands.
int before_pick(const char* view_name, int view_type, PreviousView* previous) {
  if (int status = YrlViewClassRegister()) return data_unread(view_name, status);
  if (int status = YrlViewNameCheck(view_name, view_type)) return status;
  if (view_type != YRL_VIEW_ORTHO) {
    int next = 0;
    int status = YrlViewGroupIdNextGet(&next);
    if (status == VYN_TK_GENERAL_ERROR) {
      VynMessageDisplay(YrlMsgFile, "YRL_VIEW_NO_GROUP_ID", view_name);
      return status;
    }
    if (status != VYN_TK_NO_ERROR) return data_unread(view_name, status);
  }
  if (int status = previous_take(view_name, previous)) return data_unread(view_name, status);
  return VYN_TK_NO_ERROR;
}

}  // namespace

int YrlViewNameCheck(const char* view_name, int view_type) {
  if (!view_name) return VYN_TK_BAD_INPUTS;
  // The drawing-wide slots are no view's name even before the drawing has them: the
  // first section's group counter or the first orthographic view's scale would be
  // written over the view's record.
  for (const char* shared : {"YRL_V_GROUPID", "YRL_DWGSCALE"})
    if (VynUtilStrcmp(view_name, shared) == 0) return name_taken(view_name);
  // The six fixed names are views' names whether the drawing declares them or not.
  for (const YrlViewIdName& fixed : yrl_view_id_list)
    if (slots_shared(view_name, fixed.name)) return name_shares_slots(view_name, fixed.name);
  enum Clash { none, taken, shared };
  struct Find {
    const char* name;
    int type;
    Clash clash;
    char other[YRL_VIEW_NAME_SIZE];
    bool exact;                      // a view of the kind has the name as it is written
    char cased[YRL_VIEW_NAME_SIZE];  // one whose name differs from it only in case
  } find{view_name, view_type, none, "", false, ""};
  int status = YrlViewRecordsVisit(
      [](const char* record_name, const YrlViewData& record, void* data) {
        auto* f = static_cast<Find*>(data);
        if (VynUtilStrcmp(record_name, f->name) == 0) {
          if (record.view_type != f->type) f->clash = taken;
          else if (std::strcmp(record_name, f->name) == 0) f->exact = true;
          else std::snprintf(f->cased, sizeof f->cased, "%s", record_name);
        } else if (slots_shared(f->name, record_name)) {
          f->clash = shared;
          std::snprintf(f->other, sizeof f->other, "%s", record_name);
        }
        return f->clash != none ? 1 : 0;
      },
      &find);
  if (find.clash == taken) return name_taken(view_name);
  if (find.clash == shared) return name_shares_slots(view_name, find.other);
  // A check that could not see every view cannot pass the name.
  if (status != VYN_TK_NO_ERROR) return data_unread(view_name, status);
  // The host's slot names tell case apart, the views' names do not: a name that differs
  // from a view's only in case (a drawing edited by hand) would be a second view of it.
  if (!find.exact && find.cased[0]) {
    VynMessageDisplay(YrlMsgFile, "YRL_VIEW_NAME_CASE", view_name, find.cased);
    return VYN_TK_E_FOUND;
  }
  // A slot of that name that is no view record: another view's member or the drawing's
  // data under a name of its own.
  int type = 0, size = 0;
  void* data = nullptr;
  status = YrlViewSlotRetrieve(view_name, &type, &size, &data);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;
  if (status != VYN_TK_NO_ERROR) return data_unread(view_name, status);
  VynExtdataFree(&data);
  status = YrlViewRecordRead(view_name, nullptr);
  if (status == VYN_TK_E_NOT_FOUND) return name_taken(view_name);
  return status == VYN_TK_NO_ERROR ? status : data_unread(view_name, status);
}

int YrlCreateView(const char*, const char* view_name, int view_type) {
  if (!view_name || !view_name[0]) return VYN_TK_BAD_INPUTS;
  YrlSlotName record_slot;
  if (int status = YrlSlotNameFormat(record_slot, "%s", view_name)) return status;
  // Everything that refuses the view does so before anything is picked.
  PreviousView previous;
  if (int status = before_pick(view_name, view_type, &previous)) {
    std::free(previous.ids);
    return status;
  }
  YrlViewData record{};
  double ref_point[3] = {kStartRef, kStartRef, 0.0};
  double bounds[6] = {};
  record.scale = 1.0;

  // The page in hand names the scale field: one the host would not tell would make the
  // view at 1, not at the scale typed. Outside View Setup there is no page.
  char prefix[8] = "";
  const int page = YrlCurTabNameTold(YRL_VIEW_SETUP_DIALOG, prefix);
  if (page != VYN_TK_NO_ERROR && page != VYN_TK_E_NOT_FOUND) {
    std::free(previous.ids);
    return page;
  }
  // The scale the page shows (typed, not yet taken by leaving the field): one outside the
  // usable scales refuses the view before anything is picked. A page without one: 1.
  char panel[40];
  std::snprintf(panel, sizeof panel, "%sVScaleInput", prefix);
  // Text there that is no number (nor a ratio a:b) is refused too.
  double scale = 1.0;
  const int read = YrlScalePanelRead(YRL_VIEW_SETUP_DIALOG, panel, &scale);
  if (read != VYN_TK_NO_ERROR && read != VYN_TK_INVALID_TYPE && read != VYN_TK_GENERAL_ERROR) scale = 1.0;
  if (read == VYN_TK_INVALID_TYPE || read == VYN_TK_GENERAL_ERROR || !IsYrlScaleUsable(scale)) {
    const char* advice = "Type a usable scale before picking the view.";
    if (read == VYN_TK_INVALID_TYPE) YrlScaleNotNumberTell(advice);
    else if (read == VYN_TK_GENERAL_ERROR) YrlErrorTell("The scale typed could not be read (status %d). %s", read, advice);
    else YrlScaleRefusedTell("The scale", scale, advice);
    std::free(previous.ids);
    return VYN_TK_BAD_INPUTS;
  }

  VynArray picks = nullptr;
  int count = 0;
  int status = YrlSelect("draft_ent", -1, view_sel, nullptr, nullptr, 0, &picks, &count, YRL_SEL_INSIDE);
  if (status == VYN_TK_USER_ABORT || status == -14) {
    if (status == -14) VynMessageDisplay(YrlMsgFile, "YRL_SELECTION_ABORTED");
    std::free(previous.ids);
    return status;
  }
  if (status != VYN_TK_NO_ERROR || count < 1) {
    VynMessageDisplay(YrlMsgFile, "YRL_NO_ENT_SELECTED");
    // A failed pick leaves a view that exists as it was; a new one is stored empty: what a
    // failed pick counts may not have been handed over.
    if (status != VYN_TK_NO_ERROR && previous.existed) {
      selections_free(&picks, picks ? count : 0);
      std::free(previous.ids);
      return status;
    }
    if (status != VYN_TK_NO_ERROR) selections_free(&picks, picks ? count : 0);
    count = 0;
  }
  // Every member slot must be storable, and every member's font known, before anything
  // is written.
  unsigned char* annotation = nullptr;
  int refused = member_names_fit(view_name, count);
  if (refused == VYN_TK_NO_ERROR) refused = annotations_mark(view_name, picks, count, &annotation);
  if (refused != VYN_TK_NO_ERROR) {
    selections_free(&picks, count);
    std::free(previous.ids);
    return refused;
  }
  group_release_and_start();

  record.view_type = view_type;
  std::snprintf(record.view_name, sizeof record.view_name, "%s", view_name);
  // The drawing view made for the view stays its own: picked again, the view keeps it.
  if (previous.existed) std::memcpy(record.dwg_view_name, previous.record.dwg_view_name, sizeof record.dwg_view_name);
  YrlViewNameIdGet(view_name, &record.group_id);
  // A group id whose counter could not be stored would be handed out again: no view is
  // stored under it.
  int numbered = VYN_TK_NO_ERROR;
  if (view_type == YRL_VIEW_SECTION || view_type == YRL_VIEW_AUXILIARY || view_type == YRL_VIEW_DETAIL)
    numbered = YRLGetNewViewGroupID(&record.group_id);

  record.scale = scale;

  record.member_count = count;
  // Storing: the record, each member, the record again. A failed store puts the view back
  // as it was, so that no record lists members that were not stored.
  int stored = numbered != VYN_TK_NO_ERROR ? numbered : YrlViewDataWrite(view_name, record);
  int written = 0;
  int unfolded = VYN_TK_NO_ERROR;  // the first entity whose outline could not be folded in
  auto* selections = static_cast<VynSelection*>(picks);
  int first = 1;
  bool grouped = true;  // every member went into the current group
  for (int i = 0; i < count; ++i) {
    VynModelitem item{};
    VynSelection selection = selections[i];
    int member = VynSelectionModelitemGet(selection, &item);
    // Folded in before the group takes the selection: one the group refuses is freed.
    if (selection && !(annotation && annotation[i])) {
      status = YrlReferencePointGet(first, view_name, selection, ref_point, bounds);
      first = 0;
      if (status != VYN_TK_NO_ERROR && unfolded == VYN_TK_NO_ERROR) unfolded = status;
    }
    if (VynArrayObjectAdd(&view_sel, -1, 1, &selection) != VYN_TK_NO_ERROR) {
      VynSelectionFree(&selection);
      grouped = false;
    }
    if (stored == VYN_TK_NO_ERROR && member == VYN_TK_NO_ERROR) {
      YrlSlotName slot;
      member = YrlSlotNameFormat(slot, "%s_%d", view_name, i);
      if (member == VYN_TK_NO_ERROR) member = YrlViewIntegerSave(slot, item.id);
      if (member == VYN_TK_NO_ERROR) written = i + 1;
    }
    if (stored == VYN_TK_NO_ERROR) stored = member;
  }
  if (picks) VynArrayFree(&picks);
  std::free(annotation);
  if (count < 1) status = VYN_TK_NO_ERROR;
  if (stored == VYN_TK_NO_ERROR && status == VYN_TK_NO_ERROR) {
    bounds[0] -= kBoundsMargin;
    bounds[1] -= kBoundsMargin;
    bounds[3] += kBoundsMargin;
    bounds[4] += kBoundsMargin;
  }
  std::memcpy(record.bounds, bounds, sizeof bounds);
  std::memcpy(record.ref_point, ref_point, sizeof ref_point);
  // A view whose outline leaves a member out would be bounded and placed without it: it
  // is stored whole or not at all.
  const bool outline_failed = stored == VYN_TK_NO_ERROR && count >= 1 && unfolded != VYN_TK_NO_ERROR;
  if (outline_failed) stored = unfolded;
  if (stored == VYN_TK_NO_ERROR) stored = YrlViewDataWrite(view_name, record);
  if (stored == VYN_TK_NO_ERROR && view_type == YRL_VIEW_ORTHO) stored = YrlViewDoubleSave("YRL_DWGSCALE", scale);
  if (stored != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, outline_failed ? "YRL_VIEW_OUTLINE_FAILED" : "YRL_VIEW_STORE_FAILED", view_name,
                      &stored);
    int restored = previous_restore(view_name, previous, written);
    if (restored != VYN_TK_NO_ERROR) VynMessageDisplay(YrlMsgFile, "YRL_VIEW_RESTORE_FAILED", view_name, &restored);
    std::free(previous.ids);
    return stored;
  }
  std::free(previous.ids);
  // A current group that lacks a member would drop it when the view is picked again.
  if (!grouped) YrlViewDataGet(view_name, nullptr, nullptr, nullptr, 1);
  if (count >= 1) {
    VynWindowRepaint(-1);
    VynWchar wide[YRL_VIEW_NAME_SIZE];
    vek::strtows_bounded(wide, YRL_VIEW_NAME_SIZE, view_name);
    YrlViewBoundDrawAllViews(wide);
    YrlViewCurrentViewShow(view_name);
  }
  // A view without members has no place for a drawing view; whether one is made does
  // not hang on what the current group held, but on whether the part has one.
  if (count >= 1 && view_type == YRL_VIEW_ORTHO && YrlPreferencesAutoDrawingViewCreateGet())
    active_part_view_add(view_name, record.group_id);
  return VYN_TK_NO_ERROR;
}

// ---- Clearing ----

namespace {

// Why a view could not be cleared: the first failure, said once.
struct ClearFailure {
  int status = VYN_TK_NO_ERROR;
  char what[160] = "";
};

void clear_failed(ClearFailure* failure, int status, const char* format, const char* a = "", const char* b = "") {
  if (failure->status != VYN_TK_NO_ERROR) return;
  failure->status = status;
  std::snprintf(failure->what, sizeof failure->what, format, a, b);
}

// Removes one part's drawing view of the view, then its pair in the part's mapping, then
// the part's record of the drawing view, so that whatever a failure leaves is still
// named for the next Clear.
void part_clear(VynMdl drawing, const char* part_name, const char* view_name, int group_id, ClearFailure* failure) {
  YrlSlotName slot;
  char name[YRL_STORE_STRING_SIZE] = "";
  int status = part_drawing_view_name(part_name, group_id, slot, name);
  if (status == VYN_TK_E_NOT_FOUND) return;  // the part has no drawing view of it
  if (status != VYN_TK_NO_ERROR) {
    clear_failed(failure, status, "the part %s's drawing view of it could not be read", part_name);
    return;
  }
  status = drawing_view_delete_named(drawing, name);
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND) {
    clear_failed(failure, status, "the drawing view %s of the part %s could not be deleted", name, part_name);
    return;
  }
  status = YrlMappedViewRemove(part_name, view_name);
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND) {
    clear_failed(failure, status, "the part %s's view map could not be changed", part_name);
    return;
  }
  if ((status = YrlPartStreamDelete(slot)) != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND)
    clear_failed(failure, status, "the part %s's record of its drawing view could not be deleted", part_name);
}

// The drawing view the record names (the last made, and the only one a drawing of older
// data keeps) and, when the record named one, the view's pairs in every part's mapping.
void record_view_clear(VynMdl drawing, const YrlViewData& record, const PartNames& parts, ClearFailure* failure) {
  if (!record.dwg_view_name[0]) return;
  int status = drawing_view_delete_named(drawing, record.dwg_view_name);
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND) {
    clear_failed(failure, status, "the drawing view %s could not be deleted", record.dwg_view_name);
    return;
  }
  for (int i = 0; i < parts.count; ++i) {
    status = YrlMappedViewRemove(parts.names[i], record.view_name);
    if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND)
      clear_failed(failure, status, "the part %s's view map could not be changed", parts.names[i]);
  }
}

void bounds_redraw(const char* current) {
  VynWchar wide[YRL_VIEW_NAME_SIZE];
  vek::strtows_bounded(wide, YRL_VIEW_NAME_SIZE, current);
  YrlViewBoundDrawAllViews(wide);
}

}  // namespace

int YrlClearView(const char* view_name) {
  if (!view_name) return VYN_TK_BAD_INPUTS;
  group_release_and_start();
  YrlViewData record{};
  ClearFailure failure;
  int status = YrlViewRecordRead(view_name, &record);
  if (status == VYN_TK_E_NOT_FOUND) {
    // No view of that name: nothing to remove, and no other slot is taken for one.
    bounds_redraw(view_name);
    YrlViewCurrentViewShow("NONE");
    return status;
  }
  if (status != VYN_TK_NO_ERROR) clear_failed(&failure, status, "its record could not be read");
  // The parts' drawing views and mappings are kept in class "Y_P", which View Setup's
  // command does not register.
  VynMdl drawing = nullptr;
  PartNames parts;
  if (failure.status == VYN_TK_NO_ERROR && (status = YrlPartClassRegister()) == VYN_TK_NO_ERROR &&
      (status = VynMdlCurrentGet(&drawing)) == VYN_TK_NO_ERROR)
    status = part_names(drawing, &parts);
  if (failure.status == VYN_TK_NO_ERROR && status != VYN_TK_NO_ERROR)
    clear_failed(&failure, status, "the parts of the drawing could not be listed");
  // Every part's drawing view of the view, as the part keeps its name, then the one the
  // record names.
  for (int i = 0; failure.status == VYN_TK_NO_ERROR && i < parts.count; ++i)
    part_clear(drawing, parts.names[i], view_name, record.group_id, &failure);
  if (failure.status == VYN_TK_NO_ERROR) record_view_clear(drawing, record, parts, &failure);
  std::free(parts.names);
  // The record goes last, and only when nothing it names is left: it is what the next
  // Clear starts from.
  if (failure.status == VYN_TK_NO_ERROR && (status = YrlViewStreamDelete(view_name)) != VYN_TK_NO_ERROR)
    clear_failed(&failure, status, "its record could not be deleted");
  if (failure.status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_VIEW_CLEAR_FAILED", view_name, failure.what, &failure.status);
    // The view stays as it was, its members the current group again.
    bool shown = YrlViewDataGet(view_name, nullptr, nullptr, nullptr, 1) == VYN_TK_NO_ERROR;
    bounds_redraw(view_name);
    YrlViewCurrentViewShow(shown ? view_name : "NONE");
    return failure.status;
  }
  bounds_redraw(view_name);
  YrlViewCurrentViewShow("NONE");
  return VYN_TK_NO_ERROR;
}

int YrlViewSetupEntityAdd(const char* view_name, int entity_id) {
  YrlViewData record;
  // A damaged count is cut to the slots the drawing holds: past it the new member would
  // be out of every walk's reach, and one more than INT_MAX no count at all.
  if (int status = YrlViewDataReadMembers(view_name, &record)) return status;
  YrlSlotName slot;
  int status = YrlSlotNameFormat(slot, "%s_%d", view_name, record.member_count);
  if (status != VYN_TK_NO_ERROR) return status;
  // The next member's slot may hold another view's record (a drawing made before such
  // names were refused): that view is not written over.
  status = YrlViewRecordRead(slot, nullptr);
  if (status == VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_VIEW_MEMBER_SLOT_TAKEN", view_name, slot);
    return VYN_TK_E_FOUND;
  }
  if (status != VYN_TK_E_NOT_FOUND) return status;
  if ((status = YrlViewIntegerSave(slot, entity_id)) != VYN_TK_NO_ERROR) return status;
  ++record.member_count;
  return YrlViewDataWrite(view_name, record);
}

// ---- Readers ----

int YrlViewRefPlaneIdGet(const char* view_name, int* id) { return record_id(view_name, &YrlViewData::vpr_id, id); }
int YrlViewCutPlaneIdGet(const char* view_name, int* id) {
  return record_id(view_name, &YrlViewData::cut_plane_id, id);
}
int YrlViewCutPlaneIDGet(const char* view_name, int* id) {
  int status = record_id(view_name, &YrlViewData::cut_plane_id, id);
  return status == VYN_TK_NO_ERROR && *id < 1 ? VYN_TK_E_NOT_FOUND : status;
}

int YrlViewCutPlaneOutlineGet(const char* view_name, int* id, double points[2][3]) {
  int cut = 0;
  if (int status = record_id(view_name, &YrlViewData::cut_plane_id, &cut)) return status;
  if (id) *id = cut;
  VynMdl drawing = nullptr;
  if (int status = VynMdlCurrentGet(&drawing)) return status;
  VynModelitem item{YRL_DRAFT_ENTITY_TYPE, cut, drawing};
  return YrlGetEndPointsFromEntity(&item, points[0], points[1]);
}

int YrlViewCutPlaneStringDisplayGet(const char* view_name, char* text) {
  return record_id_text(view_name, &YrlViewData::cut_plane_id, text);
}
int YrlViewVPRStringDisplayGet(const char* view_name, char* text) {
  return record_id_text(view_name, &YrlViewData::vpr_id, text);
}
int YrlViewPositionStringDisplayGet(const char* view_name, char* text) {
  return record_id_text(view_name, &YrlViewData::position_id, text);
}
int YrlViewPosition1StringDisplayGet(const char* view_name, char* text) {
  return record_id_text(view_name, &YrlViewData::position1_id, text);
}
int YrlViewNameEntCountGet(const char* view_name, int* count) {
  return record_id(view_name, &YrlViewData::member_count, count);
}

int YrlViewSetupAutoViewNameGet(const char* view_name, char* name) {
  YrlViewData record;
  if (!name) return VYN_TK_BAD_INPUTS;
  if (YrlViewDataRead(view_name, &record) != VYN_TK_NO_ERROR) return VYN_TK_E_NOT_FOUND;
  std::memcpy(name, record.dwg_view_name, YRL_VIEW_NAME_SIZE);
  return name[0] ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
}

// ---- Writers ----

int YrlViewDataDwgScaleSet(const char* view_name, double scale) {
  YrlViewClassRegister();
  return YrlViewDataChange(view_name, [scale](YrlViewData& r) { r.scale = scale; });
}

int YrlViewSetupAutoViewNameSet(const char* view_name, const char* dwg_view_name) {
  // A name cut to the field would name no drawing view.
  if (!dwg_view_name || strnlen(dwg_view_name, YRL_VIEW_NAME_SIZE) >= YRL_VIEW_NAME_SIZE) return VYN_TK_BAD_INPUTS;
  return YrlViewDataChange(view_name, [dwg_view_name](YrlViewData& r) {
    std::snprintf(r.dwg_view_name, sizeof r.dwg_view_name, "%s", dwg_view_name);
  });
}

// ---- Highlights ----

int YrlEntHighlight(int entity_id) { return entity_mark(entity_id, true); }
int YrlEntUnhighlight(int entity_id) { return entity_mark(entity_id, false); }
int YrlViewVPREntHighlight(const char* view_name) { return record_highlight(view_name, &YrlViewData::vpr_id); }
int YrlViewCutPlaneEntHighlight(const char* view_name) {
  return record_highlight(view_name, &YrlViewData::cut_plane_id);
}
int YrlViewPositionEntHighlight(const char* view_name) {
  return record_highlight(view_name, &YrlViewData::position_id);
}
int YrlViewPosition1EntHighlight(const char* view_name) {
  return record_highlight(view_name, &YrlViewData::position1_id);
}

// ---- Drawing views and queries ----

int YrlViewNameToView(const char* view_name, VynView* view) {
  if (!view) return VYN_TK_BAD_INPUTS;
  YrlViewClassRegister();
  char name[YRL_VIEW_NAME_SIZE];
  if (int status = YrlViewSetupAutoViewNameGet(view_name, name)) return status;
  VynMdl drawing = nullptr;
  if (int status = VynMdlCurrentGet(&drawing)) return status;
  int status = drawing_view_named(drawing, name, view);
  return status == VYN_TK_E_NOT_FOUND ? VYN_TK_NO_ERROR : status;
}

namespace {

struct MinCount {
  int minimum;
  int count;
};

int min_count_visit(const char*, const YrlViewData& record, void* app_data) {
  auto* c = static_cast<MinCount*>(app_data);
  if (record.view_type == YRL_VIEW_ORTHO || record.view_type == YRL_VIEW_SECTION) ++c->count;
  return c->count >= c->minimum ? 1 : 0;
}

struct NameList {
  int type;
  int count;
  VynArray* narrow;
  VynArray* wide;
  int status;  // the first add the host refused: the lists stop there
};

int names_visit(const char* view_name, const YrlViewData& record, void* app_data) {
  auto* list = static_cast<NameList*>(app_data);
  if (record.view_type != list->type) return 0;
  char narrow[YRL_VIEW_NAME_SIZE] = {};
  VynWchar wide[YRL_VIEW_NAME_SIZE] = {};
  std::snprintf(narrow, sizeof narrow, "%s", view_name);
  vek::strtows_bounded(wide, YRL_VIEW_NAME_SIZE, narrow);
  if (list->narrow) list->status = VynArrayObjectAdd(list->narrow, -1, 1, narrow);
  if (list->wide && list->status == VYN_TK_NO_ERROR) list->status = VynArrayObjectAdd(list->wide, -1, 1, wide);
  if (list->status != VYN_TK_NO_ERROR) return 1;
  ++list->count;
  return 0;
}

}  // namespace

int YrlViewSetupMinNoOfViews(int minimum, int* count) {
  MinCount c{minimum, 0};
  int status = YrlViewRecordsVisit(min_count_visit, &c);
  if (count) *count = c.count;
  return status;
}

int YrlViewNamesGet(int type, int* count, VynArray* narrow, VynArray* wide) {
  if (count) *count = 0;
  if (narrow) {
    *narrow = nullptr;
    if (int status = VynArrayAlloc(0, YRL_VIEW_NAME_SIZE, 8, narrow)) return status;
  }
  if (wide) {
    *wide = nullptr;
    if (int status = VynArrayAlloc(0, YRL_VIEW_NAME_SIZE * static_cast<int>(sizeof(VynWchar)), 8, wide))
      return status;
  }
  NameList list{type, 0, narrow, wide, VYN_TK_NO_ERROR};
  int status = YrlViewRecordsVisit(names_visit, &list);
  if (list.status != VYN_TK_NO_ERROR) status = list.status;
  if (count) *count = list.count;
  return status;
}

int YrlViewSetupOrthoViewNamesGet(int* count, VynArray* narrow, VynArray* wide) {
  return YrlViewNamesGet(YRL_VIEW_ORTHO, count, narrow, wide);
}
