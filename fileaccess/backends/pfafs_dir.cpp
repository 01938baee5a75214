/*
 * Lists directories for the file-access layer and answers access, mode and owner questions about
 * Win32 files. A listing (NtListing) is read whole when a directory is opened, from the drive
 * letters, the network neighbourhood or a wide search through ntlangwrap_read_dir. It is kept in a
 * PfaFsDir stored in the caller's slot, beside the change watch and last-write time that later
 * decide whether a cached listing is still valid. pfafs_dir_read_next walks the listing by its
 * index, turning each accepted entry into a VynFile stamped with its listing index, so that
 * ntreaddir_fill_stat_buf can later hand back that entry's size and time.
 */
#include "fileaccess/backends/pfafs_dir.h"
#include "fileaccess/backends/pfafs_dir_testing.h"

#include <strings.h>

#include <cstring>

#include "fileaccess/backends/ntdircache.h"
#include "fileaccess/backends/ntlangwrap.h"
#include "fileaccess/backends/pfafs.h"
#include "fileaccess/core/pfacomp.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/core/pfaops.h"
#include "fileaccess/names/drives.h"
#include "fileaccess/names/oshelp.h"
#include "fileaccess/names/pfahandleops.h"
#include "platform/w32/changenotify.h"
#include "platform/w32/crt.h"
#include "platform/w32/error.h"
#include "platform/w32/file.h"
#include "platform/w32/fileio.h"
#include "platform/w32/handle.h"
#include "platform/w32/security.h"
#include "platform/w32/tempfile.h"
#include "platform/w32/thread.h"
#include "platform/w32/volume.h"
#include "runtime/diag/diag.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "runtime/system/appinfo.h"
#include "runtime/system/sysinfo.h"
#include "runtime/text/strmake.h"

