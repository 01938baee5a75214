// Parsing names into handles, reading them back, joining and the type setters.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileaccess/backends/pfafs.h"
#include "fileaccess/core/objtype.h"
#include "fileaccess/core/pfacomp.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/core/pfaname_testing.h"
#include "fileaccess/core/pfaops.h"
#include "fileaccess/names/pfavers.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/system/appinfo.h"
#include "runtime/memory/getmem.h"
#include "runtime/text/strutil.h"
#include "runtime/text/wide.h"

namespace vek {

namespace {

constexpr int kNameSize = PFA_NAME_SIZE;

// Both '/' and '\' count as separators; only the home-directory substitution uses this, to accept
// "~/" and "~\" but refuse "~name".
bool is_separator(char c) { return c == '/' || c == '\\'; }

int base_length(const VynFile* file) { return pfa_component_length(file, PFA_COMP_BASE_NAME); }

// Empties the name: no components, type -4, version 0; location type and flags stay.
void reset_name(VynFile* file) {
  // The text and the offset table are cleared together, so every component reads back as empty
  // rather than pointing into old text.
  std::memset(file->text, 0, sizeof file->text);
  std::memset(file->component, 0, sizeof file->component);
  file->object_type = PFA_TYPE_NONE;
  file->version = 0;
}

// True when the base name holds characters that are not valid in file names.
bool has_invalid_chars(const char* name, int length) {
  VynWchar wide[kNameSize];
  char narrow[kNameSize];
  // A length that leaves no room for the terminator in the local buffers counts as invalid, and so
  // does a name that fails to convert to wide characters.
  if (length >= kNameSize) return true;
  std::memcpy(narrow, name, static_cast<std::size_t>(length));
  narrow[length] = '\0';
  if (strtows_bounded(wide, kNameSize, narrow)) return true;
  return invalid_string(wide) != 0;
}

bool component_has_invalid_chars(const VynFile* file, int c) {
  // component[c][0] is the component's start offset in text, so only that component's characters
  // are checked.
  return has_invalid_chars(file->text + file->component[c][0], pfa_component_length(file, c));
}

// The version that ends rest: the text after its last '.' when that is a version
// (is_vers_string) and the '.' is not rest's first character. *dot gets where the name
// is cut.
bool find_version(const char* rest, int* dot, int* version) {
  // For "report.txt.3", if is_vers_string accepts "3", *dot becomes 10 and *version 3. For ".3"
  // the only '.' is rest's first character, so there is no version and the whole text stays a
  // name.
  const char* last = std::strrchr(rest, '.');
  if (!last || last == rest || !is_vers_string(last + 1)) return false;
  *dot = static_cast<int>(last - rest);
  *version = std::atoi(last + 1);
  return true;
}

// A handle copy for reading only: no stream, no appinfo.
void shallow_copy(const VynFile* from, VynFile* to) {
  // The flags for an open stream, a borrowed directory, a cache copy and a remote count are
  // cleared, and the slot and appinfo pointers are nulled, so the copy carries none of them.
  std::memcpy(static_cast<void*>(to), from, sizeof *to);
  to->flags &= ~(PFA_FLAG_OPEN | PFA_FLAG_DIR_BORROWED | PFA_FLAG_CACHE_COPY |
                 PFA_FLAG_REMOTE_COUNTED);
  to->location_slot = nullptr;
  to->appinfo = nullptr;
}

// The location string of a method into buffer (kNameSize): 0, 1 when it does not fit.
int location_string(const VynFile* file, int method, char* buffer, int* length) {
  buffer[0] = '\0';
  *length = 0;
  // A location method may return -1; this is taken as success with an empty buffer.
  int answer = pfaloc_call_FPPS(const_cast<VynFile*>(file), method, buffer, length, kNameSize);
  if (answer == -1) answer = PFA_E_NO_ERROR;  // a location without one writes nothing
  // On any other error the buffer and length are emptied, so callers never see partial text. On
  // success the length comes from strlen, not from the method's own count.
  if (answer != PFA_E_NO_ERROR) {
    buffer[0] = '\0';
    *length = 0;
    return PFA_E_ERROR;
  }
  *length = static_cast<int>(std::strlen(buffer));
  return PFA_E_NO_ERROR;
}

int appended(const char* text, char* buffer, int* length) {
  // A true result from pfa_strcat means the text fitted; it is mapped to the layer's error codes
  // here.
  return pfa_strcat(text, buffer, length) ? PFA_E_NO_ERROR : PFA_E_ERROR;
}

// The name after the location into buffer at *length: base name, extension (not for a
// directory), version.
int append_name(const VynFile* file, char* buffer, int* length, bool lower) {
  // For base "report", extension "txt" and version 3, the text "report.txt.3" is appended. A
  // directory's extension is skipped because pfa_put_obj_type_stat stores the directory type's
  // extension there.
  if (pfa_append_component_lower(file, PFA_COMP_BASE_NAME, buffer, length, kNameSize, lower))
    return PFA_E_ERROR;
  if (file->object_type != PFA_TYPE_DIRECTORY && pfa_has_component(file, PFA_COMP_EXTENSION)) {
    if (appended(".", buffer, length) ||
        pfa_append_component_lower(file, PFA_COMP_EXTENSION, buffer, length, kNameSize, lower))
      return PFA_E_ERROR;
  }
  // A version of 0 means "none", so nothing is appended.
  if (file->version != 0) {
    char version[16];
    // This yields ".3" for version 3; 16 bytes hold any int with its dot.
    std::snprintf(version, sizeof version, "%c%d", '.', file->version);
    if (appended(version, buffer, length)) return PFA_E_ERROR;
  }
  return PFA_E_NO_ERROR;
}

int index_of(const VynFile* file, int method) {
  // The location method names which of the first three components holds host, device or path. Any
  // other answer, including a negative error, maps to -1, meaning the location has no such
  // component.
  int c = pfaloc_call_F(const_cast<VynFile*>(file), method);
  return c >= 0 && c <= 2 ? c : -1;
}

bool is_cur_dir(const VynFile* file) { return file && file == get_Cur_Dir(); }

}  // namespace

int substitute_unix_home_dir(const char* in, char* out, int limit) {
  // Every return of 0 leaves out empty. Copying only happens on the success paths.
  if (!out || limit < 1) return 0;
  out[0] = '\0';
  if (!in) return 0;
  std::size_t length = std::strlen(in);
  // A name that does not start with '~' is copied unchanged, and this check ensures it fits.
  if (length >= static_cast<std::size_t>(limit)) return 0;
  if (in[0] != '~') {
    std::memcpy(out, in, length + 1);
    return 1;
  }
  // Only a bare "~" or "~" followed by a separator is accepted. "~name" is refused.
  if (in[1] != '\0' && !is_separator(in[1])) return 0;
  VynFile* home = nullptr;
  // A temporary handle holds the home directory. It is freed before the result is checked, so it
  // is released on both outcomes.
  if (pfa_alloc_vyn_file(&home) != PFA_E_NO_ERROR) return 0;
  char full[kNameSize];
  int result = pfa_get_home_dir(home) == PFA_E_NO_ERROR &&
               pfa_get_full_name(home, full) == PFA_E_NO_ERROR;
  pfa_free_vyn_file(&home);
  if (!result) return 0;
  // in[1] is non-zero only when it is a separator, so skipping two characters drops "~/". For a
  // bare "~", in + 1 is the terminator and the result is the home directory's full name alone. For
  // example, "~/notes" with a home full name of "/h/" gives "/h/notes".
  const char* tail = in[1] ? in + 2 : in + 1;
  std::size_t a = std::strlen(full), b = std::strlen(tail);
  // The joined name and its terminator must fit in limit. Otherwise nothing is written and 0 is
  // returned.
  if (a + b >= static_cast<std::size_t>(limit)) return 0;
  std::memcpy(out, full, a);
  std::memcpy(out + a, tail, b + 1);
  return 1;
}

namespace {

// The work buffers of w_substitute_vars, which live between calls and grow for a larger
// limit.
struct SubstituteBuffers {
  char* narrow;
  char* substituted;
  char* homed;
  int room;
};
// There is one file-scope instance, shared by every call of w_substitute_vars.
SubstituteBuffers substitute_buffers;

}  // namespace

void pfaname_testing_reset() {
  // The buffers belong to the memory chain, which the memory reset releases.
  substitute_buffers = SubstituteBuffers{};
}

// The wide name is converted to narrow, then environment variables are substituted, then a leading
// "~" is expanded, and the result is converted back to wide in out. It returns 1 on success. On
// any failure it returns 0, and out holds in copied unchanged, cut to limit - 1 characters. For
// example, limit 4 and in "abcdef" give "abc".
int w_substitute_vars(const VynWchar* in, VynWchar* out, int limit) {
  if (!out || limit < 1) return 0;
  out[0] = 0;
  if (!in) return 0;
  char*& narrow = substitute_buffers.narrow;
  char*& substituted = substitute_buffers.substituted;
  char*& homed = substitute_buffers.homed;
  int& room = substitute_buffers.room;
  // need is the narrow room that wstostr_room gives for limit wide characters.
  int need = static_cast<int>(wstostr_room(static_cast<std::size_t>(limit)));
  // The buffers only grow. A smaller limit reuses the larger buffers already held.
  if (need > room) {
    char* a = static_cast<char*>(getmem_null(static_cast<std::size_t>(need)));
    char* b = static_cast<char*>(getmem_null(static_cast<std::size_t>(need)));
    char* c = static_cast<char*>(getmem_null(static_cast<std::size_t>(need)));
    // The new buffers are all obtained before the old ones are released. If any allocation fails,
    // the old buffers and room stay as they were.
    if (!a || !b || !c) {
      if (a) rlsmem(a);
      if (b) rlsmem(b);
      if (c) rlsmem(c);
      return 0;
    }
    if (narrow) rlsmem(narrow);
    if (substituted) rlsmem(substituted);
    if (homed) rlsmem(homed);
    narrow = a;
    substituted = b;
    homed = c;
    room = need;
  }
  // Only exact forms: '?' for a character would make the text name another file.
  int done = !wstostr_exact(narrow, static_cast<std::size_t>(room), in) &&
             substitute_env_vars(narrow, substituted, limit) &&
             substitute_unix_home_dir(substituted, homed, limit) &&
             !strtows_exact(out, static_cast<std::size_t>(limit), homed);
  if (done) return 1;
  std::size_t n = 0;
  while (in[n] && n + 1 < static_cast<std::size_t>(limit)) {
    out[n] = in[n];
    ++n;
  }
  out[n] = 0;
  return 0;
}

// The text is split into location, base name, extension and version without asking the file
// system. A location_type of 0 skips the location, so the whole text is name. Any other value goes
// to pfa_parse_location, which advances offset past what it took.
int parse_to_pfa(VynFile* file, int location_type, const char* text) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (!text) return PFA_E_INVALID_INPUT;
  // The stream of an open handle belongs to the name it was opened by.
  if (file->flags & PFA_FLAG_OPEN) return PFA_E_NOT_ALLOWED;
  // A name too long for the handle's buffers empties the name and is refused before any parsing.
  if (std::strlen(text) >= static_cast<std::size_t>(kNameSize)) {
    reset_name(file);
    return PFA_E_INVALID_INPUT;
  }
  pfa_cleanup(file);
  // The magic is written again after pfa_cleanup, ahead of the component setters below.
  file->magic = VYN_FILE_MAGIC;
  reset_name(file);
  int offset = 0;
  if (location_type != 0) {
    int answer = pfa_parse_location(file, text, &offset, location_type);
    if (answer != PFA_E_NO_ERROR) {
      reset_name(file);
      return answer;
    }
  }
  const char* rest = text + offset;
  int length = static_cast<int>(std::strlen(rest));
  // With nothing after the location, the handle becomes a directory named by its location alone.
  if (length == 0) {
    if (pfa_put_obj_type(file, PFA_TYPE_DIRECTORY) != PFA_E_NO_ERROR) {
      reset_name(file);
      return PFA_E_INVALID_INPUT;
    }
    return PFA_E_NO_ERROR;
  }
  if (rest[0] == '.') {
    // A name that begins with '.' is a base name alone.
    if (pfa_put_component_len(file, PFA_COMP_BASE_NAME, rest, length, 0)) {
      reset_name(file);
      return PFA_E_INVALID_INPUT;
    }
    // The type is unknown rather than derived, since ".profile" and the like have no extension to
    // map.
    file->object_type = PFA_TYPE_UNKNOWN;
    return PFA_E_NO_ERROR;
  }
  // dot starts at length, so without a version the name runs to the end.
  int dot = length;
  int version = 0;
  bool has_version = find_version(rest, &dot, &version);
  int end = has_version ? dot : length;
  int last_dot = -1;
  // The scan stops before index 0, so a leading '.' never splits off an extension. For
  // "data.tar.gz.2" with version 2, end is 11 and the scan finds the '.' at 8: base "data.tar",
  // extension "gz".
  for (int i = end - 1; i > 0; --i) {
    if (rest[i] == '.') {
      last_dot = i;
      break;
    }
  }
  // Without an inner '.', both base_end and ext_start are end, so the extension is the empty
  // range.
  int base_end = last_dot > 0 ? last_dot : end;
  int ext_start = last_dot > 0 ? last_dot + 1 : end;
  int type = PFA_TYPE_UNKNOWN;
  if (last_dot > 0) {
    char extension[kNameSize];
    std::memcpy(extension, rest + ext_start, static_cast<std::size_t>(end - ext_start));
    extension[end - ext_start] = '\0';
    type = extension_to_type(extension);
    if (type == OBJ_TYPE_NOT_FOUND) type = PFA_TYPE_UNKNOWN;
    // With the generic-name flag clear, a known type is dropped to unknown in two cases. One is a
    // base of 32 or more characters that also reaches the type's name length. The other is a base
    // with invalid characters for a type that does not allow them. The components are stored as
    // parsed either way.
    if (!(file->flags & PFA_FLAG_GENERIC_NAME) && type != PFA_TYPE_UNKNOWN) {
      if ((base_end >= 32 && base_end >= type_to_name_length(type)) ||
          (!type_to_weird_chars_OK(type) && has_invalid_chars(rest, base_end)))
        type = PFA_TYPE_UNKNOWN;
    }
  }
  if (pfa_put_component_len(file, PFA_COMP_BASE_NAME, rest, base_end, 0) ||
      pfa_put_component_len(file, PFA_COMP_EXTENSION, rest + ext_start, end - ext_start, 0)) {
    reset_name(file);
    return PFA_E_INVALID_INPUT;
  }
  // The type is stored only after both components were accepted, so a failed put leaves the reset
  // name.
  file->object_type = static_cast<std::int16_t>(type);
  if (has_version) file->version = static_cast<std::int16_t>(version);
  return PFA_E_NO_ERROR;
}

