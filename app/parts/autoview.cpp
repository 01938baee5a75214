#include "app/parts/autoview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/menus/app_init.h"
#include "app/parts/partinfo.h"
#include "app/prefs/prefs.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "runtime/text/wide.h"
#include "toolkit/util/strutil.h"
#include "toolkit/api/app_api.h"

int YrlSplitAtSeperator(const char* text, char (*fields)[YRL_MAP_FIELD_SIZE], int max_fields) {
  if (!text || !fields || max_fields < 1) return -1;
  int field = 0, length = 0;
  for (const char* c = text;; ++c) {
    if (*c == ',' || *c == '\0') {
      fields[field][length] = '\0';
      ++field;
      length = 0;
      if (*c == '\0') return field;
      if (field >= max_fields) return -1;
      continue;
    }
    if (length >= YRL_MAP_FIELD_SIZE - 1) return -1;
    fields[field][length++] = *c;
  }
}

namespace {

// Frees the first count strings (-1: as many as the array says it holds) and the array.
void free_strings(VynArray* strings, int count = -1) {
  if (!*strings) return;
  if (count < 0 && VynArraySizeGet(*strings, &count) != VYN_TK_NO_ERROR) count = 0;
  for (int i = 0; i < count; ++i) std::free(static_cast<char**>(*strings)[i]);
  VynArrayFree(strings);
}

}  // namespace

