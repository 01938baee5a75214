// Chain picks: the picked entity, then every entity joined to an open end of the chain,
// depth first from either end. The candidates are gathered once and their ends indexed,
// so a chain of n entities costs O(n log n) rather than a full visit per link.
#include "app/select/chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/menus/app_init.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/outline.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/local/geomdata.h"

namespace {

// One end of a candidate in the grid index.
struct EndCell {
  long long cx;
  long long cy;
  int candidate;
  int which;  // 0 first, 1 second
};

bool cell_less(const EndCell& a, const EndCell& b) {
  return a.cx != b.cx ? a.cx < b.cx : a.cy != b.cy ? a.cy < b.cy : a.candidate < b.candidate;
}

long long cell_of(double v, double tol) {
  double c = std::floor(v / tol);
  if (c > 1e15) c = 1e15;
  if (c < -1e15) c = -1e15;
  return static_cast<long long>(c);
}

double dist(const double* a, const double* b) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first unjoined candidate (lowest index) with an end strictly within tol of point.
int nearest_first(const EndCell* cells, int cell_count, const YrlChainEnds* c, const bool* used,
                  const double* point, double tol) {
  int best = -1;
  long long px = cell_of(point[0], tol), py = cell_of(point[1], tol);
  for (long long x = px - 1; x <= px + 1; ++x) {
    for (long long y = py - 1; y <= py + 1; ++y) {
      EndCell key{x, y, -1, 0};
      const EndCell* at = std::lower_bound(cells, cells + cell_count, key, cell_less);
      for (; at != cells + cell_count && at->cx == x && at->cy == y; ++at) {
        if (used[at->candidate] || (best >= 0 && at->candidate >= best)) continue;
        const double* e = at->which == 0 ? c[at->candidate].first : c[at->candidate].second;
        if (dist(e, point) < tol) best = at->candidate;
      }
    }
  }
  return best;
}

}  // namespace

int YrlChainGrow(const YrlChainEnds* candidates, int count, double* start, double* end, double tol,
                 int* joined) {
  if (count <= 0 || !(tol > 0.0) || !std::isfinite(tol)) return 0;
  auto* cells = static_cast<EndCell*>(std::malloc(sizeof(EndCell) * 2 * static_cast<std::size_t>(count)));
  bool* used = static_cast<bool*>(std::calloc(static_cast<std::size_t>(count), sizeof(bool)));
  if (!cells || !used) {
    std::free(cells);
    std::free(used);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    cells[2 * i] = EndCell{cell_of(candidates[i].first[0], tol), cell_of(candidates[i].first[1], tol), i, 0};
    cells[2 * i + 1] = EndCell{cell_of(candidates[i].second[0], tol), cell_of(candidates[i].second[1], tol), i, 1};
  }
  std::sort(cells, cells + 2 * count, cell_less);
  int n = 0;
  for (;;) {
    // A chain whose ends meet is a loop: it has no open end to grow from, though other
    // entities meet it where it closed.
    if (dist(start, end) < tol) break;
    int at_end = nearest_first(cells, 2 * count, candidates, used, end, tol);
    int at_start = nearest_first(cells, 2 * count, candidates, used, start, tol);
    int k = at_end < 0 ? at_start : at_start < 0 ? at_end : std::min(at_end, at_start);
    if (k < 0) break;
    const YrlChainEnds& c = candidates[k];
    if (dist(c.first, end) < tol) std::memcpy(end, c.second, sizeof c.second);
    else if (dist(c.second, end) < tol) std::memcpy(end, c.first, sizeof c.first);
    else if (dist(c.first, start) < tol) std::memcpy(start, c.second, sizeof c.second);
    else std::memcpy(start, c.first, sizeof c.first);
    used[k] = true;
    joined[n++] = k;
  }
  std::free(cells);
  std::free(used);
  return n;
}

// ---- Gathering the candidates ----