namespace vek {

namespace {

constexpr std::uint32_t kDirectoryAttribute = 16;
// Growth step of every xar array made here.
constexpr int kStep = 10;
constexpr std::uint64_t kEpochFileTime = 116444736000000000ull;
// Access masks that Win32_pfa_access_work hands to CheckNTFSAccess for read and write tests.
constexpr w32::DWORD FILE_GENERIC_READ = 0x120089;
constexpr w32::DWORD FILE_GENERIC_WRITE = 0x120116;

// A null slot and an empty slot both give null, so callers test one value.
PfaFsDir* dir_of(void** slot) { return slot ? static_cast<PfaFsDir*>(*slot) : nullptr; }

// The application-data type under which an entry keeps its listing index (plus one).
int listing_index_type = -1;

// Registers the type on first use only; pfafs_dir_testing_reset sets it back to -1 so that the
// next call registers again.
int index_type() {
  if (listing_index_type < 0) listing_index_type = appinfo_register_type(nullptr, nullptr, nullptr);
  return listing_index_type;
}

// Creates the array on the first append, so a field left null by nt_opendir only comes into being
// when something is added.
template <typename T>
void append(T** array, const T& value) {
  if (!*array) *array = static_cast<T*>(xar_alloc(0, sizeof(T), kStep));
  xar_append(array, 1, &value);
}

// Appends one entry; sizes and times only where the listing keeps them.
void add_entry(NtListing* listing, const char* name, std::uint32_t attributes, std::uint64_t size,
               std::int64_t time) {
  // The name is copied, so the listing owns it and nt_closedir releases it.
  append(&listing->names, make_scopy(name));
  append(&listing->attributes, attributes);
  if (listing->sizes) append(&listing->sizes, size);
  if (listing->times) append(&listing->times, time);
}

// Callback for ntlangwrap_read_dir: the listing comes in the first pointer, and the other three
// are unused because add_entry reads sizes and times from the listing itself.
void consider_adding_file(void* names, void*, void*, void*, const char* name,
                          w32::DWORD attributes, std::uint64_t size, const w32::FILETIME* written) {
  // Drops the self and parent entries and any name of 260 bytes or more.
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strlen(name) >= 260)
    return;
  // Joins the two FILETIME halves into one count of 100-nanosecond ticks for FileTimeToTimeT.
  std::uint64_t time = written ? (std::uint64_t{written->dwHighDateTime} << 32) |
                                     written->dwLowDateTime
                               : 0;
  add_entry(static_cast<NtListing*>(names), name, attributes, size, FileTimeToTimeT(time));
}

void nt_read_drive_list(NtListing* listing) {
  // One bit per drive letter, bit 0 for A; drives the system hides are masked off.
  w32::DWORD present = w32::GetLogicalDrives() & ~get_win32_hidden_drives();
  for (int bit = 0; bit < 26; ++bit) {
    if (!(present & (1u << bit))) continue;
    // Each drive is listed as a root such as "C:\" with the directory attribute and no size or
    // time.
    char entry[4] = {static_cast<char>('A' + bit), ':', '\\', '\0'};
    add_entry(listing, entry, kDirectoryAttribute, 0, 0);
  }
}

// The network context ("\\") or the containers of a host.
int nt_open_host_enum(const char* path, w32::HANDLE* enumeration) {
  // A path that does not fit is refused (0) before any enumeration is opened.
  char remote[260];
  std::size_t n = std::strlen(path);
  if (n >= sizeof remote) return 0;
  std::memcpy(remote, path, n + 1);
  // Takes off one trailing backslash but leaves the bare "\\", so "\\host\" becomes "\\host" while
  // "\\" still selects the network context.
  if (n > 2 && remote[n - 1] == '\\') remote[n - 1] = '\0';
  if (std::strcmp(remote, "\\\\") == 0)
    return w32::WNetOpenEnumA(5, w32::RESOURCETYPE_ANY, 0, nullptr, enumeration) == 0;
  w32::NETRESOURCEA resource = {};
  resource.dwScope = w32::RESOURCE_GLOBALNET;
  resource.dwType = w32::RESOURCETYPE_DISK;
  resource.dwUsage = w32::RESOURCEUSAGE_CONTAINER;
  resource.lpRemoteName = remote;
  return w32::WNetOpenEnumA(w32::RESOURCE_GLOBALNET, w32::RESOURCETYPE_DISK,
                            w32::RESOURCEUSAGE_CONTAINER, &resource, enumeration) == 0;
}

// False only when no enumeration could be opened; a failure partway through still gives true with
// the entries read so far.
bool nt_read_net_nbhd(NtListing* listing, const char* path) {
  w32::HANDLE enumeration = nullptr;
  if (!nt_open_host_enum(path, &enumeration)) return false;
  std::size_t n = std::strlen(path);
  alignas(w32::NETRESOURCEA) unsigned char buffer[16384];
  for (;;) {
    // Asks for as many resources as fit in the buffer; the loop ends at the first nonzero answer,
    // which includes the end of the enumeration.
    w32::DWORD count = 0xFFFFFFFF, size = sizeof buffer;
    if (w32::WNetEnumResourceA(enumeration, &count, buffer, &size) != 0) break;
    const auto* resources = reinterpret_cast<const w32::NETRESOURCEA*>(buffer);
    for (w32::DWORD i = 0; i < count; ++i) {
      const char* remote = resources[i].lpRemoteName;
      // Keeps only remote names longer than path that begin with it, ignoring case, and lists the
      // remainder: for path "\\host\", "\\host\share" becomes "share"; for "\\host", the separator
      // is skipped to give the same name.
      if (!remote || std::strlen(remote) <= n || strncasecmp(remote, path, n) != 0) continue;
      const char* rest = remote + n;
      if (*rest == '\\') ++rest;
      add_entry(listing, rest, kDirectoryAttribute, 0, 0);
    }
  }
  w32::WNetCloseEnum(enumeration);
  return true;
}

// True for "\\", "\\host" and "\\host\", false once a share follows the host, as in
// "\\host\share".
bool is_network_listing(const char* path) {
  if (path[0] != '\\' || path[1] != '\\') return false;
  const char* slash = std::strchr(path + 2, '\\');
  return !slash || slash[1] == '\0';
}

bool nt_read_dir(NtListing* listing, const char* path, const char* pattern) {
  char search[520];
  std::size_t n = std::strlen(path);
  // Adds a backslash only when path does not already end in a separator.
  const char* delimiter = n && (path[n - 1] == '/' || path[n - 1] == '\\') ? "" : "\\";
  // With a pattern the search is a prefix match, e.g. "C:\dir" and "ab" give "C:\dir\ab*"; without
  // one it is "C:\dir\*.*". A search of 260 bytes or more is refused by ntlangwrap_read_dir, so
  // such a listing fails.
  std::snprintf(search, sizeof search, "%s%s%s%s", path, delimiter, pattern ? pattern : "*.*",
                pattern ? "*" : "");
  int listed = ntlangwrap_read_dir(search, listing, nullptr, nullptr, nullptr, consider_adding_file);
  // A partial listing still counts as read, but left_out is recorded so that the end of the walk
  // reports it.
  if (listed == NTLANGWRAP_LISTED_IN_PART) listing->left_out = 1;
  return listed == 0 || listed == NTLANGWRAP_LISTED_IN_PART;
}

// Accepts both null and INVALID_HANDLE_VALUE as meaning no watch, and leaves null behind.
void close_notification(PfaFsDir* dir) {
  if (dir->notification && dir->notification != w32::INVALID_HANDLE_VALUE)
    w32::FindCloseChangeNotification(dir->notification);
  dir->notification = nullptr;
}

// Entries are named from the file-name form of the directory's name; unc_dir_open below differs
// only by asking for the full name.
int pfafs_dir_open(VynFile* file, void** slot, void* ignored, void* pattern, void* sizes, int) {
  return pfa_actually_open_dir(file, slot, ignored, static_cast<const char*>(pattern),
                               sizes != nullptr, 0);
}

int unc_dir_open(VynFile* file, void** slot, void* ignored, void* pattern, void* sizes, int) {
  return pfa_actually_open_dir(file, slot, ignored, static_cast<const char*>(pattern),
                               sizes != nullptr, 1);
}

// Releases the listing, the watch and the PfaFsDir block, and empties the slot so that a later
// open builds a new listing instead of rewinding.
int pfafs_dir_close(VynFile*, void** slot) {
  PfaFsDir* dir = dir_of(slot);
  if (!dir) return PFA_E_INVALID_INPUT;
  nt_closedir(dir->listing);
  close_notification(dir);
  relmem(slot);
  *slot = nullptr;
  return PFA_E_NO_ERROR;
}

typedef int (*PfaDirFilter)(const char* name, void* data, int is_directory);

// The next entry that the filter takes (answer 0) into out (when given).
int pfafs_dir_read_next(VynFile* file, void** slot, void* out_word, void* filter_word, void* data,
                        int pass_type) {
  // at is read before nt_readdir advances the index, so it is the index of the entry about to be
  // returned.
  PfaFsDir* dir = dir_of(slot);
  if (!dir || !dir->listing) return PFA_E_INVALID_INPUT;
  auto filter = reinterpret_cast<PfaDirFilter>(filter_word);
  auto* out = static_cast<VynFile*>(out_word);
  NtListing* listing = dir->listing;
  for (;;) {
    int at = listing->index;
    int is_directory = 0;
    const char* name = nt_readdir(listing, &is_directory);
    // A listing that left out a name the session cannot name ends as one that cannot be
    // read whole: every entry it has was given, but a walk must not take it for all.
    if (!name) return listing->left_out ? PFA_E_INVALID_NAME : PFA_E_QUIT;
    if (filter) {
      int kind = 0;
      if (pass_type) {
        kind = is_directory;
        // All bits set is INVALID_FILE_ATTRIBUTES, which would read as a directory; here the file
        // system is asked instead, using the directory's full name with the entry name appended.
        if (listing->attributes[at] == 0xFFFFFFFFu) {
          char full[PFA_NAME_SIZE];
          kind = pfa_get_full_name(file, full) == PFA_E_NO_ERROR &&
                         std::strlen(full) + std::strlen(name) < 260 &&
                         std::strcat(full, name) && vyn_is_dir(full)
                     ? 1
                     : 0;
        }
      }
      // A nonzero filter answer skips the entry and the loop reads the next one.
      if (filter(name, data, kind) != 0) continue;
    }
    if (!out) return PFA_E_NO_ERROR;
    char device[32] = "";
    pfa_get_device(file, device);
    bool drives = std::strcmp(device, "/") == 0;
    // A name that Win32 could not list ("..\\x") would name, joined to the directory's,
    // something outside it: the listing cannot be read as it stands, as for a name
    // that does not parse.
    if (!drives && !is_plain_entry_name(name)) return PFA_E_INVALID_NAME;
    // Drive entries take the directory's location type, and others are parsed with 0 and then
    // given the directory's location.
    if (parse_to_pfa(out, drives ? static_cast<int>(file->location_type) : 0, name) !=
        PFA_E_NO_ERROR)
      return PFA_E_INVALID_NAME;
    if (!drives && pfa_copy_location(file, out) != PFA_E_NO_ERROR) return PFA_E_INVALID_NAME;
    // The index is stored plus one, so that 0 can mean that no entry was stamped; only listings
    // that keep sizes and times are stamped.
    if (listing->sizes && listing->times) {
      VynWord* value = appinfo_find_info(&out->appinfo, index_type(), 1);
      if (value) *value = at + 1;
    }
    return PFA_E_NO_ERROR;
  }
}

// The drive list and an empty name are never cached; other names follow their drive's cachability.
int pfafs_dir_cache_eligible(VynFile*, void* name_word) {
  const char* name = static_cast<const char*>(name_word);
  if (!name || !name[0] || std::strcmp(name, "pfafs:drives") == 0) return 0;
  return is_drive_cachable(nt_drive_letter_of(name));
}

// 0 means that the cached listing may still be used; a missing dir counts as invalid.
int pfafs_dir_cache_invalid(VynFile*, void** slot, void* name_word) {
  PfaFsDir* dir = dir_of(slot);
  const char* name = static_cast<const char*>(name_word);
  if (!dir) return 1;
  if (dir->cachable && dir->provable && name &&
      nt_directory_cache_still_valid(name, dir->cachable, &dir->notification, dir->last_write))
    return 0;
  close_notification(dir);
  // Resets to the same no-watch marker that pfa_actually_open_dir starts with, so that the watch
  // is not consulted again.
  dir->notification = w32::INVALID_HANDLE_VALUE;
  return 1;
}

int access_method(VynFile* file, int mode, int) { return Win32_pfa_access_work(file, mode, 1); }

// Full picks the full name (UNC) over the file-name form; a name that cannot be formed gives
// PFA_E_NOT_VALID.
template <bool Full>
int get_owners(VynFile* file, void* owner, void* group, void* owner2) {
  char name[PFA_NAME_SIZE];
  int failed = Full ? pfa_get_full_name(file, name) : pfa_get_file_name(file, 62, name);
  if (failed) return PFA_E_NOT_VALID;
  return pfafs_get_owners_low(name, static_cast<char*>(owner), static_cast<char*>(group),
                              static_cast<char*>(owner2));
}

template <bool Full>
int chown_method(VynFile* file, void* owner, void* group) {
  char name[PFA_NAME_SIZE];
  int failed = Full ? pfa_get_full_name(file, name) : pfa_get_file_name(file, 62, name);
  if (failed) return PFA_E_NOT_VALID;
  return pfafs_chown_low(name, static_cast<const char*>(owner), static_cast<const char*>(group));
}

// Drops one trailing backslash except in a root: "C:\a\" becomes "C:\a", while "C:\" and "\" stay.
void drop_trailing_backslash(char* name) {
  std::size_t n = std::strlen(name);
  if (n > 1 && name[n - 1] == '\\' && name[n - 2] != ':') name[n - 1] = '\0';
}

}  // namespace

