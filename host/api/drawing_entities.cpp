// Draft entities: their data records and curves, creation, drawing, deletion and visits.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "host/display/graphics.h"
#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/util/live_objects.h"
#include "host/store/model_store.h"
#include "host/util/utf16.h"

// Entity data: a snapshot of an entity, or the makings of a new one.
struct VynDtlentitydataRecord {
  // Handle of the drawing this data belongs to; VynDtlentityCreate rejects the data if it is
  // passed with a different drawing.
  VynMdl drawing = nullptr;
  // Set by VynDtlentityDataGet and by each successful VynDtlentityCreate; VynDtlentitydataIdGet
  // reports VYN_TK_E_NOT_FOUND while it is still 0.
  int id = 0;             // the entity it names; 0 for none yet
  bool placed = false;    // sheet and view given (an entity's, or by ViewSet)
  int sheet = 0;
  // Read only when placed is true; otherwise VynDtlentityCreate uses the drawing's current sheet
  // and the background view instead of sheet and view.
  int view = yrlhost::view_background;
  VynColor colour{};
  bool hidden = false;
  yrlhost::EntityFont font = yrlhost::EntityFont::solid;
  // Either null or the record field of a HostCurve in records().curves whose holder is this data,
  // so data_delete can find and free it.
  VynCurvedata* curve = nullptr;  // a host curve the data holds
};