namespace {

struct Candidates {
  YrlChainData* chain;
  int sheet;  // the picked entity's: a chain joins no entity of another sheet
  VynModelitem* items;
  YrlChainEnds* ends;
  int count;
  int room;
  int unread;  // candidates the host would not let be read: the chain may stop short
};

bool candidates_add(Candidates* list, const VynModelitem& item, const double* a, const double* b) {
  if (list->count == list->room) {
    int room = list->room ? 2 * list->room : 256;
    void* items = std::realloc(list->items, sizeof(VynModelitem) * static_cast<std::size_t>(room));
    if (!items) return false;
    list->items = static_cast<VynModelitem*>(items);
    void* ends = std::realloc(list->ends, sizeof(YrlChainEnds) * static_cast<std::size_t>(room));
    if (!ends) return false;
    list->ends = static_cast<YrlChainEnds*>(ends);
    list->room = room;
  }
  list->items[list->count] = item;
  std::memcpy(list->ends[list->count].first, a, 3 * sizeof(double));
  std::memcpy(list->ends[list->count].second, b, 3 * sizeof(double));
  ++list->count;
  return true;
}

void unread_tell(int unread) {
  YrlErrorTell("The chain may stop short: %d of its entities could not be read.", unread);
}

void candidates_free(Candidates* list) {
  std::free(list->items);
  std::free(list->ends);
}

bool visited(const YrlChainData* chain, int id) {
  const int* ids = static_cast<const int*>(chain->visited);
  for (int i = 0; i < chain->visited_count; ++i)
    if (ids[i] == id) return true;
  return false;
}

// The end points of a draft entity that can join a chain (a line, or an arc that is not a
// full circle) and is not hidden. An entity the host would not let be read counts in
// *unread.
bool chain_ends(VynModelitem* item, double* a, double* b, int* unread) {
  VynDtlentitydata data = nullptr;
  if (VynDtlentityDataGet(item, nullptr, &data) != VYN_TK_NO_ERROR) {
    ++*unread;
    return false;
  }
  int hidden = 0;
  VynCurvedata* curve = nullptr;
  int type = 0;
  bool read = VynDtlentitydataIsHidden(data, &hidden) == VYN_TK_NO_ERROR;
  if (read && !hidden) read = VynDtlentitydataCurveGet(data, &curve) == VYN_TK_NO_ERROR && curve &&
                              VynCurvedataTypeGet(curve, &type) == VYN_TK_NO_ERROR;
  const bool joins = read && !hidden && (type == VYN_CURVE_LINE || (type == VYN_CURVE_ARC && IsEntArc(curve)));
  VynDtlentitydataFree(data);
  if (joins && YrlGetEndPointsFromEntity(item, a, b) == VYN_TK_NO_ERROR) return true;
  if (!read || joins) ++*unread;
  return false;
}

// The sheet the draft entity lies on: 0 with *sheet, else the host's failure.
int entity_sheet(VynMdl drawing, VynModelitem* item, int* sheet) {
  VynDtlentitydata data = nullptr;
  int status = VynDtlentityDataGet(item, nullptr, &data);
  if (status != VYN_TK_NO_ERROR) return status;
  VynView view = nullptr;
  status = VynDtlentitydataViewGet(reinterpret_cast<VynWord>(data), reinterpret_cast<VynWord>(&view));
  VynDtlentitydataFree(data);
  if (status == VYN_TK_NO_ERROR)
    status = VynDrawingViewSheetGet(reinterpret_cast<VynWord>(drawing), reinterpret_cast<VynWord>(view),
                                    reinterpret_cast<VynWord>(sheet));
  return status;
}

void consider(Candidates* list, VynModelitem* item) {
  double a[3], b[3];
  if (chain_ends(item, a, b, &list->unread)) candidates_add(list, *item, a, b);
}

// The same for a candidate that may lie on another sheet: one whose sheet cannot be told
// is left out with the others.
void consider_on_sheet(Candidates* list, VynModelitem* item) {
  int sheet = 0;
  if (entity_sheet(list->chain->model, item, &sheet) != VYN_TK_NO_ERROR) ++list->unread;
  else if (sheet == list->sheet) consider(list, item);
}

// Puts the candidates in id order, as a visit of the sheet gives them, so that where
// several meet the chain the lowest id joins; false (the order kept) when memory runs out.
bool candidates_sort_by_id(Candidates* list) {
  const std::size_t n = static_cast<std::size_t>(list->count);
  if (n < 2) return true;
  auto* order = static_cast<int*>(std::malloc(sizeof(int) * n));
  auto* items = static_cast<VynModelitem*>(std::malloc(sizeof(VynModelitem) * n));
  auto* ends = static_cast<YrlChainEnds*>(std::malloc(sizeof(YrlChainEnds) * n));
  const bool ok = order && items && ends;
  if (ok) {
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order, order + n, [list](int a, int b) { return list->items[a].id < list->items[b].id; });
    for (std::size_t i = 0; i < n; ++i) {
      items[i] = list->items[order[i]];
      ends[i] = list->ends[order[i]];
    }
    std::memcpy(list->items, items, sizeof(VynModelitem) * n);
    std::memcpy(list->ends, ends, sizeof(YrlChainEnds) * n);
  }
  std::free(order);
  std::free(items);
  std::free(ends);
  return ok;
}