// A bare host, with no component 1, can only be tested for existence or reading (modes 0 and 4),
// both answered by whether the host is valid; every other mode gives 0.
int PfaUNC_access(VynFile* file, int mode, int) {
  if (!pfa_has_component(file, 1)) {
    if (mode != 0 && mode != 4) return 0;
    char location[PFA_NAME_SIZE];
    if (pfa_get_location(file, location, nullptr) != PFA_E_NO_ERROR) return 0;
    return nt_is_valid_host(location);
  }
  return Win32_pfa_access_work(file, mode, 0);
}

// Division by 10000000 turns ticks into seconds: kEpochFileTime plus 25000000 ticks gives 2.
std::int64_t FileTimeToTimeT(std::uint64_t file_time) {
  return static_cast<std::int64_t>(file_time - kEpochFileTime) / 10000000;
}

// The names and attributes arrays always exist, and sizes and times only when asked for. A null
// path gives null.
NtListing* nt_opendir(const char* path, const char* pattern, int sizes_and_times) {
  if (!path) return nullptr;
  auto* listing = static_cast<NtListing*>(getmem(sizeof(NtListing)));
  listing->names = static_cast<char**>(xar_alloc(0, sizeof(char*), kStep));
  listing->attributes = static_cast<std::uint32_t*>(xar_alloc(0, sizeof(std::uint32_t), kStep));
  if (sizes_and_times) {
    listing->sizes = static_cast<std::uint64_t*>(xar_alloc(0, sizeof(std::uint64_t), kStep));
    listing->times = static_cast<std::int64_t*>(xar_alloc(0, sizeof(std::int64_t), kStep));
  }
  bool listed = true;
  if (std::strcmp(path, "pfafs:drives") == 0)
    nt_read_drive_list(listing);
  else if (is_network_listing(path))
    listed = nt_read_net_nbhd(listing, path);
  else
    listed = nt_read_dir(listing, path, pattern);
  if (!listed) {
    nt_closedir(listing);
    return nullptr;
  }
  // A null name and a zero attribute close the listing, and nt_readdir stops there. Sizes and
  // times get no terminator, so their xar_count is the number of entries.
  char* end = nullptr;
  append(&listing->names, end);
  append(&listing->attributes, std::uint32_t{0});
  return listing;
}

