/*
 * Manages the life of VynFile records: it allocates them from a memory pool named "VynFile" (or as
 * plain blocks under debug memory), stamps them with a magic number that every entry point checks,
 * and cleans, copies, recycles and frees them. The first allocation, or the first standard-stream
 * request, also registers the standard and UNC location types. The convenience constructors parse
 * a name into a new record and, for wide names, first require an exact narrow form. The open
 * helpers choose a version rule, open the record, and free it unless it ends up open. The pool id,
 * the registration flag and the three standard-stream slots are shared state that
 * pfa_testing_reset clears.
 */
#include "fileaccess/core/pfa.h"

#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fileaccess/core/pfa_testing.h"
#include "fileaccess/names/fnstring.h"
#include "fileaccess/names/oshelp.h"
#include "platform/w32/path.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/clump.h"
#include "runtime/memory/getmem.h"
#include "runtime/system/appinfo.h"
#include "runtime/text/vsprintf.h"
#include "runtime/text/wstring.h"
#include "fileaccess/backends/pfafs.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfaops.h"
#include "fileaccess/names/pfavers.h"
#include "fileaccess/core/pfaname.h"
#include "runtime/text/lang.h"
#include "runtime/text/textbase.h"
#include "runtime/text/vscanf.h"
#include "runtime/text/vsprintf.h"
#include "runtime/text/wide.h"