int YrlMappedViewsGet(const char* key, VynArray* views, VynArray* sides, VynArray* ids, int* count) {
  if (count) *count = 0;
  if (views) *views = nullptr;
  if (sides) *sides = nullptr;
  if (ids) *ids = nullptr;
  if (!key) return VYN_TK_BAD_INPUTS;
  VynArray stored = nullptr;
  int n = 0;
  int status = YrlPartStringArrayRetrieve(key, &stored, &n);
  if (status != VYN_TK_NO_ERROR) return status;
  if (!stored) n = 0;
  // Sized by the stored count: each entry gives at most one pair. Lists the host would
  // not make or fill whole are no lists: none is handed over.
  const int room = n > 0 ? n : 1;
  if (views) status = VynArrayAlloc(0, YRL_MAP_FIELD_SIZE, room, views);
  if (sides && status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, YRL_MAP_FIELD_SIZE, room, sides);
  if (ids && status == VYN_TK_NO_ERROR) status = VynArrayAlloc(0, static_cast<int>(sizeof(int)), room, ids);
  int pairs = 0;
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i) {
    char fields[3][YRL_MAP_FIELD_SIZE];
    // Drawing data: an entry with extra commas or long fields is refused, not split.
    if (YrlSplitAtSeperator(static_cast<char**>(stored)[i], fields, 3) != 3) continue;
    int id = std::atoi(fields[2]);
    if (views) status = VynArrayObjectAdd(views, -1, 1, fields[0]);
    if (sides && status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(sides, -1, 1, fields[1]);
    if (ids && status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(ids, -1, 1, &id);
    ++pairs;
  }
  free_strings(&stored, n);
  if (status != VYN_TK_NO_ERROR) {
    for (VynArray* out : {views, sides, ids})
      if (out && *out) VynArrayFree(out);
    return status;
  }
  if (count) *count = pairs;
  return VYN_TK_NO_ERROR;
}


// ---- Names ----

namespace {

constexpr char kDlg[] = "yrlautoview";
constexpr int kField = YRL_MAP_FIELD_SIZE;

struct Pair {
  const char* view;
  const char* side;
};
constexpr Pair kPairs[] = {{"TOP", "TOP(Side1)"},     {"FRONT", "FRONT(Side1)"}, {"RIGHT", "RIGHT(Side1)"},
                           {"BOTTOM", "TOP(Side2)"}, {"REAR", "FRONT(Side2)"},  {"LEFT", "RIGHT(Side2)"}};

YrlAutoViewData* record_of(void* app_data) { return static_cast<YrlAutoViewData*>(app_data); }

char* block(VynArray array, int i) { return static_cast<char*>(array) + kField * i; }
VynWchar* wide_block(VynArray array, int i) { return static_cast<VynWchar*>(array) + kField * i; }

int array_new(int size, VynArray* array) { return VynArrayAlloc(0, size, 8, array); }

void array_release(VynArray* array) {
  if (*array) VynArrayFree(array);
}

// Adds a narrow name and its wide label as blocks.
int name_add(VynArray* names, VynArray* labels, const char* name) {
  char narrow[kField] = {};
  std::snprintf(narrow, sizeof narrow, "%s", name);
  VynWchar wide[kField] = {};
  vek::strtows_bounded(wide, kField, narrow);
  int status = VynArrayObjectAdd(names, -1, 1, narrow);
  if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(labels, -1, 1, wide);
  return status;
}

}  // namespace

int YrlStringCompare(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

int YrlViewName2d3dCompare(const char* view, const char* side) {
  if (!view || !side) return 0;
  for (const Pair& p : kPairs)
    if (VynUtilStrcmp(view, p.view) == 0 && VynUtilStrcmp(side, p.side) == 0) return 1;
  return 0;
}

int YrlAutoViewFreeData(YrlAutoViewData* data) {
  for (VynArray* a : {&data->view_names, &data->view_labels, &data->side_names, &data->side_ids, &data->side_labels,
                      &data->mapped_ids, &data->mapped_names, &data->mapped_labels, &data->row_names})
    array_release(a);
  data->view_count = data->side_count = data->mapped_count = 0;
  return 0;
}

namespace {

// YrlAutoViewInitData, and on failure what could not be read, as the user is told it.
int init_data(YrlAutoViewData* data, const char** unread) {
  *unread = "the part's name";
  VynName wide{};
  int status = VynMdlNameGet(data->part, wide);
  if (status != VYN_TK_NO_ERROR) return status;
  vek::wstostr_bounded(data->part_name, sizeof data->part_name, wide);
  // The declared orthographic views, sorted.
  *unread = "the drawing's views";
  VynArray narrow = nullptr;
  int count = 0;
  status = YrlViewSetupOrthoViewNamesGet(&count, &narrow, nullptr);
  if (status != VYN_TK_NO_ERROR) {
    array_release(&narrow);
    return status;
  }
  if (count > 1) std::qsort(narrow, static_cast<std::size_t>(count), YRL_VIEW_NAME_SIZE, YrlStringCompare);
  if ((status = array_new(kField, &data->view_names)) != VYN_TK_NO_ERROR ||
      (status = array_new(kField * static_cast<int>(sizeof(VynWchar)), &data->view_labels)) != VYN_TK_NO_ERROR) {
    array_release(&narrow);
    return status;
  }
  for (int i = 0; i < count && status == VYN_TK_NO_ERROR; ++i)
    status = name_add(&data->view_names, &data->view_labels, static_cast<char*>(narrow) + YRL_VIEW_NAME_SIZE * i);
  array_release(&narrow);
  if (status != VYN_TK_NO_ERROR) return status;
  data->view_count = count;
  // The datum sides, sorted by name, each keeping its id.
  *unread = "the part's datum planes";
  VynArray ids = nullptr, names = nullptr;
  int sides = 0;
  if ((status = YrlDatumNamesGet(data->part, &sides, &ids, &names)) != VYN_TK_NO_ERROR) return status;
  struct Side {
    char name[kField];
    int id;
  };
  Side* sorted = static_cast<Side*>(std::calloc(static_cast<std::size_t>(sides > 0 ? sides : 1), sizeof(Side)));
  for (int i = 0; sorted && i < sides; ++i) {
    vek::wstostr_bounded(sorted[i].name, kField, static_cast<VynWchar**>(names)[i]);
    sorted[i].id = static_cast<int*>(ids)[i];
  }
  for (int i = 0; i < sides; ++i) std::free(static_cast<VynWchar**>(names)[i]);
  array_release(&names);
  array_release(&ids);
  if (!sorted) return VYN_TK_GENERAL_ERROR;
  if (sides > 1) std::qsort(sorted, static_cast<std::size_t>(sides), sizeof(Side), YrlStringCompare);
  status = array_new(kField, &data->side_names);
  if (status == VYN_TK_NO_ERROR) status = array_new(kField * static_cast<int>(sizeof(VynWchar)), &data->side_labels);
  if (status == VYN_TK_NO_ERROR) status = array_new(static_cast<int>(sizeof(int)), &data->side_ids);
  for (int i = 0; i < sides && status == VYN_TK_NO_ERROR; ++i) {
    status = name_add(&data->side_names, &data->side_labels, sorted[i].name);
    if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(&data->side_ids, -1, 1, &sorted[i].id);
  }
  std::free(sorted);
  if (status == VYN_TK_NO_ERROR) data->side_count = sides;
  return status;
}

}  // namespace

int YrlAutoViewInitData(YrlAutoViewData* data) {
  const char* unread = nullptr;
  return init_data(data, &unread);
}

// ---- Dialog lists ----

int YrlOneListSet(const char* dialog, const char* list, int count, VynArray names, VynArray labels) {
  VynArray name_list = nullptr, label_list = nullptr;
  // A list shown in part would offer names the record does not hold, or hide some.
  int status = array_new(static_cast<int>(sizeof(char*)), &name_list);
  if (status == VYN_TK_NO_ERROR) status = array_new(static_cast<int>(sizeof(VynWchar*)), &label_list);
  for (int i = 0; i < count && status == VYN_TK_NO_ERROR; ++i) {
    const char* n = block(names, i);
    const VynWchar* l = wide_block(labels, i);
    status = VynArrayObjectAdd(&name_list, -1, 1, &n);
    if (status == VYN_TK_NO_ERROR) status = VynArrayObjectAdd(&label_list, -1, 1, &l);
  }
  if (status == VYN_TK_NO_ERROR) status = VynUIListNamesSet(dialog, list, count, name_list);
  if (status == VYN_TK_NO_ERROR) status = VynUIListLabelsSet(dialog, list, count, label_list);
  array_release(&name_list);
  array_release(&label_list);
  return status;
}

namespace {

int lists_refresh(const char* dialog, YrlAutoViewData* data) {
  int status = YrlOneListSet(dialog, "List1", data->view_count, data->view_names, data->view_labels);
  if (status == VYN_TK_NO_ERROR)
    status = YrlOneListSet(dialog, "List2", data->side_count, data->side_names, data->side_labels);
  return status;
}

// Takes block i of the first count blocks of size bytes out, the later ones moving up one.
// The host is not asked (a refusal would part a name from its label): the last block,
// now past the count, is never read, and a name put back goes in at the count.
void block_remove(VynArray array, int count, int i, std::size_t size) {
  char* base = static_cast<char*>(array);
  std::memmove(base + size * static_cast<std::size_t>(i), base + size * static_cast<std::size_t>(i + 1),
               size * static_cast<std::size_t>(count - i - 1));
}

int find_block(VynArray names, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(block(names, i), name) == 0) return i;
  return -1;
}

}  // namespace

int YrlMapViewDtmNames(const char* dialog, const char* view, const char* side, YrlAutoViewData* data) {
  int status = VYN_TK_NO_ERROR;
  // The mapped rows grow with the pairs: no fixed number of rows to run past.
  if (!data->mapped_ids) {
    status = array_new(2 * static_cast<int>(sizeof(int)), &data->mapped_ids);
    if (status == VYN_TK_NO_ERROR) status = array_new(2 * kField, &data->mapped_names);
    if (status == VYN_TK_NO_ERROR) status = array_new(2 * kField * static_cast<int>(sizeof(VynWchar)), &data->mapped_labels);
    if (status == VYN_TK_NO_ERROR) status = array_new(YRL_MAP_ROW_NAME_SIZE, &data->row_names);
    if (status != VYN_TK_NO_ERROR) return status;
  }
  int ids[2] = {-1, 0};
  char names[2][kField] = {};
  VynWchar labels[2][kField] = {};
  const int v = find_block(data->view_names, data->view_count, view);
  if (v >= 0) {
    std::memcpy(names[0], block(data->view_names, v), kField);
    std::memcpy(labels[0], wide_block(data->view_labels, v), sizeof labels[0]);
  }
  const int s = find_block(data->side_names, data->side_count, side);
  if (s >= 0) {
    std::memcpy(names[1], block(data->side_names, s), kField);
    std::memcpy(labels[1], wide_block(data->side_labels, s), sizeof labels[1]);
    ids[1] = static_cast<int*>(data->side_ids)[s];
  }
  // The row's name first: a row is only made once it can be shown. Each row index keeps
  // its name once made.
  const int index = data->mapped_count;
  int made = 0;
  if ((status = VynArraySizeGet(data->row_names, &made)) != VYN_TK_NO_ERROR) return status;
  for (int i = made; i <= index && status == VYN_TK_NO_ERROR; ++i) {
    char row[YRL_MAP_ROW_NAME_SIZE];
    std::snprintf(row, sizeof row, "Row%d", i);
    status = VynArrayObjectAdd(&data->row_names, -1, 1, row);
  }
  if (status != VYN_TK_NO_ERROR) return status;
  // The pair joins the rows whole or not at all.
  int added = 0;
  // It goes in at the row count: pairs Remove Map could not take out of the arrays lie
  // beyond it.
  if ((status = VynArrayObjectAdd(&data->mapped_ids, index, 1, ids)) == VYN_TK_NO_ERROR && ++added &&
      (status = VynArrayObjectAdd(&data->mapped_names, index, 1, names)) == VYN_TK_NO_ERROR && ++added)
    status = VynArrayObjectAdd(&data->mapped_labels, index, 1, labels);
  if (status != VYN_TK_NO_ERROR) {
    if (added > 0) VynArrayObjectRemove(&data->mapped_ids, index, 1);
    if (added > 1) VynArrayObjectRemove(&data->mapped_names, index, 1);
    return status;
  }
  ++data->mapped_count;
  // Out of the unmapped lists, the names, labels and ids together.
  if (v >= 0) {
    block_remove(data->view_names, data->view_count, v, kField);
    block_remove(data->view_labels, data->view_count, v, kField * sizeof(VynWchar));
    --data->view_count;
  }
  if (s >= 0) {
    block_remove(data->side_names, data->side_count, s, kField);
    block_remove(data->side_labels, data->side_count, s, kField * sizeof(VynWchar));
    block_remove(data->side_ids, data->side_count, s, sizeof(int));
    --data->side_count;
  }
  if (!dialog) return VYN_TK_NO_ERROR;
  if ((status = lists_refresh(dialog, data)) != VYN_TK_NO_ERROR) return status;
  char* row = static_cast<char*>(data->row_names) + YRL_MAP_ROW_NAME_SIZE * index;
  status = VynUITableRowsInsert(dialog, "VwTable", nullptr, 1, &row);
  for (int i = 0; i < data->mapped_count && status == VYN_TK_NO_ERROR; ++i) {
    const char* r = static_cast<char*>(data->row_names) + YRL_MAP_ROW_NAME_SIZE * i;
    const VynWchar* pair = static_cast<VynWchar*>(data->mapped_labels) + 2 * kField * i;
    status = VynUITableCellLabelSet(dialog, "VwTable", r, "VwName", pair);
    if (status == VYN_TK_NO_ERROR) status = VynUITableCellLabelSet(dialog, "VwTable", r, "DtmPlane", pair + kField);
  }
  return status;
}

int YrlMapAllViewsDtms(const char* dialog, int count_unmatched, YrlAutoViewData* data) {
  int unmatched = 0;
  if (count_unmatched == 1) {
    for (int v = 0; v < data->view_count; ++v) {
      bool found = false;
      for (int s = 0; s < data->side_count && !found; ++s)
        found = YrlViewName2d3dCompare(block(data->view_names, v), block(data->side_names, s)) == 1;
      if (!found) ++unmatched;
    }
  }
  int made = 0, status = VYN_TK_NO_ERROR;
  for (bool again = true; again && status == VYN_TK_NO_ERROR;) {
    again = false;
    for (int v = 0; v < data->view_count && status == VYN_TK_NO_ERROR; ++v) {
      for (int s = 0; s < data->side_count; ++s) {
        if (!YrlViewName2d3dCompare(block(data->view_names, v), block(data->side_names, s))) continue;
        char view[kField], side[kField];
        std::memcpy(view, block(data->view_names, v), kField);
        std::memcpy(side, block(data->side_names, s), kField);
        status = YrlMapViewDtmNames(dialog, view, side, data);
        ++made;
        again = true;
        --v;  // the list moved up one
        break;
      }
    }
  }
  if (status != VYN_TK_NO_ERROR) return status;
  if (count_unmatched == 1 && unmatched >= 1 && made < 3) return VYN_TK_USER_ABORT;
  return VYN_TK_NO_ERROR;
}

int YrlAutoViewSetViewCplNames(const char* dialog, YrlAutoViewData* data) {
  VynArray views = nullptr, sides = nullptr;
  int count = 0;
  // No mapping stored (or one of another kind) holds no pair; one the host would not
  // hand out, or a pair it would not show, fails the table.
  int status = YrlMappedViewsGet(data->part_name, &views, &sides, nullptr, &count);
  if (status == VYN_TK_E_NOT_FOUND || status == YRL_SLOT_WRONG_TYPE) status = VYN_TK_NO_ERROR, count = 0;
  for (int i = 0; i < count && status == VYN_TK_NO_ERROR; ++i)
    status = YrlMapViewDtmNames(dialog, block(views, i), block(sides, i), data);
  array_release(&views);
  array_release(&sides);
  if (status == VYN_TK_NO_ERROR) status = lists_refresh(dialog, data);
  return status;
}

// ---- Stored mappings ----

namespace {

// The stored entries of key as a new host array of count char* (calloc'ed); an empty
// array when none are stored. A list the host would not hand out is no empty one: its
// failure.
int entries_read(const char* key, VynArray* entries, int* count) {
  *entries = nullptr;
  int status = YrlPartStringArrayRetrieve(key, entries, count);
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND && status != YRL_SLOT_WRONG_TYPE) return status;
  if (status != VYN_TK_NO_ERROR || !*entries) {
    free_strings(entries, *count);
    *count = 0;
    return array_new(static_cast<int>(sizeof(char*)), entries);
  }
  return VYN_TK_NO_ERROR;
}

void entry_text(char* text, int size, const char* view, const char* side, int id) {
  std::snprintf(text, static_cast<std::size_t>(size), "%s%s%s%s%d", view, ",", side, ",", id);
}

// The index of the first of the count entries whose view field is view (without regard
// to case), or -1.
int entry_of_view(VynArray entries, int count, const char* view) {
  for (int i = 0; entries && i < count; ++i) {
    char fields[3][kField];
    if (YrlSplitAtSeperator(static_cast<char**>(entries)[i], fields, 3) == 3 && VynUtilStrcmp(fields[0], view) == 0)
      return i;
  }
  return -1;
}

}  // namespace