// Returns null at the terminator without advancing, so further calls keep returning null.
const char* nt_readdir(NtListing* listing, int* is_directory) {
  if (is_directory) *is_directory = 0;
  if (!listing || !listing->names) return nullptr;
  const char* name = listing->names[listing->index];
  if (!name) return nullptr;
  if (is_directory) *is_directory = (listing->attributes[listing->index] & kDirectoryAttribute) ? 1 : 0;
  ++listing->index;
  return name;
}

void nt_closedir(NtListing* listing) {
  if (!listing) return;
  // The terminator slot holds null and is skipped; every other name is a copy owned by the
  // listing.
  for (int i = 0, n = xar_count(&listing->names); i < n; ++i) {
    if (listing->names[i]) relmem(&listing->names[i]);
  }
  xar_free(&listing->names);
  xar_free(&listing->attributes);
  xar_free(&listing->sizes);
  xar_free(&listing->times);
  rlsmem(listing);
}

// The os_ forms never keep sizes and times.
NtListing* os_opendir(const char* path, const char* pattern) { return nt_opendir(path, pattern, 0); }
const char* os_readdir(NtListing* listing, int* is_directory) {
  return nt_readdir(listing, is_directory);
}
void os_closedir(NtListing* listing) { nt_closedir(listing); }

