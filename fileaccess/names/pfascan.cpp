/*
 * Lists a directory through the location's read-next hook, filtering each name against
 * comma-separated glob patterns and a version. The records are kept in file-scope state that the
 * next scan frees. string_to_Pfa_Scan_Filter (or its wide form) builds the filter,
 * scandir_file_filter applies it per entry through pfautl_check_file, and pfautl_update_entry
 * completes each record taken. After a complete read, pfautl_comp_name and
 * pfautl_comp_highest_vers sort and merge the records. A second path offers each entry's version
 * of one name to a callback: pfa_get_file_vers_low resolves the highest or next version from it,
 * and pfa_get_versions collects every version.
 */
#include "fileaccess/names/pfascan.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include <cstring>

#include "fileaccess/core/objtype.h"
#include "fileaccess/core/pfacomp.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfadircache.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/core/pfaops.h"
#include "fileaccess/names/ntver.h"
#include "fileaccess/names/pfascan_testing.h"
#include "runtime/diag/console.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/clump.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "runtime/algo/sort.h"
#include "runtime/system/appinfo.h"
#include "runtime/system/sysinfo.h"
#include "runtime/text/glob.h"
#include "runtime/text/strmake.h"
#include "runtime/text/strutil.h"
#include "runtime/text/wide.h"

