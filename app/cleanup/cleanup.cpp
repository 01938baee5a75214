#include "app/cleanup/cleanup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/menus/app_init.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/util/apputil.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/util/strutil.h"

namespace {

constexpr char kDlg[] = "yrlcleanup";
constexpr char kCreateNew[] = "Create New Layer";
constexpr int kLayerBlank = 3;
constexpr int kLayerShown = 1;
constexpr int kNameSize = 32;  // a layer name of 31 characters and its terminator

constexpr int kTypeDimension = 8;
constexpr int kTypeNote = 68;
constexpr int kTypeSymbol = 76;
constexpr int kTypeEntity = 77;

YrlCleanupData* record_of(void* app_data) { return static_cast<YrlCleanupData*>(app_data); }

// prefix + suffix into name (kNameSize); false, name empty, when it does not fit.
bool layer_name(char* name, const char* prefix, const char* suffix) {
  int n = std::snprintf(name, kNameSize, "%s%s", prefix, suffix);
  if (n < 0 || n >= kNameSize) {
    name[0] = '\0';
    return false;
  }
  return true;
}

int layer_get(VynMdl model, const char* name, VynLayer* layer) {
  VynWchar wide[kNameSize];
  vek::strtows_bounded(wide, kNameSize, name);
  return VynMdlLayerGet(model, wide, layer);
}

// Tells the user that the host refused a step on the layers: what was refused, the
// layer's name (or ""), what that leaves, and the host's status.
void layer_refused(const char* what, const char* name, const char* outcome, int status) {
  YrlErrorTell("%s%s%s (status %d)", what, name, outcome, status);
}

// Saves the layers' display status in the drawing; a refusal is told, since the layers
// blanked now show again once the drawing is reopened.
int display_save(VynMdl model) {
  int status = VynLayerDisplaystatusSave(model);
  if (status != VYN_TK_NO_ERROR)
    layer_refused("The blank layers could not be saved in the drawing", "", ": they show again when it is reopened",
                  status);
  return status;
}

// A collection of items for the layer that the host cut short: the items it left out
// stay where they are.
void collection_refused(const char* name, int status) {
  layer_refused("Not all items for the layer ", name, " could be found: those left out stay where they are", status);
}

// A layer the host would not look up: nothing goes into it.
void lookup_refused(const char* name, int status) {
  layer_refused("The layer ", name, " could not be looked up: nothing was moved into it", status);
}

// Creates (or hands out the existing) layer of that name and blanks it; either refusal
// is told and ends the step before any item is moved.
int layer_open_blank(VynMdl model, const char* name, VynLayer* layer) {
  VynWchar wide[kNameSize];
  vek::strtows_bounded(wide, kNameSize, name);
  int status = VynLayerCreate(model, wide, layer);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_LAYER_CREATE_FAILED");
    return status;
  }
  return YrlCleanupLayerBlank(layer, name);
}

// The layer's items (VynLayerItem array, maybe null) and their count.
struct LayerItems {
  VynArray items = nullptr;
  int count = 0;
  bool holds(int type, int id) const {
    const auto* list = static_cast<const VynLayerItem*>(items);
    for (int i = 0; i < count; ++i)
      if (list[i].type == type && list[i].id == id) return true;
    return false;
  }
  void release() {
    if (items) VynArrayFree(&items);
    items = nullptr;
    count = 0;
  }
};

int layer_items(VynLayer* layer, LayerItems* out) {
  out->release();
  int status = VynLayerItemsGet(layer, &out->items, &out->count);
  if (status != VYN_TK_NO_ERROR) out->count = 0;
  return status;
}

// Adds an item of the drawing to the layer unless it holds it already.
int item_to_layer(VynLayer* layer, const LayerItems& held, int type, int id, VynMdl drawing) {
  if (held.holds(type, id)) return VYN_TK_NO_ERROR;
  VynLayerItem item{};
  int status = VynLayerItemInit(type, id, drawing, &item);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_LAYERITEM_INIT_FAILED");
    return status;
  }
  status = VynLayerItemAdd(layer, &item);
  if (status != VYN_TK_NO_ERROR) VynMessageDisplay(YrlMsgFile, "YRL_LAYERITEM_ADD_FAILED");
  return status;
}

struct DimVisit {
  VynMdl drawing;
  VynLayer* layer;
  const LayerItems* held;
  int item_status;  // the last item's, told by item_to_layer
};

}  // namespace

int YrlCleanupLayerBlank(VynLayer* layer, const char* name) {
  int status = VynLayerDisplaystatusSet(layer, kLayerBlank);
  if (status != VYN_TK_NO_ERROR)
    layer_refused("The layer ", name, " could not be blanked: its items stay shown", status);
  return status;
}

// Dimensions the layer holds already are skipped, so that a second run goes on to the
// dimensions made since.
VynError YrlDimVisitAction(VynModelitem* dimension, VynError, void* app_data) {
  auto* visit = static_cast<DimVisit*>(app_data);
  visit->item_status = item_to_layer(visit->layer, *visit->held, dimension->type, dimension->id, visit->drawing);
  return visit->item_status;
}