namespace {

// The name has variables and a leading "~" substituted, is parsed with location type -1, joined
// onto dir's location when relative, and then given its type. mode reaches
// pfa_to_standard_form_private. There, 1 forces a directory, -1 asks the location whether the name
// is a folder, and 0 never makes one.
int parse_private(VynFile* file, const VynFile* dir, const char* name, int mode) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  // The current directory's handle is never overwritten by a parse.
  if (is_cur_dir(file) || !name) return PFA_E_INVALID_INPUT;
  if (file->flags & PFA_FLAG_OPEN) return PFA_E_NOT_ALLOWED;
  char substituted[kNameSize];
  char homed[kNameSize];
  // A name that a variable would take past the limit is refused: cut at its '$' it
  // would name another file.
  if (std::strlen(name) >= static_cast<std::size_t>(kNameSize) ||
      !substitute_env_vars(name, substituted, kNameSize) ||
      !substitute_unix_home_dir(substituted, homed, kNameSize)) {
    pfa_cleanup(file);
    file->magic = VYN_FILE_MAGIC;
    reset_name(file);
    return PFA_E_INVALID_INPUT;
  }
  int answer = parse_to_pfa(file, -1, homed);
  if (answer != PFA_E_NO_ERROR) return answer;
  // Only a relative name that is not drive-relative is joined. Dir must be a valid handle with a
  // location, so a null dir leaves the name as parsed.
  if (!pfa_path_is_absolute(file) && !pfafs_loc_is_NT_drive_relative(file) &&
      pfa_is_valid(dir) && pfa_has_location(dir, nullptr)) {
    answer = pfa_concat_locations(dir, file, file);
    if (answer != PFA_E_NO_ERROR) {
      reset_name(file);
      return answer;
    }
  }
  // A name that was only a location stays a directory without asking the file system.
  if (file->object_type == PFA_TYPE_DIRECTORY && !pfa_has_component(file, PFA_COMP_BASE_NAME))
    return PFA_E_NO_ERROR;
  // pfa_to_standard_form_private accepts only a handle with type none, so the parsed type is
  // cleared first.
  file->object_type = PFA_TYPE_NONE;
  answer = pfa_to_standard_form_private(file, mode);
  if (answer != PFA_E_NO_ERROR) reset_name(file);
  return answer;
}

}  // namespace