namespace vek {

namespace {

// Each pattern fills a fixed 32-byte slot, so a piece of 32 or more characters is refused rather
// than cut short.
constexpr int kPatternSize = 32;
// A whole filter text must be shorter than this; a longer one leaves the filter refusing every
// file.
constexpr int kFilterTextSize = 1024;

// The previous scan's records and the pool they come from.
VynFile** dir_contents;
// Number of records in dir_contents; it rises with each append and is reset whenever the records
// are freed.
int total;
// -1 means no pool yet; new_record checks the pool behind this index on every call and makes a new
// one when it no longer fits.
int scan_pool = -1;

// What the directory reading hands the filter, and whether the entry it last offered is
// a directory.
struct ScanData {
  Pfa_Scan_Filter* filter;
  int flags;
  // Written by the hook for each entry it is offered, so after a read that takes an entry it
  // describes that entry.
  int is_directory;
};

// The base name and version of an entry's name: a trailing ".N" with N a version.
int split_version(const char* name, char* base) {
  // The caller checks that name is under 260 bytes before passing a 260-byte base.
  std::strcpy(base, name);
  char* dot = std::strrchr(base, '.');
  // Without a valid suffix, base keeps the whole name and the version is 0; for "box.prt.3", when
  // is_vers_string accepts "3", base becomes "box.prt" and 3 is returned.
  if (!dot || !is_vers_string(dot + 1)) return 0;
  int version = std::atoi(dot + 1);
  *dot = '\0';
  return version;
}

// Whether typed patterns may match base: its last extension names an object type that
// takes such a name.
bool typed_may_match(const char* base, int whole_length, int flags) {
  const char* dot = std::strrchr(base, '.');
  if (!dot) return false;
  int type = extension_to_type(dot + 1);
  // An extension that extension_to_type answers with -2 never admits typed patterns.
  if (type == -2) return false;
  // A base with a dot before its last one needs a type that accepts such characters.
  if (std::strchr(base, '.') != dot && !type_to_weird_chars_OK(type)) return false;
  // Long names are refused when they reach both 40 and the type's name length, except types 1 and
  // 2 in an instance scan.
  if (whole_length >= 40 && whole_length >= type_to_name_length(type) &&
      !((flags & PFA_SCAN_INSTANCES) && (type == 1 || type == 2)))
    return false;
  return true;
}

}  // namespace

int pfautl_check_file(const char* name, int is_directory, Pfa_Scan_Filter* filter, int flags) {
  // Directories skip the pattern and version tests entirely; only the flag decides.
  if (is_directory) return (flags & PFA_SCAN_DIRS) != 0 ? 1 : 0;
  if (!(flags & PFA_SCAN_FILES)) return 0;
  if (!filter) return 1;
  // Over-long names are refused before they are copied into the fixed buffers below.
  if (!name || std::strlen(name) >= 260) return 0;
  char base[260];
  int version = split_version(name, base);
  // A refused filter text is checked only after the split, and both end in 0 for the name.
  if (filter->count < 0) return 0;  // a refused filter text matches nothing
  if (filter->count > 0) {
    // The length passed is that of the full name, version suffix included, not of base.
    bool typed_ok = typed_may_match(base, static_cast<int>(std::strlen(name)), flags);
    char upper[260];
    vyn_cnvrt_to_upper(base, upper);
    bool matched = false;
    for (int i = 0; i < filter->count && !matched; ++i) {
      // A typed pattern is skipped when the name's extension rules it out, and the remaining
      // patterns are still tried.
      if (filter->typed[i] && !typed_ok) continue;
      // Trying the upper-case copy as well lets an upper-case pattern such as "*.PRT" match
      // "a.prt".
      matched = vyn_glob_match_ascii(filter->patterns[i], base, 0) ||
                vyn_glob_match_ascii(filter->patterns[i], upper, 0);
    }
    if (!matched) return 0;
  }
  // With no patterns every file reaches here; unless any_version is set, filter version 0 passes
  // only names without a version suffix.
  return filter->any_version || version == filter->version ? 1 : 0;
}

namespace {

// The hook of the directory reading: 0 takes the entry.
int scandir_file_filter(const char* name, void* data, int is_directory) {
  auto* scan = static_cast<ScanData*>(data);
  scan->is_directory = is_directory;
  // The reading takes an entry on 0, so the check's 1 is inverted.
  return pfautl_check_file(name, is_directory, scan->filter, scan->flags) ? 0 : 1;
}

VynFile* new_record() {
  const ClumpEntry* pool = clump_entry(scan_pool);
  // A missing clump entry, or one of another size or name, shows the pool index is stale (after a
  // memory reset, for one), and a fresh pool replaces it.
  if (!pool || pool->size != sizeof(VynFile) || std::strcmp(pool->name, "pfa_scandir") != 0)
    scan_pool = create_mem_pool("pfa_scandir", sizeof(VynFile));
  // When no pool could be made the record cannot be allocated and the caller sees null.
  auto* file = static_cast<VynFile*>(scan_pool >= 0 ? getmem_pool(scan_pool) : nullptr);
  if (!file) return nullptr;
  // Zeroing first means every field not set below starts at zero.
  std::memset(file, 0, sizeof *file);
  file->magic = VYN_FILE_MAGIC;
  file->object_type = PFA_TYPE_NONE;
  file->location_type = PFA_LOC_STD_FILESYSTEM;
  return file;
}

void free_record(VynFile* file) {
  // Only in run mode 9998 is the release traced and checked.
  if (is_run_mode(9998)) {
    dbg_print_info("pfa_scandir", "Freeing pfa at: %lx\n",
                   static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(file)));
    pfa_mem_debug(file, 0);
  }
  // The record's own resources go first, then its pool memory.
  pfa_cleanup(file);
  rlsmem(file);
}

void free_previous_scan() {
  // Each record is released, but the array itself is only shrunk to zero so later scans can reuse
  // it.
  for (int i = 0; i < total; ++i) free_record(dir_contents[i]);
  total = 0;
  if (dir_contents) xar_resize(&dir_contents, 0);
}

// A valid name part: converted to wide text and free of characters names may not hold.
bool valid_part(const char* begin, const char* end) {
  char part[64];
  VynWchar wide[64];
  std::size_t n = static_cast<std::size_t>(end - begin);
  // Empty parts and parts of 64 or more bytes are refused before the copy.
  if (n == 0 || n >= sizeof part) return false;
  std::memcpy(part, begin, n);
  part[n] = '\0';
  // strtows_bounded must report 0, and invalid_string must then find nothing in the wide text.
  return strtows_bounded(wide, 64, part) == 0 && !invalid_string(wide);
}

// A family instance "generic<instance>.prt": '<' before position 32, '>' last, less than
// 34 apart, both parts valid names, the extension PRT or ASM.
bool is_instance_name(const VynFile* entry) {
  char name[260], extension[8];
  // The name formed with mask 8 is the one tested for the angle brackets.
  if (pfa_get_file_name(entry, 8, name) != PFA_E_NO_ERROR) return false;
  const char* open = std::strchr(name, '<');
  std::size_t n = std::strlen(name);
  // For "bolt<m6>", open is at 4 and close at 7: 4 is under 32 and 3 under 34, and the parts
  // "bolt" and "m6" are checked next.
  if (!open || n == 0 || name[n - 1] != '>') return false;
  const char* close = name + n - 1;
  if (open - name >= 32 || close - open >= 34) return false;
  if (!valid_part(name, open) || !valid_part(open + 1, close)) return false;
  // The extension must have a component length of exactly 3 and read back, and then be PRT or ASM
  // in any case.
  if (pfa_component_length(entry, 4) != 3 || pfa_get_extension(entry, extension) != PFA_E_NO_ERROR)
    return false;
  return strcasecmp(extension, "PRT") == 0 || strcasecmp(extension, "ASM") == 0;
}

}  // namespace

