// Layers of a drawing: creation and lookup by name, visits, display status, and the items
// a layer holds (the rules are in host/store/drawings.h and host/api/drawing_behaviours.h).

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/store/model_store.h"

namespace yrlhost {
namespace {

// The layer a call names: -2 for a bad record, -4 for an id that names no live layer.
struct LayerRef {
  // Defaults to VYN_TK_BAD_INPUTS, so the empty ref that layer_ref returns for a bad record
  // already carries that status.
  VynError status = VYN_TK_BAD_INPUTS;
  StoredModel* model = nullptr;
  DrawingLayer* layer = nullptr;
};

LayerRef layer_ref(const VynLayer* layer) {
  // Returns a bad-inputs ref for a null layer, a record of another type, or an owner that is not a
  // stored drawing.
  StoredModel* model = layer && layer->type == item_type_layer ? stored_drawing(layer->owner) : nullptr;
  if (!model) return {};
  auto found = model->drawing.layers.find(layer->id);
  if (found == model->drawing.layers.end()) return {VYN_TK_E_NOT_FOUND, model, nullptr};
  return {VYN_TK_NO_ERROR, model, &found->second};
}

VynLayer layer_record(const StoredModel& model, const DrawingLayer& layer) {
  return VynLayer{item_type_layer, layer.id, model.handle};
}

bool layer_name_read(const VynWchar* name, std::u16string& wide) {
  // An empty name is refused as well as an unreadable one.
  return wide_name_read(name, wide) && !wide.empty();
}

// Only these four item types can be placed on a layer.
bool item_type_on_layers(int type) {
  return type == item_type_draft_entity || type == item_type_note || type == item_type_symbol ||
         type == item_type_dimension;
}

// The layer item a call names, of the layer's own drawing; false for a bad record.
bool layer_member(const LayerRef& ref, const VynLayerItem* item, LayerMember& member) {
  // The item's id is not checked here; VynLayerItemAdd checks it with
  // drawing_layer_member_problem.
  if (!item || item->owner != ref.model->handle || !item_type_on_layers(item->type)) return false;
  member = LayerMember{item->type, item->id};
  return true;
}

}  // namespace

VynError Behaviour<HostApi::VynLayerCreate>::run(int, VynMdl model, const VynWchar* name, VynLayer* layer) {
  StoredModel* drawing = stored_drawing(model);
  std::u16string wide;
  if (!drawing || !layer || !layer_name_read(name, wide)) return VYN_TK_BAD_INPUTS;
  // An existing name returns its layer instead of adding a second one, so creating the same name
  // twice gives one layer.
  if (DrawingLayer* existing = drawing_layer_named(*drawing, wide)) {
    *layer = layer_record(*drawing, *existing);
    return VYN_TK_NO_ERROR;
  }
  DrawingLayer made;
  made.name = wide;
  std::string error;
  int id = host_layer_add(model, made, error);
  if (id < 0) return VYN_TK_BAD_INPUTS;
  *layer = VynLayer{item_type_layer, id, model};
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynMdlLayerGet>::run(int, VynMdl model, const VynWchar* name, VynLayer* layer) {
  StoredModel* drawing = stored_drawing(model);
  std::u16string wide;
  if (!drawing || !layer || !layer_name_read(name, wide)) return VYN_TK_BAD_INPUTS;
  DrawingLayer* found = drawing_layer_named(*drawing, wide);
  if (!found) return VYN_TK_E_NOT_FOUND;
  *layer = layer_record(*drawing, *found);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynMdlLayerVisit>::run(int, VynMdl model, VynLayerVisitAction action,
                                                   VynLayerFilterAction filter, void* app_data) {
  StoredModel* drawing = stored_drawing(model);
  if (!drawing || !action) return VYN_TK_BAD_INPUTS;
  // Layers are not tied to a sheet, so -1 is passed as the sheet.
  return drawing_visit(*drawing, item_type_layer, -1, action, filter, app_data);
}

VynError Behaviour<HostApi::VynLayerDelete>::run(int, VynLayer* layer) {
  LayerRef ref = layer_ref(layer);
  if (ref.status) return ref.status;
  drawing_layer_erase(*ref.model, ref.layer->id);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerDisplaystatusGet>::run(int, VynLayer* layer, int* status) {
  LayerRef ref = layer_ref(layer);
  // The output pointer is checked before the ref status, so a null status gives VYN_TK_BAD_INPUTS
  // even for a layer that is not found.
  if (!status) return VYN_TK_BAD_INPUTS;
  if (ref.status) return ref.status;
  *status = ref.layer->status;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerDisplaystatusSet>::run(int, VynLayer* layer, int status) {
  LayerRef ref = layer_ref(layer);
  if (ref.status) return ref.status;
  // Only the shown and blank statuses are accepted.
  if (status != layer_status_shown && status != layer_status_blank) return VYN_TK_BAD_INPUTS;
  drawing_layer_status_set(*ref.model, *ref.layer, status);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerDisplaystatusSave>::run(int, VynMdl model) {
  StoredModel* drawing = stored_drawing(model);
  if (!drawing) return VYN_TK_BAD_INPUTS;
  // Saves the current status of every layer in the drawing.
  for (auto& [id, layer] : drawing->drawing.layers) layer.saved_status = layer.status;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerItemInit>::run(int, int type, int id, VynMdl owner, VynLayerItem* item) {
  // The type and owner are checked, but the id is not checked until the item is added to a layer.
  if (!stored_drawing(owner) || !item || !item_type_on_layers(type)) return VYN_TK_BAD_INPUTS;
  *item = VynLayerItem{type, id, owner};
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerItemAdd>::run(int, VynLayer* layer, VynLayerItem* item) {
  LayerRef ref = layer_ref(layer);
  if (ref.status) return ref.status;
  LayerMember member;
  if (!layer_member(ref, item, member)) return VYN_TK_BAD_INPUTS;
  // Any non-empty problem text, such as an id that names no live item, is reported as not found.
  if (!drawing_layer_member_problem(ref.model->drawing, member).empty()) return VYN_TK_E_NOT_FOUND;
  drawing_layer_item_put(*ref.model, *ref.layer, member);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynLayerItemRemove>::run(int, VynLayer* layer, VynLayerItem* item) {
  LayerRef ref = layer_ref(layer);
  if (ref.status) return ref.status;
  LayerMember member;
  if (!layer_member(ref, item, member)) return VYN_TK_BAD_INPUTS;
  // Removing an item the layer does not hold gives VYN_TK_E_NOT_FOUND.
  return drawing_layer_item_take(*ref.model, *ref.layer, member) ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
}

VynError Behaviour<HostApi::VynLayerItemsGet>::run(int, VynLayer* layer, VynArray* items, int* count) {
  LayerRef ref = layer_ref(layer);
  if (!items || !count) return VYN_TK_BAD_INPUTS;
  if (ref.status) return ref.status;
  std::vector<VynLayerItem> records;
  for (const LayerMember& member : ref.layer->items)
    records.push_back(VynLayerItem{member.type, member.id, ref.model->handle});
  // count is written only after the array is handed out; a failing status from host_array_hand_out
  // is returned unchanged.
  if (VynError status = host_array_hand_out(records, items)) return status;
  *count = static_cast<int>(records.size());
  return VYN_TK_NO_ERROR;
}

}  // namespace yrlhost