namespace {

int dims_into(VynMdl drawing, const char* name) {
  VynLayer layer{};
  if (int status = layer_open_blank(drawing, name, &layer)) return status;
  LayerItems held;
  layer_items(&layer, &held);
  DimVisit visit{drawing, &layer, &held, VYN_TK_NO_ERROR};
  int status = VynDrawingDimensionVisit(drawing, kTypeDimension, YrlDimVisitAction, nullptr, &visit);
  // A refused item is told where it failed; a visit the host cut short is told here.
  if (status != VYN_TK_NO_ERROR && visit.item_status == VYN_TK_NO_ERROR) collection_refused(name, status);
  held.release();
  return status;
}

// Notes (symbols false) or symbol instances of all sheets into the layer of that name.
int items_into(VynMdl drawing, const char* name, bool symbols) {
  VynLayer layer{};
  if (int status = layer_open_blank(drawing, name, &layer)) return status;
  VynArray items = nullptr;
  int status = symbols ? VynDrawingDtlsyminstsCollect(drawing, -1, &items)
                       : VynDrawingDtlnotesCollect(drawing, nullptr, -1, &items);
  int count = 0;
  if (status == VYN_TK_NO_ERROR) status = VynArraySizeGet(items, &count);
  if (status != VYN_TK_NO_ERROR) {
    collection_refused(name, status);
    if (items) VynArrayFree(&items);
    return status;
  }
  LayerItems held;
  layer_items(&layer, &held);
  auto* list = static_cast<VynModelitem*>(items);
  for (int i = 0; i < count && status == VYN_TK_NO_ERROR; ++i) {
    if (held.holds(list[i].type, list[i].id)) continue;
    status = symbols ? YrlSymAddToLayer(&list[i], &layer, drawing) : YrlNoteAddToLayer(&list[i], &layer, drawing);
  }
  held.release();
  VynArrayFree(&items);
  return status;
}

// Each chosen kind goes into its layer whatever became of the one before; the first
// failure's status.
int dims_notes_symbols(const YrlCleanupData* data, VynMdl drawing, const char* dim, const char* notes,
                       const char* symbols) {
  int status = VYN_TK_NO_ERROR;
  auto keep_first = [&status](int step) {
    if (status == VYN_TK_NO_ERROR) status = step;
  };
  if (data->dimensions) keep_first(dims_into(drawing, dim));
  if (data->notes) keep_first(items_into(drawing, notes, false));
  if (data->symbols) keep_first(items_into(drawing, symbols, true));
  return status;
}

VynMdl current_model() {
  VynMdl model = nullptr;
  VynMdlCurrentGet(&model);
  return model;
}

void set_buttons(const char* dialog, const char* const* names, int count, bool set) {
  for (int i = 0; i < count; ++i) {
    if (set)
      VynUICheckbuttonSet(dialog, names[i]);
    else
      VynUICheckbuttonUnset(dialog, names[i]);
  }
}

const char* const kItemButtons[] = {"Dimensions", "Notes", "Symbols"};
const char* const kColourButtons[] = {"Blue", "Red", "Yellow", "Green", "Magenta", "Purple"};

// The option menu's one selected name into name (kNameSize); false when none.
bool selected_layer(const char* dialog, char* name) {
  int count = 0;
  VynArray names = nullptr;
  name[0] = '\0';
  if (VynUIOptionmenuSelectednamesGet(dialog, "OptLayerSel", &count, &names) == VYN_TK_NO_ERROR && names &&
      count == 1) {
    const char* n = static_cast<char**>(names)[0];
    if (n) std::snprintf(name, kNameSize, "%s", n);
  }
  if (names) VynStringvynarrayFree(names);
  return name[0] != '\0';
}

// The typed layer text, trimmed of nothing; empty when none.
void typed_text(const char* dialog, char* text, int size) {
  char* typed = nullptr;
  text[0] = '\0';
  if (VynUIInputpanelStringGet(dialog, "LNameInput", &typed) == VYN_TK_NO_ERROR && typed) {
    std::snprintf(text, size, "%s", typed);
    VynStringFree(typed);
  }
}

}  // namespace

// ---- Items into layers ----

int YrlNoteAddToLayer(VynDtlnote* note, VynLayer* layer, VynMdl drawing) {
  VynDtlnotedata data = nullptr;
  int status = VynDtlnoteDataGet(note, nullptr, 0, &data);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_NOTEDATAGET_FAILED");
    return status;
  }
  int id = 0;
  if ((status = VynDtlnotedataIdGet(data, &id)) != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_NOTEIDGET_FAILED");
    return status;
  }
  return item_to_layer(layer, LayerItems{}, kTypeNote, id, drawing);
}

int YrlSymAddToLayer(VynDtlsyminst* symbol, VynLayer* layer, VynMdl drawing) {
  VynDtlsyminstdata data = nullptr;
  int status = VynDtlsyminstDataGet(symbol, 0, &data);
  if (status != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_SYMINSTDATAGET_FAILED");
    return status;
  }
  int id = 0;
  if ((status = VynDtlsyminstdataIdGet(data, &id)) != VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_SYMINSTIDGET_FAILED");
    return status;
  }
  return item_to_layer(layer, LayerItems{}, kTypeSymbol, id, drawing);
}

int YrlCleanupDimAuto(const char*, VynMdl drawing, YrlCleanupData* data) {
  char name[kNameSize];
  if (!layer_name(name, data->prefix, "DIM")) return VYN_TK_BAD_INPUTS;
  return dims_into(drawing, name);
}

