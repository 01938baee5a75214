/*
 * Exposes cables, bundles, connectors, harnesses, spools and routing through checked calls that
 * forward to the older cabling calls. Most entry points first turn an assembly handle into the two
 * object words the older calls take (assembly_words), rejecting any handle the host does not type
 * as an assembly. They then pass their arguments to the older call as VynWord values, record it
 * through report, and map its result with translate. Calls that return lists take the host's
 * names, models or id tables and rebuild them as host arrays of records with array_new,
 * VynArrayObjectAdd and array_drop. On any failure the partial array is dropped, so a caller gets
 * either a whole array with its count or nothing. Records keep their owner handle, so a later call
 * on a cable, connector or spool finds its assembly again from the record alone.
 */
#include "toolkit/cabling/cabling.h"

#include <cstring>

#include "runtime/text/wstring.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/older_api.h"
#include "toolkit/testreport/testreport.h"
#include "toolkit/util/strutil.h"

namespace {

// The only type answer from VynMdlTypeGet that assembly_words accepts; a handle of any other type
// makes each handle-checked call return VYN_TK_BAD_INPUTS before any older call is made.
constexpr int kAssemblyType = 1;

// How an older call's negative result reads.
enum class Kind {
  plain,   // -1
  create,  // -2: the object exists (-5)
  query,   // -2: nothing of that name (-4)
};

// Any non-negative result, a count included, becomes VYN_TK_NO_ERROR, so callers that need a count
// read it before translating. A VYN_TK_BAD_INPUTS result is split by kind: VYN_TK_E_FOUND for a
// create and VYN_TK_E_NOT_FOUND for a query. From a plain call it becomes VYN_TK_GENERAL_ERROR, as
// does every other negative result. For example, a parameter query answering VYN_TK_BAD_INPUTS
// gives VYN_TK_E_NOT_FOUND.
VynError translate(VynError result, Kind kind) {
  if (result >= 0) return VYN_TK_NO_ERROR;
  if (result == VYN_TK_BAD_INPUTS && kind == Kind::create) return VYN_TK_E_FOUND;
  if (result == VYN_TK_BAD_INPUTS && kind == Kind::query) return VYN_TK_E_NOT_FOUND;
  return VYN_TK_GENERAL_ERROR;
}

// Reports an older call (the error flag clear) and hands its result on.
VynError report(const char* function, const char* caller, VynError result) {
  // The report is sent before the result is looked at, so failing calls are recorded as well, and
  // the caller name tells which public entry made the older call.
  VynTestCallReport(function, caller, result, 0);
  return result;
}

// Any pointer, the address of a local out-parameter included, goes to the older calls as a single
// word.
template <typename T>
VynWord word(T* pointer) {
  return reinterpret_cast<VynWord>(pointer);
}
// Integer arguments such as locations, levels, counts and flags are widened here, not
// reinterpreted; an int is not a pointer, so only this overload matches it.
VynWord word(int value) { return static_cast<VynWord>(value); }

// Words 0 and 17 of the object behind an assembly handle.
struct AssemblyWords {
  // Passed as the first argument of nearly every older call.
  VynWord first = 0;
  // Passed as the second argument only to the older calls that take one, such as the create and
  // parameter calls.
  VynWord seventeenth = 0;
};

// Reads them only from a handle the host answers as a live assembly: -2 otherwise.
VynError assembly_words(VynMdl assembly, AssemblyWords* words) {
  int type = 0;
  // The type is asked of the host before the object is read, so a null handle, or one of another
  // type, is turned away without being dereferenced.
  if (!assembly || VynMdlTypeGet(assembly, &type) != VYN_TK_NO_ERROR || type != kAssemblyType)
    return VYN_TK_BAD_INPUTS;
  // The handle is read as an array of VynWord, and only the words at 0 and 17 are taken.
  const VynWord* object = reinterpret_cast<const VynWord*>(assembly);
  words->first = object[0];
  words->seventeenth = object[17];
  return VYN_TK_NO_ERROR;
}

// Copies a whole VynName, so both buffers must be at least that size, then writes 0 at index 31 so
// the result ends within 32 characters even when the source filled every one.
void name_copy(VynWchar* to, const VynWchar* from) {
  std::memcpy(to, from, sizeof(VynName));
  to[31] = 0;
}

// A record's name from a caller's text or a host's name entry: at most 31 characters,
// the rest cleared. An entry of the host's is 32 characters and need not end in a
// terminator, so nothing past its 31st character is read.
void name_set(VynWchar* to, const VynWchar* from) {
  // Clearing first leaves every slot after the copied text zero, and a null source leaves an
  // all-empty name.
  std::memset(to, 0, sizeof(VynName));
  if (from) vek::wsncpy(to, from, 31);
}

// A new host array of n elements of size, or the allocation's status.
VynError array_new(int size, VynArray* array) {
  *array = nullptr;
  // The handle is cleared beforehand so that an array_drop after a failed allocation frees only a
  // handle VynArrayAlloc itself stored.
  return VynArrayAlloc(0, size, 10, array);
}

// Frees only a non-null handle and always nulls it, so dropping twice, or dropping a handle never
// allocated, does nothing more.
void array_drop(VynArray* array) {
  if (*array) VynArrayFree(array);
  *array = nullptr;
}

// Cable records of the n names (the host's entries) of one assembly (none when the host
// gave no names): the first failing id query drops the array and gives -1, a record that
// cannot be added the add's status.
VynError cables_from_names(VynMdl assembly, const AssemblyWords& words, const VynName* names, int n,
                           const char* caller, VynArray* cables, int* count) {
  // A null list with a positive count is treated as empty, giving an empty array and a count of 0
  // rather than a read through null.
  if (!names) n = 0;
  VynError status = array_new(static_cast<int>(sizeof(VynCblCable)), cables);
  if (status != VYN_TK_NO_ERROR) return status;
  for (int i = 0; i < n; ++i) {
    int id = -1;
    // Each name's id comes from the host; any negative answer ends the whole list, so a caller
    // never receives a record with an unknown id.
    if (report("vyncbl_get_cable_id()", caller, vyncbl_get_cable_id(words.first, names[i], &id)) <
        0) {
      array_drop(cables);
      return VYN_TK_GENERAL_ERROR;
    }
    VynCblCable cable;
    // With both an id and a name given, VynCblCableInit makes no host call; name_set cuts the
    // host's 32-character entry to 31 characters.
    VynCblCableInit(id, names[i], assembly, &cable);
    status = VynArrayObjectAdd(cables, -1, 1, &cable);
    if (status != VYN_TK_NO_ERROR) {
      array_drop(cables);
      return status;
    }
  }
  // The count is written only on success, so after any failure the caller's count keeps its old
  // value.
  if (count) *count = n;
  return VYN_TK_NO_ERROR;
}

// Harness records of the n harness models of the host's list (none when the host gave
// no list); a harness whose name the host refuses (a null model among them), or a record
// that cannot be added, drops the array and gives the host's status.
VynError harnesses_from_models(VynMdl assembly, const VynMdl* models, int n, VynArray* harnesses,
                               int* count) {
  // As for names, a null model list counts as none, whatever n the host answered.
  if (!models) n = 0;
  VynError status = array_new(static_cast<int>(sizeof(VynCblHarness)), harnesses);
  // The loop test also stops it when array_new failed, which then reaches the common drop below
  // with the allocation's status.
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i) {
    VynName name = {};
    status = VynMdlNameGet(models[i], name);
    if (status != VYN_TK_NO_ERROR) break;
    VynCblHarness harness;
    // The model and the assembly are stored as words; VynCblHarnessCablesGet later turns the owner
    // word back into an assembly handle.
    VynCblHarnessInit(word(models[i]), name, word(assembly), &harness);
    status = VynArrayObjectAdd(harnesses, -1, 1, &harness);
  }
  // One cleanup serves every failure, whether allocation, name lookup or add, so a partial array
  // never reaches the caller.
  if (status != VYN_TK_NO_ERROR) {
    array_drop(harnesses);
    return status;
  }
  if (count) *count = n;
  return VYN_TK_NO_ERROR;
}