int YrlMappedViewAdd(const char* key, VynMdl part, const char* view) {
  if (!key || !view) return VYN_TK_BAD_INPUTS;
  VynArray entries = nullptr;
  int index = 0;  // the next entry's
  int status = entries_read(key, &entries, &index);
  const bool paired = entry_of_view(entries, index, view) >= 0;
  free_strings(&entries, index);
  // A view keeps the one pair it has (made by hand in the view map, perhaps): no second.
  if (status != VYN_TK_NO_ERROR || paired) return status;
  VynArray ids = nullptr, names = nullptr;
  int count = 0;
  status = YrlDatumNamesGet(part, &count, &ids, &names);
  char text[YRL_STORE_STRING_SIZE] = "";
  for (int i = 0; i < count && !text[0]; ++i) {
    char side[kField];
    vek::wstostr_bounded(side, kField, static_cast<VynWchar**>(names)[i]);
    if (YrlViewName2d3dCompare(view, side)) entry_text(text, sizeof text, view, side, static_cast<int*>(ids)[i]);
  }
  for (int i = 0; i < count; ++i) std::free(static_cast<VynWchar**>(names)[i]);
  array_release(&names);
  array_release(&ids);
  if (!text[0]) return status;
  YrlSlotName slot;
  if ((status = YrlSlotNameFormat(slot, "V_%s_%d", key, index)) != VYN_TK_NO_ERROR) return status;
  if ((status = YrlPartStringSave(slot, text)) != VYN_TK_NO_ERROR) return status;
  if ((status = YrlSlotNameFormat(slot, "V_%s_CNT", key)) != VYN_TK_NO_ERROR) return status;
  return YrlPartIntegerSave(slot, index + 1);
}