// The members of the declared view that holds the entity, as draft entities, in id order
// (the view holds them in the order they were picked); -1 when it lies in no view.
int view_members(VynMdl drawing, int entity_id, Candidates* list) {
  char name[YRL_VIEW_NAME_SIZE] = "";
  YrlViewSetupViewnameGet(entity_id, name, nullptr, nullptr);
  if (!name[0]) return -1;
  YrlViewData record;
  if (YrlViewDataReadMembers(name, &record) != VYN_TK_NO_ERROR) return -1;
  for (int i = 0; i < record.member_count; ++i) {
    YrlSlotName slot;
    int id = 0;
    if (YrlSlotNameBuild(slot, "%s_%d", name, i) != VYN_TK_NO_ERROR ||
        YrlViewIntegerRetrieve(slot, &id) != VYN_TK_NO_ERROR)
      continue;
    VynModelitem item{YRL_DRAFT_ENTITY_TYPE, id, drawing};
    if (visited(list->chain, id) || YrlIsEntityHidden(&item, list->chain->hidden)) continue;
    consider_on_sheet(list, &item);
  }
  candidates_sort_by_id(list);
  return 0;
}

}  // namespace

VynError YrlChainFilterAction(VynModelitem* item, void* app_data) {
  const YrlChainData* chain = static_cast<Candidates*>(app_data)->chain;
  if (item->type != YRL_DRAFT_ENTITY_TYPE || YrlIsEntityHidden(item, chain->hidden) || visited(chain, item->id))
    return VYN_TK_CONTINUE;
  return VYN_TK_NO_ERROR;
}

VynError YrlChainVisitAction(VynModelitem* item, VynError, void* app_data) {
  consider(static_cast<Candidates*>(app_data), item);
  return VYN_TK_NO_ERROR;
}

namespace {

// Joins the chain over the candidates and adds or removes each joined entity. A joined
// entity whose selection the host would not make is left out and told.
void chain_apply(Candidates* list, YrlChainData* chain) {
  if (list->count == 0) return;
  int* joined = static_cast<int*>(std::malloc(sizeof(int) * static_cast<std::size_t>(list->count)));
  if (!joined) return;
  int n = YrlChainGrow(list->ends, list->count, chain->start, chain->end, tolerance, joined);
  int left_out = 0, left_out_status = VYN_TK_NO_ERROR;
  for (int i = 0; i < n; ++i) {
    VynModelitem* item = &list->items[joined[i]];
    if (chain->mode == YRL_SEL_ADD) {
      VynSelection s = nullptr;
      if (int status = VynSelectionAlloc(nullptr, item, &s)) {
        if (left_out++ == 0) left_out_status = status;
        continue;
      }
      VynSelectionHighlight(s, YRL_COLOR_PICKED);
      if (YrlCurrSelAdd(s) == VYN_TK_NO_ERROR &&
          VynArrayObjectAdd(&chain->visited, -1, 1, &item->id) == VYN_TK_NO_ERROR)
        ++chain->visited_count;
      VynSelectionFree(&s);
    } else {
      YrlCurrSelRemove(item);
    }
  }
  std::free(joined);
  if (left_out > 0) YrlPickLeftOutTell("The chain", left_out, left_out_status);
}

// The candidates of a chain from the picked entity: the members of its declared view, or
// the draft entities of its sheet (adding), or the entries of the current selection
// (removing).
int candidates_gather(Candidates* list, int picked_id, int mode, int within_view) {
  YrlChainData* chain = list->chain;
  if (within_view) return view_members(chain->model, picked_id, list) == 0 ? VYN_TK_NO_ERROR : -1;
  if (mode == YRL_SEL_ADD)
    return VynDrawingDtlentityVisit(chain->model, nullptr, list->sheet, YrlChainVisitAction, YrlChainFilterAction,
                                    list);
  // Removing: the candidates are the entries of the current selection, in order.
  int n = YrlCurrSelCount();
  for (int i = 0; i < n; ++i) {
    VynModelitem entry{};
    if (VynSelectionModelitemGet(static_cast<VynSelection*>(curr_sel)[i], &entry) != VYN_TK_NO_ERROR) continue;
    if (entry.type != YRL_DRAFT_ENTITY_TYPE || visited(chain, entry.id) || YrlIsEntityHidden(&entry, chain->hidden))
      continue;
    consider_on_sheet(list, &entry);
  }
  return VYN_TK_NO_ERROR;
}

}  // namespace