int pfa_parse_to_vyn_file(VynFile* file, const char* name) {
  // The folder check asks the location, so an existing folder named without a trailing separator
  // becomes a directory.
  return parse_private(file, nullptr, name, -1);
}

int pfa_parse_to_vyn_file_in_dir(VynFile* file, const VynFile* dir, const char* name) {
  // This is the same as pfa_parse_to_vyn_file, but a relative name lands in dir's location.
  return parse_private(file, dir, name, -1);
}

int pfa_parse_to_vyn_file_as_named(VynFile* file, const char* name) {
  // Mode 0 takes the type from the extension alone and never asks whether the name is a folder.
  return parse_private(file, nullptr, name, 0);
}

int pfa_to_standard_form(VynFile* file) { return pfa_to_standard_form_private(file, -1); }

int pfa_to_standard_form_private(VynFile* file, int mode) {
  // This is valid only on a handle whose type is none, as parse_private leaves it.
  if (!pfa_is_valid(file) || file->object_type != PFA_TYPE_NONE) return PFA_E_NOT_VALID;
  int length = base_length(file);
  // A base starting with '.' or holding invalid characters is "unusual". Only types that allow
  // such characters keep their extension's type.
  bool unusual = (length > 0 && file->text[file->component[PFA_COMP_BASE_NAME][0]] == '.') ||
                 component_has_invalid_chars(file, PFA_COMP_BASE_NAME);
  int answer = pfa_put_extension_to_type(file, length, unusual ? 1 : 0);
  if (answer != PFA_E_NO_ERROR) return answer;
  // Only names on local locations may become directories here.
  if (pfa_is_local(file) != 1) return PFA_E_NO_ERROR;
  // PfaIsFolder must answer PFA_E_EXIST. Any other answer, errors included, keeps the type from
  // the extension.
  bool directory = mode == 1 || (mode == -1 && pfaloc_call_F(file, PfaIsFolder) == PFA_E_EXIST);
  if (directory) return pfa_put_obj_type(file, PFA_TYPE_DIRECTORY);
  return PFA_E_NO_ERROR;
}