int pfa_actually_open_dir(VynFile* file, void** slot, void*, const char* pattern,
                          int sizes_and_times, int full_name) {
  if (!slot) return PFA_E_INVALID_INPUT;
  // A slot that already holds a listing is rewound, not read again, and the pattern and sizes
  // arguments are then ignored.
  if (PfaFsDir* open = dir_of(slot)) {
    if (open->listing) open->listing->index = 0;
    return PFA_E_NO_ERROR;
  }
  if (pfa_is_local(file) != 1) return PFA_E_CANT_OPEN;
  char name[PFA_NAME_SIZE];
  int failed = full_name ? pfa_get_full_name(file, name) : pfa_get_file_name(file, 62, name);
  char device[32] = "";
  pfa_get_device(file, device);
  bool drives = std::strcmp(device, "/") == 0;
  // For the drive device the name is replaced, so a failure to form it does not matter there.
  if (drives) std::strcpy(name, "pfafs:drives");
  else if (failed) return PFA_E_INVALID_NAME;
  // The watch starts (or the last-write time is read) before the listing: a change made
  // while the directory is read must make the listing stale, never slip in between.
  auto* dir = static_cast<PfaFsDir*>(getmem(sizeof(PfaFsDir)));
  // INVALID_HANDLE_VALUE marks that there is no watch until the cache fields are set up.
  dir->notification = w32::INVALID_HANDLE_VALUE;
  if (!drives)
    dir->provable = nt_directory_cache_init_fields(name, &dir->cachable, &dir->notification,
                                                   &dir->last_write);
  dir->listing = nt_opendir(name, pattern, sizes_and_times);
  // A failed listing releases the watch and the block, and leaves the slot empty.
  if (!dir->listing) {
    close_notification(dir);
    rlsmem(dir);
    return PFA_E_ERROR;
  }
  *slot = dir;
  // A listing that a later test could not prove current (a directory written within the
  // clock's grain, a notification that never came) is read but not cached.
  return dir->provable && dir->cachable ? PFA_E_NO_ERROR : PFA_E_NOT_CACHABLE;
}

// Answers 1 and status 0 only for an entry stamped by pfafs_dir_read_next with an index inside
// this listing's sizes array; otherwise 0 with status -1. The type is read directly rather than
// through index_type, so that an unregistered type is never registered here.
int ntreaddir_fill_stat_buf(VynFile* dir, void** slot, VynFile* entry, int* status,
                            std::int64_t* size, std::int64_t* modified) {
  if (status) *status = -1;
  PfaFsDir* open = dir_of(slot);
  if (!pfa_is_valid(dir) || !pfa_is_valid(entry) || !open || !open->listing ||
      !open->listing->sizes || !open->listing->times || listing_index_type < 0)
    return 0;
  VynWord* value = appinfo_find_info(&entry->appinfo, listing_index_type, 0);
  int count = xar_count(&open->listing->sizes);
  if (!value || *value < 1 || *value > count) return 0;
  int at = static_cast<int>(*value - 1);
  if (size) *size = static_cast<std::int64_t>(open->listing->sizes[at]);
  if (modified) *modified = open->listing->times[at];
  if (status) *status = 0;
  return 1;
}