int yrl_chain_pick(const char* filter, VynSelectionFilter* pick_filter, int mode, int within_view) {
  VynArray picks = nullptr;
  int count = 0;
  int status = VynSelect(filter, 1, nullptr, pick_filter, nullptr, 0, &picks, &count);
  if (status != VYN_TK_NO_ERROR) YrlPickEndTell(status);
  if (status != VYN_TK_NO_ERROR || count != 1 || !picks) return -1;
  VynSelection picked = static_cast<VynSelection*>(picks)[0];
  VynModelitem item{};
  if (int read = VynSelectionModelitemGet(picked, &item)) return YrlPickRefusedTell("The chain", read);
  if (mode == YRL_SEL_ADD) YrlCurrSelAdd(picked);

  YrlChainData chain{};
  chain.mode = mode;
  status = VynMdlCurrentGet(&chain.model);
  if (status != VYN_TK_NO_ERROR) return YrlPickRefusedTell("The chain", status);
  int start_unread = 0;
  bool can_start = item.type == YRL_DRAFT_ENTITY_TYPE && chain_ends(&item, chain.start, chain.end, &start_unread);
  if (start_unread > 0) unread_tell(start_unread);
  if (!can_start) {
    // Anything else stays a single pick.
    if (mode == YRL_SEL_REMOVE) YrlCurrSelRemove(&item);
    return VYN_TK_NO_ERROR;
  }
  status = VynArrayAlloc(0, static_cast<int>(sizeof(int)), 64, &chain.visited);
  if (status != VYN_TK_NO_ERROR) return YrlPickRefusedTell("The chain", status);
  // The picked entity is the chain's first link: unmarked, it would be joined again.
  status = VynArrayObjectAdd(&chain.visited, -1, 1, &item.id);
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(&chain.visited);
    return YrlPickRefusedTell("The chain", status);
  }
  chain.visited_count = 1;
  YrlCollectBlankEnts(chain.model, &chain.hidden);
  tolerance = YrlPreferencesToleranceGet();

  // The chain runs on the sheet of the picked entity, the one the user sees, as a box
  // pick does: an entity of another sheet whose end lies at an open end is no link.
  Candidates list{&chain, 0, nullptr, nullptr, 0, 0, 0};
  status = entity_sheet(chain.model, &item, &list.sheet);
  if (status == VYN_TK_NO_ERROR) {
    status = candidates_gather(&list, item.id, mode, within_view);
    // An entity of no declared view has no chain within one (-1): no refusal of the host.
    if (status != VYN_TK_NO_ERROR && !within_view) YrlPickRefusedTell("The chain", status);
  } else {
    YrlPickRefusedTell("The chain", status);
  }
  if (status == VYN_TK_NO_ERROR) chain_apply(&list, &chain);
  if (list.unread > 0) unread_tell(list.unread);
  if (mode == YRL_SEL_REMOVE) YrlCurrSelRemove(&item);
  candidates_free(&list);
  VynArrayFree(&chain.visited);
  if (chain.hidden) VynArrayFree(&chain.hidden);
  return status;
}

int YrlChainSelect(const char* filter, int, int mode) { return yrl_chain_pick(filter, nullptr, mode, 0); }
int YrlChainSelectView(const char* filter, int mode) { return yrl_chain_pick(filter, nullptr, mode, 1); }