// Callers that pass name_length 0 and unusual 0, as pfa_put_extension does, turn off both checks
// that would drop the type.
int pfa_put_extension_to_type(VynFile* file, int name_length, int unusual) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (!pfa_has_component(file, PFA_COMP_EXTENSION)) {
    file->object_type = PFA_TYPE_UNKNOWN;
    return PFA_E_NO_ERROR;
  }
  char extension[kNameSize];
  pfa_get_component(file, PFA_COMP_EXTENSION, extension, kNameSize);
  int type = extension_to_type(extension);
  // An extension unknown to the table becomes unknown. So does one of 4 or more characters that
  // maps to the no-extension type.
  if (type == OBJ_TYPE_NOT_FOUND ||
      (type == OBJ_TYPE_NO_EXTENSION && std::strlen(extension) >= 4))
    type = PFA_TYPE_UNKNOWN;
  if (!(file->flags & PFA_FLAG_GENERIC_NAME)) {
    if ((name_length >= 32 && name_length >= type_to_name_length(type)) ||
        (unusual && !type_to_weird_chars_OK(type))) {
      file->object_type = PFA_TYPE_UNKNOWN;
      return PFA_E_NO_ERROR;
    }
  }
  // An extension that maps to the directory type does not make a directory: the handle stays
  // unknown. Any other type first pulls a directory's last path element into its base name.
  if (type == PFA_TYPE_DIRECTORY) {
    type = PFA_TYPE_UNKNOWN;
  } else {
    move_dir_to_name(file, type);
  }
  file->object_type = static_cast<std::int16_t>(type);
  return PFA_E_NO_ERROR;
}

// The last element of a directory handle's path moves into the base name, and the path keeps what
// precedes it. It does nothing, with no error, when the handle is not a directory, already has a
// base name, or has no path. For a path "/a/b" where pfa_comp_last_delim_range gives 3..4, the
// path becomes "/a/" and the base "b". The object type is left to the caller.
int move_dir_to_name(VynFile* file, int type) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (file->object_type != PFA_TYPE_DIRECTORY || pfa_has_component(file, PFA_COMP_BASE_NAME))
    return PFA_E_NO_ERROR;
  int path = index_of(file, PfaPathIdx);
  if (path < 0 || !pfa_has_component(file, path)) return PFA_E_NO_ERROR;
  int start = 0, end = 0;
  if (!pfa_comp_last_delim_range(file, path, '/', &start, &end)) return PFA_E_NO_ERROR;
  // An element of 32 or more characters stays in the path when a concrete type is being set.
  if (end - start >= 32 && type != PFA_TYPE_UNKNOWN && type != PFA_TYPE_NONE)
    return PFA_E_NO_ERROR;
  char element[kNameSize];
  char prefix[kNameSize];
  int path_start = file->component[path][0];
  std::memcpy(element, file->text + start, static_cast<std::size_t>(end - start));
  element[end - start] = '\0';
  std::memcpy(prefix, file->text + path_start, static_cast<std::size_t>(start - path_start));
  prefix[start - path_start] = '\0';
  if (pfa_put_component_len(file, path, prefix, start - path_start, 0) ||
      pfa_put_component_len(file, PFA_COMP_BASE_NAME, element, end - start, 0))
    return PFA_E_INVALID_INPUT;
  return PFA_E_NO_ERROR;
}

// The wide name must convert exactly to narrow. It is then parsed through a temporary handle, and
// each part the caller asked for is copied out as wide text. Location and base name take kNameSize
// characters; extension takes 32 and is emptied when it does not fit. On a failed parse the
// outputs are not touched. The handle is freed on every path after its allocation.
int pfa_parse_to_components(const VynWchar* name, VynWchar* location, int* location_type,
                            VynWchar* base_name, VynWchar* extension, int* version) {
  if (!name) return PFA_E_INVALID_INPUT;
  char narrow[kNameSize];
  if (wstostr_exact(narrow, sizeof narrow, name)) return PFA_E_INVALID_INPUT;
  VynFile* file = nullptr;
  if (pfa_alloc_vyn_file(&file) != PFA_E_NO_ERROR) return PFA_E_NO_SPACE;
  int answer = pfa_parse_to_vyn_file(file, narrow);
  if (answer == PFA_E_NO_ERROR) {
    char text[kNameSize];
    int type = 0;
    if (location) {
      location[0] = 0;
      if (pfa_get_location(file, text, &type) == PFA_E_NO_ERROR)
        strtows_bounded(location, kNameSize, text);
    }
    // The location type is written even if reading the location string failed.
    if (location_type) *location_type = static_cast<int>(file->location_type);
    if (base_name) {
      pfa_get_component(file, PFA_COMP_BASE_NAME, text, kNameSize);
      strtows_bounded(base_name, kNameSize, text);
    }
    if (extension) {
      pfa_get_component(file, PFA_COMP_EXTENSION, text, kNameSize);
      if (strtows_bounded(extension, 32, text)) extension[0] = 0;
    }
    if (version) pfa_get_file_vers(file, PFA_RULE_AS_NAMED, version);
  }
  pfa_free_vyn_file(&file);
  return answer;
}

int pfa_no_mixed_case(const VynFile* file) {
  // Null and invalid handles ask for lowercase. Unknown and none allow mixed case, and other types
  // follow their table entry.
  if (!file) return 1;
  if (!pfa_is_valid(file)) return 1;
  if (file->object_type == PFA_TYPE_UNKNOWN || file->object_type == PFA_TYPE_NONE) return 0;
  return type_to_mixed_case_OK(file->object_type) ? 0 : 1;
}

int pfa_get_full_name(const VynFile* file, char* buffer) {
  return pfa_get_full_name_mixed_case(file, buffer, pfa_no_mixed_case(file));
}

int pfa_get_full_name_mixed_case(const VynFile* file, char* buffer, int lower) {
  if (!pfa_is_valid(file) || !buffer) return PFA_E_NOT_VALID;
  // The exact-case flag overrides whatever the caller asked.
  if (file->flags & PFA_FLAG_EXACT_CASE) lower = 0;
  int length = 0;
  // A directory with an empty location reads as ".\" plus its name parts, so the result is never
  // empty. A directory with no location gives ".\" alone, since its extension is skipped.
  if (location_string(file, PfaGetLocationString, buffer, &length) ||
      (file->object_type == PFA_TYPE_DIRECTORY && length == 0 &&
       appended(".\\", buffer, &length)) ||
      append_name(file, buffer, &length, lower != 0)) {
    buffer[0] = '\0';
    return PFA_E_ERROR;
  }
  return PFA_E_NO_ERROR;
}