// Only the text after the last dot counts, and a dot followed by a separator ("a.b\run") gives 0;
// the comparison ignores case, so "setup.Exe" gives 1.
int pfafs_has_win32_exec_ext(const char* name) {
  if (!name) return 0;
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strpbrk(dot, "\\/")) return 0;
  static const char* const extensions[] = {"BAT", "COM", "EXE", "DLL"};
  for (const char* extension : extensions) {
    if (strcasecmp(dot + 1, extension) == 0) return 1;
  }
  return 0;
}

int CheckNTFSAccess(const char* name, w32::DWORD desired) {
  w32::PSECURITY_DESCRIPTOR descriptor = nullptr;
  // When the descriptor cannot be read, two error codes answer 1 and any other answers 0; a block
  // already made is released.
  if (!ntlangwrap_GetFileSecurity(name, 7, &descriptor)) {
    w32::DWORD error = w32::GetLastError();
    if (descriptor) relmem(&descriptor);
    return error == 50 || error == 1350 ? 1 : 0;
  }
  int answer = 0;
  w32::HANDLE token = nullptr;
  // Impersonation gives the thread a token of its own for AccessCheck, and RevertToSelf undoes it
  // whatever the check answered.
  if (w32::ImpersonateSelf(2)) {
    if (w32::OpenThreadToken(w32::GetCurrentThread(), w32::TOKEN_ALL_ACCESS, 1, &token)) {
      unsigned char privileges[20] = {};
      w32::DWORD privileges_length = sizeof privileges;
      w32::DWORD granted = 0;
      w32::BOOL status = 0;
      if (w32::AccessCheck(descriptor, token, desired, nullptr, privileges, &privileges_length,
                           &granted, &status))
        answer = status ? 1 : 0;
      w32::CloseHandle(token);
    }
    w32::RevertToSelf();
  }
  relmem(&descriptor);
  return answer;
}

// Probes the directory with a file of a name nobody has: a user's file is never touched.
int Win32_can_write_tmp_file(const char* native) {
  if (!native) return 0;
  char name[PFA_NAME_SIZE];
  std::size_t n = std::strlen(native);
  if (n >= sizeof name) return 0;
  std::memcpy(name, native, n + 1);
  drop_trailing_backslash(name);
  w32::_stat before;
  if (ntlangwrap_stat(name, &before) != 0) return 0;
  char directory[PFA_NAME_SIZE];
  std::strcpy(directory, name);
  // For a file, the probe goes in its directory: "C:\a\f.txt" gives "C:\a", "C:\f.txt" keeps the
  // root "C:\", and a bare "f.txt" gives ".".
  if (!(before.st_mode & w32::_S_IFDIR)) {
    char* last = std::strrchr(directory, '\\');
    char* slash = std::strrchr(directory, '/');
    if (slash > last) last = slash;
    if (!last) std::strcpy(directory, ".");
    else last[last == directory || last[-1] == ':' ? 1 : 0] = '\0';
  }
  char probe[w32::MAX_PATH + 1];
  // With 0 as the unique number GetTempFileNameA creates an empty file with a new name in
  // directory, so success shows that the directory is writable.
  if (w32::GetTempFileNameA(directory, "acc", 0, probe) == 0) return 0;
  // Deleting through the wrapper also drops the name from the directory cache. The answer stays 1
  // even if the delete fails.
  ntlangwrap_DeleteFile(probe);
  // The directory's times stay as they were.
  if (before.st_mode & w32::_S_IFDIR) {
    w32::_utimbuf times{before.st_atime64, before.st_mtime64};
    w32::_utime(directory, &times);
  }
  return 1;
}