int YrlCleanupNotesAuto(const char*, VynMdl drawing, YrlCleanupData* data) {
  char name[kNameSize];
  if (!layer_name(name, data->prefix, "NOTES")) return VYN_TK_BAD_INPUTS;
  return items_into(drawing, name, false);
}

int YrlCleanupSymbolAuto(const char*, VynMdl drawing, YrlCleanupData* data) {
  char name[kNameSize];
  if (!layer_name(name, data->prefix, "SYMBOLS")) return VYN_TK_BAD_INPUTS;
  return items_into(drawing, name, true);
}

// ---- Colours ----

// Like is compared with like: a colour type against a wanted colour type, RGB against RGB.
// (The record's value is a union: a colour type read against RGB doubles would compare
// the low word of the wanted red, which is 0 for both 0.0 and 1.0.)
int YrlCleanupColorMatches(const VynColor* colour, const VynColor* wanted) {
  if (colour->method != wanted->method) return 0;
  if (colour->method == 0) return 1;
  if (colour->method == 1) return colour->value.type == wanted->value.type ? 1 : 0;
  if (colour->method == 2) {
    for (int i = 0; i < 3; ++i)
      if (!IsYrlDoubleSame(colour->value.rgb[i], wanted->value.rgb[i], 0.01)) return 0;
    return 1;
  }
  return 0;
}

VynError YrlFiltByColorFilterAction(VynModelitem* item, void* app_data) {
  auto* filter = static_cast<YrlColorFilter*>(app_data);
  if (item->type != kTypeEntity || YrlIsEntityHidden(item, filter->blank)) return VYN_TK_CONTINUE;
  return VYN_TK_NO_ERROR;
}

// An entity whose colour or selection the host refuses ends the visit with that status,
// so that the collection is known to be short.
VynError YrlFiltByColorVisitAction(VynModelitem* item, VynError, void* app_data) {
  auto* filter = static_cast<YrlColorFilter*>(app_data);
  VynDtlentitydata data = nullptr;
  int status = VynDtlentityDataGet(item, nullptr, &data);
  if (status != VYN_TK_NO_ERROR) return status;
  VynColor colour{};
  status = VynDtlentitydataColorGet(data, &colour);
  VynDtlentitydataFree(data);
  if (status != VYN_TK_NO_ERROR) return status;
  if (!YrlCleanupColorMatches(&colour, &filter->colour)) return VYN_TK_NO_ERROR;
  VynSelection selection = nullptr;
  if ((status = VynSelectionAlloc(nullptr, item, &selection)) != VYN_TK_NO_ERROR) return status;
  VynSelectionHighlight(selection, YRL_COLOR_PICKED);
  if ((status = VynArrayObjectAdd(&filter->selections, -1, 1, &selection)) != VYN_TK_NO_ERROR)
    VynSelectionFree(&selection);
  return status;
}

int YrlCleanupYrlFiltByColorDataGet(YrlColorFilter* filter) {
  VynMdl model = current_model();
  filter->blank = nullptr;
  // Without the items of the blank layers, those of the user's own blank layers would
  // be collected too: nothing is collected then.
  int status = YrlCollectBlankEnts(model, &filter->blank);
  if (status == VYN_TK_NO_ERROR)
    status = VynDrawingDtlentityVisit(model, nullptr, -1, YrlFiltByColorVisitAction, YrlFiltByColorFilterAction,
                                        filter);
  if (status == VYN_TK_NO_ERROR)
    status = VynDrawingDtlnoteVisit(model, nullptr, -1, YrlFiltByColorVisitAction, YrlFiltByColorFilterAction,
                                    filter);
  if (filter->blank) VynArrayFree(&filter->blank);
  return status;
}

namespace {

void free_selections(VynArray* selections) {
  if (!*selections) return;
  int count = 0;
  VynArraySizeGet(*selections, &count);
  auto* list = static_cast<VynSelection*>(*selections);
  for (int i = 0; i < count; ++i) VynSelectionFree(&list[i]);
  VynArrayFree(selections);
}

// The items of the first count selections, read once, into out; a selection the host
// will not read is told (with the layer they were meant for) and nothing is handed out.
int selections_read(VynArray selections, int count, const char* name, LayerItems* out) {
  out->release();
  int status = VynArrayAlloc(0, static_cast<int>(sizeof(VynLayerItem)), 16, &out->items);
  auto* list = static_cast<VynSelection*>(selections);
  for (int i = 0; i < count && status == VYN_TK_NO_ERROR; ++i) {
    VynModelitem item{};
    status = VynSelectionModelitemGet(list[i], &item);
    if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(&out->items, -1, 1, &item);
    if (status == VYN_TK_NO_ERROR) ++out->count;
  }
  if (status != VYN_TK_NO_ERROR) {
    out->release();
    layer_refused("The items picked for the layer ", name, " could not be read: none was moved", status);
  }
  return status;
}

// Adds the items to the layer (stopping at the first failure, which is told).
int items_to_layer(VynLayer* layer, VynMdl model, const LayerItems& items) {
  LayerItems held;
  layer_items(layer, &held);
  int status = VYN_TK_NO_ERROR;
  const auto* list = static_cast<const VynLayerItem*>(items.items);
  for (int i = 0; i < items.count && status == VYN_TK_NO_ERROR; ++i)
    status = item_to_layer(layer, held, list[i].type, list[i].id, model);
  held.release();
  return status;
}

}  // namespace