// The neutral form uses '/' and lowercases every known type, regardless of the type's mixed-case
// rule or the exact-case flag. A handle of type none is refused with an empty buffer.
int pfa_get_neutral_name(const VynFile* file, char* buffer) {
  if (!pfa_is_valid(file) || !buffer) return PFA_E_NOT_VALID;
  if (file->object_type == PFA_TYPE_NONE) {
    buffer[0] = '\0';
    return PFA_E_NOT_VALID;
  }
  int length = 0;
  bool lower = file->object_type != PFA_TYPE_UNKNOWN;
  if (location_string(file, PfaGetNeutralLocation, buffer, &length) ||
      (file->object_type == PFA_TYPE_DIRECTORY && length == 0 &&
       appended("./", buffer, &length)) ||
      append_name(file, buffer, &length, lower)) {
    buffer[0] = '\0';
    return PFA_E_ERROR;
  }
  return PFA_E_NO_ERROR;
}

int pfa_get_file_name(const VynFile* file, int mask, char* buffer) {
  return pfa_get_file_name_mixed_case(file, mask, buffer, pfa_no_mixed_case(file));
}

// The name is built from a shallow copy with the parts not in mask cleared. The original is left
// untouched.
int pfa_get_file_name_mixed_case(const VynFile* file, int mask, char* buffer, int lower) {
  if (!pfa_is_valid(file) || !buffer) return PFA_E_NOT_VALID;
  buffer[0] = '\0';
  // Without the path bit and with no base name, the answer is the directory's last element, as
  // pfa_get_name gives it.
  if (!(mask & PFA_MASK_PATH) && !pfa_has_component(file, PFA_COMP_BASE_NAME))
    return pfa_get_name(file, buffer);
  VynFile copy;
  shallow_copy(file, &copy);
  int location_bits = mask & (PFA_MASK_HOST | PFA_MASK_DEVICE | PFA_MASK_PATH);
  // A standard file-system location clears host, device and path one by one. Other locations can
  // drop their whole location or keep all of it, and a partial mask is refused.
  if (copy.location_type == PFA_LOC_STD_FILESYSTEM) {
    static const int bits[3] = {PFA_MASK_HOST, PFA_MASK_DEVICE, PFA_MASK_PATH};
    static const int methods[3] = {PfaHostIdx, PfaDeviceIdx, PfaPathIdx};
    for (int i = 0; i < 3; ++i) {
      int c = index_of(&copy, methods[i]);
      if (c >= 0 && !(mask & bits[i])) pfa_put_component_len(&copy, c, "", 0, 0);
    }
  } else if (location_bits == 0) {
    for (int c = 0; c < 3; ++c) pfa_put_component_len(&copy, c, "", 0, 0);
  } else if (location_bits != (PFA_MASK_HOST | PFA_MASK_DEVICE | PFA_MASK_PATH)) {
    return PFA_E_INVALID_INPUT;
  }
  // Without the name bit the copy becomes a directory, so its extension is also skipped when the
  // name is built.
  if (!(mask & PFA_MASK_NAME)) {
    pfa_put_component_len(&copy, PFA_COMP_BASE_NAME, "", 0, 0);
    copy.object_type = PFA_TYPE_DIRECTORY;
  }
  if (!(mask & PFA_MASK_EXTENSION)) pfa_put_component_len(&copy, PFA_COMP_EXTENSION, "", 0, 0);
  if (!(mask & PFA_MASK_VERSION)) copy.version = 0;
  // The copy's name keeps the case rule of the original.
  if (file->flags & PFA_FLAG_EXACT_CASE) lower = 0;
  copy.flags &= ~PFA_FLAG_EXACT_CASE;
  return pfa_get_full_name_mixed_case(&copy, buffer, lower);
}

// The result lives in one static buffer that each call overwrites. Non-directories get null, and a
// failure gives an empty string. Since a directory has no base name, the answer is its last path
// element: "b" for "/a/b".
const char* pfa_extract_path_tail(const VynFile* file) {
  static char tail[kNameSize];
  if (!pfa_is_dir(file)) return nullptr;
  if (pfa_get_file_name(file, PFA_MASK_NAME | PFA_MASK_EXTENSION | PFA_MASK_VERSION, tail))
    tail[0] = '\0';
  return tail;
}

int pfa_get_name(const VynFile* file, char* buffer) {
  if (!pfa_is_valid(file) || !buffer) return PFA_E_NOT_VALID;
  buffer[0] = '\0';
  // For a non-directory the name is just the base name component.
  if (file->object_type != PFA_TYPE_DIRECTORY)
    return pfa_get_component(file, PFA_COMP_BASE_NAME, buffer, kNameSize);
  // Components are tried from index 2 down to 0, skipping empty ones and a lone "/" root. The
  // first one with a last '/'-delimited element supplies the name. If none does, the buffer stays
  // empty and the call still succeeds.
  for (int c = 2; c >= 0; --c) {
    int n = pfa_component_length(file, c);
    if (n == 0 || (n == 1 && file->text[file->component[c][0]] == '/')) continue;
    int start = 0, end = 0;
    if (!pfa_comp_last_delim_range(file, c, '/', &start, &end)) continue;
    std::memcpy(buffer, file->text + start, static_cast<std::size_t>(end - start));
    buffer[end - start] = '\0';
    return PFA_E_NO_ERROR;
  }
  return PFA_E_NO_ERROR;
}

int pfa_get_extension(const VynFile* file, char* buffer) {
  if (!pfa_is_valid(file) || !buffer) return PFA_E_NOT_VALID;
  buffer[0] = '\0';
  int n = pfa_component_length(file, PFA_COMP_EXTENSION);
  // For a known type, an extension of more than 4 characters that is also longer than the type's
  // own extension is refused.
  if (n > 4 && file->object_type != PFA_TYPE_UNKNOWN &&
      n > static_cast<int>(std::strlen(type_to_extension(file->object_type))))
    return PFA_E_NOT_VALID;
  return pfa_get_component(file, PFA_COMP_EXTENSION, buffer, 32);
}

namespace {

int get_location_low(const VynFile* file, int method, char* buffer, int* type) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  // The type is written before the buffer is checked, so a null buffer just queries the location
  // type.
  if (type) *type = static_cast<int>(file->location_type);
  if (!buffer) return PFA_E_NO_ERROR;
  int length = 0;
  return location_string(file, method, buffer, &length);
}

}  // namespace

int pfa_get_location(const VynFile* file, char* buffer, int* type) {
  return get_location_low(file, PfaGetLocationString, buffer, type);
}

int pfa_get_neutral_location(const VynFile* file, char* buffer, int* type) {
  return get_location_low(file, PfaGetNeutralLocation, buffer, type);
}