// An entry as read: an instance name is marked generic and typed from its extension; a
// directory's name becomes its last path element, a file takes its type from its
// extension; full names keep the case read.
void pfautl_update_entry(VynFile* entry, const VynFile* dir, int is_directory, int instances) {
  // Only files in an instance scan are tested for the instance form.
  if (instances && !is_directory && is_instance_name(entry)) {
    pfa_set_generic_in_name(entry, 1);
    char name[260];
    pfa_get_file_name(entry, 8, name);
    // The type is taken from the extension using the length of the mask-8 name.
    pfa_put_extension_to_type(entry, static_cast<int>(std::strlen(name)), 1);
  }
  // A relative entry inherits dir's location before any standard-form conversion uses it.
  if (!pfa_path_is_absolute(entry)) pfa_copy_location(dir, entry);
  // A file marked generic keeps its type and form; all other entries are reset to no type and
  // converted.
  if (!pfa_is_generic_in_name(entry) || is_directory) {
    entry->object_type = PFA_TYPE_NONE;
    pfa_to_standard_form_private(entry, is_directory ? 1 : 0);
  }
  entry->flags |= PFA_FLAG_EXACT_CASE;
}

namespace {

// The name text compared: name, '.' and extension, lower-cased unless the type keeps
// mixed case.
void compare_text(const VynFile* file, char* out) {
  // out needs room for 260 bytes; the callers pass 300.
  int n = 0;
  out[0] = '\0';
  pfa_append_component(file, 3, out, &n, 260);
  // The dot is added only for a non-empty extension, so "a" compares equal to a name with an empty
  // extension.
  if (pfa_component_length(file, 4) > 0) {
    pfa_strcat(".", out, &n);
    pfa_append_component(file, 4, out, &n, 260);
  }
  // Only ASCII A–Z are lowered, and only for types that do not keep mixed case.
  if (pfa_no_mixed_case(file)) {
    for (char* p = out; *p; ++p) {
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
  }
}

// Adapter letting sort_pointers order records by name and then version.
int compare_pointers(const void* a, const void* b) {
  return pfautl_comp_all_versions(static_cast<const VynFile*>(a), static_cast<const VynFile*>(b));
}

struct VersionSearch {
  // The length of name; entries are compared on this prefix and the rest is read as a version.
  int length;
  const char* name;
  PfaVersionCallback callback;
  void* data;
};

// What an entry is to the name: PFA_VERS_OTHER_NAME not it, 0 the name alone, N the
// name's version N.
int version_after(const char* rest) {
  if (!*rest) return 0;
  // For name "a.prt", "a.prt.7" gives 7 when "7" is a version string, while "a.prtx" gives
  // PFA_VERS_OTHER_NAME.
  if (*rest != '.' || !is_vers_string(rest + 1)) return PFA_VERS_OTHER_NAME;
  return std::atoi(rest + 1);
}

int vers_filter(const char* entry, void* data, int is_directory) {
  auto* search = static_cast<VersionSearch*>(data);
  // A directory is never a version of a file, whatever its name.
  if (is_directory) return 1;
  int exact = PFA_VERS_OTHER_NAME, other = PFA_VERS_OTHER_NAME;
  // The case-insensitive test runs only when the exact one fails, so at most one of the two
  // reports a version.
  if (std::strncmp(entry, search->name, static_cast<std::size_t>(search->length)) == 0)
    exact = version_after(entry + search->length);
  else if (strncasecmp(entry, search->name, static_cast<std::size_t>(search->length)) == 0)
    other = version_after(entry + search->length);
  // The callback is called for every file entry, including those that are not the name, with both
  // values PFA_VERS_OTHER_NAME then.
  search->callback(exact, other, search->data);
  // Refusing every entry keeps the reading going until the directory is exhausted.
  return 1;
}

}  // namespace

int string_to_Pfa_Scan_Filter(const char* text, int any_version, int version,
                              Pfa_Scan_Filter* filter) {
  if (!filter) return PFA_E_INVALID_INPUT;
  // Every field is set before any return, so pfa_clean_scan_filter may follow whatever this
  // returns.
  filter->patterns = nullptr;
  filter->typed = nullptr;
  filter->count = 0;
  filter->any_version = any_version;
  filter->version = version;
  // These texts leave count 0, which passes every file name.
  if (!text || !text[0] || std::strcmp(text, "*") == 0 || std::strcmp(text, "Select Dir") == 0)
    return PFA_E_NO_ERROR;
  if (std::strlen(text) >= kFilterTextSize) {
    // count -1 makes pfautl_check_file refuse every file.
    filter->count = -1;
    return PFA_E_INVALID_INPUT;
  }
  char copy[kFilterTextSize + 1];
  std::strcpy(copy, text);
  // Pieces are split at commas and empty ones are skipped: "*.prt,,*.asm" gives two patterns.
  for (char* piece = copy; *piece;) {
    char* comma = std::strchr(piece, ',');
    if (comma) *comma = '\0';
    if (*piece) {
      if (std::strlen(piece) >= kPatternSize) {
        // A refused piece discards the patterns already added, and the filter then refuses
        // everything.
        pfa_clean_scan_filter(filter);
        filter->count = -1;
        return PFA_E_INVALID_INPUT;
      }
      char pattern[kPatternSize] = {};
      std::strcpy(pattern, piece);
      int typed = 0;
      // A pattern is typed when the text after its first dot, less one trailing '*', maps to a
      // type other than -1 or -2; "*.pr*" tests "pr".
      if (const char* dot = std::strchr(pattern, '.')) {
        char extension[kPatternSize];
        std::strcpy(extension, dot + 1);
        std::size_t n = std::strlen(extension);
        if (n && extension[n - 1] == '*') extension[n - 1] = '\0';
        int type = extension_to_type(extension);
        typed = type != -1 && type != -2;
      }
      // The arrays are created with the first pattern, so a filter with count 0 owns none.
      if (!filter->patterns) {
        filter->patterns = static_cast<char(*)[kPatternSize]>(xar_alloc(0, kPatternSize, 4));
        filter->typed = static_cast<int*>(xar_alloc(0, sizeof(int), 4));
      }
      xar_append(&filter->patterns, 1, pattern);
      xar_append(&filter->typed, 1, &typed);
      ++filter->count;
    }
    if (!comma) break;
    piece = comma + 1;
  }
  return PFA_E_NO_ERROR;
}

int wstring_to_Pfa_Scan_FIlter(const VynWchar* text, int any_version, int version,
                               Pfa_Scan_Filter* filter) {
  // Only an exact narrow form: '?' for a character would match any character.
  char narrow[kFilterTextSize];
  // A nonzero answer from wstostr_exact means the text has no exact narrow form.
  if (text && wstostr_exact(narrow, sizeof narrow, text)) {
    // The filter is reset first and then marked refusing, so callers clean and use it as after any
    // other refusal.
    string_to_Pfa_Scan_Filter(nullptr, any_version, version, filter);
    if (filter) filter->count = -1;
    return PFA_E_INVALID_INPUT;
  }
  return string_to_Pfa_Scan_Filter(text ? narrow : nullptr, any_version, version, filter);
}

void pfa_clean_scan_filter(Pfa_Scan_Filter* filter) {
  if (!filter) return;
  xar_free(&filter->patterns);
  xar_free(&filter->typed);
  // After cleaning, count is 0, which passes every name.
  filter->count = 0;
}

int pfautl_comp_name(const VynFile* a, const VynFile* b) {
  bool a_dir = a->object_type == PFA_TYPE_DIRECTORY, b_dir = b->object_type == PFA_TYPE_DIRECTORY;
  // Files sort before directories whatever their names.
  if (a_dir != b_dir) return a_dir ? 1 : -1;
  char x[300], y[300];
  compare_text(a, x);
  compare_text(b, y);
  const auto* p = reinterpret_cast<const unsigned char*>(x);
  const auto* q = reinterpret_cast<const unsigned char*>(y);
  while (*p && *p == *q) ++p, ++q;
  return *p - *q;
}

int pfautl_comp_all_versions(const VynFile* a, const VynFile* b) {
  int c = pfautl_comp_name(a, b);
  if (c) return c;
  if (a->version != b->version) return a->version < b->version ? -1 : 1;
  // Equal name and version is logged as a duplicate and ranks equal.
  dbg_print_info("pfautl_comp_all_versions", "duplicates in file list!");
  return 0;
}

int pfautl_comp_highest_vers(VynFile* kept, VynFile* offered) {
  int c = pfautl_comp_name(kept, offered);
  if (c) return c;
  // Both are directories by now, since the name comparison already separates files from
  // directories; directories are never merged.
  if (offered->object_type == PFA_TYPE_DIRECTORY) return -1;
  // Kept version 2 with offered version 5 leaves the kept record at 5.
  if (offered->version > kept->version) kept->version = offered->version;
  return 0;
}

void sort_pfa_ptrs(VynFile** list, int count) {
  // Lists of fewer than two records are left as they are.
  if (list && count > 1) sort_pointers(count, compare_pointers, reinterpret_cast<void**>(list));
}

int pfa_scandir_low(VynFile* dir, int flags, Pfa_Scan_Filter* filter, void* subset, int* count,
                    VynFile*** list) {
  // Both outputs are cleared before opening, so every later failure leaves an empty list.
  if (!count || !list) return PFA_E_INVALID_INPUT;
  *count = 0;
  *list = nullptr;
  if (pfa_open_dir_subset(dir, nullptr, subset, (flags & PFA_SCAN_INSTANCES) ? 1 : 0) !=
      PFA_E_NO_ERROR)
    return PFA_E_CANT_OPEN;
  // A location that indexes its instances names them itself.
  bool instances = (flags & PFA_SCAN_INSTANCES) != 0 && pfaloc_uses_instance_index(dir) != 1;
  // Clearing the flag also turns off the instance exception in typed_may_match for this scan.
  if (!instances) flags &= ~PFA_SCAN_INSTANCES;
  // Freeing here invalidates any list returned by an earlier scan.
  free_previous_scan();
  if (!dir_contents) dir_contents = static_cast<VynFile**>(xar_alloc(0, sizeof(VynFile*), 16));
  ScanData data{filter, flags, 0};
  // Merging happens only for any_version exactly 1; other nonzero values pass every version
  // without merging.
  bool merge = filter && filter->any_version == 1;
  int read = PFA_E_NO_ERROR;
  for (;;) {
    // A fresh record each pass; the read fills it with the next entry the hook takes.
    VynFile* entry = new_record();
    if (!entry) {
      read = PFA_E_OUT_OF_MEMORY;
      break;
    }
    read = pfaloc_call_FLPPPI(dir, PfaDirReadNext, entry,
                              reinterpret_cast<void*>(&scandir_file_filter), &data, 1);
    if (read != PFA_E_NO_ERROR) {
      // The record not filled on the final pass is released directly; it was never counted.
      pfa_cleanup(entry);
      rlsmem(entry);
      break;
    }
    // is_directory comes from the hook's last call, which was for this entry.
    pfautl_update_entry(entry, dir, data.is_directory, instances ? 1 : 0);
    xar_append(&dir_contents, 1, &entry);
    ++total;
    if (is_run_mode(9998))
      dbg_print_info("pfa_scandir", "Created new pfa at: %lx\n",
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(entry)));
  }
  // With PFA_SCAN_KEEP_OPEN the caller must close dir.
  if (!(flags & PFA_SCAN_KEEP_OPEN)) pfa_close(dir);
  // A listing that broke off (an entry that does not parse, no memory) is no listing:
  // its caller would take the entries it misses for files that do not exist.
  if (read != PFA_E_QUIT) {
    free_previous_scan();
    // Positive read codes are passed through; any other failure becomes PFA_E_ERROR.
    return read > 0 ? read : PFA_E_ERROR;
  }

