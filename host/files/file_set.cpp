// The files of one save, put in place together (file_set.h).
#include "host/files/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "host/files/model_file_text.h"
#include "host/util/host_testing.h"
#include "host/util/text_fields.h"
#include "host/util/text_read.h"

namespace yrlhost {
namespace {

struct FailureInjection {
  int fail_at = -1;
  int second = -1;
  int steps = 0;
  bool no_links = false;  // as on a file system without hard links
  int end_at = -1;        // the process ends there
  bool flush = true;      // files and folders are flushed to the disk
};

FailureInjection& injection() {
  static FailureInjection state;
  return state;
}

// Counts a step; false (with errno as an I/O error leaves it) for a step a test made fail.
bool step_allowed() {
  FailureInjection& state = injection();
  int step = state.steps++;
  if (step == state.end_at) ::_exit(0);
  if (step != state.fail_at && step != state.second) return true;
  errno = EIO;
  return false;
}

// errno's text, taken before anything else can change it.
std::string why() { return std::strerror(errno); }

std::string reason(const std::string& target, const char* what) {
  return target + ": " + what + " (" + why() + ")";
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// Flushes a file's data to the disk.
bool flushed(const std::string& path) {
  if (!injection().flush) return true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = ::fsync(fd) == 0;
  ::close(fd);
  return done;
}

bool write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes text to a file that exists, whole; false with errno set when it cannot.
bool text_write(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = write_all(fd, text);
  int saved = errno;
  bool closed = ::close(fd) == 0;
  if (!done) errno = saved;
  return closed && done;
}

// The permissions a file made now gets: read and write for all, less the process's mask.
mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void folder_flush(const std::string& folder) {
  if (!injection().flush) return;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A path in one spelling for every spelling of it ("./a.prt" and "a.prt"), its folders'
// links followed where they exist.
std::filesystem::path same_file_name(const std::string& path) {
  std::error_code failed;
  std::filesystem::path name = std::filesystem::weakly_canonical(std::filesystem::absolute(path, failed), failed);
  return failed ? std::filesystem::path(path).lexically_normal() : name;
}

// A path made absolute without the "." elements and doubled slashes its spelling may hold
// ("./a.prt" -> "<folder>/a.prt"); ".." stays, as a link may stand before it.
std::string plain_path(const std::string& path) {
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  if (failed) absolute = path;
  std::filesystem::path plain;
  for (const std::filesystem::path& element : absolute)
    if (!element.empty() && element != ".") plain /= element;
  return plain.string();
}

// ---- Names beside a target -------------------------------------------------------------

// The suffixes of the names beside a target: the mark, whose six X a new name's own
// letters and digits replace, then nothing (a new file), the kept or the journal ending.
// The mark keeps a save's names apart from the user's own files beside the target
// ("d.drw.backup", "d.drw.backup.old"). The journal's suffix is the longest.
constexpr std::string_view made_mark = ".yrlhost-XXXXXX";
constexpr std::size_t random_length = 6;
constexpr const char kept_suffix[] = ".old";
constexpr const char journal_suffix[] = ".save";
constexpr std::size_t longest_suffix = made_mark.size() + sizeof journal_suffix - 1;

// The target's path with its name cut short, at a whole UTF-8 character, where the
// folder's name limit would leave no room for the longest suffix (an earlier build's, for
// the names that build gave).
std::string side_base(const std::string& target, std::size_t longest = longest_suffix) {
  std::filesystem::path path(target);
  std::string name = path.filename().string();
  long limit = ::pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
  std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  std::size_t room = most > longest ? most - longest : 1;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return (path.parent_path() / name).string();
}

// A new file of a name made from the pattern base + ".yrlhost-XXXXXX" + suffix; "" with
// errno set when none can be made.
std::string file_make(const std::string& base, const std::string& suffix, int* fd_out = nullptr) {
  std::string name = base + std::string(made_mark) + suffix;
  int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return "";
  if (fd_out) *fd_out = fd;
  else ::close(fd);
  return name;
}

// The length of the base of a name that file_make gives (base + ".yrlhost-XXXXXX" +
// suffix), or npos for a name of another shape; with another pattern (earlier builds made
// base + ".XXXXXX" + suffix), of a name made from that.
std::size_t made_base_length(const std::string& name, const std::string& suffix,
                             std::string_view pattern = made_mark) {
  const std::size_t mark = pattern.size() - random_length;
  const std::size_t made = pattern.size() + suffix.size();
  if (name.size() <= made || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::string::npos;
  const std::size_t base = name.size() - made;
  if (name.compare(base, mark, pattern.substr(0, mark)) != 0) return std::string::npos;
  for (std::size_t i = base + mark; i < base + made - suffix.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::string::npos;
  return base;
}

// Whether a file name is one that file_make gives for the base name.
bool side_name_of(const std::string& name, const std::string& base_name, const std::string& suffix) {
  return made_base_length(name, suffix) == base_name.size() && name.starts_with(base_name);
}

// Whether a file name is one that file_make gives for the base name, of any suffix.
bool side_name_of(const std::string& name, const std::string& base_name) {
  return side_name_of(name, base_name, "") || side_name_of(name, base_name, kept_suffix) ||
         side_name_of(name, base_name, journal_suffix);
}

// Whether a file name is one that file_make gives for any base name.
bool made_name(const std::string& name) {
  return made_base_length(name, "") != std::string::npos || made_base_length(name, kept_suffix) != std::string::npos ||
         made_base_length(name, journal_suffix) != std::string::npos;
}

// Whether a path is one that file_make gives beside the target.
bool beside(const std::string& path, const std::string& target, const std::string& suffix) {
  std::filesystem::path side(path), of(side_base(target));
  return side.parent_path() == of.parent_path() &&
         side_name_of(side.filename().string(), of.filename().string(), suffix);
}

// ---- A set's placements and their undoing -------------------------------------------------

using Placement = FileSetPlacement;

// A digest of the bytes read from fd to its end (FNV-1a, 64 bits): it tells a file
// written since from the one a save left, it guards against no one.
bool bytes_digest(int fd, std::uint64_t& digest) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3u;
  }
  digest = hash;
  return true;
}

// What a placement keeps of a file, to know it again as the one the save made or kept:
// "<device>:<inode>:<size>:<seconds>.<nanoseconds>:<digest>", its modification time and
// the digest of its bytes (16 hex digits, "-" for a file this user cannot read), so that
// a file written in place since (the same inode) is told from it; "" for a name that
// holds no file. Without the digest (with_digest false), the stamp's start up to it.
std::string file_stamp(const std::string& path, bool with_digest = true) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  char time[48];
  std::snprintf(time, sizeof time, "%lld.%09ld", static_cast<long long>(info.st_mtim.tv_sec),
                static_cast<long>(info.st_mtim.tv_nsec));
  std::string stamp = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                      std::to_string(info.st_size) + ":" + time + ":";
  if (!with_digest) return stamp;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == EACCES ? stamp + "-" : "";
  struct stat opened {};
  std::uint64_t digest = 0;
  // The file opened must be the one looked at: a name that changed between is no match.
  const bool read = ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
                    bytes_digest(fd, digest);
  ::close(fd);
  if (!read) return "";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return stamp + hex;
}

// Whether a word is a stamp as file_stamp writes it.
bool is_stamp(std::string_view word) {
  std::size_t at = 0;
  auto digits = [&](std::size_t least, std::size_t most, const char* set) {
    const std::size_t end = std::min(word.size(), word.find_first_not_of(set, at));
    const bool taken = end - at >= least && end - at <= most;
    at = end;
    return taken;
  };
  auto next = [&](char c) { return at < word.size() && word[at++] == c; };
  const char* const decimal = "0123456789";
  if (!digits(1, 20, decimal) || !next(':') || !digits(1, 20, decimal) || !next(':') || !digits(1, 20, decimal) ||
      !next(':'))
    return false;
  if (at < word.size() && word[at] == '-') ++at;
  if (!digits(1, 20, decimal) || !next('.') || !digits(9, 9, decimal) || !next(':')) return false;
  if (word.substr(at) == "-") return true;
  return digits(16, 16, "0123456789abcdef") && at == word.size();
}

// Whether a name still holds the very file a placement's stamp keeps, as the save left
// it; never a file put there since, nor that file written over in place. The digest is
// read only for a file of the same inode, size and time.
bool holds(const std::string& path, const std::string& stamp) {
  if (stamp.empty()) return false;
  const std::string start = file_stamp(path, false);
  return !start.empty() && stamp.starts_with(start) && file_stamp(path) == stamp;
}

// Puts every old target back and takes away what the set wrote, by what the folder holds.
// A file the save made or kept is put back or taken away only while it is as the save
// left it (holds); a file put at its name since, or written over in place, stays and is
// told in left, and so does what it would have replaced (that is no failure: undone again
// later, the set could do no more). So: a kept file that is a second name of the target
// (never replaced) goes; one that holds the old file goes back over the target while the
// target is missing or holds the new file; a target that had no old file and was placed
// goes while it holds the new file; a temporary file goes. While a target is missing and
// its old file cannot go back (its kept name holds another file, or none), the new file
// takes its place, so that no target that was there is lost. A step that fails leaves
// its file and adds a sentence to left; the others go on. *mixed is set when a target is
// left as the new save has it. The targets put back are added to put_back. True when all
// worked.
bool undo(const std::vector<Placement>& set, std::vector<std::string>& left, bool& mixed,
          std::vector<std::string>* put_back = nullptr) {
  bool whole = true;
  auto failed = [&](const std::string& what) {
    left.push_back(what + " (" + why() + ")");
    whole = false;
  };
  for (std::size_t i = set.size(); i-- > 0;) {
    const Placement& p = set[i];
    const bool target_new = holds(p.target, p.made);
    bool temporary_stays = false;  // the only new file of a target that is missing
    if (!p.kept.empty() && exists(p.kept) && same_file(p.kept, p.target)) {
      if (!step_allowed() || ::unlink(p.kept.c_str()) != 0) failed(p.kept + " is left, a second name of " + p.target);
    } else if (!p.kept.empty() && holds(p.kept, p.old)) {
      if (exists(p.target) && !target_new) {
        left.push_back(p.target + " holds a file put there since the save, the old one is " + p.kept);
      } else if (!step_allowed() || std::rename(p.kept.c_str(), p.target.c_str()) != 0) {
        const int reason = errno;  // the rename's, before the look at the target
        bool there = exists(p.target);
        mixed = mixed || there;
        errno = reason;
        failed(p.target + (there ? " holds the new file" : " is missing") + ", the old one is " + p.kept);
      } else if (put_back) {
        put_back->push_back(p.target);
      }
    } else if (!p.kept.empty() && (exists(p.kept) || target_new || !exists(p.target))) {
      // The old file cannot go back: its kept name holds a file put there since, or it is
      // gone (a kept name that was never made leaves the old file at its target).
      std::string told = exists(p.kept) ? p.kept + " holds a file put there since the save"
                                        : "the old " + p.target + " is gone from " + p.kept;
      bool placed = target_new;
      int reason = 0;  // why the new file could not take the target's place
      if (!exists(p.target) && holds(p.temporary, p.made)) {
        placed = step_allowed() && std::rename(p.temporary.c_str(), p.target.c_str()) == 0;
        reason = errno;
        temporary_stays = !placed;
      }
      if (placed) told += ", " + p.target + " the new one";
      else if (!temporary_stays && !exists(p.target)) told += ", " + p.target + " is missing";
      // A target left missing by a file that goes is as the new save has it.
      mixed = mixed || placed || (!temporary_stays && p.temporary.empty() && !exists(p.target));
      left.push_back(told);
      errno = reason;
      if (temporary_stays) failed(p.target + " is missing, the new one is " + p.temporary);
    } else if (p.kept.empty() && p.placed && exists(p.target)) {
      // Only the file this save placed goes, never one put there or written since.
      if (!target_new) {
        left.push_back(p.target + " holds a file put there since the save");
      } else if (!step_allowed() || ::unlink(p.target.c_str()) != 0) {
        mixed = true;
        failed(p.target + " holds the new file, where there was none");
      } else if (put_back) {
        put_back->push_back(p.target);
      }
    }
    if (!p.temporary.empty() && exists(p.temporary) && !temporary_stays) {
      if (!holds(p.temporary, p.made))
        left.push_back(p.temporary + " holds a file put there since the save");
      else if (!step_allowed() || ::unlink(p.temporary.c_str()) != 0)
        failed(p.temporary + " is left, a new file for " + p.target);
    }
  }
  return whole;
}

// Undoes a set whose journal was written and takes the journal away once all is undone;
// a journal that stays is told in left. True when the set is undone.
bool undo_with_journal(const std::vector<Placement>& set, const std::string& journal,
                       std::vector<std::string>& left, bool& mixed,
                       std::vector<std::string>* put_back = nullptr) {
  if (!undo(set, left, mixed, put_back)) {
    left.push_back(journal + " stays: the next save or open of these files puts the old ones back");
    return false;
  }
  if (!step_allowed() || ::unlink(journal.c_str()) != 0) left.push_back(journal + " is left (" + why() + ")");
  folder_flush(folder_of(journal));
  return true;
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// ---- Journals --------------------------------------------------------------------------------

constexpr const char journal_first_line[] = "yrlhost-save-set 3";

// The journals of earlier builds, told and never undone, as they do not keep what this
// one checks before it renames a file: the first build's names had no mark and its
// journals kept no device and inode of the old files; the next one's kept the device and
// inode alone, which a file written in place since shares. Each build cut a long target's
// name short to leave room for its own pattern and the journal's suffix.
struct EarlierBuild {
  std::string_view pattern;
  std::string_view first_line;
};
constexpr EarlierBuild earlier_builds[] = {
    {".XXXXXX", "yrlhost-save-set 1\n"},
    {made_mark, "yrlhost-save-set 2\n"},
};

// Whether a file beside a target is an earlier build's journal for that target: the name
// that build gave, and the first line, which a file of the user's of the same name lacks.
bool earlier_journal(const std::string& folder, const std::string& name, const std::string& target) {
  for (const EarlierBuild& build : earlier_builds) {
    const std::string base_name =
        std::filesystem::path(side_base(target, build.pattern.size() + sizeof journal_suffix - 1)).filename().string();
    if (made_base_length(name, journal_suffix, build.pattern) != base_name.size() || !name.starts_with(base_name))
      continue;
    const std::string path = (std::filesystem::path(folder) / name).string();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    std::string first(build.first_line.size(), '\0');
    const ssize_t n = ::read(fd, first.data(), first.size());
    ::close(fd);
    if (n == static_cast<ssize_t>(first.size()) && first == build.first_line) return true;
  }
  return false;
}

// Only a journal this user wrote is taken, and only the names a save gives beside each of
// its targets: a file that another user placed in a shared folder never makes a save
// rename or remove anything.
bool journal_read(const std::string& path, std::vector<Placement>& set) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  std::string text;
  if (!file_text_read(path, text) || !file_set_journal_parse(text, set)) return false;
  for (Placement& p : set) {
    if ((!p.temporary.empty() && !beside(p.temporary, p.target, "")) ||
        (!p.kept.empty() && !beside(p.kept, p.target, kept_suffix)))
      return false;
    // A new file that had no old one was placed once its temporary name no longer holds it.
    p.placed = p.kept.empty() && !p.temporary.empty() && !holds(p.temporary, p.made);
  }
  return true;
}

// The paths of a folder's files whose names pass a test, in name order.
template <class Test>
std::vector<std::string> folder_files(const std::string& folder, Test&& test) {
  std::vector<std::string> found;
  std::error_code failed;
  std::filesystem::directory_iterator it(folder, failed), end;
  for (; !failed && it != end; it.increment(failed))
    if (test(it->path().filename().string())) found.push_back(it->path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// Writes the journal of a set beside its last file; "" (errno set) when it cannot, and
// a journal that then cannot be removed is told in left.
std::string journal_write(const std::vector<Placement>& set, std::vector<std::string>& left) {
  int fd = -1;
  std::string journal = file_make(side_base(set.back().target), journal_suffix, &fd);
  if (journal.empty()) return "";
  ::fchmod(fd, new_file_mode());
  ::close(fd);
  if (!step_allowed() || !text_write(journal, file_set_journal_text(set)) || !flushed(journal)) {
    int saved = errno;
    if (!step_allowed() || ::unlink(journal.c_str()) != 0)
      left.push_back(journal + " is left, the save's journal cut short (" + why() + ")");
    errno = saved;
    return "";
  }
  folder_flush(folder_of(journal));
  return journal;
}

// Gives the target a second name; where the file system has no hard links, the target
// moves to it (and is moved back should the set fail).
bool keep(const std::string& target, const std::string& kept) {
  if (!injection().no_links && ::link(target.c_str(), kept.c_str()) == 0) return true;
  if (!injection().no_links && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
  return std::rename(target.c_str(), kept.c_str()) == 0;
}

}  // namespace

std::string file_set_journal_text(const std::vector<FileSetPlacement>& set) {
  std::string text = std::string(journal_first_line) + "\n";
  auto word = [](const std::string& path) { return path.empty() ? std::string("-") : escape_text(plain_path(path), true); };
  auto id = [](const std::string& made) { return made.empty() ? std::string("-") : made; };
  for (const Placement& p : set)
    text += word(p.target) + " " + word(p.temporary) + " " + word(p.kept) + " " + id(p.made) + " " + id(p.old) + "\n";
  return text;
}

bool file_set_journal_parse(const std::string& text, std::vector<FileSetPlacement>& set) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
  }
  if (lines.size() < 2 || lines[0] != journal_first_line) return false;
  std::vector<Placement> read;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Five words: the target, its temporary file, its kept file ("-" for none), each
    // plain and absolute, the new file's stamp and the old one's ("-" for none).
    std::vector<std::string> words = split_words(lines[i]);
    if (words.size() != 5) return false;
    std::string paths[3];
    for (int k = 0; k < 3; ++k)
      if (words[k] != "-" && (!unescape_text(words[k], paths[k]) || paths[k].empty() || paths[k][0] != '/' ||
                              paths[k].find('\0') != std::string::npos || plain_path(paths[k]) != paths[k]))
        return false;
    if (paths[0].empty() || !(words[3] == "-" || is_stamp(words[3])) || !(words[4] == "-" || is_stamp(words[4])))
      return false;
    read.push_back({paths[0], paths[1], paths[2], words[3] == "-" ? "" : words[3], false,
                    words[4] == "-" ? "" : words[4]});
  }
  set = std::move(read);
  return true;
}

std::string file_set_stamp(const std::string& path) { return file_stamp(path); }

std::string folder_of(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool file_set_link_target(const std::string& path, std::string& target, std::string& error) {
  std::filesystem::path at(path);
  // As many links as the system follows in one path.
  for (int links = 0; links <= 40; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = at.string();
      return true;
    }
    std::error_code failed;
    std::filesystem::path to = std::filesystem::read_symlink(at, failed);
    if (failed) {
      error = path + ": the link cannot be read (" + failed.message() + ")";
      return false;
    }
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  error = path + ": " + std::strerror(ELOOP);
  return false;
}

void FileSet::write(const std::string& target, std::string text) {
  write_with(target, [text = std::move(text)](const std::string& path) { return text_write(path, text); });
}

void FileSet::write_with(const std::string& target, std::function<bool(const std::string& path)> writer) {
  entries_.push_back({target, std::move(writer)});
}

void FileSet::remove(const std::string& target) { entries_.push_back({target, {}}); }

bool FileSet::commit(std::string& error) {
  notes_.clear();
  if (entries_.empty()) return true;
  std::vector<Placement> set(entries_.size());
  // A target must be a file or nothing, and each the target of one file of the set:
  // renaming onto a folder, a device or a pipe would move or replace something that is no
  // file of an earlier save, and two files of one set with one name would leave the last
  // in place of the other. Such a set writes nothing. A link is followed to its file.
  std::set<std::filesystem::path> targets;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    std::string& target = set[i].target;
    if (!file_set_link_target(entry.target, target, error)) return false;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = target + (entry.writer ? ": cannot be replaced (" : ": cannot be removed (") +
              (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file") + ")";
      return false;
    }
    if (!targets.insert(same_file_name(target)).second) {
      error = target + ": cannot be written (another file of the same save has this name)";
      return false;
    }
    files.push_back(target);
  }
  // An earlier save of these files that did not finish is undone first, so that this
  // one starts from whole old files.
  std::vector<std::string> notes;
  if (!file_set_recover(files, notes)) {
    error = joined(notes, "; ");
    return false;
  }
  std::string journal;
  std::vector<std::string> left;  // what a step left that no undo takes away
  // Undoes what the commit did so far; error names the failure and what stays.
  auto fail = [&](std::string what) {
    bool mixed = false;
    if (journal.empty()) undo(set, left, mixed);
    else undo_with_journal(set, journal, left, mixed);
    error = std::move(what);
    if (!left.empty())
      error += std::string(mixed ? "; not undone, the files mix two saves: " : "; left behind: ") + joined(left, "; ");
    if (!notes.empty()) error += "; before it, " + joined(notes, "; ");
    return false;
  };
  // Each new file, whole and flushed, beside its target; the old targets are noted first.
  std::vector<bool> had_old(set.size());
  for (std::size_t i = 0; i < set.size(); ++i) had_old[i] = exists(set[i].target);
  for (std::size_t i = 0; i < set.size(); ++i) {
    const Entry& entry = entries_[i];
    if (!entry.writer) continue;
    int fd = -1;
    std::string name = file_make(side_base(set[i].target), "", &fd);
    if (name.empty()) return fail(reason(set[i].target, "cannot be written"));
    // The new file gets the old one's permissions, or those a new file gets.
    struct stat old {};
    ::fchmod(fd, ::stat(set[i].target.c_str(), &old) == 0 ? old.st_mode & 07777 : new_file_mode());
    ::close(fd);
    set[i].temporary = name;
    const bool written = step_allowed() && entry.writer(name) && flushed(name);
    // The journal knows the new file by what it holds once written; one that failed is
    // known by what it holds then, so that its own undo takes it away.
    const int saved = errno;
    set[i].made = file_stamp(name);
    errno = saved;
    if (!written) return fail(reason(set[i].target, "cannot be written"));
  }
  // The second names of the old targets, then the journal that lists them all.
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (!had_old[i]) continue;
    if (!set[i].temporary.empty()) {
      set[i].kept = set[i].temporary + kept_suffix;
      continue;
    }
    // A file that goes has no temporary name: a name is made for its second name, and
    // made free again for the link.
    set[i].kept = file_make(side_base(set[i].target), kept_suffix);
    if (set[i].kept.empty() || !step_allowed() || ::unlink(set[i].kept.c_str()) != 0) {
      std::string failure = reason(set[i].target, "cannot be removed");
      if (!set[i].kept.empty()) left.push_back(set[i].kept + " is left, an empty file made for the old " + set[i].target);
      set[i].kept.clear();
      return fail(failure);
    }
  }
  for (std::size_t i = 0; i < set.size(); ++i)
    if (had_old[i]) set[i].old = file_stamp(set[i].target);
  journal = journal_write(set, left);
  if (journal.empty())
    return fail(set.back().target + ": cannot be written (the journal of its save cannot be written: " + why() + ")");
  // The old targets kept under their second names until the set is in place.
  for (std::size_t i = 0; i < set.size(); ++i)
    if (had_old[i] && (!step_allowed() || !keep(set[i].target, set[i].kept)))
      return fail(reason(set[i].target, entries_[i].writer ? "cannot be replaced" : "cannot be removed"));
  // Each target replaced (or taken away) in turn; a failure puts the earlier ones back.
  for (std::size_t i = 0; i < set.size(); ++i) {
    Placement& p = set[i];
    bool placed = false;
    if (step_allowed()) {
      if (!p.temporary.empty()) placed = std::rename(p.temporary.c_str(), p.target.c_str()) == 0;
      else placed = ::unlink(p.target.c_str()) == 0 || errno == ENOENT;
    }
    if (!placed) return fail(reason(p.target, entries_[i].writer ? "cannot be replaced" : "cannot be removed"));
    p.placed = true;
  }
  // The renames reach the disk with their folders before the journal goes: from then on
  // the set is in place.
  std::set<std::string> folders;
  for (const Placement& p : set) folders.insert(folder_of(p.target));
  for (const std::string& folder : folders) folder_flush(folder);
  if (!step_allowed() || ::unlink(journal.c_str()) != 0)
    return fail(set.back().target + ": cannot be replaced (the journal of its save, " + journal +
                ", cannot be removed: " + why() + ")");
  folder_flush(folder_of(journal));
  for (const Placement& p : set)
    if (!p.kept.empty() && (!step_allowed() || ::unlink(p.kept.c_str()) != 0))
      notes.push_back(p.kept + " is left, the old " + p.target + " (" + why() + ")");
  notes_ = joined(notes, "; ");
  return true;
}