int pfa_path_is_absolute(const VynFile* file) {
  // A host makes the name absolute. So does a device, unless pfafs_loc_is_NT_drive_relative says
  // the name is drive-relative. Otherwise the path must start with '/'. With no path component at
  // all, the answer is 1.
  if (!pfa_is_valid(file) || file->location_type == PFA_LOC_NONE) return 0;
  int host = index_of(file, PfaHostIdx);
  if (host >= 0 && pfa_has_component(file, host)) return 1;
  int device = index_of(file, PfaDeviceIdx);
  if (device >= 0 && pfa_has_component(file, device))
    return pfafs_loc_is_NT_drive_relative(file) ? 0 : 1;
  int path = index_of(file, PfaPathIdx);
  if (path < 0) return 1;
  char first = 0;
  // An empty path makes pfa_component_first_char fail or leaves first at 0, so the answer is 0.
  return pfa_component_first_char(file, path, &first) == PFA_E_NO_ERROR && first == '/' ? 1 : 0;
}

namespace {

// The length of the part of a directory's neutral location that comes before its path
// (host, drive, share, and the '|' or '/' that ends them): the neutral location of a
// copy without the path.
int location_head_length(const VynFile* dir) {
  // On any failure this returns 0, so no part of the head is protected from "..".
  int path = index_of(dir, PfaPathIdx);
  VynFile head;
  shallow_copy(dir, &head);
  char text[kNameSize];
  int length = 0;
  if (path < 0) {
    return location_string(&head, PfaGetNeutralLocation, text, &length) ? 0 : length;
  }
  if (pfa_put_component_len(&head, path, "", 0, 0) ||
      location_string(&head, PfaGetNeutralLocation, text, &length))
    return 0;
  return length;
}

}  // namespace

// text is appended to dir's location, and the result is stored in out with dir's location type.
// out may be dir itself. A standard file-system directory without a path just copies its host and
// device, then puts text as the path.
int pfa_location_append(const VynFile* dir, VynFile* out, const char* text) {
  if (!pfa_is_valid(dir) || !pfa_is_valid(out)) return PFA_E_NOT_VALID;
  if (dir->object_type != PFA_TYPE_DIRECTORY || !text) return PFA_E_INVALID_INPUT;
  int type = static_cast<int>(dir->location_type);
  int path = index_of(dir, PfaPathIdx);
  if (dir->location_type == PFA_LOC_STD_FILESYSTEM && (path < 0 || !pfa_has_component(dir, path))) {
    char part[32];
    if (dir != out) {
      out->location_type = dir->location_type;
      if (pfa_get_device(dir, part) || pfa_put_device(out, part)) return PFA_E_INVALID_NAME;
      if (pfa_get_host(dir, part) || pfa_put_host(out, part)) return PFA_E_INVALID_NAME;
    }
    return pfa_put_path(out, text) ? PFA_E_INVALID_NAME : PFA_E_NO_ERROR;
  }
  char combined[2 * kNameSize];
  int length = 0;
  if (location_string(dir, PfaGetNeutralLocation, combined, &length)) return PFA_E_INVALID_NAME;
  // A directory whose neutral location is empty takes text as its whole location.
  if (length == 0) {
    if (std::strlen(text) >= static_cast<std::size_t>(kNameSize)) return PFA_E_INVALID_NAME;
    return pfa_put_location(out, text, type) ? PFA_E_INVALID_NAME : PFA_E_NO_ERROR;
  }
  // A trailing '|' is dropped and a '/' is ensured, so "a/b" and "../c" join as "a/b/../c".
  if (combined[length - 1] == '|') combined[--length] = '\0';
  if (length == 0 || combined[length - 1] != '/') combined[length++] = '/';
  std::size_t n = std::strlen(text);
  if (static_cast<std::size_t>(length) + n >= sizeof combined) return PFA_E_INVALID_NAME;
  std::memcpy(combined + length, text, n + 1);
  if (std::strncmp(text, "../", 3) == 0) {
    // A ".." never climbs into the host, drive or share that head holds: there is no
    // parent there.
    const int head = location_head_length(dir);
    // Each ".." element removes itself and the element before it. With head 0, "x/a/b/../c"
    // becomes "x/a/c": start walks back from the '/' before ".." to "b", and "c" is moved over
    // "b/../". Scanning then resumes at start.
    for (char* p = std::strstr(combined, ".."); p; p = std::strstr(p, "..")) {
      bool element = (p == combined || p[-1] == '/' || p[-1] == '|') &&
                     (p[2] == '/' || p[2] == '\0');
      if (!element || p == combined) {
        // A leading ".." of a relative location has nothing before it to remove.
        p += 2;
        continue;
      }
      char* after = p[2] == '/' ? p + 3 : p + 2;
      // The element before: from just after the '/' (or the bar after a drive) that
      // precedes it.
      char* slash = p - 1;
      char* start = slash;
      while (start > combined && start[-1] != '/' && start[-1] != '|') --start;
      // The element to remove lies inside the host, drive or share part.
      if (start < combined + head) return PFA_E_ROOT_DIR;
      // In "../.." chains, the element before is itself "..", so it is kept and the scan moves on.
      if (slash - start == 2 && start[0] == '.' && start[1] == '.') {
        p += 2;
        continue;
      }
      // In "a/../c" the front element goes with its "..", leaving "c".
      if (start == combined) {
        // No '/' before that element: the whole front goes.
        std::memmove(combined, after, std::strlen(after) + 1);
        p = combined;
        continue;
      }
      // An element that starts right after the first character, as "b" in "/b/..", is not removed:
      // the call returns PFA_E_ROOT_DIR.
      if (start - 1 == combined) return PFA_E_ROOT_DIR;
      std::memmove(start, after, std::strlen(after) + 1);
      p = start;
    }
  }
  // combined holds twice the handle's size for the work, but the result must fit the handle.
  if (std::strlen(combined) >= static_cast<std::size_t>(kNameSize)) return PFA_E_INVALID_NAME;
  return pfa_put_location(out, combined, type) ? PFA_E_INVALID_NAME : PFA_E_NO_ERROR;
}