  if ((flags & PFA_SCAN_SORTED) || merge) {
    // Equal entries are merged (the first read keeps the highest version) or, listed
    // twice, kept once; the order is the comparison's when asked, else the reading's.
    int* order = static_cast<int*>(getmem(sizeof(int) * static_cast<std::size_t>(total + 1)));
    for (int i = 0; i < total; ++i) order[i] = i;
    // The sort is stable, so among equal names the record read first leads its group and is the
    // one kept.
    std::stable_sort(order, order + total, [&](int a, int b) {
      int c = pfautl_comp_name(dir_contents[a], dir_contents[b]);
      // Without merging, equal names are ordered by version so exact duplicates sit side by side.
      if (c == 0 && !merge) c = dir_contents[a]->version - dir_contents[b]->version;
      return c < 0;
    });
    auto* keep = static_cast<char*>(getmem(static_cast<std::size_t>(total + 1)));
    // Merge example: reads a.prt v2, b.prt v1, a.prt v5 give order 0,2,1; index 0 absorbs 2 and
    // becomes v5, index 2 is dropped, and b.prt stays.
    for (int i = 0; i < total; ++i) {
      int first = order[i];
      keep[first] = 1;
      int j = i + 1;
      while (j < total) {
        VynFile* a = dir_contents[first];
        VynFile* b = dir_contents[order[j]];
        // pfautl_comp_highest_vers raises the leading record's version while it compares.
        bool same = merge ? pfautl_comp_highest_vers(a, b) == 0
                          : pfautl_comp_name(a, b) == 0 && a->version == b->version;
        if (!same) break;
        if (!merge) dbg_print_info("pfautl_comp_all_versions", "duplicates in file list!");
        keep[order[j]] = 0;
        ++j;
      }
      // The next pass starts at the first index outside this group.
      i = j - 1;
    }
    VynFile** kept = nullptr;
    int kept_count = 0;
    kept = static_cast<VynFile**>(getmem(sizeof(VynFile*) * static_cast<std::size_t>(total + 1)));
    for (int i = 0; i < total; ++i) {
      // Sorted output follows the sorted indices; otherwise survivors keep their reading order.
      int at = (flags & PFA_SCAN_SORTED) ? order[i] : i;
      if (keep[at])
        kept[kept_count++] = dir_contents[at];
      else
        free_record(dir_contents[at]);
    }
    // The array shrinks to the survivors, then they are written back in the chosen order.
    xar_resize(&dir_contents, kept_count);
    for (int i = 0; i < kept_count; ++i) dir_contents[i] = kept[i];
    total = kept_count;
    rlsmem(kept);
    rlsmem(keep);
    rlsmem(order);
  }
  if (flags & PFA_SCAN_PRINT) {
    ivek_printf("\nA list of %d entries from pfa_scandir():\n", total);
    ivek_printf("----------------------------------------\n");
    for (int i = 0; i < total; ++i) dump_vyn_file(dir_contents[i], get_Cur_Dir());
  }
  *count = total;
  *list = dir_contents;
  return PFA_E_NO_ERROR;
}