int YrlCleanupEntityToLayer(const char* layer_name, YrlColorFilter* filter) {
  filter->selections = nullptr;
  int status = VynArrayAlloc(0, static_cast<int>(sizeof(VynSelection)), 16, &filter->selections);
  if (status != VYN_TK_NO_ERROR) {
    collection_refused(layer_name, status);
    return status;
  }
  status = YrlCleanupYrlFiltByColorDataGet(filter);
  int count = 0;
  if (status == VYN_TK_NO_ERROR) status = VynArraySizeGet(filter->selections, &count);
  // What was collected before a refusal still goes into the layer.
  if (status != VYN_TK_NO_ERROR) collection_refused(layer_name, status);
  if (count < 1) {
    free_selections(&filter->selections);
    return status;
  }
  VynMdl model = current_model();
  VynLayer layer{};
  int found = layer_get(model, layer_name, &layer);
  if (found == VYN_TK_E_NOT_FOUND)
    found = layer_open_blank(model, layer_name, &layer);
  else if (found != VYN_TK_NO_ERROR)
    lookup_refused(layer_name, found);
  LayerItems items;
  if (found == VYN_TK_NO_ERROR) found = selections_read(filter->selections, count, layer_name, &items);
  if (found == VYN_TK_NO_ERROR) {
    int moved = items_to_layer(&layer, model, items);
    int blanked = YrlCleanupLayerBlank(&layer, layer_name);
    int saved = display_save(model);
    for (int step : {moved, blanked, saved})
      if (status == VYN_TK_NO_ERROR) status = step;
  } else if (status == VYN_TK_NO_ERROR) {
    status = found;
  }
  items.release();
  free_selections(&filter->selections);
  return status;
}

int YrlCleanupEntityColorAuto(const char*, VynMdl, YrlCleanupData* data) {
  struct Colour {
    const char* word;
    int YrlCleanupData::*flag;
    double r, g, b;
  };
  static const Colour colours[] = {
      {"yellow", &YrlCleanupData::yellow, 1, 1, 0}, {"magenta", &YrlCleanupData::magenta, 1, 0, 1},
      {"green", &YrlCleanupData::green, 0, 1, 0},   {"red", &YrlCleanupData::red, 1, 0, 0},
      {"blue", &YrlCleanupData::blue, 0, 0, 1},
  };
  int status = VYN_TK_NO_ERROR;
  for (const Colour& c : colours) {
    if (!(data->*c.flag)) continue;
    YrlColorFilter filter{};
    filter.colour.method = 2;
    filter.colour.value.rgb[0] = c.r;
    filter.colour.value.rgb[1] = c.g;
    filter.colour.value.rgb[2] = c.b;
    char name[kNameSize];
    if (!layer_name(name, data->prefix, c.word)) return VYN_TK_BAD_INPUTS;
    VynUtilStringUpper(name, name);
    status = YrlCleanupEntityToLayer(name, &filter);
  }
  return status;
}

int YrlCleanupAuto(const char* dialog, VynMdl drawing, YrlCleanupData* data) {
  // Choices that cannot be read whole would move less than the user chose, unsaid.
  if (int status = YrlAutoFilterStatusGet(dialog, data)) {
    layer_refused("The choices of the dialog could not be read", "", ": nothing was moved", status);
    return status;
  }
  char dim[kNameSize], notes[kNameSize], symbols[kNameSize];
  if (!layer_name(dim, data->prefix, "DIM") || !layer_name(notes, data->prefix, "NOTES") ||
      !layer_name(symbols, data->prefix, "SYMBOLS"))
    return VYN_TK_BAD_INPUTS;
  int status = dims_notes_symbols(data, drawing, dim, notes, symbols);
  int colours = YrlCleanupEntityColorAuto(dialog, drawing, data);
  if (status == VYN_TK_NO_ERROR) status = colours;
  VynWindowRepaint(-1);
  int saved = display_save(drawing);
  return status != VYN_TK_NO_ERROR ? status : saved;
}

int YrlAutoFilterStatusGet(const char* dialog, YrlCleanupData* data) {
  int* const flags[] = {&data->dimensions, &data->notes, &data->symbols, &data->blue,   &data->red,
                        &data->yellow,     &data->green, &data->magenta, &data->purple};
  const char* const names[] = {"Dimensions", "Notes", "Symbols", "Blue", "Red", "Yellow", "Green", "Magenta", "Purple"};
  int status = VYN_TK_NO_ERROR;
  for (int i = 0; i < 9; ++i) {
    int state = 0;
    int s = VynUICheckbuttonGetState(dialog, names[i], &state);
    if (s != VYN_TK_NO_ERROR) status = s;
    *flags[i] = s == VYN_TK_NO_ERROR && state ? 1 : 0;
  }
  return status;
}

// ---- Preview and layers removed ----