// name_form 1 uses the file-name form and 0 the full name, the reverse of full_name in
// pfa_actually_open_dir. Modes: 0 exists, 1 executable by extension, 4 readable, 2 writable.
int Win32_pfa_access_work(VynFile* file, int mode, int name_form) {
  char device[32] = "";
  pfa_get_device(file, device);
  // The drive list only exists and can be read.
  if (std::strcmp(device, "/") == 0) return mode == 0 || mode == 4 ? 1 : 0;
  char name[PFA_NAME_SIZE];
  int failed = name_form ? pfa_get_file_name(file, 62, name) : pfa_get_full_name(file, name);
  if (failed) return 0;
  drop_trailing_backslash(name);
  w32::DWORD attributes = ntlangwrap_GetFileAttributes(name);
  if (attributes == w32::INVALID_FILE_ATTRIBUTES) return 0;
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return pfafs_has_win32_exec_ext(name);
    case 4:
      return vyn_is_win95_running() ? 1 : CheckNTFSAccess(name, FILE_GENERIC_READ);
    case 2: {
      bool directory = (attributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0;
      // A read-only directory is still tested, since the attribute does not bar creating files in
      // it.
      if ((attributes & w32::FILE_ATTRIBUTE_READONLY) && !directory) return 0;
      char root[PFA_NAME_SIZE];
      if (pfa_get_file_name(file, name_form ? 6 : 7, root) != PFA_E_NO_ERROR) return 0;
      w32::UINT type = ntlangwrap_GetDriveType(root);
      if (type != w32::DRIVE_FIXED) {
        if (!nt_is_samba_drive(nt_drive_letter_of(root))) {
          // OPEN_EXISTING never creates the file and does not refresh the cache; backup semantics
          // let a directory be opened too.
          w32::HANDLE handle = ntlangwrap_CreateFile(name, w32::GENERIC_WRITE, w32::FILE_SHARE_READ,
                                                     w32::OPEN_EXISTING,
                                                     w32::FILE_FLAG_BACKUP_SEMANTICS);
          if (handle != w32::INVALID_HANDLE_VALUE) {
            w32::CloseHandle(handle);
            return 1;
          }
        }
        // Samba drives, and names that could not be opened for writing, fall back to the
        // temporary-file probe.
        return Win32_can_write_tmp_file(name);
      }
      return vyn_is_win95_running() ? 1 : CheckNTFSAccess(name, FILE_GENERIC_WRITE);
    }
    default:
      dbg_print_info("Win32_pfa_access_work", "bad mode %d", mode);
      return 0;
  }
}

// Trims name in the caller's buffer. Every existing file reads as 0444; for a writable, non-system
// "run.bat" the mode is 0444|0222|0111|0x8000.
int pfafs_get_mode_low(VynFile*, char* name, int* mode) {
  if (!name || !mode) return PFA_E_INVALID_INPUT;
  drop_trailing_backslash(name);
  w32::DWORD attributes = ntlangwrap_GetFileAttributes(name);
  if (attributes == w32::INVALID_FILE_ATTRIBUTES) return PFA_E_NO_ACCESS;
  int value = 0444;
  bool directory = (attributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (directory) value |= PFA_MODE_DIRECTORY;
  if (!(attributes & w32::FILE_ATTRIBUTE_READONLY)) value |= 0222;
  if (pfafs_has_win32_exec_ext(name)) value |= 0111;
  if (!directory && !(attributes & w32::FILE_ATTRIBUTE_SYSTEM)) value |= 0x8000;
  *mode = value;
  return PFA_E_NO_ERROR;
}

int pfafs_get_owners_low(const char* name, char* owner, char* group, char* owner2) {
  static const char* const routine = "pfa_get_owners";
  w32::PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Logs the last error under routine, releases the descriptor when one was made and gives
  // PFA_E_ERROR, so every failure below returns through it.
  auto fail = [&](const char* format) {
    dbg_print_info(routine, format, static_cast<int>(w32::GetLastError()));
    if (descriptor) relmem(&descriptor);
    return PFA_E_ERROR;
  };
  if (!ntlangwrap_GetFileSecurity(name, 3, &descriptor)) return fail("GetFileSecurity failed: %d");
  char domain[32];
  if (group) {
    w32::PSID sid = nullptr;
    w32::BOOL defaulted = 0;
    if (!w32::GetSecurityDescriptorGroup(descriptor, &sid, &defaulted))
      return fail("GetSecurityDescriptorGroup failed: %d");
    w32::DWORD name_size = 32, domain_size = sizeof domain;
    w32::SID_NAME_USE use;
    if (!w32::LookupAccountSidA(nullptr, sid, group, &name_size, domain, &domain_size, &use))
      return fail("LookupAccountSid for group failed: %d");
  }
  if (owner || owner2) {
    // The owner is looked up once into this buffer and copied to each of owner and owner2 that is
    // given.
    static char found[32];
    w32::PSID sid = nullptr;
    w32::BOOL defaulted = 0;
    if (!w32::GetSecurityDescriptorOwner(descriptor, &sid, &defaulted))
      return fail("GetSecurityDescriptorOwner failed: %d");
    w32::DWORD name_size = sizeof found, domain_size = sizeof domain;
    w32::SID_NAME_USE use;
    if (!w32::LookupAccountSidA(nullptr, sid, found, &name_size, domain, &domain_size, &use))
      return fail("LookupAccountSid for owner failed: %d");
    if (owner) std::strcpy(owner, found);
    if (owner2) std::strcpy(owner2, found);
  }
  relmem(&descriptor);
  return PFA_E_NO_ERROR;
}

int pfafs_chown_low(const char* name, const char* owner, const char* group) {
  static const char* const routine = "pfa_chown";
  auto fail = [&](const char* format) {
    dbg_print_info(routine, format, static_cast<int>(w32::GetLastError()));
    return PFA_E_ERROR;
  };
  // The stand-in's descriptors come from a file: the new owner and group are set into
  // the file's own descriptor, which is then written back.
  w32::SECURITY_DESCRIPTOR fresh;
  if (!w32::InitializeSecurityDescriptor(&fresh, 1))
    return fail("InitializeSecurityDescriptor failed: %d");
  w32::PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ntlangwrap_GetFileSecurity(name, 3, &descriptor)) {
    if (descriptor) relmem(&descriptor);
    return fail("SetFileSecurity failed: %d");
  }
  // Releases the descriptor on every return from here on, successful or not.
  struct Release {
    w32::PSECURITY_DESCRIPTOR* held;
    ~Release() { relmem(held); }
  } release{&descriptor};
  alignas(8) unsigned char owner_sid[260], group_sid[260];
  char domain[32];
  w32::SID_NAME_USE use;
  w32::DWORD sid_size = sizeof owner_sid, domain_size = sizeof domain;
  // Owner and group are both required: a null one fails before the descriptor is changed, as does
  // either lookup.
  if (!owner || !w32::LookupAccountNameA(nullptr, owner, owner_sid, &sid_size, domain,
                                         &domain_size, &use))
    return fail("LookupAccountName failed: %d");
  sid_size = sizeof group_sid;
  domain_size = sizeof domain;
  if (!group || !w32::LookupAccountNameA(nullptr, group, group_sid, &sid_size, domain,
                                         &domain_size, &use))
    return fail("LookupAccountName failed: %d");
  if (!w32::SetSecurityDescriptorOwner(descriptor, owner_sid, 0))
    return fail("SetSecurityDescriptorOwner failed: %d");
  if (!w32::SetSecurityDescriptorGroup(descriptor, group_sid, 0))
    return fail("SetSecurityDescriptorGroup failed: %d");
  // The descriptor is written back only after both owner and group were set in it.
  if (!ntlangwrap_SetFileSecurity(name, 3, descriptor)) return fail("SetFileSecurity failed: %d");
  return PFA_E_NO_ERROR;
}