int pfa_scandir(VynFile* dir, int flags, Pfa_Scan_Filter* filter, int* count, VynFile*** list) {
  return pfa_scandir_low(dir, flags, filter, nullptr, count, list);
}

int pfa_scandir_simple(VynFile* dir, int flags, const VynWchar* filter_text, int* count,
                       VynFile*** list, int any_version) {
  Pfa_Scan_Filter filter;
  // The filter's version is 0; a text that does not convert leaves a refusing filter, so the scan
  // succeeds with no files.
  wstring_to_Pfa_Scan_FIlter(filter_text, any_version, 0, &filter);
  int result = pfa_scandir(dir, flags, &filter, count, list);
  pfa_clean_scan_filter(&filter);
  return result;
}

int pfa_scandir_to_array(const VynWchar* dir_name, const VynWchar* pattern, int mask, void* names) {
  if (!dir_name || !names) return 0;
  VynFile* dir = pfa_alloc_wdir(dir_name);
  if (!dir) return 0;
  int count = 0;
  VynFile** list = nullptr;
  // any_version 2 passes every version of every name without merging them.
  int result = pfa_scandir_simple(dir, PFA_SCAN_FILES, pattern, &count, &list, 2);
  // The directory handle is released here; the records remain in the scan's array.
  pfa_free_vyn_file(&dir);
  if (result != PFA_E_NO_ERROR) return 0;
  for (int i = 0; i < count; ++i) {
    char name[260];
    VynWchar wide[260];
    if (pfa_get_file_name(list[i], mask, name) != PFA_E_NO_ERROR ||
        strtows_bounded(wide, 260, name))
      return 0;
    VynWchar* copy = make_wscopy(wide);
    // Pointer-sized elements, the array grown 8 at a time; the caller owns each copy.
    xar_alloc_or_append(names, 1, sizeof copy, 8, &copy);
  }
  return count;
}