int YrlCleanupDeletePreview(const char* layer_name) {
  VynMdl model = current_model();
  VynLayer layer{};
  int status = layer_get(model, layer_name, &layer);
  if (status != VYN_TK_NO_ERROR) return status;
  LayerItems held;
  layer_items(&layer, &held);
  auto* list = static_cast<VynLayerItem*>(held.items);
  for (int i = 0; i < held.count && status == VYN_TK_NO_ERROR; ++i) status = VynLayerItemRemove(&layer, &list[i]);
  held.release();
  if ((status = VynLayerDelete(&layer)) != VYN_TK_NO_ERROR) return status;
  int sheet = 1;
  VynDrawingCurrentSheetGet(model, &sheet);
  return VynDwgSheetRegenerate(model, sheet);
}

namespace {

// Empties and deletes the layer of that name; a layer that is there and stays is told
// (a sheet not regenerated after the layer went is no such layer).
void layer_drop(const char* name) {
  int status = YrlCleanupDeletePreview(name);
  VynLayer layer{};
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND &&
      layer_get(current_model(), name, &layer) != VYN_TK_E_NOT_FOUND)
    layer_refused("The layer ", name, " could not be deleted", status);
}

}  // namespace

void YrlCleanupCleanAction(char* dialog, char*, void* app_data) {
  YrlCleanupData* data = record_of(app_data);
  char preview[kNameSize];
  if (layer_name(preview, data->prefix, "PREVIEW")) layer_drop(preview);
  data->preview_shown = 0;
  YrlCleanupAuto(dialog, current_model(), data);
  VynWindowRepaint(-1);
}

void YrlCleanupPreviewAction(char* dialog, char*, void* app_data) {
  YrlCleanupData* data = record_of(app_data);
  if (int status = YrlAutoFilterStatusGet(dialog, data)) {
    layer_refused("The choices of the dialog could not be read", "", ": nothing is previewed", status);
    return;
  }
  char preview[kNameSize];
  if (!layer_name(preview, data->prefix, "PREVIEW")) return;
  dims_notes_symbols(data, current_model(), preview, preview, preview);
  data->preview_shown = 1;
  VynWindowRepaint(-1);
}

void YrlCleanupCloseAction(char* dialog, char*, void* app_data) {
  YrlCleanupData* data = record_of(app_data);
  char preview[kNameSize];
  if (layer_name(preview, data->prefix, "PREVIEW")) layer_drop(preview);
  YrlDialogExit(dialog, -1);
}

void YrlCleanupBtnSelAllAction(char* dialog, char*, void*) { set_buttons(dialog, kItemButtons, 3, true); }
void YrlCleanupBtnUnSelAllAction(char* dialog, char*, void*) { set_buttons(dialog, kItemButtons, 3, false); }
void YrlCleanupFBtnSelAllAction(char* dialog, char*, void*) { set_buttons(dialog, kColourButtons, 6, true); }
void YrlCleanupFBtnUnSelAllAction(char* dialog, char*, void*) { set_buttons(dialog, kColourButtons, 6, false); }

// ---- Manual page ----

