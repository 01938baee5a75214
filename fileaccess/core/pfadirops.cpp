// Creating, reading and deleting directories.
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/backends/ntlangwrap.h"
#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfacomp.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfadircache.h"
#include "fileaccess/core/pfafile.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/core/pfaops.h"
#include "fileaccess/names/fnstring.h"
#include "fileaccess/names/oshelp.h"
#include "fileaccess/names/pfahandleops.h"
#include "platform/w32/error.h"
#include "platform/w32/file.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"

namespace vek {

namespace {

constexpr int ALL_PERMISSIONS = 0777;

void trace(const char* routine, const char* text) {
  if (is_run_mode(9998)) dbg_print_info(routine, "%s", text);
}

bool exists(VynFile* file) { return pfa_access_quiet(file, 0) != 0; }

// The permissions a forced delete changed, put back on what still exists at the end.
struct PermissionLog {
  std::vector<std::pair<std::string, int>> entries;

  // Makes the file writable when it is not (with force); false when it stays unwritable.
  bool make_writable(VynFile* file, bool force) {
    if (pfa_access_quiet(file, 2)) return true;
    if (!force) return false;
    char name[sizeof(VynFile::text)];
    int mode = 0;
    if (pfa_get_full_name(file, name) != PFA_E_NO_ERROR || pfa_get_mode(file, &mode) != 0)
      return false;
    // Logged first: a change that fails halfway has still changed something to put back.
    entries.emplace_back(name, mode);
    if (pfa_chmod(file, ALL_PERMISSIONS) != 0) return false;
    return pfa_access_quiet(file, 2) != 0;
  }

  void restore() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      bool directory = !it->first.empty() && (it->first.back() == '\\' || it->first.back() == '/');
      VynFile* file = directory ? pfa_alloc_dir(it->first.c_str()) : pfa_alloc_file(it->first.c_str());
      // A permission that cannot be put back at once is tried once more: leaving a
      // user's file writable is the one change a forced delete must not leave behind.
      if (file && exists(file) && pfa_chmod(file, it->second & 07777) != PFA_E_NO_ERROR &&
          pfa_chmod(file, it->second & 07777) != PFA_E_NO_ERROR)
        dbg_print_info("pfa_delete_dir", "could not give back the permission of %s",
                       it->first.c_str());
      pfa_free_vyn_file(&file);
    }
    entries.clear();
  }
};

// What stands under a name, asked of the name itself (never through a trailing
// delimiter, which would lead through a symbolic link), through the same name form
// that lists and deletes it.
enum class Entry { file, directory, link, unknown };