int YrlMappedViewRemove(const char* key, const char* view) {
  if (!key || !view) return VYN_TK_BAD_INPUTS;
  VynArray entries = nullptr;
  // No mapping (or one of another kind) holds no pair; a mapping the host would not hand
  // out may.
  int count = 0;
  int status = YrlPartStringArrayRetrieve(key, &entries, &count);
  if (status == YRL_SLOT_WRONG_TYPE) status = VYN_TK_E_NOT_FOUND;
  if (status != VYN_TK_NO_ERROR || !entries) return status != VYN_TK_NO_ERROR ? status : VYN_TK_E_NOT_FOUND;
  int found = entry_of_view(entries, count, view);
  status = VYN_TK_E_NOT_FOUND;
  if (found >= 0) {
    // The entry is freed once the array no longer holds it: an array the host would not
    // shorten keeps it, and is neither saved nor freed with a dangling entry.
    char* removed = static_cast<char**>(entries)[found];
    status = VynArrayObjectRemove(&entries, found, 1);
    if (status == VYN_TK_NO_ERROR) {
      --count;
      status = YrlPartStringArraySave(key, entries);
      // A list saved in part (entries moved up, the count not written) would pair one
      // view twice: the whole list is put back, and the pair stays for the next try.
      if (status != VYN_TK_NO_ERROR && VynArrayObjectAdd(&entries, found, 1, &removed) == VYN_TK_NO_ERROR) {
        ++count;
        YrlPartStringArraySave(key, entries);
        removed = nullptr;
      }
      std::free(removed);
    }
    // A pair that could not be taken out is no pair that was not there.
    if (status == VYN_TK_E_NOT_FOUND) status = VYN_TK_GENERAL_ERROR;
  }
  free_strings(&entries, count);
  return status;
}