int IsYrlLayer(const char* prefix, const char* name) {
  if (!prefix || !name) return 0;
  int n = static_cast<int>(std::strlen(prefix));
  if (static_cast<int>(std::strlen(name)) < n) return 0;
  for (int i = 0; i < n; ++i) {
    char a = prefix[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return 0;
  }
  return 1;
}

int IsYrlLayerWstr(const char* prefix, const VynWchar* name) {
  if (!name) return 0;
  char narrow[vek::wstostr_room(kNameSize)];
  vek::wstostr_bounded(narrow, sizeof narrow, name);
  return IsYrlLayer(prefix, narrow);
}

namespace {

struct BlankLayers {
  const char* prefix;
  VynArray names;  // kNameSize-char blocks
  int count;
};

}  // namespace

VynError YrlCleanupBlankLayerWstrAction(VynModelitem* layer, VynError, void* app_data) {
  auto* found = static_cast<BlankLayers*>(app_data);
  int shown = 0;
  VynWchar name[kNameSize];
  // A layer the host will not describe ends the visit: the menu would miss it.
  if (int status = VynLayerDisplaystatusGet(layer, &shown)) return status;
  if (shown != kLayerBlank) return VYN_TK_NO_ERROR;
  if (int status = VynModelitemNameGet(layer, name)) return status;
  if (!IsYrlLayerWstr(found->prefix, name)) return VYN_TK_NO_ERROR;
  char narrow[kNameSize] = {};
  vek::wstostr_bounded(narrow, kNameSize, name);
  // A name the list will not take ends the visit: the menu would miss the layer.
  int added = VynArrayObjectAdd(&found->names, -1, 1, narrow);
  if (added == VYN_TK_NO_ERROR) ++found->count;
  return added;
}

// Every host step is checked: a menu is set only from lists the host built whole, and a
// menu that cannot be built is told, since the user then cannot choose the layers.
int YrlOptLayerSelSet(const char* dialog, YrlCleanupData* data, const char* select) {
  BlankLayers found{data->prefix, nullptr, 0};
  VynArray names = nullptr, labels = nullptr, wide = nullptr;
  int status = VynArrayAlloc(0, kNameSize, 8, &found.names);
  if (status == VYN_TK_NO_ERROR)
    status = VynMdlLayerVisit(current_model(), YrlCleanupBlankLayerWstrAction, nullptr, &found);
  if (status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 8, &names);
  if (status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, static_cast<int>(sizeof(VynWchar*)), 8, &labels);
  if (status == VYN_TK_NO_ERROR)
    status = VynArrayAlloc(found.count + 1, kNameSize * static_cast<int>(sizeof(VynWchar)), 1, &wide);
  auto* wide_names = static_cast<VynWchar(*)[kNameSize]>(wide);
  for (int i = 0; status == VYN_TK_NO_ERROR && i <= found.count; ++i) {
    const char* n = i == 0 ? kCreateNew : static_cast<char*>(found.names) + kNameSize * (i - 1);
    vek::strtows_bounded(wide_names[i], kNameSize, n);
    const VynWchar* label = wide_names[i];
    status = VynArrayObjectAdd(&names, -1, 1, &n);
    if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(&labels, -1, 1, &label);
  }
  if (status == VYN_TK_NO_ERROR) status = VynUIOptionmenuNamesSet(dialog, "OptLayerSel", found.count + 1, names);
  if (status == VYN_TK_NO_ERROR) status = VynUIOptionmenuLabelsSet(dialog, "OptLayerSel", found.count + 1, labels);
  if (status == VYN_TK_NO_ERROR && select)
    status = YrlSelectedNameSet(VynUIOptionmenuSelectednamesSet, dialog, "OptLayerSel", select);
  if (status != VYN_TK_NO_ERROR)
    layer_refused("The blank layers of ", data->prefix, " could not be listed", status);
  for (VynArray* array : {&names, &labels, &wide, &found.names})
    if (*array) VynArrayFree(array);
  VynUIInputpanelStringSet(dialog, "LNameInput", "");
  return status;
}

int YrlCleanupEntSelectedSet(const char* dialog, int count) {
  char text[32];
  std::snprintf(text, sizeof text, " %d selected", count);
  int status = VynUIInputpanelStringSet(dialog, "LPEntSelected", text);
  if (count >= 1)
    YrlComponentSwitch(VynUIPushbuttonEnable, dialog, "LPClearBtn", "available");
  else
    VynUIPushbuttonDisable(dialog, "LPClearBtn");
  return status;
}

int YrlCleanupReset(const char* dialog, YrlCleanupData* data) {
  YrlCleanupEntSelectedSet(dialog, 0);
  return YrlOptLayerSelSet(dialog, data, nullptr);
}

int IsTabManual(const char* dialog, const char* tab) {
  int count = 0;
  VynArray names = nullptr;
  int manual = 0;
  if (VynUITabSelectednamesGet(dialog, tab, &count, &names) == VYN_TK_NO_ERROR && names && count == 1) {
    const char* n = static_cast<char**>(names)[0];
    manual = n && VynUtilStrcmp(n, "LayoutManual") == 0 ? 1 : 0;
  }
  if (names) VynStringvynarrayFree(names);
  return manual;
}

namespace {

// Opens the manual page's name input and colour filter for a new layer; one the host
// leaves closed is told, or the page would take no layer name without a word.
void manual_layer_inputs_open(const char* dialog) {
  YrlComponentSwitch(VynUIInputpanelEnable, dialog, "LNameInput", "available");
  YrlComponentSwitch(VynUICheckbuttonEnable, dialog, "LPFiltColorBtn", "available");
}

}  // namespace

void YrlCleanupMainTabAction(char* dialog, char* component, void* app_data) {
  if (!IsTabManual(dialog, component)) return;
  manual_layer_inputs_open(dialog);
  YrlCleanupEntSelectedSet(dialog, 0);
  YrlOptLayerSelSet(dialog, record_of(app_data), nullptr);
}

void YrlCleanupOptLayerSelAction(char* dialog, char*, void*) {
  char name[kNameSize];
  if (!selected_layer(dialog, name)) return;
  if (std::strcmp(name, kCreateNew) == 0) {
    manual_layer_inputs_open(dialog);
    return;
  }
  VynUIInputpanelStringSet(dialog, "LNameInput", "");
  VynUIInputpanelDisable(dialog, "LNameInput");
  VynUICheckbuttonUnset(dialog, "LPFiltColorBtn");
  VynUICheckbuttonDisable(dialog, "LPFiltColorBtn");
  VynLayer layer{};
  LayerItems held;
  int status = layer_get(current_model(), name, &layer);
  if (status == VYN_TK_NO_ERROR) status = layer_items(&layer, &held);
  // A count the host will not give leaves Clear disabled: the user is told why.
  if (status != VYN_TK_NO_ERROR) layer_refused("The items of the layer ", name, " could not be counted", status);
  YrlCleanupEntSelectedSet(dialog, held.count);
  held.release();
}

int YrlCleanupFilterByColorSelect(VynArray* selections, int* count) {
  *count = 0;
  VynArray picks = nullptr;
  int picked = 0;
  int status = VynSelect("draft_ent,any_note", 1, nullptr, nullptr, nullptr, 0, &picks, &picked);
  if (status != VYN_TK_NO_ERROR) return status;
  if (picked != 1) return -1;
  VynModelitem item{};
  VynSelectionModelitemGet(static_cast<VynSelection*>(picks)[0], &item);
  YrlColorFilter filter{};
  if (item.type == kTypeEntity) {
    VynDtlentitydata data = nullptr;
    if ((status = VynDtlentityDataGet(&item, nullptr, &data)) != VYN_TK_NO_ERROR) return status;
    status = VynDtlentitydataColorGet(data, &filter.colour);
    VynDtlentitydataFree(data);
  } else if (item.type == kTypeNote) {
    VynDtlnotedata data = nullptr;
    if ((status = VynDtlnoteDataGet(&item, nullptr, 0, &data)) == VYN_TK_NO_ERROR)
      status = VynDtlnotedataColorGet(data, &filter.colour);
  } else {
    return -1;
  }
  if (status != VYN_TK_NO_ERROR) return status;
  if ((status = VynArrayAlloc(0, static_cast<int>(sizeof(VynSelection)), 16, &filter.selections)) != VYN_TK_NO_ERROR)
    return status;
  status = YrlCleanupYrlFiltByColorDataGet(&filter);
  int collected = 0;
  VynArraySizeGet(filter.selections, &collected);
  if (collected > 0) {
    *selections = filter.selections;
    *count = collected;
  } else {
    free_selections(&filter.selections);
  }
  return status;
}

namespace {

// The layer the manual page works on: name and whether the user chose an existing one.
bool manual_layer(const char* dialog, const YrlCleanupData* data, char* name, bool* existing) {
  char chosen[kNameSize];
  selected_layer(dialog, chosen);
  *existing = chosen[0] && std::strcmp(chosen, kCreateNew) != 0;
  if (*existing) {
    std::snprintf(name, kNameSize, "%s", chosen);
    return true;
  }
  char text[256];
  typed_text(dialog, text, sizeof text);
  if (!text[0]) {
    VynMessageDisplay(YrlMsgFile, "YRL_SELECT_LAYER");
    return false;
  }
  // The typed text is upper-cased; the prefix keeps its case, as in the other layers.
  VynUtilStringUpper(text, text);
  if (!layer_name(name, data->prefix, text)) {
    VynMessageDisplay(YrlMsgFile, "YRL_LAYER_NAME_LONG");
    return false;
  }
  return true;
}

}  // namespace

void YrlCleanupLPPickBtnAction(char* dialog, char*, void* app_data) {
  YrlCleanupData* data = record_of(app_data);
  VynMdl model = current_model();
  char name[kNameSize];
  bool existing = false;
  if (!manual_layer(dialog, data, name, &existing)) return;
  VynLayer layer{};
  int found = layer_get(model, name, &layer);
  if (!existing && found == VYN_TK_NO_ERROR) {
    VynMessageDisplay(YrlMsgFile, "YRL_LAYER_EXISTS");
    return;
  }
  // An existing layer's items start the selection, shown for the pick; the layer itself
  // only changes once the pick succeeds, so a pick given up leaves it as it was. A start
  // the host will not build whole, or a layer it will not show, would make the user drop
  // items unseen: nothing is picked then.
  VynArray start = nullptr;
  LayerItems held;
  if (existing) {
    int status = found;
    if (status == VYN_TK_NO_ERROR) status = layer_items(&layer, &held);
    if (status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, static_cast<int>(sizeof(VynSelection)), 16, &start);
    auto* list = static_cast<VynLayerItem*>(held.items);
    for (int i = 0; i < held.count && status == VYN_TK_NO_ERROR; ++i) {
      VynModelitem item{list[i].type, list[i].id, model};
      VynSelection s = nullptr;
      status = VynSelectionAlloc(nullptr, &item, &s);
      if (status == VYN_TK_NO_ERROR && (status = VynArrayObjectAdd(&start, -1, 1, &s)) != VYN_TK_NO_ERROR)
        VynSelectionFree(&s);
    }
    if (status == VYN_TK_NO_ERROR) status = VynLayerDisplaystatusSet(&layer, kLayerShown);
    if (status != VYN_TK_NO_ERROR) {
      layer_refused("The items of the layer ", name, " could not be shown for the pick: nothing was picked", status);
      free_selections(&start);
      held.release();
      return;
    }
  }
  int state = 0;
  VynUICheckbuttonGetState(dialog, "LPFiltColorBtn", &state);
  VynArray picks = nullptr;
  int count = 0;
  int status = state ? YrlCleanupFilterByColorSelect(&picks, &count)
                     : YrlSelect("draft_ent,dimension,any_note", -1, start, nullptr, nullptr, 0, &picks, &count, 2);
  free_selections(&start);
  if (status != VYN_TK_NO_ERROR || count < 1) {
    if (existing) YrlCleanupLayerBlank(&layer, name);
    held.release();
    free_selections(&picks);
    if (status == VYN_TK_USER_ABORT) return;
    VynMessageDisplay(YrlMsgFile, status == -14 ? "YRL_SELECTION_ABORTED" : "YRL_NO_ENT_SELECTED");
    return;
  }
  // The picks are read before the layer changes: picks the host will not read leave it
  // as it was.
  LayerItems picked;
  if (selections_read(picks, count, name, &picked) != VYN_TK_NO_ERROR) {
    if (existing) YrlCleanupLayerBlank(&layer, name);
    held.release();
    free_selections(&picks);
    return;
  }
  // An existing layer is the one shown for the pick; a new one is looked up (or made) now.
  if (!existing) {
    found = layer_get(model, name, &layer);
    if (found == VYN_TK_E_NOT_FOUND)
      found = layer_open_blank(model, name, &layer);
    else if (found != VYN_TK_NO_ERROR)
      lookup_refused(name, found);
  }
  if (found == VYN_TK_NO_ERROR) {
    // The layer now holds exactly the picked items: those the user dropped leave it.
    auto* list = static_cast<VynLayerItem*>(held.items);
    for (int i = 0; i < held.count; ++i) {
      if (picked.holds(list[i].type, list[i].id)) continue;
      int removed = VynLayerItemRemove(&layer, &list[i]);
      if (removed != VYN_TK_NO_ERROR)
        layer_refused("An item dropped from the layer ", name, " could not be taken off it: it stays blank", removed);
    }
    status = items_to_layer(&layer, model, picked);
    int blanked = YrlCleanupLayerBlank(&layer, name);
    int saved = display_save(model);
    if (status == VYN_TK_NO_ERROR) status = blanked != VYN_TK_NO_ERROR ? blanked : saved;
    VynWindowRepaint(-1);
    if (status == VYN_TK_NO_ERROR) YrlCleanupReset(dialog, data);
  }
  picked.release();
  held.release();
  free_selections(&picks);
}

void YrlCleanupLPClearBtnAction(char* dialog, char*, void* app_data) {
  YrlCleanupData* data = record_of(app_data);
  char name[kNameSize];
  bool existing = false;
  if (!manual_layer(dialog, data, name, &existing)) return;
  if (existing) {
    manual_layer_inputs_open(dialog);
  }
  layer_drop(name);
  YrlCleanupEntSelectedSet(dialog, 0);
  YrlOptLayerSelSet(dialog, data, nullptr);
}

// ---- The dialog ----

int YrlCleanupInit(const char* dialog, YrlCleanupData* data) {
  VynUIInputpanelInputtypeSet(dialog, "LNameInput", 0);
  VynUIInputpanelInputtypeSet(dialog, "LPEntSelected", 0);
  VynUIInputpanelDisable(dialog, "LPEntSelected");
  VynUICheckbuttonDisable(dialog, "LPFiltColorBtn");
  data->preview_shown = 0;
  return YrlOptLayerSelSet(dialog, data, nullptr);
}

int YrlCleanup() {
  YrlCleanupData data{};
  YrlPreferencesLayerPrefixGet(data.prefix);
  // Without a prefix every layer of the drawing would count as Clean Up's own.
  if (data.prefix[0] == '\0') {
    YrlErrorTell("The layer prefix is empty: set one in Preferences.");
    return VYN_TK_BAD_INPUTS;
  }
  // The longest layer name the dialog makes must fit the host's 31 characters.
  if (static_cast<int>(std::strlen(data.prefix)) > YRL_LAYER_PREFIX_MAX) {
    VynMessageDisplay(YrlMsgFile, "YRL_LAYER_PREFIX_LONG");
    return VYN_TK_BAD_INPUTS;
  }
  int status = VynUIDialogCreate(kDlg, kDlg);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDlg, kDlg, status, false);
  VynWchar title[16];
  vek::strtows_bounded(title, 16, "Cleanup");
  if ((status = VynUIDialogTitleSet(kDlg, title)) != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDlg, "title set", status, true);
  struct Button {
    const char* name;
    const char* shown;
    VynUIAction action;
  };
  const Button buttons[] = {
      {"Clean", "Clean", YrlCleanupCleanAction},
      {"Preview", "Preview", YrlCleanupPreviewAction},
      {"Close", "Cancel", YrlCleanupCloseAction},
      {"BtnSelAll", "BtnSelAll", YrlCleanupBtnSelAllAction},
      {"BtnUnSelAll", "BtnUnSelAll", YrlCleanupBtnUnSelAllAction},
      {"FBtnSelAll", "FBtnSelAll", YrlCleanupFBtnSelAllAction},
      {"FBtnUnSelAll", "FBtnUnSelAll", YrlCleanupFBtnUnSelAllAction},
      {"LPPickBtn", "LPPickBtn", YrlCleanupLPPickBtnAction},
      {"LPClearBtn", "LPClearBtn", YrlCleanupLPClearBtnAction},
  };
  for (const Button& b : buttons)
    if ((status = VynUIPushbuttonActivateActionSet(kDlg, b.name, b.action, &data)) != VYN_TK_NO_ERROR)
      return YrlDialogSetupFailed(kDlg, b.shown, status, true);
  if ((status = VynUITabSelectActionSet(kDlg, "MainTab", YrlCleanupMainTabAction, &data)) != VYN_TK_NO_ERROR)
    return YrlDialogSetupFailed(kDlg, "MainTab", status, true);
  if ((status = VynUIOptionmenuSelectActionSet(kDlg, "OptLayerSel", YrlCleanupOptLayerSelAction, &data)) !=
      VYN_TK_NO_ERROR)
    return YrlDialogSetupFailed(kDlg, "OptLayerSel", status, true);
  VynUIDialogCloseActionSet(kDlg, YrlCleanupCloseAction, &data);
  YrlCleanupInit(kDlg, &data);
  VynUIDialogDefaultbuttonSet(kDlg, "Close");
  int exit_status = 0;
  status = YrlDialogActivate(kDlg, &exit_status);
  VynUIDialogDestroy(kDlg);
  return status;
}