// A host array of the names of cables (64-byte entries).
VynError names_of(const VynCblCable* cables, int n, VynArray* names) {
  // Each element is a cable's whole name field; with n of 0 the loop reads nothing, so a count of
  // 0 with a null cable pointer gives an empty array.
  VynError status = array_new(VYN_CBL_NAME_ENTRY, names);
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i)
    status = VynArrayObjectAdd(names, -1, 1, cables[i].name);
  if (status != VYN_TK_NO_ERROR) array_drop(names);
  return status;
}

// Whether the -1-ended id table equals the path's table entry for entry.
// The host's table ends at its first -1: nothing past it is read, even where the path
// holds -1 itself. The path's length is 0 to VYN_ASMCOMPPATH_MAX (the caller checks).
bool same_table(const int* table, const VynAsmcomppath& path) {
  // Example: a path of length 2 holding 4 and 7 matches the host table 4, 7, -1. The table 4, 7,
  // 9, -1 fails at the final check, and 4, -1 fails in the loop at its second entry.
  for (int i = 0; i < path.table_num; ++i)
    if (table[i] == -1 || table[i] != path.comp_id_table[i]) return false;
  return table[path.table_num] == -1;
}

// The connector tables of an assembly (the host's; count the result).
VynError connector_tables(const AssemblyWords& words, const char* caller, int*** tables) {
  *tables = nullptr;
  // The older call's result is the number of tables, negative on failure, and is handed back
  // unchanged. Each caller releases a non-null list with vyn_release_memb_id_tab.
  return report("vyncbl_get_assy_connectors()", caller,
                vyncbl_get_assy_connectors(words.first, words.seventeenth, word(tables), 0));
}

}  // namespace

// ---- Cables and bundles ---------------------------------------------------------------