void pfafs_register_dir_methods(int type) {
  // Each method is registered with the call shape its arguments need; the directory methods use
  // the file-name form.
  pfa_loc_method_register(type, PfaDirOpen, PLM_CALL_FLPPPI, as_method(&pfafs_dir_open));
  pfa_loc_method_register(type, PfaDirClose, PLM_CALL_FL, as_method(&pfafs_dir_close));
  pfa_loc_method_register(type, PfaDirReadNext, PLM_CALL_FLPPPI, as_method(&pfafs_dir_read_next));
  pfa_loc_method_register(type, PfaDirCacheEligible, PLM_CALL_FP,
                          as_method(&pfafs_dir_cache_eligible));
  pfa_loc_method_register(type, PfaDirCacheInvalid, PLM_CALL_FLP,
                          as_method(&pfafs_dir_cache_invalid));
  pfa_loc_method_register(type, PfaAccess, PLM_CALL_FII, as_method(&access_method));
  pfa_loc_method_register(type, PfaGetOwners, PLM_CALL_FPPP, as_method(&get_owners<false>));
  pfa_loc_method_register(type, PfaChown, PLM_CALL_FPP, as_method(&chown_method<false>));
}

void pfafs_register_unc_dir_methods(int type) {
  // The UNC type registers open, access, owners and chown here, each working from the full name.
  pfa_loc_method_register(type, PfaDirOpen, PLM_CALL_FLPPPI, as_method(&unc_dir_open));
  pfa_loc_method_register(type, PfaAccess, PLM_CALL_FII, as_method(&PfaUNC_access));
  pfa_loc_method_register(type, PfaGetOwners, PLM_CALL_FPPP, as_method(&get_owners<true>));
  pfa_loc_method_register(type, PfaChown, PLM_CALL_FPP, as_method(&chown_method<true>));
}

void pfafs_dir_testing_reset() { listing_index_type = -1; }

}  // namespace vek