int YrlMapped2dViewDtmIdGet(const char* key, const char* view, char* side_out, int* id_out) {
  if (!key || !view) return VYN_TK_BAD_INPUTS;
  char name[YRL_VIEW_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", view);
  int group = 0, type = 0;
  if (YrlViewSetupGroupIdFromNameGet(view, &group, &type) == VYN_TK_NO_ERROR && IsYrlViewTypeDetail(group)) {
    char parent[YRL_VIEW_NAME_SIZE] = "";
    if (YrlViewParentViewNameGet(view, parent) == VYN_TK_NO_ERROR && parent[0])
      std::snprintf(name, sizeof name, "%s", parent);
  }
  VynArray views = nullptr, sides = nullptr, ids = nullptr;
  int count = 0;
  int status = YrlMappedViewsGet(key, &views, &sides, &ids, &count);
  for (int i = 0; status == VYN_TK_NO_ERROR && i < count; ++i) {
    if (VynUtilStrcmp(block(views, i), name) != 0) continue;
    if (side_out) std::snprintf(side_out, kField, "%s", block(sides, i));
    if (id_out) *id_out = static_cast<int*>(ids)[i];
    break;
  }
  array_release(&views);
  array_release(&sides);
  array_release(&ids);
  return status;
}

int YrlDrwPartSheetNumSet(const char* key, int sheet) {
  YrlSlotName slot;
  int status = YrlSlotNameFormat(slot, "V_%s_SHT", key);
  return status == VYN_TK_NO_ERROR ? YrlPartIntegerSave(slot, sheet) : status;
}

int YrlDrwPartSheetNumGet(const char* key, int* sheet) {
  YrlSlotName slot;
  int status = YrlSlotNameBuild(slot, "V_%s_SHT", key);
  return status == VYN_TK_NO_ERROR ? YrlPartIntegerRetrieve(slot, sheet) : status;
}

// ---- Drawing views ----

namespace {

void scale_check(VynMdl drawing, VynMdl part, int sheet, double wanted) {
  double read = 0;
  if (VynDrawingScaleGet(drawing, part, sheet, &read) == VYN_TK_NO_ERROR && std::fabs(read - wanted) > 0.01)
    VynMessageDisplay(YrlMsgFile, "YRLFORM_SCALE_SET_ERROR", &wanted, &read);
}

// Gives the part's sheet its scale and checks it; a scale the host refused is told, or
// the part's drawing views would stand at another scale without a word.
void scale_set(VynMdl drawing, VynMdl part, int sheet, double wanted) {
  const int status = VynDrawingScaleSet(drawing, part, sheet, wanted);
  if (status == VYN_TK_NO_ERROR) {
    scale_check(drawing, part, sheet, wanted);
    return;
  }
  YrlErrorTell("Could not set the scale of sheet %d to %g (status %d).", sheet, wanted, status);
}

}  // namespace

int YrlPartViewSlotName(YrlSlotName& slot, const char* part_name, int group_id) {
  return YrlSlotNameBuild(slot, "V_%s_DV%d", part_name, group_id);
}

int YrlDrwPartSheetViewCreate(const char* view, VynMdl drawing, VynMdl part, int sheet) {
  // Row 2 is the side the view looks from. The opposite views are their group's first
  // turned half round: REAR and LEFT about the sheet's vertical, BOTTOM about its
  // horizontal (x stays as in FRONT).
  static const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static const double top[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  static const double right[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
  static const double rear[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
  static const double bottom[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
  static const double left[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
  struct Turn {
    const char* name;
    const double (*orientation)[4];
  };
  static const Turn turns[] = {{"FRONT", identity}, {"REAR", rear}, {"TOP", top},
                               {"BOTTOM", bottom},  {"RIGHT", right}, {"LEFT", left}};
  if (!view) return VYN_TK_BAD_INPUTS;
  const double(*orientation)[4] = nullptr;
  for (const Turn& t : turns)
    if (VynUtilStrcmp(view, t.name) == 0) orientation = t.orientation;
  // Only the orthographic views face a way the part's datum planes give: a section,
  // auxiliary or detail view has no drawing view of its own.
  int group = 0, type = 0;
  if (!orientation || YrlViewSetupGroupIdFromNameGet(view, &group, &type) != VYN_TK_NO_ERROR ||
      type != YRL_VIEW_ORTHO)
    return VYN_TK_BAD_INPUTS;
  double scale = 0, position[3] = {0, 0, 0};
  int status = YrlViewNameCentrePointGet(view, &scale, position);
  if (status != VYN_TK_NO_ERROR) return status;
  position[2] = 0;
  double sheet_scale = 0;
  if ((status = VynDrawingScaleGet(drawing, part, sheet, &sheet_scale)) != VYN_TK_NO_ERROR) return status;
  VynView made = nullptr;
  status = VynDrawingGeneralviewCreate(drawing, part, sheet, 0, position, 0.0, orientation, &made);
  if (status != VYN_TK_NO_ERROR) return status;
  // The new view is named in the view's record and in the part's slot of the view, which
  // is how Clear finds it; a drawing view that cannot be named so is taken out again. A
  // drawing view the record names already keeps its name there: a drawing of older data
  // has no other.
  char old_name[YRL_VIEW_NAME_SIZE] = "";
  bool renamed = false;
  char name[kField] = "";
  VynWchar wide[kField] = {};
  if ((status = VynDrawingViewNameGet(drawing, made, wide)) == VYN_TK_NO_ERROR) {
    vek::wstostr_bounded(name, kField, wide);
    int had = YrlViewSetupAutoViewNameGet(view, old_name);
    if (had != VYN_TK_NO_ERROR) old_name[0] = '\0';
    VynView named = nullptr;
    int kept = old_name[0] ? YrlDrawingViewFind(drawing, old_name, &named) : VYN_TK_E_NOT_FOUND;
    if (kept == VYN_TK_E_NOT_FOUND) {
      status = YrlViewSetupAutoViewNameSet(view, name);
      renamed = status == VYN_TK_NO_ERROR;
    } else if (kept != VYN_TK_NO_ERROR) {
      status = kept;
    }
    VynName part_wide{};
    char part_name[YRL_MODEL_NAME_SIZE];
    YrlSlotName slot;
    if (status == VYN_TK_NO_ERROR && (status = VynMdlNameGet(part, part_wide)) == VYN_TK_NO_ERROR &&
        vek::wstostr_bounded(part_name, sizeof part_name, part_wide) == 0 &&
        (status = YrlPartViewSlotName(slot, part_name, group)) == VYN_TK_NO_ERROR)
      status = YrlPartStringSave(slot, name);
  }
  if (status != VYN_TK_NO_ERROR) {
    if (renamed)
      YrlViewDataChange(view, [&old_name](YrlViewData& r) {
        std::memcpy(r.dwg_view_name, old_name, sizeof r.dwg_view_name);
      });
    int undone = VynDrawingViewDelete(drawing, made, 1);
    if (undone != VYN_TK_NO_ERROR) {
      // One whose name could not be read is told by its view and sheet.
      char told[kField + 48];
      if (name[0])
        std::snprintf(told, sizeof told, "%s", name);
      else
        std::snprintf(told, sizeof told, "of the view %s on sheet %d", view, sheet);
      VynMessageDisplay(YrlMsgFile, "YRL_DRAWING_VIEW_LEFT", told, &undone);
    }
    return status;
  }
  double now = 0;
  if (VynDrawingScaleGet(drawing, part, sheet, &now) == VYN_TK_NO_ERROR && std::fabs(now - sheet_scale) > 0.01)
    scale_set(drawing, part, sheet, sheet_scale);
  return status;
}

namespace {

// Makes the drawing view of every mapped row on the part's sheet (with only_missing, of the
// rows whose view the part has none of). Each view that fails is said by name and the
// others are still made; the first failure is answered.
int rows_views_create(YrlAutoViewData* data, int sheet, bool only_missing) {
  int status = VYN_TK_NO_ERROR;
  for (int i = 0; i < data->mapped_count; ++i) {
    const char* view = static_cast<char*>(data->mapped_names) + 2 * kField * i;
    if (!view[0]) continue;  // a stored pair whose view is no longer declared
    int step = VYN_TK_NO_ERROR;
    if (only_missing) {
      int group = 0, type = 0;
      bool has = false;
      step = YrlViewSetupGroupIdFromNameGet(view, &group, &type);
      if (step == VYN_TK_NO_ERROR)
        step = YrlPartDrawingViewHas(data->drawing, data->part_name, view, group, sheet, &has);
      if (step == VYN_TK_NO_ERROR && has) continue;
    }
    if (step == VYN_TK_NO_ERROR) step = YrlDrwPartSheetViewCreate(view, data->drawing, data->part, sheet);
    if (step != VYN_TK_NO_ERROR) {
      VynMessageDisplay(YrlMsgFile, "YRL_DRAWING_VIEW_FAILED", view, data->part_name, &step);
      if (status == VYN_TK_NO_ERROR) status = step;
    }
  }
  return status;
}

void drawing_views_failed(const char* part_name, const char* why, int status) {
  YrlErrorTell("No drawing view of the part %s was made: %s (status %d).", part_name, why, status);
}

}  // namespace

int YrlNewPartAutoViewCreate(YrlAutoViewData* data) {
  int sheet = 0;
  int status = VynDrawingSheetCreate(data->drawing, &sheet);
  if (status == VYN_TK_NO_ERROR && sheet <= 0) status = VYN_TK_GENERAL_ERROR;
  if (status != VYN_TK_NO_ERROR) {
    drawing_views_failed(data->part_name, "no sheet could be made for them", status);
    return status;
  }
  // The sheet is the part's once its number is stored; drawing views on a sheet the part
  // does not know would be made again on another. The host cannot take a sheet out: it
  // is left empty, and said.
  if ((status = YrlDrwPartSheetNumSet(data->part_name, sheet)) != VYN_TK_NO_ERROR) {
    char why[96];
    std::snprintf(why, sizeof why, "the number of its sheet %d could not be stored, and that sheet was left empty",
                  sheet);
    drawing_views_failed(data->part_name, why, status);
    return status;
  }
  int current = 1;
  VynDrawingCurrentSheetGet(data->drawing, &current);
  VynDrawingCurrentSheetSet(data->drawing, sheet);
  // A stored scale that is not usable is never handed to the host: the sheet is drawn
  // at 1, and the user hears it.
  double scale = 1.0;
  int damaged = 0;
  const int scale_read = YrlDrawingScaleGet(&scale, &damaged);
  // A drawing without a scale is drawn at 1; one whose scale the host would not read is
  // drawn at 1 too, and the user hears it.
  if (scale_read != VYN_TK_NO_ERROR && scale_read != VYN_TK_E_NOT_FOUND) {
    YrlErrorTell(
        "The drawing scale could not be read (status %d): %s's sheet is drawn at scale 1; set the scale "
        "again in View Setup.",
        scale_read, data->part_name);
  }
  if (damaged) {
    char advice[sizeof data->part_name + 96];
    std::snprintf(advice, sizeof advice, "%s's sheet is drawn at scale 1; set the scale again in View Setup.",
                  data->part_name);
    YrlDrawingScaleDamagedTell(advice);
  }
  scale_set(data->drawing, data->part, sheet, scale);
  status = rows_views_create(data, sheet, false);
  // The user is told the drawing stays on the part's sheet, not the one shown before.
  if (int shown = VynDrawingCurrentSheetSet(data->drawing, current)) {
    YrlTell(YRL_TELL_WARN,
            "The drawing shows the sheet %d of the part %s: sheet %d could not be shown again (status %d).", sheet,
            data->part_name, current, shown);
  }
  return status;
}

// ---- The dialog ----

void YrlAutoViewCancelAction(char* dialog, char*, void*) { YrlDialogExit(dialog, -1); }

namespace {

// OK of the view map: stores the pairs and makes the part's drawing views. 0, or the
// failure, which is said.
int map_store(YrlAutoViewData* data) {
  if (std::strlen(data->part_name) > static_cast<std::size_t>(YRL_PART_NAME_MAX)) {
    VynMessageDisplay(YrlMsgFile, "YRL_NEWPART_LENGTH");
    return VYN_TK_BAD_INPUTS;
  }
  // The list is stored only when it is built whole: a list cut short would replace the
  // mapping with part of it, and one the host would not make holds no entries at all.
  VynArray texts = nullptr, list = nullptr;
  int status = array_new(YRL_STORE_STRING_SIZE, &texts);
  if (status == VYN_TK_NO_ERROR) status = array_new(static_cast<int>(sizeof(char*)), &list);
  for (int i = 0; i < data->mapped_count && status == VYN_TK_NO_ERROR; ++i) {
    char text[YRL_STORE_STRING_SIZE];
    const char* pair = static_cast<char*>(data->mapped_names) + 2 * kField * i;
    entry_text(text, sizeof text, pair, pair + kField, static_cast<int*>(data->mapped_ids)[2 * i + 1]);
    status = VynArrayObjectAdd(&texts, -1, 1, text);
  }
  // The texts' addresses are taken once all are in: an add may move the array.
  for (int i = 0; i < data->mapped_count && status == VYN_TK_NO_ERROR; ++i) {
    const char* t = static_cast<char*>(texts) + YRL_STORE_STRING_SIZE * i;
    status = VynArrayObjectAdd(&list, -1, 1, &t);
  }
  if (status == VYN_TK_NO_ERROR) status = YrlPartStringArraySave(data->part_name, list);
  // The save tells a refused slot, not every refusal, nor that the dialog stays open.
  if (status != VYN_TK_NO_ERROR) {
    YrlErrorTell("The view map of %s could not be stored (status %d).", data->part_name, status);
  }
  array_release(&list);
  array_release(&texts);
  if (status != VYN_TK_NO_ERROR) return status;
  int create = YrlPreferencesAutoDrawingViewCreateGet();
  if (!create) {
    int ok = 0;
    OkCancelDialog("Auto Drawing View?", "Auto drawing View Preference option is OFF, Switch it ON?", &ok);
    if (ok) {
      YrlPreferencesAutoDrawingViewCreateSet(1);
      create = 1;
    }
  }
  if (!create) return VYN_TK_NO_ERROR;
  // Only a part without a sheet number gets a new sheet: a number the host would not
  // read may be there. A part with its sheet gets the drawing views it lacks there (those
  // an earlier OK could not make).
  int sheet = 0;
  status = YrlDrwPartSheetNumGet(data->part_name, &sheet);
  if (status == VYN_TK_E_NOT_FOUND || status == YRL_SLOT_WRONG_TYPE || (status == VYN_TK_NO_ERROR && sheet <= 0))
    return YrlNewPartAutoViewCreate(data);
  if (status != VYN_TK_NO_ERROR) {
    drawing_views_failed(data->part_name, "its sheet could not be read", status);
    return status;
  }
  // The drawing's first sheet holds the drawing itself: a part kept there gets no drawing
  // views, as in View Setup.
  if (sheet <= 1) return VYN_TK_NO_ERROR;
  return rows_views_create(data, sheet, true);
}

}  // namespace

void YrlAutoViewOKAction(char* dialog, char*, void* app_data) {
  // The map is stored: a dialog the host would not close says so, or OK would seem to do nothing.
  if (map_store(record_of(app_data)) == VYN_TK_NO_ERROR && dialog) YrlDialogExit(dialog, 0);
}

void YrlAutoViewMapAction(char* dialog, char*, void* app_data) {
  YrlAutoViewData* data = record_of(app_data);
  int views = 0, sides = 0;
  char** view_names = nullptr;
  char** side_names = nullptr;
  int status = VynUIListSelectednamesGet(dialog, "List1", &views, &view_names);
  if (status == VYN_TK_NO_ERROR) status = VynUIListSelectednamesGet(dialog, "List2", &sides, &side_names);
  if (status == VYN_TK_NO_ERROR && views == 1 && sides == 1 && view_names && side_names) {
    char view[kField], side[kField];
    std::snprintf(view, sizeof view, "%s", view_names[0]);
    std::snprintf(side, sizeof side, "%s", side_names[0]);
    status = YrlMapViewDtmNames(dialog, view, side, data);
    if (status == VYN_TK_NO_ERROR) status = YrlMapAllViewsDtms(dialog, 0, data);
  }
  // The table or the lists may not show what the record holds: Remove Map shows both
  // afresh.
  if (status != VYN_TK_NO_ERROR) {
    YrlErrorTell("Map View could not be done whole (status %d): press Remove Map and map the views again.", status);
  }
  if (view_names) VynStringarrayFree(view_names, views);
  if (side_names) VynStringarrayFree(side_names, sides);
}

namespace {

// Moves every pair back, in row order, to the ends of the unmapped lists and takes the
// rows out of the table: all of it, or, when the host refuses a step, nothing. The names
// are put in at the lists' counts, which grow only once every pair is back and the rows
// are gone; what a refused step left past a count is never read, and the next name put
// in there goes before it.
int pairs_unmap(const char* dialog, YrlAutoViewData* data) {
  int views = data->view_count, sides = data->side_count;
  int status = VYN_TK_NO_ERROR;
  for (int i = 0; i < data->mapped_count && status == VYN_TK_NO_ERROR; ++i) {
    const char* names = static_cast<char*>(data->mapped_names) + 2 * kField * i;
    const VynWchar* labels = static_cast<VynWchar*>(data->mapped_labels) + 2 * kField * i;
    int id = static_cast<int*>(data->mapped_ids)[2 * i + 1];
    if (names[0] && (status = VynArrayObjectAdd(&data->view_names, views, 1, names)) == VYN_TK_NO_ERROR &&
        (status = VynArrayObjectAdd(&data->view_labels, views, 1, labels)) == VYN_TK_NO_ERROR)
      ++views;
    if (names[kField] && status == VYN_TK_NO_ERROR &&
        (status = VynArrayObjectAdd(&data->side_names, sides, 1, names + kField)) == VYN_TK_NO_ERROR &&
        (status = VynArrayObjectAdd(&data->side_labels, sides, 1, labels + kField)) == VYN_TK_NO_ERROR &&
        (status = VynArrayObjectAdd(&data->side_ids, sides, 1, &id)) == VYN_TK_NO_ERROR)
      ++sides;
  }
  if (status != VYN_TK_NO_ERROR) return status;
  // Every row the table shows, in one step.
  int rows = 0;
  char** row_names = nullptr;
  status = VynUITableRownamesGet(dialog, "VwTable", &rows, &row_names);
  if (status == VYN_TK_NO_ERROR && rows > 0) status = VynUITableRowsDelete(dialog, "VwTable", rows, row_names);
  if (row_names) VynStringarrayFree(row_names, rows);
  if (status != VYN_TK_NO_ERROR) return status;
  data->view_count = views;
  data->side_count = sides;
  // The pairs are no longer read (the count is 0, and the next pair is put in at it),
  // so arrays the host would not shorten do no harm.
  if (data->mapped_count > 0) {
    VynArrayObjectRemove(&data->mapped_ids, 0, data->mapped_count);
    VynArrayObjectRemove(&data->mapped_names, 0, data->mapped_count);
    VynArrayObjectRemove(&data->mapped_labels, 0, data->mapped_count);
  }
  data->mapped_count = 0;
  return VYN_TK_NO_ERROR;
}

}  // namespace

void YrlAutoViewRemMapAction(char* dialog, char*, void* app_data) {
  YrlAutoViewData* data = record_of(app_data);
  if (int status = pairs_unmap(dialog, data)) {
    YrlErrorTell("The pairs of the view map were not taken off (status %d): press Remove Map again.", status);
  } else if ((status = lists_refresh(dialog, data)) != VYN_TK_NO_ERROR) {
    YrlErrorTell(
        "The pairs of the view map were taken off, but the lists could not be shown whole (status %d): press Remove "
        "Map again.",
        status);
  }
}

namespace {

// Fills the record afresh; with told set, a failure is said (what could not be read).
int fill(YrlAutoViewData* data, VynMdl part, VynMdl drawing, bool told) {
  YrlAutoViewFreeData(data);
  *data = YrlAutoViewData{};
  data->part = part;
  data->drawing = drawing;
  const char* unread = nullptr;
  int status = init_data(data, &unread);
  if (status != VYN_TK_NO_ERROR && told) VynMessageDisplay(YrlMsgFile, "YRL_VIEW_MAP_UNFILLED", unread, &status);
  return status;
}

}  // namespace

int YrlAutoView(VynMdl part, VynMdl drawing, int auto_map, int show_dialog) {
  YrlAllClassRegister();
  if (!drawing) VynMdlCurrentGet(&drawing);
  YrlAutoViewData data{};
  // A record that cannot be filled is not shown: the dialog would offer no datum plane
  // or no view, and its OK would store the pairs without them. Nor is a caller that
  // wants no dialog answered 0 over a map that was not made. Either gets the failure,
  // and one that would see the dialog is told why it did not open.
  const bool dialog_wanted = auto_map != 1 || show_dialog;
  int status = fill(&data, part, drawing, dialog_wanted);
  if (status == VYN_TK_NO_ERROR && auto_map == 1) {
    // The pairs made are stored whatever the mapping's answer; the dialog then shows them.
    // Pairs or drawing views that could not be stored or made were said, and are answered.
    const int mapped = YrlMapAllViewsDtms(nullptr, 1, &data);
    const int stored = map_store(&data);
    status = stored != VYN_TK_NO_ERROR ? stored : mapped;
    // A pair the host would not let the record hold leaves the map short of it: said once,
    // with where the rest is mapped (the dialog, when it follows).
    const bool dialog_follows = show_dialog && stored == VYN_TK_NO_ERROR;
    if (mapped != VYN_TK_NO_ERROR && mapped != VYN_TK_USER_ABORT)
      YrlErrorTell("The views could not all be mapped to the part's datum planes (status %d): map the rest %s.", mapped,
                   dialog_follows ? "in the dialog" : "by hand");
    if (status == VYN_TK_NO_ERROR || !dialog_follows) {
      YrlAutoViewFreeData(&data);
      return status;
    }
    // A view left unmatched: the dialog shows the record filled afresh. Any other failure
    // goes on to the dialog with the record as it is.
    status = status == VYN_TK_USER_ABORT ? fill(&data, part, drawing, true) : VYN_TK_NO_ERROR;
  }
  if (status != VYN_TK_NO_ERROR) {
    YrlAutoViewFreeData(&data);
    return status;
  }
  if ((status = VynUIDialogCreate(kDlg, kDlg)) != VYN_TK_NO_ERROR) {
    YrlAutoViewFreeData(&data);
    return YrlDialogSetupFailed(kDlg, kDlg, status, false);
  }
  struct Button {
    const char* name;
    const char* shown;
    VynUIAction action;
  };
  const Button buttons[] = {{"OK", "OK", YrlAutoViewOKAction},
                            {"Cancel", "Cancel", YrlAutoViewCancelAction},
                            {"PBMap", "Map View", YrlAutoViewMapAction},
                            {"PBRemMap", "Remove Map", YrlAutoViewRemMapAction}};
  // A failed step is reported and skips to the end, where the dialog is destroyed.
  for (const Button& b : buttons)
    if (status == VYN_TK_NO_ERROR && (status = VynUIPushbuttonActivateActionSet(kDlg, b.name, b.action, &data)) !=
                                         VYN_TK_NO_ERROR)
      YrlDialogSetupFailed(kDlg, b.shown, status, false);
  if (status == VYN_TK_NO_ERROR && (status = VynUIDialogTitleSet(kDlg, u"View Mapping")) != VYN_TK_NO_ERROR)
    YrlDialogSetupFailed(kDlg, "Title Set", status, false);
  if (status == VYN_TK_NO_ERROR) {
    VynUIDialogCloseActionSet(kDlg, YrlAutoViewCancelAction, &data);
    VynUIDialogDefaultbuttonSet(kDlg, "Cancel");
    VynWchar label[kField];
    vek::strtows_bounded(label, kField, data.part_name);
    VynUILabelTextSet(kDlg, "LabelPartName", label);
    // A table or lists the host would not fill whole are not shown: OK would store what
    // they lack as unmapped.
    if ((status = YrlAutoViewSetViewCplNames(kDlg, &data)) != VYN_TK_NO_ERROR)
      VynMessageDisplay(YrlMsgFile, "YRL_VIEW_MAP_UNFILLED", "the part's view map", &status);
  }
  if (status == VYN_TK_NO_ERROR) {
    int exit_status = 0;
    status = YrlDialogActivate(kDlg, &exit_status);
  }
  YrlAutoViewFreeData(&data);
  VynUIDialogDestroy(kDlg);
  return status;
}