// file's own neutral location is appended to dir's, and the result goes back into file. An
// absolute file is refused unless it is dir itself.
int concat_pfa_paths(const VynFile* dir, VynFile* file) {
  if (!pfa_is_valid(dir) || !pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (!pfa_has_location(dir, nullptr)) return PFA_E_INVALID_NAME;
  if (dir != file && pfa_path_is_absolute(file)) return PFA_E_ROOT_DIR;
  char relative[kNameSize];
  int length = 0;
  if (location_string(file, PfaGetNeutralLocation, relative, &length)) return PFA_E_INVALID_NAME;
  return pfa_location_append(dir, file, relative);
}

int pfa_build_path(const VynFile* dir, const VynFile* relative, VynFile* out) {
  // Both inputs must be directories. relative is copied into out first, unless it is out.
  if (!pfa_is_dir(dir) || !pfa_is_dir(relative) || !pfa_is_valid(out)) return PFA_E_NOT_VALID;
  if (relative != out) {
    int answer = pfa_copy_vyn_file(relative, out);
    if (answer != PFA_E_NO_ERROR) return answer;
  }
  return concat_pfa_paths(dir, out);
}

int pfa_concat_locations(const VynFile* dir, const VynFile* name, VynFile* out) {
  if (!pfa_is_valid(dir) || !pfa_is_valid(name) || !pfa_is_valid(out)) return PFA_E_NOT_VALID;
  // A dir with empty text counts as "no directory". out then becomes a plain copy of name, as does
  // any absolute name.
  if (dir->text[0] != '\0' && dir->object_type != PFA_TYPE_DIRECTORY) return PFA_E_NOT_VALID;
  if (name != out) {
    int answer = pfa_copy_vyn_file(name, out);
    if (answer != PFA_E_NO_ERROR) return answer;
  }
  if (dir->text[0] == '\0' || pfa_path_is_absolute(out)) return PFA_E_NO_ERROR;
  return concat_pfa_paths(dir, out);
}

// The base name is set first, and then the type may drop to unknown by the same length and
// character checks as parsing. A type is never raised here.
int pfa_put_name(VynFile* file, const char* text) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (!text) return PFA_E_INVALID_INPUT;
  int length = static_cast<int>(std::strlen(text));
  int answer = pfa_put_component(file, PFA_COMP_BASE_NAME, text);
  if (answer != PFA_E_NO_ERROR) return answer;
  if (!(file->flags & PFA_FLAG_GENERIC_NAME) &&
      ((length >= 32 && length >= type_to_name_length(file->object_type)) ||
       (!type_to_weird_chars_OK(file->object_type) && has_invalid_chars(text, length))))
    file->object_type = PFA_TYPE_UNKNOWN;
  return PFA_E_NO_ERROR;
}

int pfa_put_extension(VynFile* file, const char* text) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  // A null extension is the same as an empty one. The type is then derived again with the length
  // and character checks off.
  int answer = pfa_put_component(file, PFA_COMP_EXTENSION, text ? text : "");
  if (answer != PFA_E_NO_ERROR) return answer;
  return pfa_put_extension_to_type(file, 0, 0);
}

// This lowercases the type's extension and runs without data management.
int pfa_put_obj_type(VynFile* file, int type) { return pfa_put_obj_type_lower(file, type, 1); }

int pfa_put_obj_type_lower(VynFile* file, int type, int lower) {
  return pfa_put_obj_type_stat(file, type, lower, 0);
}

// Data management keeps the extension's case and also takes -1 as "unknown".
int pfa_put_obj_type_pdm(VynFile* file, int type) { return pfa_put_obj_type_stat(file, type, 0, 1); }

int pfa_put_obj_type_stat(VynFile* file, int type, int lower, int data_management) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  // Types must fit the int16 field. Setting the type a handle already has changes nothing.
  if (type < INT16_MIN || type > INT16_MAX) return PFA_E_INVALID_INPUT;
  if (file->object_type == type) return PFA_E_NO_ERROR;
  if (type == PFA_TYPE_UNKNOWN || (data_management && type == -1)) {
    file->object_type = PFA_TYPE_UNKNOWN;
    return PFA_E_NO_ERROR;
  }
  // Type none is taken as is only from unknown. From any other type it goes through the extension
  // steps below.
  if (type == PFA_TYPE_NONE && file->object_type == PFA_TYPE_UNKNOWN) {
    file->object_type = PFA_TYPE_NONE;
    return PFA_E_NO_ERROR;
  }
  // Becoming a directory moves any name, extension and version into the location. For
  // "dir/report.txt" the location becomes "dir/report.txt" and the base name empty. The name is
  // read before its components are cleared.
  if (type == PFA_TYPE_DIRECTORY) {
    char name[kNameSize];
    if (pfa_has_component(file, PFA_COMP_BASE_NAME) || pfa_has_component(file, PFA_COMP_EXTENSION) ||
        file->version != 0) {
      if (pfa_get_file_name(file, PFA_MASK_NAME | PFA_MASK_EXTENSION | PFA_MASK_VERSION, name))
        return PFA_E_INVALID_NAME;
    } else {
      name[0] = '\0';
    }
    pfa_put_component_len(file, PFA_COMP_EXTENSION, "", 0, 1);
    pfa_put_component_len(file, PFA_COMP_BASE_NAME, "", 0, 1);
    file->version = 0;
    // The type is set before pfa_location_append, which accepts only a directory.
    file->object_type = PFA_TYPE_DIRECTORY;
    if (name[0]) {
      int answer = pfa_location_append(file, file, name);
      if (answer != PFA_E_NO_ERROR) return answer;
    }
    // The directory type's extension is never part of a directory's name: a path that
    // leaves no room for it is a whole directory name all the same.
    const char* extension = type_to_extension(PFA_TYPE_DIRECTORY);
    pfa_put_component_len(file, PFA_COMP_EXTENSION, extension,
                          static_cast<int>(std::strlen(extension)), 0);
    return PFA_E_NO_ERROR;
  }
  // For other types, a directory without a base name first has its last path element moved into
  // the base name.
  move_dir_to_name(file, type);
  char extension[sizeof(VynObjectType::extension)];
  std::strcpy(extension, type_to_extension(type));
  if (lower) convert_to_lower(extension, extension);
  // A type with no extension is refused. The one exception is setting none on a directory without
  // data management, which clears the extension.
  if (!extension[0] &&
      !(!data_management && type == PFA_TYPE_NONE && file->object_type == PFA_TYPE_DIRECTORY))
    return PFA_E_INVALID_INPUT;
  int answer = pfa_put_component_len(file, PFA_COMP_EXTENSION, extension,
                                     static_cast<int>(std::strlen(extension)), 1);
  if (answer != PFA_E_NO_ERROR) return answer;
  // The type changes only after its extension was stored.
  file->object_type = static_cast<std::int16_t>(type);
  return PFA_E_NO_ERROR;
}

// All three location components are cleared before text is parsed. A null offset means the whole
// text is location.
int pfa_put_location(VynFile* file, const char* text, int type) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  if (!text) return PFA_E_INVALID_INPUT;
  for (int c = 0; c < 3; ++c) {
    if (pfa_put_component_len(file, c, "", 0, 0)) return PFA_E_INVALID_INPUT;
  }
  return pfa_parse_location(file, text, nullptr, type);
}