VynError VynCblCableHarnessesGet(const VynCblCable* cable, VynArray* harnesses, int* count) {
  // The cable's owner must still answer as an assembly; its first word and the cable's id key the
  // older call.
  AssemblyWords words;
  if (!cable || !harnesses || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynMdl* models = nullptr;
  // A non-negative result is the number of harness models the host listed in models.
  VynError n = report("vyncbl_get_wire_harnesses()", "VynCblCableHarnessesGet()",
                      vyncbl_get_wire_harnesses(words.first, cable->id, word(&models)));
  if (n < 0) return translate(n, Kind::plain);
  return harnesses_from_models(cable->owner, models, n, harnesses, count);
}

VynError VynCblCableLengthGet(const VynCblCable* cable, double* length) {
  AssemblyWords words;
  if (!cable || !length || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynError result = report("vyncbl_get_wire_length()", "VynCblCableLengthGet()",
                           vyncbl_get_wire_length(words.first, cable->id, word(length)));
  // A negative result is the host's failure (the length untouched), as 0 is.
  return result <= 0 ? VYN_TK_GENERAL_ERROR : VYN_TK_NO_ERROR;
}

VynError VynCblCableInit(int id, const VynWchar* name, VynMdl assembly, VynCblCable* cable) {
  if (!cable) return VYN_TK_BAD_INPUTS;
  // An id of -1 asks for a lookup by name; with no name as well there is nothing to look the id up
  // from.
  if (id == -1 && !name) return VYN_TK_BAD_INPUTS;
  AssemblyWords words;
  // The assembly is checked only when a host lookup is needed, so a record built from both an id
  // and a name accepts its owner handle without a type check.
  bool need_host = id == -1 || !name;
  if (need_host && assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynError last = VYN_TK_NO_ERROR;
  if (id != -1) {
    cable->id = id;
  } else {
    // The looked-up id is written straight into the record.
    last = report("vyncbl_get_cable_id()", "VynCblCableInit()",
                  vyncbl_get_cable_id(words.first, name, &cable->id));
  }
  if (!name) {
    VynName fetched = {};
    // The fetched name is copied whole and then ended at index 31, so the record keeps the host's
    // first 31 characters.
    last = report("vyncbl_get_cable_name()", "VynCblCableInit()",
                  vyncbl_get_cable_name(words.first, cable->id, fetched));
    name_copy(cable->name, fetched);
  } else {
    name_set(cable->name, name);
  }
  // The owner is set even when a lookup failed, so the record is filled whatever status is
  // returned.
  cable->owner = assembly;
  // Only a negative host result counts as failure. Example: id 5 with a name returns
  // VYN_TK_NO_ERROR without any host call, while id -1 whose lookup answers negative returns
  // VYN_TK_GENERAL_ERROR.
  return last < 0 ? VYN_TK_GENERAL_ERROR : VYN_TK_NO_ERROR;
}

VynError VynCblCableNameGet(const VynCblCable* cable, VynWchar* name) {
  if (!cable || !name) return VYN_TK_BAD_INPUTS;
  // No host call: the stored name is returned, and the caller's buffer must hold a whole VynName.
  name_copy(name, cable->name);
  return VYN_TK_NO_ERROR;
}

VynError VynCblCableIdGet(const VynCblCable* cable, int* id) {
  if (!cable || !id) return VYN_TK_BAD_INPUTS;
  *id = cable->id;
  return VYN_TK_NO_ERROR;
}

VynError VynCblCableTypeGet(const VynCblCable* cable, int* type) {
  AssemblyWords words;
  if (!cable || !type || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  // The subtype lookup is plain, so any negative answer, bad inputs included, is a general error.
  return translate(report("vyncbl_get_cable_subtype()", "VynCblCableTypeGet()",
                          vyncbl_get_cable_subtype(words.first, cable->id, word(type))),
                   Kind::plain);
}

VynError VynCblCableCreate(VynMdl assembly, const VynCblSpool* spool, const VynWchar* name,
                           VynCblCable* cable) {
  AssemblyWords words;
  if (!spool || !name || !cable || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynName spool_name = {};
  // The spool is named to the older call by its record's name. The status is not checked, because
  // spool was tested non-null above and spool_name is a local.
  VynCblSpoolNameGet(spool, spool_name);
  int id = -1;
  VynError result = report(
      "vyncbl_create_cable()", "VynCblCableCreate()",
      vyncbl_create_cable(words.first, words.seventeenth, word(spool_name), word(name), word(&id)));
  // Read as a create, a bad-inputs answer becomes VYN_TK_E_FOUND.
  if (result < 0) return translate(result, Kind::create);
  // The new id and the caller's name are both known, so initialising makes no further host call,
  // and the name is cut to 31 characters.
  return VynCblCableInit(id, name, assembly, cable);
}

VynError VynCblBundleCreate(VynMdl assembly, const VynCblSpool* spool, const VynWchar* name,
                            int cable_count, const VynCblCable* cables, int flag,
                            VynCblCable* bundle) {
  AssemblyWords words;
  // A count of 0 needs no cable list; a positive count does.
  if (!spool || !name || !bundle || cable_count < 0 || (cable_count > 0 && !cables) ||
      assembly_words(assembly, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  VynArray names = nullptr;
  // The names are gathered before the create call, so a failure here returns before the host is
  // asked for anything.
  VynError status = names_of(cables, cable_count, &names);
  if (status != VYN_TK_NO_ERROR) return status;
  VynName spool_name = {};
  VynCblSpoolNameGet(spool, spool_name);
  int id = -1;
  VynError result =
      report("vyncbl_create_bundle()", "VynCblBundleCreate()",
             vyncbl_create_bundle(words.first, words.seventeenth, word(spool_name), word(name),
                                  word(cable_count), word(names), word(flag), word(&id)));
  // Dropped before the result is checked, so the failing path and the succeeding one both free it.
  array_drop(&names);
  if (result < 0) return translate(result, Kind::create);
  // Passing no name makes VynCblCableInit fetch the bundle's name from the host by its new id, so
  // a failed fetch turns a created bundle into VYN_TK_GENERAL_ERROR.
  return VynCblCableInit(id, nullptr, assembly, bundle);
}

VynError VynCblBundleCablesGet(const VynCblCable* bundle, int level, VynArray* cables, int* count) {
  AssemblyWords words;
  if (!bundle || !cables || assembly_words(bundle->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  const VynName* names = nullptr;
  // The level passes through unchecked; a non-negative result is the number of names listed.
  VynError n = report("vyncbl_get_bundle_cables()", "VynCblBundleCablesGet()",
                      vyncbl_get_bundle_cables(words.first, words.seventeenth, word(bundle->id),
                                               word(level), word(&names)));
  if (n < 0) return translate(n, Kind::plain);
  // The caller name is passed on so the reports of each id lookup name this entry.
  return cables_from_names(bundle->owner, words, names, n, "VynCblBundleCablesGet()", cables,
                           count);
}

VynError VynCblCableParameterGet(const VynCblCable* cable, const VynWchar* name, void* param) {
  AssemblyWords words;
  if (!cable || !name || !param || assembly_words(cable->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  // Parameter get and delete read as queries: a bad-inputs answer means no parameter of that name
  // and comes back as VYN_TK_E_NOT_FOUND.
  return translate(report("vyncbl_get_cable_param()", "VynCblCableParameterGet()",
                          vyncbl_get_cable_param(words.first, words.seventeenth, word(cable->id),
                                                 word(name), word(param))),
                   Kind::query);
}

VynError VynCblCableParameterDelete(const VynCblCable* cable, const VynWchar* name) {
  AssemblyWords words;
  if (!cable || !name || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_delete_cable_param()", "VynCblCableParameterDelete()",
                          vyncbl_delete_cable_param(words.first, words.seventeenth, word(cable->id),
                                                    word(name))),
                   Kind::query);
}

VynError VynCblCableParametersGet(const VynCblCable* cable, VynArray* params) {
  AssemblyWords words;
  if (!cable || !params || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  // Listing every parameter is a query as well, so a bad-inputs answer is not-found rather than a
  // general error.
  return translate(report("vyncbl_get_cable_params()", "VynCblCableParametersGet()",
                          vyncbl_get_cable_params(words.first, words.seventeenth, word(cable->id),
                                                  word(params))),
                   Kind::query);
}

VynError VynCblCableParametersSet(const VynCblCable* cable, VynArray params) {
  AssemblyWords words;
  int n = 0;
  // The element count is read from the array and passed beside it; an array whose size cannot be
  // read is rejected before any host call.
  if (!cable || !params || assembly_words(cable->owner, &words) != 0 ||
      VynArraySizeGet(params, &n) != 0)
    return VYN_TK_BAD_INPUTS;
  // Setting reads as a plain call, so any negative answer, bad inputs included, becomes
  // VYN_TK_GENERAL_ERROR.
  return translate(report("vyncbl_set_cable_params()", "VynCblCableParametersSet()",
                          vyncbl_set_cable_params(words.first, words.seventeenth, word(cable->id),
                                                  word(params), word(n))),
                   Kind::plain);
}

VynError VynCblCableLogicalEndsGet(const VynCblCable* cable, VynCblLogicalEnd* ends) {
  AssemblyWords words;
  if (!cable || !ends || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_cable_logical_ends()", "VynCblCableLogicalEndsGet()",
                          vyncbl_get_cable_logical_ends(words.first, words.seventeenth,
                                                        word(cable->id), word(ends))),
                   Kind::query);
}

VynError VynCblCablesFromLogicalCreate(VynMdl assembly, int count, const VynName* names) {
  AssemblyWords words;
  // names is required even when count is 0.
  if (!names || count < 0 || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  // Read as a create: a bad-inputs answer becomes VYN_TK_E_FOUND.
  return translate(report("vyncbl_create_cables_from_logical()", "VynCblCablesFromLogicalCreate()",
                          vyncbl_create_cables_from_logical(words.first, words.seventeenth,
                                                            word(count), word(names))),
                   Kind::create);
}

VynError VynCblCablesFromLogicalGet(VynMdl assembly, VynArray* names) {
  AssemblyWords words;
  if (!names || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_cables_from_logical()", "VynCblCablesFromLogicalGet()",
                          vyncbl_get_cables_from_logical(words.first, word(names))),
                   Kind::plain);
}

VynError VynCblCableLocationsGet(const VynCblCable* cable, VynArray* ids, int* count) {
  AssemblyWords words;
  // Unlike the record-building list calls, this one requires count, which goes to the older call
  // beside ids.
  if (!cable || !ids || !count || assembly_words(cable->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_cable_locations()", "VynCblCableLocationsGet()",
                          vyncbl_get_cable_locations(words.first, words.seventeenth,
                                                     word(cable->id), word(ids), word(count))),
                   Kind::plain);
}

VynError VynCblLocationCablesGet(VynMdl assembly, int location, VynArray* cables, int* count) {
  AssemblyWords words;
  // count may be null here; cables_from_names writes it only when given.
  if (!cables || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  const VynName* names = nullptr;
  VynError n = report(
      "vyncbl_get_location_cables()", "VynCblLocationCablesGet()",
      vyncbl_get_location_cables(words.first, words.seventeenth, word(location), word(&names)));
  if (n < 0) return translate(n, Kind::plain);
  return cables_from_names(assembly, words, names, n, "VynCblLocationCablesGet()", cables, count);
}

VynError VynCblCableGeomGet(const VynCblCable* cable, VynArray* geometry) {
  AssemblyWords words;
  if (!cable || !geometry || assembly_words(cable->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_cable_geom()", "VynCblCableGeomGet()",
                          vyncbl_get_cable_geom(words.first, word(cable->id), word(geometry))),
                   Kind::plain);
}

VynError VynCblCableClearance(const VynCblCable* cable, VynSelection item, double* distance) {
  AssemblyWords words;
  // The item to measure against must be non-null, as must the distance out-parameter.
  if (!cable || !item || !distance || assembly_words(cable->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(
      report("vyncbl_cable_clearance()", "VynCblCableClearance()",
             vyncbl_cable_clearance(words.first, word(cable->id), word(item), word(distance))),
      Kind::plain);
}

// ---- Connectors -----------------------------------------------------------------------

VynError VynCblConnectorInit(const VynAsmcomppath* path, VynCblConnector* connector) {
  AssemblyWords words;
  // table_num is bounded here because same_table reads that many path entries and one host entry
  // beyond them.
  if (!path || !connector || path->table_num < 0 || path->table_num > VYN_ASMCOMPPATH_MAX ||
      assembly_words(path->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  *connector = *path;
  // The connector already holds the path at this point, so it is filled even when the search below
  // finds no match.
  int** tables = nullptr;
  VynError n = connector_tables(words, "VynCblConnectorInit()", &tables);
  if (n < 0) return translate(n, Kind::plain);
  bool found = false;
  // Null table entries are skipped, and the search stops at the first table equal to the path.
  for (int i = 0; i < n && tables && !found; ++i) found = tables[i] && same_table(tables[i], *path);
  // The list is released whether or not a match was found; the release's own result is reported
  // but leaves the return unchanged.
  if (tables)
    report("vyn_release_memb_id_tab()", "VynCblConnectorInit()",
           vyn_release_memb_id_tab(word(tables)));
  // A path that matches none of the assembly's listed connectors is VYN_TK_E_NOT_FOUND, not a
  // general error.
  return found ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
}

VynError VynCblConnectorParameterGet(const VynCblConnector* connector, const VynWchar* name,
                                     void* param) {
  AssemblyWords words;
  if (!connector || !name || !param || assembly_words(connector->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  // The connector is named to the host here by its id table alone, while the designate and
  // entry-port calls also pass table_num.
  return translate(
      report("vyncbl_get_connector_param()", "VynCblConnectorParameterGet()",
             vyncbl_get_connector_param(words.first, words.seventeenth,
                                        word(connector->comp_id_table), word(name), word(param))),
      Kind::query);
}

VynError VynCblConnectorParameterDelete(const VynCblConnector* connector, const VynWchar* name) {
  AssemblyWords words;
  if (!connector || !name || assembly_words(connector->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(
      report("vyncbl_delete_connector_param()", "VynCblConnectorParameterDelete()",
             vyncbl_delete_connector_param(words.first, words.seventeenth,
                                           word(connector->comp_id_table), word(name))),
      Kind::query);
}

VynError VynCblConnectorParametersGet(const VynCblConnector* connector, VynArray* params) {
  AssemblyWords words;
  if (!connector || !params || assembly_words(connector->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  // Listing all of a connector's parameters is a query, like the single get and delete.
  return translate(
      report("vyncbl_get_connector_params()", "VynCblConnectorParametersGet()",
             vyncbl_get_connector_params(words.first, words.seventeenth,
                                         word(connector->comp_id_table), word(params))),
      Kind::query);
}

VynError VynCblConnectorParametersSet(const VynCblConnector* connector, VynArray params) {
  AssemblyWords words;
  int n = 0;
  if (!connector || !params || assembly_words(connector->owner, &words) != 0 ||
      VynArraySizeGet(params, &n) != 0)
    return VYN_TK_BAD_INPUTS;
  // As with cables, setting parameters is a plain call.
  return translate(
      report("vyncbl_set_connector_params()", "VynCblConnectorParametersSet()",
             vyncbl_set_connector_params(words.first, words.seventeenth,
                                         word(connector->comp_id_table), word(params), word(n))),
      Kind::plain);
}

VynError VynCblConnectorFromLogical(VynMdl assembly, VynArray* names) {
  AssemblyWords words;
  if (!names || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_connectors_from_logical()", "VynCblConnectorFromLogical()",
                          vyncbl_get_connectors_from_logical(words.first, word(names))),
                   Kind::plain);
}

VynError VynCblAssemblyConnectorsGet(VynMdl assembly, VynArray* connectors, int* count) {
  AssemblyWords words;
  if (!connectors || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  int** tables = nullptr;
  VynError n = connector_tables(words, "VynCblAssemblyConnectorsGet()", &tables);
  if (n < 0) return translate(n, Kind::plain);
  if (!tables) n = 0;  // a count over no tables is no connectors
  // Allocated after the table count is known; if the allocation fails, the loop is skipped and the
  // common cleanup returns its status.
  VynError status = array_new(static_cast<int>(sizeof(VynCblConnector)), connectors);
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i) {
    VynCblConnector connector;
    // Zeroed so id slots past the copied length hold 0 rather than leftover stack values.
    std::memset(&connector, 0, sizeof connector);
    // Each record points back to this assembly so later connector calls can find its words again.
    connector.owner = assembly;
    int length = 0;
    // A null table gives length 0 and still yields a record with table_num 0. Example: the table
    // 3, 8, -1 copies 3 and 8, stops at -1 and gives length 2.
    while (tables[i] && length < VYN_ASMCOMPPATH_MAX && tables[i][length] != -1) {
      connector.comp_id_table[length] = tables[i][length];
      ++length;
    }
    // A table longer than a path holds cannot be a record: cut, it would name one of
    // the connector's ancestors instead. The call fails rather than answer a wrong list.
    if (tables[i] && length == VYN_ASMCOMPPATH_MAX && tables[i][length] != -1) {
      status = VYN_TK_GENERAL_ERROR;
      break;
    }
    // The -1 is written only while there is room below VYN_ASMCOMPPATH_MAX; a full-length path
    // carries none, and table_num alone gives its length.
    if (length < VYN_ASMCOMPPATH_MAX) connector.comp_id_table[length] = -1;
    connector.table_num = length;
    status = VynArrayObjectAdd(connectors, -1, 1, &connector);
  }
  // Released before the status is checked, so the host's list is freed on success and on every
  // failure.
  if (tables)
    report("vyn_release_memb_id_tab()", "VynCblAssemblyConnectorsGet()",
           vyn_release_memb_id_tab(word(tables)));
  if (status != VYN_TK_NO_ERROR) {
    array_drop(connectors);
    return status;
  }
  // On success every one of the n tables has been added, so the count equals the array's size.
  if (count) *count = n;
  return VYN_TK_NO_ERROR;
}

VynError VynCblConnectorDesignate(const VynCblConnector* connector) {
  AssemblyWords words;
  if (!connector || assembly_words(connector->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  // Designating passes the path's length with its table, unlike the parameter calls.
  return translate(report("vyncbl_designate_connector()", "VynCblConnectorDesignate()",
                          vyncbl_designate_connector(words.first, words.seventeenth,
                                                     word(connector->comp_id_table),
                                                     word(connector->table_num))),
                   Kind::plain);
}

VynError VynCblConnectorUndesignate(const VynCblConnector* connector) {
  AssemblyWords words;
  if (!connector || assembly_words(connector->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  // Undesignating passes the table without its length.
  return translate(report("vyncbl_undesignate_connector()", "VynCblConnectorUndesignate()",
                          vyncbl_undesignate_connector(words.first, words.seventeenth,
                                                       word(connector->comp_id_table))),
                   Kind::plain);
}

VynError VynCblConnectorEntryPortsGet(const VynCblConnector* connector, VynArray* ports) {
  AssemblyWords words;
  if (!connector || !ports || assembly_words(connector->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_connector_entry_ports()", "VynCblConnectorEntryPortsGet()",
                          vyncbl_get_connector_entry_ports(
                              words.first, words.seventeenth, word(connector->comp_id_table),
                              word(connector->table_num), word(ports))),
                   Kind::plain);
}

// ---- Harnesses ------------------------------------------------------------------------

VynError VynCblAssemblyHarnessesGet(VynMdl assembly, VynArray* harnesses, int* count) {
  AssemblyWords words;
  if (!harnesses || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynMdl* models = nullptr;
  // A non-negative result is the number of harness models listed.
  VynError n = report("vyncbl_get_assy_harnesses()", "VynCblAssemblyHarnessesGet()",
                      vyncbl_get_assy_harnesses(words.first, words.seventeenth, word(&models)));
  if (n < 0) return translate(n, Kind::plain);
  return harnesses_from_models(assembly, models, n, harnesses, count);
}

VynError VynCblHarnessInit(VynWord handle, const VynWchar* name, VynWord owner,
                           VynCblHarness* harness) {
  // No host call and no owner check: handle and owner are stored as given, and only the name and
  // the record are required.
  if (!name || !harness) return VYN_TK_BAD_INPUTS;
  harness->handle = handle;
  name_set(harness->name, name);
  harness->owner = owner;
  return VYN_TK_NO_ERROR;
}

VynError VynCblHarnessCreate(VynMdl assembly, const VynWchar* name, VynCblHarness* harness) {
  AssemblyWords words;
  if (!name || !harness || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynWord handle = 0;
  // The harness handle comes back from the host; only the assembly's first word is passed to this
  // create.
  VynError result = report("vyncbl_create_harness()", "VynCblHarnessCreate()",
                           vyncbl_create_harness(words.first, word(name), word(&handle)));
  if (result < 0) return translate(result, Kind::create);
  // The assembly is stored as a word, which VynCblHarnessCablesGet turns back into a handle.
  return VynCblHarnessInit(handle, name, word(assembly), harness);
}

VynError VynCblHarnessNameGet(const VynCblHarness* harness, VynWchar* name) {
  if (!harness || !name) return VYN_TK_BAD_INPUTS;
  // No host call: the caller's buffer must hold a whole VynName.
  name_copy(name, harness->name);
  return VYN_TK_NO_ERROR;
}

VynError VynCblHarnessCablesGet(const VynCblHarness* harness, VynArray* cables, int* count) {
  AssemblyWords words;
  // A null harness gives a null handle, which assembly_words rejects, so the test below is the
  // only rejection path.
  VynMdl assembly = harness ? reinterpret_cast<VynMdl>(harness->owner) : nullptr;
  if (!harness || !cables || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  const VynName* names = nullptr;
  VynError n = report("vyncbl_get_harness_cables()", "VynCblHarnessCablesGet()",
                      vyncbl_get_harness_cables(harness->handle, word(&names), 0));
  if (n < 0) return translate(n, Kind::plain);
  return cables_from_names(assembly, words, names, n, "VynCblHarnessCablesGet()", cables, count);
}

VynError VynCblHarnessLocationsGet(const VynCblHarness* harness, VynArray* ids, int* count) {
  // No assembly check: the location calls take only the harness handle, so the record's owner is
  // never consulted.
  if (!harness || !ids || !count) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_harness_locations()", "VynCblHarnessLocationsGet()",
                          vyncbl_get_harness_locations(harness->handle, word(ids), word(count), 0)),
                   Kind::plain);
}

VynError VynCblHarnessLocationTypeGet(const VynCblHarness* harness, int location, int* type) {
  if (!harness || !type) return VYN_TK_BAD_INPUTS;
  // The location goes to the host widened to a word, unchecked.
  return translate(report("vyncbl_get_location_type()", "VynCblHarnessLocationTypeGet()",
                          vyncbl_get_location_type(harness->handle, word(location), word(type))),
                   Kind::plain);
}

VynError VynCblHarnessLocationPntGet(const VynCblHarness* harness, int location, double* point) {
  if (!harness || !point) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_location_pnt()", "VynCblHarnessLocationPntGet()",
                          vyncbl_get_location_pnt(harness->handle, word(location), word(point))),
                   Kind::plain);
}

// ---- Spools ---------------------------------------------------------------------------

VynError VynCblAssemblySpoolsGet(VynMdl assembly, VynArray* spools, int* count) {
  AssemblyWords words;
  if (!spools || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  const VynName* names = nullptr;
  // A non-negative result is the number of spool names listed.
  VynError n = report("vyncbl_get_assy_spools()", "VynCblAssemblySpoolsGet()",
                      vyncbl_get_assy_spools(words.first, word(&names)));
  if (n < 0) return translate(n, Kind::plain);
  VynError status = array_new(static_cast<int>(sizeof(VynCblSpool)), spools);
  // A null name list with a positive count adds nothing, and the count below reports 0 for it.
  for (int i = 0; i < n && names && status == VYN_TK_NO_ERROR; ++i) {
    VynCblSpool spool;
    // The status is not checked, since assembly was validated above and spool is a local; the
    // host's entry is cut to 31 characters.
    VynCblSpoolInit(assembly, names[i], &spool);
    status = VynArrayObjectAdd(spools, -1, 1, &spool);
  }
  if (status != VYN_TK_NO_ERROR) {
    array_drop(spools);
    return status;
  }
  if (count) *count = names ? n : 0;
  return VYN_TK_NO_ERROR;
}

VynError VynCblSpoolInit(VynMdl assembly, const VynWchar* name, VynCblSpool* spool) {
  // The assembly is tested only for null here, not typed through the host; a null name leaves an
  // empty name.
  if (!assembly || !spool) return VYN_TK_BAD_INPUTS;
  name_set(spool->name, name);
  spool->owner = assembly;
  return VYN_TK_NO_ERROR;
}

VynError VynCblSpoolNameGet(const VynCblSpool* spool, VynWchar* name) {
  if (!spool || !name) return VYN_TK_BAD_INPUTS;
  name_copy(name, spool->name);
  return VYN_TK_NO_ERROR;
}

VynError VynCblSpoolCreate(VynMdl assembly, const VynWchar* name, int type, VynCblSpool* spool) {
  AssemblyWords words;
  if (!name || !spool || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  // The spool type passes through unchecked.
  VynError result =
      report("vyncbl_create_spool()", "VynCblSpoolCreate()",
             vyncbl_create_spool(words.first, words.seventeenth, word(name), word(type)));
  if (result < 0) return translate(result, Kind::create);
  // The record is built from the caller's name, not read back, so a name over 31 characters is
  // stored cut.
  return VynCblSpoolInit(assembly, name, spool);
}

VynError VynCblSpoolParametersGet(const VynCblSpool* spool, VynArray* params) {
  AssemblyWords words;
  if (!spool || !params || assembly_words(spool->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  // Spools are named to the host by their record's name field, not by an id.
  return translate(report("vyncbl_get_spool_params()", "VynCblSpoolParametersGet()",
                          vyncbl_get_spool_params(words.first, word(spool->name), word(params))),
                   Kind::query);
}

VynError VynCblSpoolParameterGet(const VynCblSpool* spool, const VynWchar* name, void* param) {
  AssemblyWords words;
  if (!spool || !name || !param || assembly_words(spool->owner, &words) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(
      report("vyncbl_get_spool_param()", "VynCblSpoolParameterGet()",
             vyncbl_get_spool_param(words.first, word(spool->name), word(name), word(param))),
      Kind::query);
}

VynError VynCblSpoolParametersSet(const VynCblSpool* spool, VynArray params) {
  AssemblyWords words;
  int n = 0;
  if (!spool || !params || assembly_words(spool->owner, &words) != 0 ||
      VynArraySizeGet(params, &n) != 0)
    return VYN_TK_BAD_INPUTS;
  return translate(
      report("vyncbl_set_spool_params()", "VynCblSpoolParametersSet()",
             vyncbl_set_spool_params(words.first, word(spool->name), word(params), word(n))),
      Kind::plain);
}

VynError VynCblSpoolParameterDelete(const VynCblSpool* spool, const VynWchar* name) {
  AssemblyWords words;
  if (!spool || !name || assembly_words(spool->owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_delete_spool_param()", "VynCblSpoolParameterDelete()",
                          vyncbl_delete_spool_param(words.first, word(spool->name), word(name))),
                   Kind::query);
}

VynError VynCblSpoolFromLogicalGet(VynMdl assembly, VynArray* names) {
  AssemblyWords words;
  if (!names || assembly_words(assembly, &words) != 0) return VYN_TK_BAD_INPUTS;
  return translate(report("vyncbl_get_spools_from_logical()", "VynCblSpoolFromLogicalGet()",
                          vyncbl_get_spools_from_logical(words.first, word(names))),
                   Kind::plain);
}

VynError VynCblSpoolFromLogicalCreate(VynMdl assembly, VynArray names, VynArray* spools) {
  AssemblyWords words;
  int n = 0;
  // The element count is taken here so the records can be built from the same array after the
  // create.
  if (!names || !spools || assembly_words(assembly, &words) != 0 || VynArraySizeGet(names, &n) != 0)
    return VYN_TK_BAD_INPUTS;
  VynError result =
      report("vyncbl_create_spools_from_logical()", "VynCblSpoolFromLogicalCreate()",
             vyncbl_create_spools_from_logical(words.first, words.seventeenth, word(names)));
  if (result < 0) return translate(result, Kind::create);
  VynError status = array_new(static_cast<int>(sizeof(VynCblSpool)), spools);
  // The same array is read as consecutive VynName entries, giving one spool record per name and n
  // in all; the created spools are not read back from the host.
  const VynName* entries = static_cast<const VynName*>(names);
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i) {
    VynCblSpool spool;
    VynCblSpoolInit(assembly, entries[i], &spool);
    status = VynArrayObjectAdd(spools, -1, 1, &spool);
  }
  if (status != VYN_TK_NO_ERROR) array_drop(spools);
  return status;
}

// ---- Routing --------------------------------------------------------------------------

VynError VynCblRoutingStart(VynArray cables, VynWord* routing) {
  int n = 0;
  // An empty list is rejected, since the first cable supplies the assembly for the whole route.
  if (!cables || !routing || VynArraySizeGet(cables, &n) != 0 || n < 1) return VYN_TK_BAD_INPUTS;
  // The array's storage is read directly as cable records.
  const VynCblCable* list = static_cast<const VynCblCable*>(cables);
  AssemblyWords words;
  // Only the first cable's owner is checked; its words key the route for every cable in the list.
  if (assembly_words(list[0].owner, &words) != 0) return VYN_TK_BAD_INPUTS;
  VynArray names = nullptr;
  VynError status = names_of(list, n, &names);
  if (status != VYN_TK_NO_ERROR) return status;
  VynError result = report(
      "vyncbl_routing_start()", "VynCblRoutingStart()",
      vyncbl_routing_start(words.first, words.seventeenth, word(names), word(n), word(routing)));
  // The names are freed whether or not the start succeeded.
  array_drop(&names);
  return translate(result, Kind::plain);
}

VynError VynCblRouteThruLocation(VynWord routing, int location, VynWord word1, VynWord word2) {
  // No local checks: routing, word1 and word2 pass through untouched, and only the location is
  // widened.
  return translate(report("vyncbl_route_thru_location()", "VynCblRouteThruLocation()",
                          vyncbl_route_thru_location(routing, word(location), word1, word2)),
                   Kind::plain);
}

VynError VynCblRoutingEnd(VynWord routing) {
  VynError result =
      report("vyncbl_routing_end()", "VynCblRoutingEnd()", vyncbl_routing_end(routing));
  // Any non-zero result, positive or negative, is VYN_TK_GENERAL_ERROR, unlike translate, where a
  // positive result succeeds.
  return result != 0 ? VYN_TK_GENERAL_ERROR : VYN_TK_NO_ERROR;
}