namespace vek {

namespace {

// The handles of "stdio://err" and "stdio://out", made on first request.
VynFile* stdin_handle;
// When the record in a slot is freed, pfa_free_vyn_file clears the slot, so the next request opens
// a new stream.
VynFile* stderr_handle;
VynFile* stdout_handle;

constexpr std::int16_t OBJECT_TYPE_NONE = PFA_TYPE_NONE;
constexpr std::int16_t OBJECT_TYPE_DIRECTORY = PFA_TYPE_DIRECTORY;

// The run mode that traces the file-access layer.
constexpr int PFA_TRACE_RUN_MODE = 9998;

// pfa_cleanup and free_record zero the magic, so a record that has been cleaned fails this test
// until init_record stamps it again.
int is_valid(const VynFile* file) { return file && file->magic == VYN_FILE_MAGIC; }

// The pool of the records, made on the first allocation; -1 while there is none.
int PfaPoolID = -1;

// Puts a record into its start state.
void init_record(VynFile* file) {
  // Every field other than the three set below starts at zero, including flags, version, appinfo
  // and location_slot.
  std::memset(file, 0, sizeof *file);
  file->magic = VYN_FILE_MAGIC;
  file->object_type = OBJECT_TYPE_NONE;
  file->location_type = PFA_LOC_STD_FILESYSTEM;
}

// A new record in its start state, or null: from the pool "VynFile", or a plain memory
// block when debug memory is configured.
VynFile* alloc_record() {
  void* memory;
  // Under debug memory each record is its own block, and the pool is neither made nor checked.
  if (get_dbg_memory_config()) {
    memory = getmem_null(sizeof(VynFile));
  } else {
    // The pool is made again when the pools were reset under the layer.
    const ClumpEntry* pool = clump_entry(PfaPoolID);
    // A missing entry, or one whose size or name differs, means the id no longer names this
    // layer's pool, so a new pool is made.
    if (!pool || pool->size != sizeof(VynFile) || std::strcmp(pool->name, "VynFile") != 0)
      PfaPoolID = create_mem_pool("VynFile", sizeof(VynFile));
    // A failed create_mem_pool leaves a negative id, so this gives null and pfa_alloc_vyn_file
    // reports PFA_E_NO_SPACE.
    memory = PfaPoolID >= 0 ? getmem_pool(PfaPoolID) : nullptr;
  }
  if (!memory) return nullptr;
  auto* file = static_cast<VynFile*>(memory);
  init_record(file);
  return file;
}

// The magic is cleared before the memory is released, and the caller's pointer is set to null
// afterwards.
void free_record(VynFile** file) {
  (*file)->magic = 0;
  relmem(file);
  *file = nullptr;
}

// The address of a record as printed in traces.
unsigned long address_of(const void* p) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

// The run mode is asked on each call, so tracing can be switched on or off between operations.
bool tracing() { return is_run_mode(PFA_TRACE_RUN_MODE) != 0; }

}  // namespace

namespace {
// Set once the location types are registered (by the first allocation).
bool locations_registered;

// The flag is set before the registration calls, so a call that comes back here while they run
// returns at once.
void register_locations_once() {
  if (locations_registered) return;
  locations_registered = true;
  pfa_register_std_filesystem();
  pfa_register_unc_filesystem();
}

}  // namespace

// Registration runs even for a null out-pointer. On failure *file is left untouched.
int pfa_alloc_vyn_file(VynFile** file) {
  register_locations_once();
  if (!file) return PFA_E_NOT_VALID;
  VynFile* record = alloc_record();
  if (!record) return PFA_E_NO_SPACE;
  if (tracing()) {
    dbg_print_info("pfa_alloc_vyn_file", "Created new pfa at: %lx\n", address_of(record));
    pfa_mem_debug(record, 1);
  }
  *file = record;
  return PFA_E_NO_ERROR;
}

// A non-null record with a wrong magic is only re-initialized: nothing is cleaned, because its
// location data cannot be trusted to be a record's.
int pfa_recycle_vyn_file(VynFile** file) {
  if (!file) return PFA_E_NOT_VALID;
  if (!*file) return pfa_alloc_vyn_file(file);
  VynFile* record = *file;
  // Recycling an open handle would drop its stream unclosed.
  if (is_valid(record) && (record->flags & PFA_FLAG_OPEN)) return PFA_E_NOT_ALLOWED;
  if (tracing()) dbg_print_info("pfa_recycle_vyn_file", "initializing pfa at %lx", address_of(record));
  if (is_valid(record)) pfa_cleanup(record);
  init_record(record);
  return PFA_E_NO_ERROR;
}

// The memory of the record stays allocated. After this call it fails is_valid until init_record
// runs again, which is how pfa_recycle_vyn_file reuses it.
int pfa_cleanup(VynFile* file) {
  if (!is_valid(file)) return PFA_E_NOT_VALID;
  pfaloc_call_F(file, PfaFree);
  appinfo_free_all_info(&file->appinfo);
  file->magic = 0;
  return PFA_E_NO_ERROR;
}

// The checks run in order: a null pointer, a null record or a bad magic gives PFA_E_NOT_VALID; an
// open record gives PFA_E_NOT_ALLOWED; the current-directory record gives PFA_E_INVALID_INPUT. The
// last two also raise a crash report.
int pfa_free_vyn_file(VynFile** file) {
  static const char* const name = "pfa_free_vyn_file";
  if (!file) return PFA_E_NOT_VALID;
  VynFile* record = *file;
  if (!record) {
    if (tracing()) dbg_print_info(name, "Not freeing NULL pfa\n");
    return PFA_E_NOT_VALID;
  }
  if (!is_valid(record)) {
    dbg_print_info(name, "Not freeing invalid pfa at: %lx\n", address_of(record));
    return PFA_E_NOT_VALID;
  }
  if (record->flags & PFA_FLAG_OPEN) {
    dbg_err_crash(name, "Attempting to free open file");
    return PFA_E_NOT_ALLOWED;
  }
  if (record == get_Cur_Dir()) {
    dbg_err_crash(name, "Attempting to free Cur_Dir structure");
    return PFA_E_INVALID_INPUT;
  }
  if (tracing()) {
    dbg_print_info(name, "Freeing pfa at: %lx\n", address_of(record));
    pfa_mem_debug(record, 0);
  }
  // A standard stream's handle is made again when next asked for.
  if (record == stdin_handle) stdin_handle = nullptr;
  if (record == stderr_handle) stderr_handle = nullptr;
  if (record == stdout_handle) stdout_handle = nullptr;
  pfa_cleanup(record);
  free_record(file);
  return PFA_E_NO_ERROR;
}

// The target's own appinfo is freed first, because the memcpy overwrites its pointer and nothing
// else would then reach that data.
int pfa_copy_vyn_file(const VynFile* from, VynFile* to) {
  if (!is_valid(from) || !is_valid(to)) return PFA_E_NOT_VALID;
  if (from == to) return PFA_E_INVALID_INPUT;
  // Copying over an open handle would lose its stream.
  if (to->flags & PFA_FLAG_OPEN) return PFA_E_NOT_ALLOWED;
  appinfo_free_all_info(&to->appinfo);
  // The magic is copied with everything else, so the target stays valid.
  std::memcpy(to, from, sizeof *to);
  // The stream and what describes it stay with the donor: the copy is not open, does
  // not read a borrowed directory stream, is no cache copy and is not counted among
  // the open remote files.
  to->flags &= ~(PFA_FLAG_OPEN | PFA_FLAG_DIR_BORROWED | PFA_FLAG_CACHE_COPY |
                 PFA_FLAG_REMOTE_COUNTED);
  to->location_slot = nullptr;
  to->appinfo = nullptr;
  // The copy gets its own appinfo array, so freeing either record leaves the other's intact.
  appinfo_copy_array(&from->appinfo, &to->appinfo, nullptr);
  return PFA_E_NO_ERROR;
}

// On either failure pfa_free_vyn_file clears copy, so the caller gets null.
VynFile* pfa_make_copy(const VynFile* file) {
  if (!is_valid(file)) return nullptr;
  VynFile* copy = nullptr;
  if (pfa_alloc_vyn_file(&copy) != PFA_E_NO_ERROR) return nullptr;
  if (pfa_copy_vyn_file(file, copy) != PFA_E_NO_ERROR) pfa_free_vyn_file(&copy);
  return copy;
}

int pfa_is_valid(const VynFile* file) { return is_valid(file); }

int pfa_file_is_open(const VynFile* file) {
  return is_valid(file) && (file->flags & PFA_FLAG_OPEN) ? 1 : 0;
}

int pfa_is_dir(const VynFile* file) {
  return is_valid(file) && file->object_type == OBJECT_TYPE_DIRECTORY ? 1 : 0;
}

int pfa_get_obj_type(const VynFile* file) {
  // Here -1 marks an invalid record; pfa_get_encode uses 0 instead.
  if (!is_valid(file)) return -1;
  if (tracing()) dbg_print_info("pfa_get_obj_type", "Getting the object type");
  return file->object_type;
}

int pfa_get_version(const VynFile* file) {
  if (!is_valid(file)) return -1;
  if (tracing()) dbg_print_info("pfa_get_version", "Getting the object version");
  return file->version;
}

int pfa_get_encode(const VynFile* file) {
  if (!is_valid(file)) return 0;
  if (tracing()) dbg_print_info("pfa_get_encode", "Getting the encode from a structure");
  return static_cast<int>(file->encode);
}

// The table is indexed by the code, so its order must follow the values of the PFA_E_ codes. Any
// code outside 0 to 19 gives "PFA_UNKNOWN_ERROR".
const char* pfa_error_to_string(int code) {
  static const char* const names[] = {
      "PFA_E_NO_ERROR",      "PFA_E_ERROR",         "PFA_E_NOT_FOUND",  "PFA_E_CANT_OPEN",
      "PFA_E_INVALID_NAME",  "PFA_E_QUIT",          "PFA_E_NO_SPACE",   "PFA_E_NO_ACCESS",
      "PFA_E_NOT_ALLOWED",   "PFA_E_INVALID_INPUT", "PFA_E_INACTIVE",   "PFA_E_NOT_VALID",
      "PFA_E_EXIST",         "PFA_E_CANT_WRITE",    "PFA_E_ROOT_DIR",   "PFA_E_NET_TROUBLE",
      "PFA_E_OUT_OF_MEMORY", "PFA_E_ABORTED",       "PFA_E_TOO_MANY_OPEN",
      "PFA_E_NOT_CACHABLE",
  };
  constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
  return code >= 0 && code < count ? names[code] : "PFA_UNKNOWN_ERROR";
}

namespace {

// The narrow form of a wide name into out (PFA_NAME_SIZE bytes): true only when it fits
// and converts back to name. A character without a narrow form, made '?' or dropped,
// would leave a name for another file, or for a pattern of files.
bool narrow_name(const VynWchar* name, char* out) {
  // A null name fails without writing to out.
  return name && wstostr_exact(out, PFA_NAME_SIZE, name) == 0;
}

}  // namespace

// If parsing fails, the record is freed and null is returned.
VynFile* pfa_alloc_file(const char* name) {
  VynFile* file = nullptr;
  if (pfa_alloc_vyn_file(&file) != PFA_E_NO_ERROR) return nullptr;
  if (pfa_parse_to_vyn_file(file, name) != PFA_E_NO_ERROR) pfa_free_vyn_file(&file);
  return file;
}

VynFile* pfa_alloc_wfile(const VynWchar* name) {
  char narrow[PFA_NAME_SIZE];
  return narrow_name(name, narrow) ? pfa_alloc_file(narrow) : nullptr;
}

VynFile* pfa_alloc_file_in_dir(const VynFile* dir, const char* name) {
  VynFile* file = nullptr;
  if (pfa_alloc_vyn_file(&file) != PFA_E_NO_ERROR) return nullptr;
  if (pfa_parse_to_vyn_file_in_dir(file, dir, name) != PFA_E_NO_ERROR) pfa_free_vyn_file(&file);
  return file;
}

VynFile* pfa_alloc_wfile_in_dir(const VynFile* dir, const VynWchar* name) {
  char narrow[PFA_NAME_SIZE];
  return narrow_name(name, narrow) ? pfa_alloc_file_in_dir(dir, narrow) : nullptr;
}

// A narrow name that has no exact wide form gives PFA_E_INVALID_NAME. On any failure buffer is
// emptied.
int pfa_get_full_wname(const VynFile* file, VynWchar* buffer) {
  if (!buffer) return PFA_E_INVALID_INPUT;
  char name[PFA_NAME_SIZE];
  int answer = pfa_get_full_name(file, name);
  if (answer == PFA_E_NO_ERROR && strtows_exact(buffer, PFA_NAME_SIZE, name))
    answer = PFA_E_INVALID_NAME;
  if (answer != PFA_E_NO_ERROR) buffer[0] = 0;
  return answer;
}

int pfa_filename_to_absolute(const VynWchar* in, VynWchar* out) {
  if (!out) return PFA_E_INVALID_INPUT;
  // A null or empty name gives the working directory itself.
  if (!in || !in[0]) return dir_get(out, PFA_NAME_SIZE) ? PFA_E_NO_ERROR : PFA_E_ERROR;
  char name[PFA_NAME_SIZE];
  VynFile* file = nullptr;
  // PFA_E_INVALID_INPUT stays the answer when narrowing, allocation or parsing fails. In that case
  // out is emptied unless it is the same buffer as in, which then keeps the name.
  int answer = PFA_E_INVALID_INPUT;
  if (narrow_name(in, name) && pfa_alloc_vyn_file(&file) == PFA_E_NO_ERROR &&
      pfa_parse_to_vyn_file(file, name) == PFA_E_NO_ERROR) {
    // If making the path absolute fails, out keeps its old contents.
    answer = pfa_make_absolute_path(file);
    if (answer == PFA_E_NO_ERROR) answer = pfa_get_full_wname(file, out);
  } else if (out != in) {
    out[0] = 0;
  }
  pfa_free_vyn_file(&file);
  return answer;
}

// Examples: "C:" becomes "C:." and then "C:.\", naming the drive's current directory; "work"
// becomes "work\". A path that does not fit in the record's text gives null.
VynFile* pfa_alloc_dir(const char* path) {
  if (!path) return nullptr;
  char text[sizeof(VynFile::text)];
  std::size_t length = std::strlen(path);
  if (length >= sizeof text) return nullptr;
  // With the delimiter below, an empty name or one of delimiters alone would become the
  // root of the drive, and a bare drive its root rather than its current directory.
  if (names_no_directory(path)) return nullptr;
  std::memcpy(text, path, length + 1);
  if (is_bare_drive(path)) {
    text[length++] = '.';
    text[length] = '\0';
  }
  // Without its delimiter the path would name a file.
  if (!add_dir_delim(text, static_cast<int>(sizeof text), '\\', 1) &&
      !(length > 0 && (text[length - 1] == '\\' || text[length - 1] == '/')))
    return nullptr;
  return pfa_alloc_file(text);
}

VynFile* pfa_alloc_wdir(const VynWchar* path) {
  char narrow[PFA_NAME_SIZE];
  return narrow_name(path, narrow) ? pfa_alloc_dir(narrow) : nullptr;
}

int pfa_lowercase_name_ext(VynFile* file) {
  if (!is_valid(file)) return PFA_E_INVALID_INPUT;
  // The range runs from the start of component 3 to the end of component 4, the two parts
  // dump_vyn_file labels name and ext. Only ASCII capitals are lowered.
  for (int at = file->component[3][0]; at < file->component[4][1]; ++at) {
    char& c = file->text[at];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return PFA_E_NO_ERROR;
}

int dump_vyn_file(VynFile* file, const VynFile* cur_dir) {
  if (!is_valid(file)) return PFA_E_NOT_VALID;
  static const char* const labels[] = {"loc1", "loc2", "loc3", "name", " ext"};
  if (file == cur_dir) vyn_printf("This file represents the Current Directory\n");
  vyn_printf("The used fields of this file are:\n");
  if (file->text[0]) {
    char part[sizeof file->text];
    // A component whose end is not past its start is skipped. The part buffer is as large as the
    // text, so any component fits with its terminator.
    for (int i = 0; i < 5; ++i) {
      int start = file->component[i][0], end = file->component[i][1];
      if (end <= start) continue;
      std::memcpy(part, file->text + start, static_cast<std::size_t>(end - start));
      part[end - start] = '\0';
      vyn_printf("      %s: %s\n", labels[i], part);
    }
  }
  if (file->version != 0) vyn_printf("   version:  %d\n", file->version);
  vyn_printf("      type: %d\n", file->object_type);
  pfaloc_call_FL(file, PfaDbgShowStream);
  vyn_printf("End of this file.\n\n");
  return PFA_E_NO_ERROR;
}

// It does nothing and always returns 0.
int pfa_mem_debug(const VynFile*, int) { return 0; }

VynFile* pfa_fopen_file_vers(const char* name, const char* mode, int rule) {
  VynFile* file = nullptr;
  if (pfa_alloc_vyn_file(&file) != PFA_E_NO_ERROR) return nullptr;
  if (pfa_parse_to_vyn_file(file, name) == PFA_E_NO_ERROR) {
    // Example: "data.txt" opened with "w" gets PFA_RULE_NEXT, and with "r" it gets
    // PFA_RULE_HIGHEST. A name carrying a version, where version is not 0, is opened as named.
    if (rule == PFA_RULE_CHOOSE) {
      rule = file->version != 0       ? PFA_RULE_AS_NAMED
             : mode && mode[0] == 'w' ? PFA_RULE_NEXT
                                      : PFA_RULE_HIGHEST;
    }
    // A success status without the open flag still counts as failure. The record is then freed,
    // which is allowed because it is not open.
    if (pfa_fopen(file, rule, mode) == PFA_E_NO_ERROR && (file->flags & PFA_FLAG_OPEN))
      return file;
  }
  pfa_free_vyn_file(&file);
  return nullptr;
}

VynFile* pfa_fopen_file(const char* name, const char* mode) {
  return pfa_fopen_file_vers(name, mode, PFA_RULE_CHOOSE);
}

VynFile* pfa_fopen_wfile_vers(const VynWchar* name, const char* mode, int rule) {
  char narrow[PFA_NAME_SIZE];
  if (!narrow_name(name, narrow)) return nullptr;
  return pfa_fopen_file_vers(narrow, mode, rule);
}

VynFile* pfa_fopen_wfile(const VynWchar* name, const char* mode) {
  return pfa_fopen_wfile_vers(name, mode, PFA_RULE_CHOOSE);
}

VynFile* pfa_open_file_vers(const char* name, int flags, int permission, int rule) {
  VynFile* file = nullptr;
  if (pfa_alloc_vyn_file(&file) != PFA_E_NO_ERROR) return nullptr;
  if (pfa_parse_to_vyn_file(file, name) == PFA_E_NO_ERROR) {
    if (rule == PFA_RULE_CHOOSE) {
      // Unlike pfa_fopen_file_vers, only a version of 1 or more counts as named here. A zero or
      // negative version chooses by PFA_OPEN_CREATE.
      rule = file->version >= 1               ? PFA_RULE_AS_NAMED
             : (flags & PFA_OPEN_CREATE) != 0 ? PFA_RULE_NEXT
                                              : PFA_RULE_HIGHEST;
    }
    if (pfa_open(file, rule, flags, permission) == PFA_E_NO_ERROR && (file->flags & PFA_FLAG_OPEN))
      return file;
  }
  pfa_free_vyn_file(&file);
  return nullptr;
}

VynFile* pfa_open_file(const char* name, int flags, int permission) {
  return pfa_open_file_vers(name, flags, permission, PFA_RULE_CHOOSE);
}

VynFile* pfa_open_wfile_vers(const VynWchar* name, int flags, int permission, int rule) {
  char narrow[PFA_NAME_SIZE];
  if (!narrow_name(name, narrow)) return nullptr;
  return pfa_open_file_vers(narrow, flags, permission, rule);
}

VynFile* pfa_open_wfile(const VynWchar* name, int flags, int permission) {
  return pfa_open_wfile_vers(name, flags, permission, PFA_RULE_CHOOSE);
}

int pfa_dispose(VynFile** file) {
  // A null pointer or an invalid record gives 0, and nothing is touched.
  if (!file || !is_valid(*file)) return 0;
  if ((*file)->flags & PFA_FLAG_OPEN) {
    // If closing fails, its status is returned and the record is not freed.
    if (int closed = pfa_close(*file)) return closed;
  }
  return pfa_free_vyn_file(file);
}

namespace {

// A handle of a standard stream ("stdio://" and its name) opened with mode, made once
// into slot.
VynFile* standard_handle(VynFile** slot, const char* name, const char* mode) {
  // The record comes from alloc_record, not pfa_alloc_vyn_file, so its creation is not traced. On
  // failure the slot stays null, and the next request tries again.
  if (!*slot) {
    register_locations_once();
    VynFile* file = alloc_record();
    if (!file) return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "stdio://%s", name);
    if (parse_to_pfa(file, static_cast<int>(PFA_LOC_STDIO), text) != PFA_E_NO_ERROR ||
        pfa_fopen(file, PFA_RULE_AS_NAMED, mode) != PFA_E_NO_ERROR) {
      free_record(&file);
      return nullptr;
    }
    *slot = file;
  }
  return *slot;
}

}  // namespace

// Standard input is opened for reading, and the two output streams for writing.
VynFile* pfa_get_stdin() { return standard_handle(&stdin_handle, "in", "r"); }

VynFile* pfa_get_stderr() { return standard_handle(&stderr_handle, "err", "w"); }

VynFile* pfa_get_stdout() { return standard_handle(&stdout_handle, "out", "w"); }

void pfa_testing_reset() {
  // The records belong to the memory pools, which the memory reset releases.
  stdin_handle = nullptr;
  stderr_handle = nullptr;
  stdout_handle = nullptr;
  // Forgetting the id makes alloc_record create a new pool on the next allocation, instead of
  // asking about an id from the released set.
  PfaPoolID = -1;
  // The location types are registered again by the next allocation or standard-stream request.
  locations_registered = false;
}


}  // namespace vek