namespace yrlhost {
namespace {

// A curve record the host handed out, with the data that holds it (if any) and the
// arrays of a spline the host filled it with.
struct HostCurve {
  // Its address is the handle callers get and the key in records().curves, so the HostCurve must
  // not move; the unique_ptr in the map keeps it in place.
  VynCurvedata record{};
  // Null for a record from VynCurvedataAlloc that no data has taken yet; VynDtlentitydataCurveSet
  // copies any record that already has a holder instead of sharing it.
  VynDtlentitydataRecord* holder = nullptr;
  // Handles released when the curve is deleted; empty for non-spline curves and for copies made by
  // VynDtlentitydataCurveSet.
  std::vector<VynArray> arrays;
};

// Holds every data and curve record this file hands out, keyed by the address the caller holds, so
// a handle is looked up before any use and unknown or freed ones are refused.
struct EntityRecords {
  std::map<const VynDtlentitydataRecord*, std::unique_ptr<VynDtlentitydataRecord>> data;
  std::map<const VynCurvedata*, std::unique_ptr<HostCurve>> curves;
};

// Function-local static built on first use and shared by every call here;
// drawing_entities_testing_reset empties it.
EntityRecords& records() {
  static EntityRecords held;
  return held;
}

// Null for any handle not made by data_new or already freed; each Behaviour turns that into
// VYN_TK_BAD_INPUTS.
VynDtlentitydataRecord* live_data(VynDtlentitydata data) {
  auto found = records().data.find(data);
  return found == records().data.end() ? nullptr : found->second.get();
}

HostCurve* host_curve(const VynCurvedata* curve) {
  auto found = records().curves.find(curve);
  return found == records().curves.end() ? nullptr : found->second.get();
}

// The returned reference stays valid until curve_delete erases its map entry.
HostCurve& curve_new() {
  auto curve = std::make_unique<HostCurve>();
  std::memset(&curve->record, 0, sizeof curve->record);
  HostCurve& made = *curve;
  live_object_add(LiveKind::data_record, &made.record);
  records().curves[&made.record] = std::move(curve);
  return made;
}

// Passing null does nothing, so callers can pass host_curve() directly. Erasing destroys the
// HostCurve, so curve must not be used afterwards.
void curve_delete(HostCurve* curve) {
  if (!curve) return;
  for (VynArray& array : curve->arrays) host_array_release(&array);
  live_object_remove(LiveKind::data_record, &curve->record);
  records().curves.erase(&curve->record);
}

// Every other field keeps its default: id 0, not placed, no curve.
VynDtlentitydataRecord& data_new(VynMdl drawing) {
  auto data = std::make_unique<VynDtlentitydataRecord>();
  data->drawing = drawing;
  VynDtlentitydataRecord& made = *data;
  live_object_add(LiveKind::data_record, &made);
  records().data[&made] = std::move(data);
  return made;
}

void data_delete(VynDtlentitydataRecord* data) {
  // The held curve is freed first, because erasing the data destroys the pointer that names it.
  curve_delete(host_curve(data->curve));
  live_object_remove(LiveKind::data_record, data);
  records().data.erase(data);
}

// Gives the data a curve record of its own holding the entity's curve; a spline's knots
// go into arrays the data frees.
void data_curve_fill(VynDtlentitydataRecord& data, const DraftCurve& curve) {
  // The whole record is copied, and for a spline its array fields are then replaced with new host
  // arrays. For example, two knots give params of 2 doubles and points of 2 elements, each 3
  // doubles wide.
  HostCurve& held = curve_new();
  held.holder = &data;
  held.record = curve.record;
  if (curve.record.point.type == VYN_CURVE_SPLINE) {
    std::vector<double> params, points, tangents;
    for (const SplineKnot& knot : curve.spline) {
      params.push_back(knot.parameter);
      points.insert(points.end(), knot.point, knot.point + 3);
      tangents.insert(tangents.end(), knot.tangent, knot.tangent + 3);
    }
    VynSplineCurve& spline = held.record.spline;
    const int n = static_cast<int>(curve.spline.size());
    host_array_hand_out(params.data(), params.size(), sizeof(double), &spline.params);
    host_array_hand_out(points.data(), curve.spline.size(), 3 * sizeof(double), &spline.points);
    host_array_hand_out(tangents.data(), curve.spline.size(), 3 * sizeof(double), &spline.tangents);
    spline.num_points = n;
    // Kept so that curve_delete can release the spline's arrays when this data frees the curve.
    held.arrays = {spline.params, spline.points, spline.tangents};
  }
  data.curve = &held.record;
}

// The drawing and entity a VynDtlentity names: model null for a bad record, entity null
// for an id that names no live entity.
struct EntityRef {
  StoredModel* model = nullptr;
  DraftEntity* entity = nullptr;
};

// Returns an empty ref for a null item, an item of another type, or an owner that is not a stored
// drawing. The entity pointer goes into the model's map and is valid only until that entity is
// erased.
EntityRef entity_ref(const VynDtlentity* item) {
  StoredModel* model = item && item->type == item_type_draft_entity ? stored_drawing(item->owner) : nullptr;
  if (!model) return {};
  auto found = model->drawing.entities.find(item->id);
  return {model, found == model->drawing.entities.end() ? nullptr : &found->second};
}

VynError entity_status(const EntityRef& ref) {
  // Callers test the result as a boolean, so VYN_TK_NO_ERROR must be the only falsy result; a
  // missing model takes precedence over a missing entity.
  return !ref.model ? VYN_TK_BAD_INPUTS : !ref.entity ? VYN_TK_E_NOT_FOUND : VYN_TK_NO_ERROR;
}

}  // namespace

// Releases arrays and unregisters every record before replacing the struct, which destroys them
// all; any handle still outstanding then fails live_data.
void drawing_entities_testing_reset() {
  EntityRecords& held = records();
  for (auto& [key, curve] : held.curves) {
    for (VynArray& array : curve->arrays) host_array_release(&array);
    live_object_remove(LiveKind::data_record, &curve->record);
  }
  for (auto& [key, data] : held.data) live_object_remove(LiveKind::data_record, data.get());
  held = EntityRecords{};
}

// ---- Entity data ----------------------------------------------------------------------

VynError Behaviour<HostApi::VynDtlentityDataGet>::run(int, VynDtlentity* entity,
                                                      VynDtlsymdef* symbol,
                                                      VynDtlentitydata* data) {
  EntityRef ref = entity_ref(entity);
  // Symbol definitions are not handled, so any non-null symbol is refused.
  if (symbol || !data) return VYN_TK_BAD_INPUTS;
  if (VynError status = entity_status(ref)) return status;
  VynDtlentitydataRecord& made = data_new(ref.model->handle);
  made.id = ref.entity->id;
  made.placed = true;
  made.sheet = ref.entity->sheet;
  made.view = ref.entity->view;
  made.colour = ref.entity->colour;
  // Read once when the snapshot is made; later hide or show changes do not reach this data.
  made.hidden = stored_item_hidden(ref.model->handle, item_type_draft_entity, made.id);
  made.font = ref.entity->font;
  // The snapshot gets its own curve record, which is freed only through VynDtlentitydataFree.
  data_curve_fill(made, ref.entity->curve);
  *data = &made;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataFree>::run(int, VynDtlentitydata data) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held) return VYN_TK_BAD_INPUTS;
  data_delete(held);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataIdGet>::run(int, VynDtlentitydata data, int* id) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !id) return VYN_TK_BAD_INPUTS;
  // An id of 0 means the data came from VynDtlentitydataAlloc and has not yet been used in a
  // successful VynDtlentityCreate.
  if (held->id == 0) return VYN_TK_E_NOT_FOUND;
  *id = held->id;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataCurveGet>::run(int, VynDtlentitydata data,
                                                           VynCurvedata** curve) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !curve) return VYN_TK_BAD_INPUTS;
  if (!held->curve) return VYN_TK_E_NOT_FOUND;
  *curve = held->curve;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataColorGet>::run(int, VynDtlentitydata data,
                                                           VynColor* color) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !color) return VYN_TK_BAD_INPUTS;
  *color = held->colour;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataFontGet>::run(int, VynWord data, VynWord font) {
  // Both arguments arrive as VynWord and are reinterpreted; the font name is widened byte by byte
  // into UTF-16 and written to the caller's buffer.
  VynDtlentitydataRecord* held = live_data(reinterpret_cast<VynDtlentitydata>(data));
  auto* out = reinterpret_cast<VynWchar*>(font);
  if (!held || !out) return VYN_TK_BAD_INPUTS;
  const char* name = entity_font_name(held->font);
  wide_name_write(std::u16string(name, name + std::char_traits<char>::length(name)), out);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataFontSet>::run(int, VynWord data, VynWord font) {
  VynDtlentitydataRecord* held = live_data(reinterpret_cast<VynDtlentitydata>(data));
  std::u16string name;
  EntityFont chosen = EntityFont::solid;
  // The font stays unchanged unless the data is live, the name is readable and it names a known
  // font.
  if (!held || !wide_name_read(reinterpret_cast<const VynWchar*>(font), name) ||
      !entity_font_from_name(utf8_from_utf16(name), chosen))
    return VYN_TK_BAD_INPUTS;
  held->font = chosen;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataIsHidden>::run(int, VynDtlentitydata data, int* hidden) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !hidden) return VYN_TK_BAD_INPUTS;
  *hidden = held->hidden ? 1 : 0;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataAlloc>::run(int, VynMdl drawing, VynDtlentitydata* data) {
  if (!stored_drawing(drawing) || !data) return VYN_TK_BAD_INPUTS;
  *data = &data_new(drawing);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynCurvedataAlloc>::run(int, VynCurvedata** curve) {
  if (!curve) return VYN_TK_BAD_INPUTS;
  *curve = &curve_new().record;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataCurveSet>::run(int, VynDtlentitydata data,
                                                           VynCurvedata* curve) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !curve) return VYN_TK_BAD_INPUTS;
  // Setting the data's own curve again does nothing; without this check, the curve_delete below
  // would free the record about to be kept.
  if (curve == held->curve) return VYN_TK_NO_ERROR;
  HostCurve* taken = host_curve(curve);
  if (!taken || taken->holder) {
    // Copied: a record of the plug-in's, or one another data holds (whose spline arrays,
    // if the host filled them, stay that data's).
    HostCurve& copy = curve_new();
    // The copy also takes the source's array handles but leaves its arrays list empty, so those
    // arrays are released only once, by their first holder.
    std::memcpy(&copy.record, curve, sizeof copy.record);
    taken = &copy;
  }
  // The old curve is freed only after any copy is made; a record from VynCurvedataAlloc that no
  // data holds is taken over as it is.
  curve_delete(host_curve(held->curve));
  taken->holder = held;
  held->curve = &taken->record;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataViewSet>::run(int, VynDtlentitydata data, VynView view) {
  VynDtlentitydataRecord* held = live_data(data);
  // A dead data handle or missing drawing leaves place empty, so every failure here returns
  // VYN_TK_BAD_INPUTS.
  StoredModel* model = held ? stored_drawing(held->drawing) : nullptr;
  std::optional<ViewPlace> place = model ? drawing_view_place(*model, view) : std::nullopt;
  if (!place) return VYN_TK_BAD_INPUTS;
  held->placed = true;
  held->sheet = place->sheet;
  held->view = place->view;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataViewGet>::run(int, VynWord data, VynWord view) {
  VynDtlentitydataRecord* held = live_data(reinterpret_cast<VynDtlentitydata>(data));
  StoredModel* model = held ? stored_drawing(held->drawing) : nullptr;
  auto* out = reinterpret_cast<VynView*>(view);
  if (!model || !out) return VYN_TK_BAD_INPUTS;
  // Unplaced data, or a sheet and view that no longer resolve to a handle, give
  // VYN_TK_E_NOT_FOUND.
  VynView place = held->placed ? drawing_view_handle(*model, held->sheet, held->view) : nullptr;
  if (!place) return VYN_TK_E_NOT_FOUND;
  *out = place;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentitydataColorSet>::run(int, VynDtlentitydata data,
                                                           const VynColor* color) {
  VynDtlentitydataRecord* held = live_data(data);
  if (!held || !color || !host_colour_valid(*color)) return VYN_TK_BAD_INPUTS;
  held->colour = *color;
  return VYN_TK_NO_ERROR;
}

// ---- Entities --------------------------------------------------------------------------

VynError Behaviour<HostApi::VynDtlentityCreate>::run(int, VynMdl drawing, VynDtlsymdef* symbol,
                                                     VynDtlentitydata data, VynDtlentity* entity) {
  StoredModel* model = stored_drawing(drawing);
  VynDtlentitydataRecord* held = live_data(data);
  // The data must belong to this drawing and hold a curve, and symbol must be null.
  if (!model || !held || held->drawing != drawing || symbol || !entity || !held->curve)
    return VYN_TK_BAD_INPUTS;
  DraftEntity made;
  std::string error;
  // The held curve record is converted into the entity's curve; a record that fails conversion is
  // refused.
  if (!drawing_curve_from_record(*held->curve, made.curve, error)) return VYN_TK_BAD_INPUTS;
  // For example, unplaced data in a drawing whose current sheet is 2 gives an entity on sheet 2 in
  // the background view.
  made.sheet = held->placed ? held->sheet : model->drawing.current_sheet;
  made.view = held->placed ? held->view : view_background;
  made.colour = held->colour;
  made.font = held->font;
  int id = host_entity_add(drawing, made, error);
  if (id < 0) return VYN_TK_BAD_INPUTS;  // the view was deleted since it was set
  // The data is not used up: creating again adds another entity and overwrites this id.
  held->id = id;
  *entity = VynDtlentity{item_type_draft_entity, id, drawing};
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentityDraw>::run(int, VynDtlentity* entity) {
  EntityRef ref = entity_ref(entity);
  if (VynError status = entity_status(ref)) return status;
  // A hidden entity counts as drawn successfully but adds nothing to the display list.
  if (stored_item_hidden(ref.model->handle, item_type_draft_entity, ref.entity->id))
    return VYN_TK_NO_ERROR;
  display_list_add(draft_entity_drawing(ref.model->handle, *ref.entity));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDtlentityDelete>::run(int, VynDtlentity* entity, int) {
  EntityRef ref = entity_ref(entity);
  if (VynError status = entity_status(ref)) return status;
  drawing_entity_erase(*ref.model, ref.entity->id);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynDrawingDtlentityVisit>::run(int, VynMdl drawing, VynDtlsymdef* symbol,
                                                           int sheet, VynDtlentityVisitAction action,
                                                           VynDtlentityFilterAction filter,
                                                           void* app_data) {
  StoredModel* model = stored_drawing(drawing);
  // A sheet of -1 visits all sheets; any other value must name an existing sheet.
  if (!model || symbol || !action || (sheet != -1 && !drawing_sheet(*model, sheet)))
    return VYN_TK_BAD_INPUTS;
  return drawing_visit(*model, item_type_draft_entity, sheet, action, filter, app_data);
}

}  // namespace yrlhost