int pfa_search_file_versions(VynFile* dir, const char* name, PfaVersionCallback callback,
                             void* data) {
  if (!pfa_is_valid(dir) || !name || !callback) return PFA_E_INVALID_INPUT;
  VersionSearch search{static_cast<int>(std::strlen(name)), name, callback, data};
  // No record is passed because vers_filter refuses every entry; the result is whatever the
  // location's read returns.
  return pfaloc_call_FLPPPI(dir, PfaDirReadNext, nullptr, reinterpret_cast<void*>(&vers_filter),
                            &search, 1);
}

void take_max_vers(int exact, int other_case, void* data) {
  int* max = static_cast<int*>(data);
  // Both slots start at PFA_VERS_OTHER_NAME, so the first real version of each kind replaces it.
  if (exact > max[0]) max[0] = exact;
  if (other_case > max[1]) max[1] = other_case;
}

void collect_revs(int exact, int other_case, void* data) {
  void** arrays = static_cast<void**>(data);
  // Entries that are not the name are skipped; repeats are kept.
  if (exact != PFA_VERS_OTHER_NAME) xar_append(&arrays[0], 1, &exact);
  if (other_case != PFA_VERS_OTHER_NAME) xar_append(&arrays[1], 1, &other_case);
}

int pfa_get_file_vers_low(VynFile* dir, const char* name, int rule, int* version, int object_type,
                          int ask_location) {
  if (!pfa_is_valid(dir)) return PFA_E_NO_ACCESS;
  if (!version || !name) return PFA_E_INVALID_INPUT;
  if (ask_location) {
    VynFile* file = pfa_alloc_file_in_dir(dir, name);
    int found = 0;
    // When the record cannot be made, -1 sends the search on to the directory listing.
    int answer = file ? pfaloc_call_FIP(file, PfaGetFileVersion, rule, &found) : -1;
    pfa_free_vyn_file(&file);
    if (answer == PFA_E_NO_ERROR) {
      *version = found;
      return PFA_E_NO_ERROR;
    }
  }
  // Opening limited to name narrows the entries the search reads.
  if (pfa_open_dir_subset(dir, name, nullptr, 0) != PFA_E_NO_ERROR) return PFA_E_NO_ACCESS;
  int max[2] = {PFA_VERS_OTHER_NAME, PFA_VERS_OTHER_NAME};
  pfa_search_file_versions(dir, name, take_max_vers, max);
  int v = max[0];
  // The other-case maximum wins only when larger, and when the type is unknown or 134 to 137, or
  // the location is not case-sensitive.
  if (max[1] > v &&
      (object_type == PFA_TYPE_UNKNOWN || (object_type >= 134 && object_type <= 137) ||
       pfaloc_call_F(dir, PfaCaseSensitiveLoc) == 0))
    v = max[1];
  pfa_close(dir);
  // Nothing found: highest reports not found, next starts at 1.
  if (v == PFA_VERS_OTHER_NAME) {
    if (rule == PFA_RULE_HIGHEST) return PFA_E_NOT_FOUND;
    *version = 1;
  } else if (v == 0) {
    *version = rule == PFA_RULE_HIGHEST ? 0 : 2;
  } else if (v < 0) {
    // Negative versions only: the highest of them names a file; the next one written
    // is 1, as when there is none.
    *version = rule == PFA_RULE_NEXT ? 1 : v;
  } else if (rule == PFA_RULE_NEXT) {
    // The next version must still be a version.
    if (v >= PFA_VERSION_MAX) return PFA_E_INVALID_NAME;
    *version = v + 1;
  } else {
    *version = v;
  }
  // The shell opens versioned files with the host once their extension is registered.
  if (!vyn_is_win95_running()) ntver_insure_version_registered(*version);
  return PFA_E_NO_ERROR;
}

