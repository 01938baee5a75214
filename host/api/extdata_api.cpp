// The external data functions of the host (the store and its rules: host/store/extdata.cpp).
#include "host/api/data_behaviours.h"
#include "host/store/extdata_store.h"
#include "host/util/host_arrays.h"

namespace yrlhost {
namespace {

// A host array of the names, each a whole VynName.
VynError names_list(const std::vector<std::u16string>& names, int* count, VynArray* out) {
  // One element of sizeof(VynName) is made for each name; an empty list still asks host_array_make
  // for a zero-length array.
  VynArray array = host_array_make(static_cast<int>(names.size()), sizeof(VynName));
  // When the array cannot be made, neither out nor count is written.
  if (!array) return VYN_TK_GENERAL_ERROR;
  auto* elements = static_cast<VynName*>(array);
  // Each element is filled in the order the caller's vector holds the names.
  for (std::size_t i = 0; i < names.size(); ++i) extdata_name_fill(elements[i], names[i]);
  *out = array;
  // The count is optional. The array is handed out whether or not a count is asked for.
  if (count) *count = static_cast<int>(names.size());
  return VYN_TK_NO_ERROR;
}

}  // namespace

// Prepares the model's external data; data the model has already is kept.
VynError Behaviour<HostApi::VynExtdataInit>::run(int, VynMdl model) { return extdata_init(model); }

// The data is always in memory: loading succeeds for an initialised model.
VynError Behaviour<HostApi::VynExtdataLoadAll>::run(int, VynMdl model) {
  // The pointer is only needed for the call's status. extdata_model_data's result decides whether
  // the load succeeds.
  ExtdataModel* data = nullptr;
  return extdata_model_data(model, data);
}

// Closes the model's external data until the next Init; the data stays with the model.
VynError Behaviour<HostApi::VynExtdataTerm>::run(int, VynMdl model) {
  // Term only clears the flag, so classes, slots and their bytes are still there when Init runs
  // again.
  ExtdataModel* data = nullptr;
  if (VynError status = extdata_model_data(model, data)) return status;
  data->initialised = false;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynExtdataClassRegister>::run(int, VynMdl model, const VynWchar* name,
                                                          VynExtdataClass* ext_class) {
  std::u16string wanted;
  // A null handle or an unreadable name is refused before the model is looked up.
  if (!ext_class || !extdata_name_read(name, wanted)) return VYN_TK_BAD_INPUTS;
  ExtdataModel* data = nullptr;
  if (VynError status = extdata_model_data(model, data)) return status;
  // add's second member is false when the name is already registered; the existing class is kept
  // and not replaced.
  bool exists = !data->classes.add(wanted, ExtdataClass{wanted, {}}).second;
  // The handle is filled even for a name already registered. A caller that gets VYN_TK_E_FOUND
  // still holds a usable class handle.
  ext_class->model = model;
  extdata_name_fill(ext_class->name, wanted);
  return exists ? VYN_TK_E_FOUND : VYN_TK_NO_ERROR;
}

// The model lookup comes after the null check, so a null names argument is refused even for an
// unknown model.
VynError Behaviour<HostApi::VynExtdataClassNamesList>::run(int, VynMdl model, int* count, VynArray* names) {
  if (!names) return VYN_TK_BAD_INPUTS;
  ExtdataModel* data = nullptr;
  if (VynError status = extdata_model_data(model, data)) return status;
  std::vector<std::u16string> list;
  // Names are listed in the order the class container iterates them.
  for (const ExtdataClass& each : data->classes) list.push_back(each.name);
  return names_list(list, count, names);
}

VynError Behaviour<HostApi::VynExtdataSlotCreate>::run(int, VynExtdataClass* ext_class, const VynWchar* name,
                                                       VynExtdataSlot* slot) {
  std::u16string wanted;
  // The name and output are checked first. A bad slot argument never reaches the class lookup.
  if (!slot || !extdata_name_read(name, wanted)) return VYN_TK_BAD_INPUTS;
  ExtdataClass* owner = nullptr;
  if (VynError status = extdata_class_find(ext_class, owner)) return status;
  // A new slot starts as extdata_unwritten, which Read reports as not found. On a duplicate name
  // the output slot is left untouched, unlike ClassRegister.
  if (!owner->slots.add(wanted, ExtdataSlot{wanted, extdata_unwritten, {}}).second) return VYN_TK_E_FOUND;
  slot->p_class = ext_class;
  extdata_name_fill(slot->slot_name, wanted);
  return VYN_TK_NO_ERROR;
}

// key_by is passed through to extdata_slot_find, which decides how the slot is matched.
VynError Behaviour<HostApi::VynExtdataSlotDelete>::run(int, VynExtdataSlot* slot, int key_by) {
  ExtdataClass* owner = nullptr;
  ExtdataSlot* found = nullptr;
  if (VynError status = extdata_slot_find(slot, key_by, owner, found)) return status;
  // The slot is removed by the name it is stored under, not by the caller's spelling.
  owner->slots.remove(found->name);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynExtdataSlotNamesList>::run(int, VynExtdataClass* ext_class, int* count,
                                                          VynArray* names) {
  if (!names) return VYN_TK_BAD_INPUTS;
  ExtdataClass* owner = nullptr;
  if (VynError status = extdata_class_find(ext_class, owner)) return status;
  std::vector<std::u16string> list;
  // Names follow the owning class's slot container order.
  for (const ExtdataSlot& each : owner->slots) list.push_back(each.name);
  return names_list(list, count, names);
}

VynError Behaviour<HostApi::VynExtdataSlotWrite>::run(int, VynExtdataSlot* slot, int key_by, int type, int size,
                                                      const void* data) {
  // Only types from extdata_int_slot to extdata_stream_slot are taken.
  if (type < extdata_int_slot || type > extdata_stream_slot) return VYN_TK_BAD_INPUTS;
  // A stream may be empty (size 0 with null data). Every other type needs data, and their size
  // argument is ignored.
  if (type == extdata_stream_slot ? (size < 0 || (size > 0 && !data)) : !data) return VYN_TK_BAD_INPUTS;
  ExtdataClass* owner = nullptr;
  ExtdataSlot* found = nullptr;
  if (VynError status = extdata_slot_find(slot, key_by, owner, found)) return status;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t length = 0;
  switch (type) {
    // Scalar types take their size from the C++ type, not from the caller's size.
    case extdata_int_slot: length = sizeof(int); break;
    case extdata_double_slot: length = sizeof(double); break;
    case extdata_wide_string_slot: {
      const auto* text = static_cast<const VynWchar*>(data);
      while (text[length] != 0) ++length;
      // The terminator is stored too. For example, "ab" counts 2 units, so 3 * sizeof(VynWchar)
      // bytes are kept.
      length = (length + 1) * sizeof(VynWchar);
      break;
    }
    default: length = static_cast<std::size_t>(size); break;
  }
  // A write replaces the slot's type and all its bytes, so a slot may change type between writes.
  found->type = type;
  found->bytes.assign(bytes, bytes + length);
  return VYN_TK_NO_ERROR;
}

// Each out argument may be null; the data is a copy the caller frees with VynExtdataFree.
VynError Behaviour<HostApi::VynExtdataSlotRead>::run(int, VynExtdataSlot* slot, int key_by, int* type, int* size,
                                                     void** data) {
  ExtdataClass* owner = nullptr;
  ExtdataSlot* found = nullptr;
  if (VynError status = extdata_slot_find(slot, key_by, owner, found)) return status;
  // A slot created but never written reads as not found.
  if (found->type == extdata_unwritten) return VYN_TK_E_NOT_FOUND;
  if (data) {
    // A copy is made only when the caller wants the data. If that copy fails, none of the out
    // arguments are written.
    void* copy = extdata_read_copy(found->bytes);
    if (!copy) return VYN_TK_GENERAL_ERROR;
    *data = copy;
  }
  if (type) *type = found->type;
  // size is the stored byte count, which includes the terminator for a wide string.
  if (size) *size = static_cast<int>(found->bytes.size());
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynExtdataFree>::run(int, void** data) {
  // extdata_read_copy_free decides which pointers it accepts. On refusal the caller's pointer is
  // left as it was.
  if (!data || !extdata_read_copy_free(*data)) return VYN_TK_BAD_INPUTS;
  *data = nullptr;
  return VYN_TK_NO_ERROR;
}

}  // namespace yrlhost