bool file_set_recover(const std::vector<std::string>& files, std::vector<std::string>& notes) {
  std::set<std::filesystem::path> names;
  std::set<std::string> folders;
  std::vector<std::string> targets;
  for (const std::string& file : files) {
    std::string target, error;
    if (!file_set_link_target(file, target, error)) continue;
    targets.push_back(target);
    names.insert(same_file_name(target));
    folders.insert(folder_of(target));
  }
  bool recovered = true;
  for (const std::string& folder : folders) {
    std::vector<std::string> journals = folder_files(folder, [](const std::string& name) {
      return made_base_length(name, journal_suffix) != std::string::npos;
    });
    for (const std::string& journal : journals) {
      std::vector<Placement> set;
      if (!journal_read(journal, set)) continue;
      bool ours = false;
      for (const Placement& p : set) ours = ours || names.count(same_file_name(p.target));
      if (!ours) continue;
      std::vector<std::string> left, undone;
      bool mixed = false;
      if (undo_with_journal(set, journal, left, mixed, &undone)) {
        notes.push_back(journal + ": a save that did not finish was undone" +
                        (undone.empty() ? std::string() : ", the old " + joined(undone, ", ") + " put back") +
                        (left.empty() ? ""
                                      : (mixed ? "; not undone, the files mix two saves: " : "; ") + joined(left, "; ")));
      } else {
        recovered = false;
        notes.push_back(journal + ": a save that did not finish cannot be undone: " + joined(left, "; "));
      }
    }
  }
  // Temporary and kept files without a journal, of a save that ended before its journal
  // was written or after it went, and a journal that does not read (cut short as it was
  // written): they are told, never taken away.
  for (const std::string& target : targets) {
    const std::string folder = folder_of(target);
    const std::string base = std::filesystem::path(side_base(target)).filename().string();
    const std::vector<std::string> earlier =
        folder_files(folder, [&](const std::string& name) { return earlier_journal(folder, name, target); });
    std::vector<std::string> found = folder_files(folder, [&](const std::string& name) {
      return side_name_of(name, base) && !earlier_journal(folder, name, target);
    });
    if (!found.empty())
      notes.push_back(target + ": an earlier save left " + joined(found, ", ") + " beside it");
    for (const std::string& journal : earlier)
      notes.push_back(target + ": a save of an earlier yrlhost did not finish and is not undone, the files may mix "
                      "two saves: see its journal " + journal);
  }
  return recovered;
}

void file_set_folder_leftovers(const std::string& file, std::vector<std::string>& notes) {
  std::string target, error;
  if (!file_set_link_target(file, target, error)) return;
  const std::string base = std::filesystem::path(side_base(target)).filename().string();
  const std::vector<std::string> found = folder_files(
      folder_of(target), [&](const std::string& name) { return made_name(name) && !side_name_of(name, base); });
  if (!found.empty()) notes.push_back(target + ": an earlier save left " + joined(found, ", ") + " in its folder");
}

void file_set_failure_testing_set(int step, bool no_links, int second) {
  FailureInjection& state = injection();
  state = FailureInjection{step, second, 0, no_links, -1, state.flush};
}

void file_set_flush_testing_set(bool flush) { injection().flush = flush; }

void file_set_end_testing_set(int step) { injection().end_at = step; }

void file_sets_testing_reset() { injection() = FailureInjection{}; }

int file_set_steps() { return injection().steps; }

}  // namespace yrlhost