int pfa_get_versions(VynFile* file, int** versions) {
  if (is_run_mode(9998)) dbg_print_info("pfa_get_versions", "Find all versions of this file.");
  if (!pfa_is_valid(file) || !versions) return -1;
  // The extracted directory is freed on every path after this.
  VynFile* dir = extract_pfa_dir(file);
  if (!dir) return -1;
  char name[260];
  // The name formed with mask 24 is the one searched for.
  if (pfa_get_file_name(file, 24, name) != PFA_E_NO_ERROR ||
      pfa_open_dir_subset(dir, name, nullptr, 0) != PFA_E_NO_ERROR) {
    pfa_free_vyn_file(&dir);
    return -1;
  }
  void* arrays[2] = {xar_alloc(0, sizeof(int), 5), xar_alloc(0, sizeof(int), 5)};
  pfa_search_file_versions(dir, name, collect_revs, arrays);
  // Other-case versions are kept only for an unknown type or a location that is not
  // case-sensitive; otherwise they are dropped.
  if (file->object_type == PFA_TYPE_UNKNOWN || pfaloc_call_F(dir, PfaCaseSensitiveLoc) == 0) {
    // A version found in two cases is one version of the name.
    for (int i = 0, n = xar_count(&arrays[1]); i < n; ++i) {
      int version = static_cast<int*>(arrays[1])[i];
      const int* listed = static_cast<const int*>(arrays[0]);
      const int* end = listed + xar_count(&arrays[0]);
      // A linear search keeps each version once; new ones go to the end, after the exact-case
      // versions.
      if (std::find(listed, end, version) == end) xar_append(&arrays[0], 1, &version);
    }
  }
  pfa_close(dir);
  pfa_free_vyn_file(&dir);
  xar_free(&arrays[1]);
  *versions = static_cast<int*>(arrays[0]);
  // The caller owns the returned array.
  return xar_count(&arrays[0]);
}

// Only the file-scope state is forgotten; the next scan creates a fresh pool and array.
void pfascan_testing_reset() {
  // The records and the array belong to the pools and the memory chain, which the
  // memory reset releases.
  dir_contents = nullptr;
  total = 0;
  scan_pool = -1;
}

}  // namespace vek