Entry entry_kind(const char* full_name) {
  char name[sizeof(VynFile::text)];
  std::size_t length = std::strlen(full_name);
  if (length >= sizeof name) return Entry::unknown;
  std::memcpy(name, full_name, length + 1);
  remove_dir_delim(name, 1);
  w32::DWORD attributes = ntlangwrap_GetFileAttributes(name);
  if (attributes == w32::INVALID_FILE_ATTRIBUTES) return Entry::unknown;
  if ((attributes & w32::FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Entry::link;
  return (attributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::directory : Entry::file;
}

// The entries of a directory, each a handle of its own in standard form, read whole
// before a walk acts on any of them.
struct Listing {
  std::vector<VynFile*> entries;
  ~Listing() {
    for (VynFile*& entry : entries) pfa_free_vyn_file(&entry);
  }
};

// Reads every entry of dir into *listing: 0, else the failure and nothing read. Only
// the listing's own end (5) is its end: any other answer is a listing that broke off or
// left a name out (4), which a walk must not take for the whole, since it would act on
// part of the tree.
int read_listing(VynFile* dir, Listing* listing) {
  if (int opened = pfa_open_dir(dir)) return opened;
  VynFile* entry = nullptr;
  int result = pfa_alloc_vyn_file(&entry);
  while (result == PFA_E_NO_ERROR && (result = pfa_read_dir(dir, entry)) == PFA_E_NO_ERROR) {
    pfa_to_standard_form(entry);
    VynFile* copy = pfa_make_copy(entry);
    if (!copy) result = PFA_E_OUT_OF_MEMORY;
    else listing->entries.push_back(copy);
  }
  pfa_free_vyn_file(&entry);
  pfa_close(dir);
  if (result == PFA_E_QUIT) return PFA_E_NO_ERROR;
  for (VynFile*& read : listing->entries) pfa_free_vyn_file(&read);
  listing->entries.clear();
  return result > 0 ? result : PFA_E_ERROR;
}

// Removes the empty directory through its location, telling the directory cache for
// locations other than the local file system.
int remove_dir(VynFile* dir) {
  int result = pfaloc_call_F(dir, PfaRemoveDir);
  if (result == PFA_E_NO_ERROR && dir->location_type != PFA_LOC_STD_FILESYSTEM)
    pfa_dir_cache_update(dir);
  return result;
}

// One pass over the tree below dir: checks (delete false) that every entry can be
// written, or deletes every entry (delete true). The first failure ends the pass.
int walk(VynFile* dir, bool force, bool remove, PermissionLog* log) {
  Listing listing;
  int result = read_listing(dir, &listing);
  for (VynFile* entry : listing.entries) {
    if (result != PFA_E_NO_ERROR) break;
    char full[sizeof(VynFile::text)];
    if (pfa_get_full_name(entry, full) != PFA_E_NO_ERROR) {
      result = PFA_E_INVALID_NAME;
      break;
    }
    // A directory taken for a file would be deleted unchecked: a lookup that fails ends
    // the pass. A symbolic link counts as a file, so that a walk removes the link and
    // never what it leads to.
    Entry kind = entry_kind(full);
    if (kind == Entry::unknown) {
      result = PFA_E_ERROR;
      break;
    }
    if (kind == Entry::directory) {
      VynFile* sub = pfa_alloc_dir(full);
      if (!sub) {
        result = PFA_E_INVALID_NAME;
        break;
      }
      if (!log->make_writable(sub, force)) result = PFA_E_NO_ACCESS;
      if (result == PFA_E_NO_ERROR) result = walk(sub, force, remove, log);
      if (result == PFA_E_NO_ERROR && remove) result = remove_dir(sub);
      pfa_free_vyn_file(&sub);
    } else {
      if (!log->make_writable(entry, force)) result = PFA_E_NO_ACCESS;
      if (result == PFA_E_NO_ERROR && remove) result = pfa_delete_file(entry, 0);
    }
  }
  return result;
}

// Whether dir may be walked as a whole tree: 0; the refusal of pfa_check_tree_name; 8
// for a symbolic link, whose walk would act on what it leads to; 2 when nothing stands
// there, 1 when that cannot be asked.
int check_walkable(const VynFile* dir) {
  if (int refused = pfa_check_tree_name(dir)) return refused;
  char name[sizeof(VynFile::text)];
  if (pfa_get_full_name(dir, name) != PFA_E_NO_ERROR) return PFA_E_INVALID_NAME;
  switch (entry_kind(name)) {
    case Entry::link:
      return PFA_E_NOT_ALLOWED;
    case Entry::unknown: {
      w32::DWORD error = w32::GetLastError();
      return error == w32::ERROR_FILE_NOT_FOUND || error == w32::ERROR_PATH_NOT_FOUND
                 ? PFA_E_NOT_FOUND
                 : PFA_E_ERROR;
    }
    default:
      return PFA_E_NO_ERROR;
  }
}

int delete_dir(VynFile* dir, bool recursive, bool force, bool itself) {
  trace("pfa_delete_dir", "Remove this directory.");
  if (!pfa_is_valid(dir) || !pfa_is_dir(dir)) return PFA_E_NOT_VALID;
  if (pfa_file_is_open(dir)) return PFA_E_NOT_ALLOWED;
  if (int refused = check_walkable(dir)) return refused;
  PermissionLog log;
  int result = PFA_E_NO_ERROR;
  if (!log.make_writable(dir, force)) result = PFA_E_NO_ACCESS;
  if (result == PFA_E_NO_ERROR && recursive) {
    result = walk(dir, force, false, &log);
    if (result == PFA_E_NO_ERROR) result = walk(dir, force, true, &log);
  }
  if (result == PFA_E_NO_ERROR && itself) result = remove_dir(dir);
  log.restore();
  return result;
}

std::string full_name_of(const VynFile* file) {
  char name[sizeof(VynFile::text)];
  return pfa_get_full_name(file, name) == PFA_E_NO_ERROR ? std::string(name) : std::string();
}

// What a copy of a tree took, by name below its top: its files, and its folders with
// what each of them took. A move deletes only this from its source.
struct CopiedFolder;
struct CopiedTree {
  std::vector<std::string> files;
  std::vector<CopiedFolder> folders;
};
struct CopiedFolder {
  std::string name;
  CopiedTree below;
};

// Copies the tree below from into the existing directory to, each entry keeping its
// permission, and notes in *copied what it copied. A symbolic link cannot be carried to
// another location: the copy fails with 8 rather than copy what the link leads to.
int copy_tree(VynFile* from, const std::string& to, CopiedTree* copied) {
  Listing listing;
  int result = read_listing(from, &listing);
  for (VynFile* entry : listing.entries) {
    if (result != PFA_E_NO_ERROR) break;
    char full[sizeof(VynFile::text)];
    char name[sizeof(VynFile::text)];
    if (pfa_get_full_name(entry, full) != PFA_E_NO_ERROR ||
        pfa_get_file_name(entry, 24, name) != PFA_E_NO_ERROR) {
      result = PFA_E_INVALID_NAME;
      break;
    }
    int mode = 0;
    std::string target = to + name;
    Entry kind = entry_kind(full);
    if (kind == Entry::unknown) {
      result = PFA_E_ERROR;
    } else if (kind == Entry::link) {
      result = PFA_E_NOT_ALLOWED;
    } else if (kind == Entry::directory) {
      VynFile* sub = pfa_alloc_dir(full);
      VynFile* made = pfa_alloc_dir(target.c_str());
      if (sub) pfa_get_mode(sub, &mode);
      result = sub && made ? pfa_make_dir(made) : PFA_E_INVALID_NAME;
      if (result == PFA_E_NO_ERROR) {
        copied->folders.push_back(CopiedFolder{name, CopiedTree{}});
        result = copy_tree(sub, target + "\\", &copied->folders.back().below);
      }
      if (result == PFA_E_NO_ERROR && mode) pfa_chmod(made, mode & 07777);
      pfa_free_vyn_file(&sub);
      pfa_free_vyn_file(&made);
    } else {
      VynFile* copy = pfa_alloc_file(target.c_str());
      pfa_get_mode(entry, &mode);
      result = copy ? pfa_copy_file(entry, 0, copy, 0) : PFA_E_INVALID_NAME;
      // Noted under its own name, its version too, as the source's rest will hold it.
      char own[sizeof(VynFile::text)];
      if (result == PFA_E_NO_ERROR &&
          pfa_get_file_name(entry, PFA_MASK_NAME | PFA_MASK_EXTENSION | PFA_MASK_VERSION, own) ==
              PFA_E_NO_ERROR)
        copied->files.emplace_back(own);
      if (result == PFA_E_NO_ERROR && mode) pfa_chmod(copy, mode & 07777);
      pfa_free_vyn_file(&copy);
    }
  }
  return result;
}

// Deletes from the directory dir what copied names, as a forced deletion does (entries
// made writable, their permissions logged), each folder once emptied; then dir itself.
// What is not as it was copied stays: an entry added since, a folder that holds one, an
// entry that is now of another kind (a link in a file's place). Whatever fails, the rest
// of what was copied is deleted all the same. 0 when dir is gone.
int delete_copied(VynFile* dir, const CopiedTree& copied, PermissionLog* log) {
  const std::string base = full_name_of(dir);
  if (base.empty()) return PFA_E_INVALID_NAME;
  if (!log->make_writable(dir, true)) return PFA_E_NO_ACCESS;
  for (const CopiedFolder& folder : copied.folders) {
    const std::string full = base + folder.name + "\\";
    VynFile* sub = entry_kind(full.c_str()) == Entry::directory ? pfa_alloc_dir(full.c_str()) : nullptr;
    if (sub) delete_copied(sub, folder.below, log);
    pfa_free_vyn_file(&sub);
  }
  for (const std::string& name : copied.files) {
    const std::string full = base + name;
    VynFile* file = entry_kind(full.c_str()) == Entry::file ? pfa_alloc_file(full.c_str()) : nullptr;
    if (file && log->make_writable(file, true)) pfa_delete_file(file, 0);
    pfa_free_vyn_file(&file);
  }
  return remove_dir(dir);
}

// Renames the directory from to the free name to within one location type: 0, else the
// location's answer (-1 without the method).
int rename_within(VynFile* from, VynFile* to) {
  int result = pfaloc_call_FF(from, PfaMoveDir, to);
  if (result == PFA_E_NO_ERROR) {
    if (from->location_type != PFA_LOC_STD_FILESYSTEM) pfa_dir_cache_update(from);
    if (to->location_type != PFA_LOC_STD_FILESYSTEM) pfa_dir_cache_update(to);
  }
  return result;
}

// Takes away the copy that a move made and that is not to stay: 0 when it is gone; else
// PFA_NOT_MOVED_LEFT_BESIDE, *left then naming what is left of it. *copy is released.
int take_away(VynFile** copy, VynFile** left) {
  if (pfa_delete_dir(*copy, 1, 1) == PFA_E_NO_ERROR) {
    pfa_free_vyn_file(copy);
    return PFA_E_NO_ERROR;
  }
  *left = *copy;
  *copy = nullptr;
  return PFA_NOT_MOVED_LEFT_BESIDE;
}

// Moves by copying. The copy is made under a fresh name beside the target and takes the
// target's name only when it is whole; then the source gives up its name by a rename
// beside itself within its location, and what was copied of it is deleted under that
// fresh name. A failure before that rename leaves the source as it was and takes the copy
// away again; after it the move stands, and a rest of the source stays beside, in *left:
// what came into it while it was copied (the move is not whole), or what could not be
// deleted.
int move_by_copy(VynFile* source, VynFile* target, VynFile** left) {
  if (int refused = check_walkable(source)) return refused;
  PermissionLog log;
  int checked = walk(source, true, false, &log);
  log.restore();
  // A tree that cannot be listed whole is not copied: the copy would miss what the
  // listing left out, and the source would go.
  if (checked != PFA_E_NO_ERROR) return checked == PFA_E_INVALID_NAME ? checked : PFA_E_NO_ACCESS;
  int old_mode = 0;
  pfa_get_mode(source, &old_mode);
  VynFile* copy = nullptr;
  int result = pfa_dir_name_beside(target, &copy);
  if (result == PFA_E_NO_ERROR && (result = pfa_make_dir(copy)) != PFA_E_NO_ERROR)
    pfa_free_vyn_file(&copy);
  CopiedTree copied;
  if (result == PFA_E_NO_ERROR) result = copy_tree(source, full_name_of(copy), &copied);
  if (result == PFA_E_NO_ERROR && old_mode) pfa_chmod(copy, old_mode & 07777);
  if (result == PFA_E_NO_ERROR) result = rename_within(copy, target);
  const bool placed = result == PFA_E_NO_ERROR;
  VynFile* gone = nullptr;
  if (result == PFA_E_NO_ERROR) result = pfa_dir_name_beside(source, &gone);
  if (result == PFA_E_NO_ERROR) result = rename_within(source, gone);
  if (result == PFA_E_NO_ERROR) {
    pfa_free_vyn_file(&copy);
    // Only what was copied goes: what came into the source since stays in the rest.
    PermissionLog deleted;
    result = delete_copied(gone, copied, &deleted);
    deleted.restore();
    if (result == PFA_E_NO_ERROR) {
      pfa_free_vyn_file(&gone);
      return PFA_E_NO_ERROR;
    }
    *left = gone;
    return PFA_MOVED_LEFT_BESIDE;
  }
  pfa_free_vyn_file(&gone);
  if (!copy) return result;
  // A copy that took the target's name goes back under its fresh one before it is
  // deleted, so that a deletion that breaks off leaves no part under the target's name.
  if (placed && rename_within(target, copy) != PFA_E_NO_ERROR) pfa_copy_vyn_file(target, copy);
  int taken = take_away(&copy, left);
  return taken == PFA_E_NO_ERROR ? result : taken;
}

}  // namespace

int pfa_check_tree_name(const VynFile* dir) {
  char name[sizeof(VynFile::text)];
  if (!pfa_is_valid(dir) || pfa_get_full_name(dir, name) != PFA_E_NO_ERROR)
    return PFA_E_INVALID_NAME;
  switch (dir_name_is_root(name)) {
    case 0:
      return PFA_E_NO_ERROR;
    case 1:
      return PFA_E_ROOT_DIR;
    default:
      return PFA_E_INVALID_NAME;
  }
}

int pfa_is_link(const VynFile* file) {
  char name[sizeof(VynFile::text)];
  if (!pfa_is_valid(file) || pfa_get_full_name(file, name) != PFA_E_NO_ERROR) return -1;
  Entry kind = entry_kind(name);
  return kind == Entry::unknown ? -1 : kind == Entry::link ? 1 : 0;
}

int pfa_move_dir_to(VynFile* source, VynFile* target, VynFile** left) {
  if (left) *left = nullptr;
  if (!pfa_is_valid(source) || !pfa_is_dir(source) || !pfa_is_valid(target) ||
      !pfa_is_dir(target))
    return PFA_E_NOT_VALID;
  // A root never moves: a move by copying would delete the whole drive after it.
  if (int refused = pfa_check_tree_name(source)) return refused;
  if (!exists(source)) return PFA_E_NOT_FOUND;
  if (exists(target)) return PFA_E_EXIST;
  VynFile* parent = nullptr;
  if (pfa_alloc_vyn_file(&parent) == PFA_E_NO_ERROR && pfa_make_parent(target, parent) != 0)
    pfa_free_vyn_file(&parent);
  bool writable = !parent || pfa_access_quiet(parent, 2);
  pfa_free_vyn_file(&parent);
  if (!writable || pfa_is_local(source) != 1 || pfa_is_local(target) != 1)
    return PFA_E_NO_ACCESS;
  int result = source->location_type == target->location_type ? rename_within(source, target)
                                                             : PFA_E_NOT_ALLOWED;
  if (result != -1 && result != PFA_E_NOT_ALLOWED) return result;
  VynFile* kept = nullptr;
  result = move_by_copy(source, target, &kept);
  if (left) *left = kept;
  else pfa_free_vyn_file(&kept);
  return result;
}

int pfa_move_dir(VynFile* source, VynFile* destination) {
  trace("pfa_move_dir", "Move directory to a new name or place.");
  if (!pfa_is_valid(source) || !pfa_is_dir(source) || !pfa_is_valid(destination) ||
      !pfa_is_dir(destination))
    return PFA_E_NOT_VALID;
  if (int refused = pfa_check_tree_name(source)) return refused;
  if (!exists(source)) return PFA_E_NOT_FOUND;
  // Into an existing destination under the source's own name.
  VynFile* target = nullptr;
  if (exists(destination)) {
    char last[sizeof(VynFile::text)];
    if (pfa_get_name(source, last) != PFA_E_NO_ERROR) return PFA_E_NOT_VALID;
    target = pfa_alloc_dir((full_name_of(destination) + last).c_str());
  } else {
    target = pfa_make_copy(destination);
  }
  VynFile* left = nullptr;
  int result = target ? pfa_move_dir_to(source, target, &left) : PFA_E_NOT_VALID;
  if (result == PFA_E_NO_ERROR || result == PFA_MOVED_LEFT_BESIDE) {
    bool was_open = pfa_file_is_open(source);
    void* slot = source->location_slot;
    pfa_copy_vyn_file(target, destination);
    if (was_open) {
      destination->flags |= PFA_FLAG_OPEN;
      destination->location_slot = slot;
      source->flags &= ~PFA_FLAG_OPEN;
      source->location_slot = nullptr;
    }
    if (left) pfa_copy_vyn_file(left, source);
  } else if (left) {
    pfa_copy_vyn_file(left, destination);
  }
  pfa_free_vyn_file(&left);
  pfa_free_vyn_file(&target);
  return result;
}

int pfa_make_dir(VynFile* dir) {
  trace("pfa_make_dir", "Creating a new directory on disk.");
  if (!pfa_is_valid(dir)) return PFA_E_NOT_VALID;
  if (!pfa_is_dir(dir)) return PFA_E_INVALID_INPUT;
  if (int failed = pfa_make_absolute_path(dir)) return failed;
  if (exists(dir)) return PFA_E_EXIST;
  VynFile* parent = nullptr;
  if (pfa_alloc_vyn_file(&parent) != PFA_E_NO_ERROR) return PFA_E_OUT_OF_MEMORY;
  int result = PFA_E_NO_ERROR;
  if (pfa_make_parent(dir, parent) == PFA_E_NO_ERROR) {
    if (!exists(parent)) result = pfa_make_dir(parent);
    if (result == PFA_E_NO_ERROR && !pfa_access_quiet(parent, 2)) result = PFA_E_NO_ACCESS;
  }
  pfa_free_vyn_file(&parent);
  if (result != PFA_E_NO_ERROR) return result;
  result = pfaloc_call_F(dir, PfaMakeDir);
  if (result == PFA_E_NO_ERROR) pfa_dir_cache_update(dir);
  return result;
}

int pfa_make_temp_dir(VynFile* dir) {
  trace("pfa_make_temp_dir", "Creating a temp directory on disk.");
  if (int failed = pfa_make_temp_file(dir, PFA_TYPE_DIRECTORY)) return failed;
  return pfa_make_dir(dir);
}

int pfa_read_dir(VynFile* dir, VynFile* entry) {
  if (!pfa_is_valid(dir) || pfa_get_obj_type(dir) != PFA_TYPE_DIRECTORY || !pfa_is_valid(entry))
    return PFA_E_NOT_VALID;
  if (!pfa_file_is_open(dir)) return PFA_E_INACTIVE;
  int result = pfaloc_call_FLPPPI(dir, PfaDirReadNext, entry, nullptr, nullptr, 0);
  if (result == PFA_E_NO_ERROR) {
    char location[sizeof(VynFile::text)] = "";
    pfa_get_location(entry, location, nullptr);
    if (!location[0]) {
      entry->object_type = PFA_TYPE_NONE;
      pfa_copy_location(dir, entry);
    }
  }
  entry->flags |= PFA_FLAG_EXACT_CASE;
  return result;
}

int pfa_delete_dir(VynFile* dir, int recursive, int force) {
  return delete_dir(dir, recursive != 0, force != 0, true);
}

int pfa_dir_name_beside(const VynFile* dir, VynFile** out) {
  if (!out) return PFA_E_INVALID_INPUT;
  *out = nullptr;
  if (!pfa_is_valid(dir)) return PFA_E_NOT_VALID;
  VynFile* parent = nullptr;
  if (pfa_alloc_vyn_file(&parent) != PFA_E_NO_ERROR) return PFA_E_OUT_OF_MEMORY;
  char where[sizeof(VynFile::text)];
  char name[sizeof(VynFile::text)];
  int result = pfa_make_parent(dir, parent);
  if (result == PFA_E_NO_ERROR && pfa_get_full_name(parent, where) != PFA_E_NO_ERROR)
    result = PFA_E_INVALID_NAME;
  if (result == PFA_E_NO_ERROR &&
      (!pfa_fresh_name_in(where, name) || !(*out = pfa_alloc_dir(name))))
    result = PFA_E_ERROR;
  pfa_free_vyn_file(&parent);
  return result;
}

int pfa_check_dir_deletable(VynFile* dir) {
  if (!pfa_is_valid(dir) || !pfa_is_dir(dir)) return PFA_E_NOT_VALID;
  if (pfa_file_is_open(dir)) return PFA_E_NOT_ALLOWED;
  if (int refused = check_walkable(dir)) return refused;
  PermissionLog log;
  if (!log.make_writable(dir, false)) return PFA_E_NO_ACCESS;
  return walk(dir, false, false, &log);
}

int pfa_delete_dir_contents(VynFile* dir, int force) {
  return delete_dir(dir, true, force != 0, false);
}

}  // namespace vek