int pfa_copy_name_ext_vers(const VynFile* from, VynFile* to, int rule) {
  if (!pfa_is_valid(from) || !pfa_is_valid(to)) return PFA_E_NOT_VALID;
  if (pfa_copy_component(from, to, PFA_COMP_BASE_NAME) ||
      pfa_copy_component(from, to, PFA_COMP_EXTENSION))
    return PFA_E_INVALID_NAME;
  to->object_type = from->object_type;
  // As-named keeps the version unchanged. Any other rule asks pfa_get_file_vers of the target
  // handle, after its name and extension were replaced, and stores that version.
  if (rule == PFA_RULE_AS_NAMED) {
    to->version = from->version;
    return PFA_E_NO_ERROR;
  }
  int version = 0;
  int answer = pfa_get_file_vers(to, rule, &version);
  if (answer != PFA_E_NO_ERROR) return answer;
  return pfa_put_version(to, version);
}

namespace {

// A record's field and a handle's component cross only in an exact form, one that
// converts back: false (out empty) otherwise.
bool to_wide(const char* text, VynWchar* out, std::size_t capacity) {
  return strtows_exact(out, capacity, text) == 0;
}

bool to_narrow(const VynWchar* text, char* out, std::size_t capacity) {
  return wstostr_exact(out, capacity, text) == 0;
}

}  // namespace

// A handle is turned into a record of wide fields. The record is zeroed first, so a failure leaves
// the fields not yet reached empty. Each conversion is limited to its field's size in wide
// characters: 80, 20, 260, 80 and 10. A standard file-system location fills host, device and path
// separately. Other locations put the whole location string in path.
int pfa_to_vyn_obj_info(const VynFile* file, VynObjInfo* info) {
  if (!pfa_is_valid(file) || !info) return PFA_E_NOT_VALID;
  std::memset(info, 0, sizeof *info);
  char text[kNameSize];
  if (file->location_type == PFA_LOC_STD_FILESYSTEM) {
    int answer = pfa_get_host(file, text);
    if (answer != PFA_E_NO_ERROR) return answer;
    if (!to_wide(text, info->host, 80)) return PFA_E_INVALID_NAME;
    if ((answer = pfa_get_device(file, text)) != PFA_E_NO_ERROR) return answer;
    if (!to_wide(text, info->device, 20)) return PFA_E_INVALID_NAME;
    if ((answer = pfa_get_path(file, text)) != PFA_E_NO_ERROR) return answer;
    if (!to_wide(text, info->path, 260)) return PFA_E_INVALID_NAME;
  } else {
    int answer = pfa_get_location(file, text, nullptr);
    if (answer != PFA_E_NO_ERROR) return answer;
    if (!to_wide(text, info->path, 260)) return PFA_E_INVALID_NAME;
  }
  pfa_get_component(file, PFA_COMP_BASE_NAME, text, kNameSize);
  if (!to_wide(text, info->name, 80)) return PFA_E_INVALID_NAME;
  pfa_get_component(file, PFA_COMP_EXTENSION, text, kNameSize);
  if (!to_wide(text, info->extension, 10)) return PFA_E_INVALID_NAME;
  int version = 0;
  // The version is read by the as-named rule, so it is the one the name carries.
  pfa_get_file_vers(const_cast<VynFile*>(file), PFA_RULE_AS_NAMED, &version);
  info->version = version;
  return PFA_E_NO_ERROR;
}

// A record is turned back into a handle. A non-empty host or device sets host, device and path one
// by one. Otherwise the path is parsed as a whole location with type -1. The name is set before
// the extension, so the name check uses the old type. pfa_put_extension then derives the type
// again.
int vyn_obj_info_to_pfa(const VynObjInfo* info, VynFile* file) {
  if (!pfa_is_valid(file) || !info) return PFA_E_NOT_VALID;
  char text[kNameSize];
  char host[kNameSize];
  char device[kNameSize];
  // Fields that a caller filled to the end are not trusted to be terminated.
  VynObjInfo copy = *info;
  // The last element of each field is forced to 0; the indices are the field sizes minus one,
  // matching the limits in pfa_to_vyn_obj_info.
  copy.name[79] = copy.extension[9] = copy.path[259] = copy.device[19] = copy.host[79] = 0;
  if (!to_narrow(copy.host, host, sizeof host) || !to_narrow(copy.device, device, sizeof device) ||
      !to_narrow(copy.path, text, sizeof text))
    return PFA_E_INVALID_NAME;
  int answer;
  if (host[0] || device[0]) {
    if ((answer = pfa_put_host(file, host)) || (answer = pfa_put_device(file, device)) ||
        (answer = pfa_put_path(file, text)))
      return answer;
  } else if ((answer = pfa_put_location(file, text, -1)) != PFA_E_NO_ERROR) {
    return answer;
  }
  if (!to_narrow(copy.name, text, sizeof text)) return PFA_E_INVALID_NAME;
  if ((answer = pfa_put_name(file, text)) != PFA_E_NO_ERROR) return answer;
  if (!to_narrow(copy.extension, text, sizeof text)) return PFA_E_INVALID_NAME;
  if ((answer = pfa_put_extension(file, text)) != PFA_E_NO_ERROR) return answer;
  return pfa_put_version(file, copy.version);
}

// The layer's own printf reads %ws, which the C library's format check does not know.
int print_wide_info(const char* name, const char* format, ...) {
  // The variable arguments are passed on as a va_list to the layer's own printer.
  std::va_list args;
  va_start(args, format);
  int result = dbg_print_info_va(name, format, args);
  va_end(args);
  return result;
}

int pfaloc_supports_ugc_tag_hints(const VynFile* file) {
  // The answer is whatever pfaloc_supports_method returns for the tag-hint method.
  return pfaloc_supports_method(file, PfaLocUgcTagHint);
}

int pfaloc_put_ugc_tag_hints(VynFile* file, int count, const VynWchar* const* tags) {
  if (!pfa_is_valid(file)) return PFA_E_NOT_VALID;
  // Null tags are refused even when count is 0.
  if (count < 0 || !tags) return PFA_E_INVALID_INPUT;
  // The tags are logged only in run mode 2000, one line for the count and then one per tag.
  if (is_run_mode(2000)) {
    dbg_print_info("pfaloc_put_ugc_tag_hints", "Asking for %d tags", count);
    for (int i = 0; i < count; ++i)
      print_wide_info("pfaloc_put_ugc_tag_hints", "Asking for %ws", tags[i]);
  }
  // The location's answer is not checked: once the inputs pass, the call reports no error.
  pfaloc_call_FIP(file, PfaLocUgcTagHint, count, const_cast<VynWchar**>(tags));
  return PFA_E_NO_ERROR;
}

}  // namespace vek
