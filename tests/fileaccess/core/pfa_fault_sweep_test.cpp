// Fault sweeps of the file handle's operations: writing a new version (stream and
// descriptor, local and on a share), updating, appending to, reading and cutting a file,
// copying between open files, listing a directory, asking a file's size, mode and time,
// resolving versions and registering them, deleting and renaming through the location;
// in English (the narrow entry points) and in a multibyte language (the wide ones). Each
// runs once clean, then once for every call of the stand-in it made, with that call
// failing for a full disk or a denied access, cutting its write short, or finding a file
// gone. After every run: no existing file lost or changed unless on purpose, no success
// over a damaged file or a wrong answer, and a clean listing afterwards shows what is on
// disk (no stale cache entry).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfafile.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/names/ntver.h"
#include "fileaccess/names/oshelp.h"
#include "fileaccess/names/pfahandleops.h"
#include "fileaccess/names/pfascan.h"
#include "fileaccess/names/pfavers.h"
#include "platform/w32/path.h"
#include "platform/w32/registry.h"
#include "runtime/memory/xar.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/disk_test.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using yrltest::SweepFault;
using yrltest::SweepOp;
using yrltest::SweepRun;

// Bytes that tell every block apart, with no zero byte among them.
std::string letters_text(std::size_t size, int seed) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>('a' + static_cast<int>((i / 7 + static_cast<std::size_t>(seed)) % 26));
  return text;
}

const std::string kOne = letters_text(3000, 1);
const std::string kTwo = letters_text(5000, 2);
const std::string kNew = letters_text(20000, 3);

// What an operation answers when a call that reported success gave what is not so, and
// when the two version rules disagree (which only a file that vanished between the two
// questions may explain).
constexpr int kLied = 100;
constexpr int kRulesDisagree = 101;

// Each run starts from a directory of a.prt.1 and a.prt.2 written some time ago, so that
// the cache keeps its listing; on the local drive or on a share; in English, where the
// layer calls the narrow entry points, or in a multibyte language, where it calls the
// wide ones.
class PfaFaultSweep : public yrltest::FileaccessTest {
 public:  // the checks are named by member pointers in the tests
  void fresh() {
    yrltest::reset_runtime_state();
    yrltest::start_in_english();
    vek::set_language(language_);
    root_ = std::make_unique<yrltest::TempDir>();
    if (share_) {
      ASSERT_TRUE(w32::w32_set_unc_root(root_->path().c_str()));
      fs::create_directories(root_->file("srv/share"));
      dir_ = root_->file("srv/share");
      name_ = "\\\\srv\\share\\";
    } else {
      dir_ = root_->path();
      name_ = yrltest::windows_name(dir_) + "\\";
    }
    yrltest::write_file(file("a.prt.1"), kOne);
    yrltest::write_file(file("a.prt.2"), kTwo);
    fs::last_write_time(dir_, fs::file_time_type::clock::now() - std::chrono::seconds(30));
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  std::string name(const std::string& file_name) const { return name_ + file_name; }

  // The files (not directories) in the directory.
  std::set<std::string> on_disk() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (!entry.is_directory()) names.insert(entry.path().filename());
    return names;
  }

  // The old versions whole, or (the one made to vanish) gone; changed is one that the
  // operation may change on purpose.
  void check_old_versions(const SweepRun& run, const std::string& changed = "") {
    for (const auto& [version, bytes] : {std::pair{"a.prt.1", &kOne}, std::pair{"a.prt.2", &kTwo}}) {
      if (version == changed) continue;
      if (run.fault == SweepFault::vanished && version == vanishing_ &&
          !yrltest::on_disk(file(version)))
        continue;
      EXPECT_TRUE(yrltest::read_file(file(version)) == *bytes)
          << run.why << ": " << version << " changed or lost";
    }
  }

  // A clean listing through the layer (and its cache) equals what is on disk.
  void check_listing(const SweepRun& run) {
    vek::VynFile* dir = vek::pfa_alloc_dir(name_.c_str());
    ASSERT_NE(dir, nullptr) << run.why;
    int count = 0;
    vek::VynFile** list = nullptr;
    // Every version (any_version 2: without merging them).
    ASSERT_EQ(vek::pfa_scandir_simple(dir, vek::PFA_SCAN_FILES, nullptr, &count, &list, 2), 0)
        << run.why;
    std::set<std::string> listed;
    for (int i = 0; i < count; ++i) {
      char entry[vek::PFA_NAME_SIZE];
      vek::pfa_get_file_name(list[i], 56, entry);
      listed.insert(entry);
    }
    vek::pfa_free_vyn_file(&dir);
    EXPECT_EQ(listed, on_disk()) << run.why << ": the listing is stale";
  }

  // A new version was to be written: the old ones never change, at most one new file
  // stands, and it is whole when the operation said so.
  void check_new_version(const SweepRun& run) {
    // A version that vanished before the directory was read is free again: the new one
    // may take its name.
    bool retaken = run.fault == SweepFault::vanished && vanishing_ == "a.prt.2" &&
                   yrltest::on_disk(file("a.prt.2")) && yrltest::read_file(file("a.prt.2")) != kTwo;
    check_old_versions(run, retaken ? "a.prt.2" : "");
    std::set<std::string> made = on_disk();
    made.erase("a.prt.1");
    if (!retaken) made.erase("a.prt.2");
    EXPECT_LE(made.size(), 1u) << run.why;
    if (run.result == 0) {
      ASSERT_EQ(made.size(), 1u) << run.why << ": reported written, nothing stands";
      EXPECT_TRUE(yrltest::read_file(file(*made.begin())) == kNew)
          << run.why << ": reported written, " << *made.begin() << " is not whole";
    }
    check_listing(run);
  }

  // a.prt.2 changed in place: whole and new when the operation said so; else as it was,
  // as it was to become, or (the write having failed part-way) its old bytes overwritten
  // at the start by part of the new: never shorter, never with a zero byte.
  void check_rewritten(const SweepRun& run) {
    check_old_versions(run, "a.prt.2");
    const std::string path = file("a.prt.2");
    if (run.fault == SweepFault::vanished && !yrltest::on_disk(path)) return;
    const std::string now = yrltest::read_file(path);
    const std::string wanted = expected_;
    if (run.result == 0) {
      EXPECT_TRUE(now == wanted) << run.why << ": reported done, a.prt.2 is not as asked";
    } else {
      EXPECT_EQ(now.find('\0'), std::string::npos) << run.why;
      EXPECT_TRUE(now == kTwo || now == wanted ||
                  (now.size() == std::max(kTwo.size(), wanted.size()) &&
                   now.compare(now.size() - kTwo.size() + 3, std::string::npos,
                               kTwo.substr(3)) == 0))
          << run.why << ": a.prt.2 lost its bytes";
    }
    check_listing(run);
  }

  // An appended file holds the old bytes and, in order behind them, what reached it.
  void check_appended(const SweepRun& run) {
    check_old_versions(run, "a.prt.2");
    const std::string now = yrltest::read_file(file("a.prt.2"));
    if (run.fault == SweepFault::vanished && !yrltest::on_disk(file("a.prt.2"))) return;
    // Gone before the open, the file is made anew with what was appended.
    bool made_anew = run.fault == SweepFault::vanished && now == kNew;
    if (run.result == 0) {
      EXPECT_TRUE(now == kTwo + kNew || made_anew) << run.why << ": reported appended, not whole";
    } else {
      const std::string whole = made_anew ? kNew : kTwo + kNew;
      EXPECT_TRUE((made_anew || now.size() >= kTwo.size()) && whole.compare(0, now.size(), now) == 0)
          << run.why << ": the old bytes were lost or a gap came in";
    }
    check_listing(run);
  }

  // A file cut to 100 bytes: cut when said so, else as it was or cut.
  void check_cut(const SweepRun& run) {
    check_old_versions(run, "a.prt.2");
    if (run.fault == SweepFault::vanished && !yrltest::on_disk(file("a.prt.2"))) return;
    const std::string now = yrltest::read_file(file("a.prt.2"));
    if (run.result == 0) {
      EXPECT_TRUE(now == kTwo.substr(0, 100)) << run.why << ": reported cut, not cut";
    } else {
      EXPECT_TRUE(now == kTwo || now == kTwo.substr(0, 100)) << run.why;
    }
    check_listing(run);
  }

  // a.prt.1 copied into b.txt: the copy whole when said so, the source untouched.
  void check_copied(const SweepRun& run) {
    check_old_versions(run);
    if (run.result == 0) {
      EXPECT_TRUE(yrltest::read_file(file("b.txt")) == kOne) << run.why << ": the copy is not whole";
    }
    std::set<std::string> files = on_disk();
    files.erase("a.prt.1");
    files.erase("a.prt.2");
    files.erase("b.txt");
    EXPECT_TRUE(files.empty()) << run.why << ": stray files";
    check_listing(run);
  }

  // A listing or a version answer given as a success is the truth of the directory.
  void check_answers(const SweepRun& run) {
    check_old_versions(run);
    if (run.result == 0) {
      std::set<std::string> disk = on_disk();
      if (run.fault == SweepFault::vanished) {
        // The file may have gone before or after the directory was read.
        std::set<std::string> with = disk;
        with.insert(vanishing_);
        EXPECT_TRUE(answered_ == disk || answered_ == with) << run.why << ": " << answered_.size();
      } else {
        EXPECT_EQ(answered_, disk) << run.why;
      }
    }
    check_listing(run);
  }

  // The version rules: as check_answers, and in agreement unless a file vanished.
  void check_rules(const SweepRun& run) {
    if (run.fault != SweepFault::vanished) {
      EXPECT_NE(run.result, kRulesDisagree) << run.why << ": rules 1 and 2 disagree";
    }
    check_answers(run);
  }

  std::string expected_;                // what a.prt.2 is to become
  std::set<std::string> answered_;      // what a listing or version operation answered

  // Sweeps run (its answer checked by check) from a fresh directory; in the "vanished"
  // runs the file named vanishing goes just before the failed call.
  std::vector<std::pair<std::string, long>> sweep(const char* label, std::function<int()> run,
                                                  void (PfaFaultSweep::*check)(const SweepRun&),
                                                  const std::string& vanishing = "") {
    vanishing_ = vanishing;
    SweepOp op;
    op.label = label;
    op.setup = [this] { fresh(); };
    op.run = std::move(run);
    op.check = [this, check](const SweepRun& r) {
      EXPECT_NE(r.result, kLied) << r.why << ": a call answered what is not so";
      (this->*check)(r);
    };
    if (!vanishing.empty()) op.vanishing = [this, vanishing] { return file(vanishing); };
    return yrltest::sweep_faults(op);
  }

  bool share_ = false;
  int language_ = vek::LANG_ENGLISH;
  std::string vanishing_;
  std::unique_ptr<yrltest::TempDir> root_;
  std::string dir_;   // POSIX path
  std::string name_;  // Windows name with its trailing delimiter
};

// Writes text through the handle in two parts and disposes of it: the first failure.
int write_and_dispose(vek::VynFile* file, bool descriptor) {
  if (!file) return vek::PFA_E_CANT_OPEN;
  const std::string first = kNew.substr(0, kNew.size() / 2);
  const std::string second = kNew.substr(kNew.size() / 2);
  int results[] = {descriptor ? vek::pfa_write_file(file, static_cast<int>(first.size()), first.data())
                              : vek::pfa_fputs(file, first.c_str()),
                   vek::pfa_write_file(file, static_cast<int>(second.size()), second.data()),
                   vek::pfa_dispose(&file)};
  if (file) vek::pfa_dispose(&file);  // a handle whose close failed is freed now
  for (int result : results)
    if (result != 0) return result;
  return 0;
}

// The languages the sweeps run in: the narrow and the wide entry points.
constexpr int kLanguages[] = {vek::LANG_ENGLISH, vek::LANG_GENERIC_MULTIBYTE};

TEST_F(PfaFaultSweep, WritingTheNextVersionLosesNothing) {
  for (int language : kLanguages) {
    for (bool share : {false, true}) {
      share_ = share;
      language_ = language;
      SCOPED_TRACE(testing::Message() << (share ? "on a share" : "local") << ", language "
                                      << language);
      auto calls = sweep(
          "next version, stream",
          [this] { return write_and_dispose(vek::pfa_fopen_file_vers(name("a.prt").c_str(), "w", 4), false); },
          &PfaFaultSweep::check_new_version, "a.prt.2");
      // The sweep reached the calls this issue brought in.
      std::set<std::string> names;
      for (const auto& [call, count] : calls) names.insert(call);
      EXPECT_TRUE(names.count("WriteFile") && names.count("CloseHandle") &&
                  names.count("FindFirstFileW"))
          << "calls swept: " << names.size();
      sweep("next version, descriptor",
            [this] {
              return write_and_dispose(
                  vek::pfa_open_file_vers(name("a.prt").c_str(), 0x100 | 0x1, 0x180, 4), true);
            },
            &PfaFaultSweep::check_new_version, "a.prt.2");
    }
  }
}

// Opens name with mode, runs body on the handle and disposes of it: the first failure.
int with_stream(const std::string& name, const char* mode, int (*body)(vek::VynFile*)) {
  vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), mode, 0);
  if (!file) return vek::PFA_E_CANT_OPEN;
  int result = body(file);
  int disposed = vek::pfa_dispose(&file);
  if (file) vek::pfa_dispose(&file);
  return result != 0 ? result : disposed;
}

TEST_F(PfaFaultSweep, ChangingAFileInPlaceLosesNothing) {
  for (int language : kLanguages) {
    language_ = language;
    SCOPED_TRACE(testing::Message() << "language " << language);
    expected_ = "XYZ" + kTwo.substr(3);
    sweep("rewrite the start", [this] {
      return with_stream(name("a.prt.2"), "r+", [](vek::VynFile* f) { return vek::pfa_fputs(f, "XYZ"); });
    }, &PfaFaultSweep::check_rewritten, "a.prt.2");
    sweep("append", [this] {
      return with_stream(name("a.prt.2"), "a", [](vek::VynFile* f) {
        return vek::pfa_write_file(f, static_cast<int>(kNew.size()), kNew.data());
      });
    }, &PfaFaultSweep::check_appended, "a.prt.2");
    sweep("cut", [this] {
      return with_stream(name("a.prt.2"), "r+", [](vek::VynFile* f) { return vek::pfa_truncate_file(f, 100); });
    }, &PfaFaultSweep::check_cut, "a.prt.2");
    // Through a descriptor: a read that succeeds gives the file's bytes where the position
    // was set, and the cut is done exactly when said so.
    sweep("read, move and cut a descriptor", [this] {
      vek::VynFile* f = vek::pfa_open_file_vers(name("a.prt.2").c_str(), 0x2, 0x180, 0);
      if (!f) return static_cast<int>(vek::PFA_E_CANT_OPEN);
      char read[100];
      int got = 0;
      long at = -1;
      int result = vek::pfa_set_file_position(f, 10);
      if (result == 0) result = vek::pfa_read_file(f, sizeof read, &got, read);
      if (result == 0 && kTwo.compare(10, sizeof read, read, static_cast<std::size_t>(got)) != 0)
        result = kLied;
      if (result == 0) result = vek::pfa_get_file_position(f, &at);
      if (result == 0 && at != 10 + got) result = kLied;
      if (result == 0) result = vek::pfa_truncate_file(f, 100);
      int disposed = vek::pfa_dispose(&f);
      if (f) vek::pfa_dispose(&f);
      return result != 0 ? result : disposed;
    }, &PfaFaultSweep::check_cut, "a.prt.2");
  }
}

TEST_F(PfaFaultSweep, CopyingBetweenOpenFilesLosesNothing) {
  sweep("copy between open files", [this] {
    vek::VynFile* from = vek::pfa_fopen_file_vers(name("a.prt.1").c_str(), "r", 0);
    vek::VynFile* to = vek::pfa_fopen_file_vers(name("b.txt").c_str(), "w", 0);
    int result = from && to ? vek::pfa_copy_data_bet_files(from, to, static_cast<long>(kOne.size()))
                            : vek::PFA_E_CANT_OPEN;
    for (vek::VynFile* f : {from, to}) {
      if (!f) continue;
      int disposed = vek::pfa_dispose(&f);
      if (f) vek::pfa_dispose(&f);
      if (result == 0) result = disposed;
    }
    return result;
  }, &PfaFaultSweep::check_copied, "a.prt.1");
}

// A listing, the versions of a file and the version rules answer the truth or fail.
TEST_F(PfaFaultSweep, ListingsAndVersionRulesAnswerTheTruthOrFail) {
  sweep("scan", [this] {
    answered_.clear();
    vek::VynFile* dir = vek::pfa_alloc_dir(name_.c_str());
    int count = 0;
    vek::VynFile** list = nullptr;
    int result = vek::pfa_scandir_simple(dir, vek::PFA_SCAN_FILES, nullptr, &count, &list, 2);
    for (int i = 0; result == 0 && i < count; ++i) {
      char entry[vek::PFA_NAME_SIZE];
      vek::pfa_get_file_name(list[i], 56, entry);
      answered_.insert(entry);
    }
    vek::pfa_free_vyn_file(&dir);
    return result;
  }, &PfaFaultSweep::check_answers, "a.prt.2");
  sweep("versions", [this] {
    answered_.clear();
    vek::VynFile* file = vek::pfa_alloc_file(name("a.prt").c_str());
    int* versions = nullptr;
    int count = vek::pfa_get_versions(file, &versions);
    for (int i = 0; i < count; ++i) answered_.insert("a.prt." + std::to_string(versions[i]));
    vek::xar_free(&versions);
    vek::pfa_free_vyn_file(&file);
    return count >= 0 ? 0 : 1;
  }, &PfaFaultSweep::check_answers, "a.prt.2");
  // The size, mode and time of a file: the truth, or a failure; asked by the narrow name
  // and by the wide one.
  for (int language : kLanguages) {
    language_ = language;
    SCOPED_TRACE(testing::Message() << "language " << language);
    sweep("size, mode and time", [this] {
      answered_.clear();
      vek::VynFile* file = vek::pfa_alloc_file(name("a.prt.2").c_str());
      long long size = -1;
      int mode = 0;
      int result = vek::pfa_get_file_size(file, &size);
      if (result == 0) result = vek::pfa_get_mode(file, &mode);
      if (result == 0) result = vek::pfa_get_file_time(file, nullptr, nullptr, nullptr);
      vek::pfa_free_vyn_file(&file);
      if (result == 0 && (size != static_cast<long long>(kTwo.size()) || (mode & 0222) == 0))
        return kLied;
      answered_ = on_disk();
      return result;
    }, &PfaFaultSweep::check_answers, "a.prt.2");
  }
  language_ = vek::LANG_ENGLISH;
  // Rules 1 and 2: the highest existing and the one after it.
  sweep("version rules", [this] {
    answered_.clear();
    vek::VynFile* file = vek::pfa_alloc_file(name("a.prt").c_str());
    int highest = -1, next = -1;
    int result = vek::pfa_get_file_vers(file, 1, &highest);
    if (result == 0) result = vek::pfa_get_file_vers(file, 2, &next);
    vek::pfa_free_vyn_file(&file);
    if (result == 0 && next != highest + 1) return kRulesDisagree;
    for (int v = 1; result == 0 && v <= highest; ++v) answered_.insert("a.prt." + std::to_string(v));
    return result;
  }, &PfaFaultSweep::check_rules, "a.prt.2");
}

// Registering versions as file types: what the registry says was registered is there,
// every key of a version below it names its type, and no key stands above it (a key
// half-made would pass for another program's and never be registered).
TEST_F(PfaFaultSweep, RegisteringVersionsLeavesNoHalfMadeKey) {
  auto registered = [](int v) {
    char type[260];
    return vek::nt_get_registry_string(w32::HKEY_CLASSES_ROOT, ("." + std::to_string(v)).c_str(),
                                       nullptr, sizeof type, type)
               ? std::string(type)
               : std::string();
  };
  auto key_exists = [](int v) {
    w32::HKEY key = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_CLASSES_ROOT, ("." + std::to_string(v)).c_str(), 0,
                           w32::KEY_READ, &key) != 0)
      return false;
    w32::RegCloseKey(key);
    return true;
  };
  yrltest::SweepOp op;
  op.label = "register versions 1 to 40";
  op.setup = [] {
    yrltest::reset_runtime_state();
    yrltest::start_in_english();
    vek::nt_set_registry_string(w32::HKEY_CURRENT_USER, "Software\\VEK", "mavrelmsg", 260, "open \"%1\"");
    vek::nt_set_registry_string(w32::HKEY_CURRENT_USER, "Software\\VEK", "vekicon", 260, "host.ico");
  };
  op.run = [] {
    int answer = vek::ntver_insure_version_registered(40);
    return answer == 40 ? 0 : 1;
  };
  // A version above the stored highest may stand whole (the store of the highest itself
  // failed): the next call finds it and goes on.
  op.check = [&](const SweepRun& run) {
    int highest = vek::ntver_highest_registered();
    for (int v = 1; v <= 40; ++v) {
      std::string type = registered(v);
      const char* wanted = v <= 30 ? "mavrelFile1" : "mavrelFile2";
      if (v <= highest || run.result == 0) {
        EXPECT_EQ(type, wanted) << run.why << ": ." << v;
      } else if (key_exists(v)) {
        EXPECT_EQ(type, wanted) << run.why << ": ." << v << " half made";
      }
    }
  };
  auto calls = yrltest::sweep_faults(op);
  std::set<std::string> names;
  for (const auto& [call, count] : calls) names.insert(call);
  EXPECT_TRUE(names.count("RegSetValueExA") && names.count("RegCreateKeyExA") &&
              names.count("RegCloseKey"));
}

// Making and removing a directory through the location: done exactly when said so.
TEST_F(PfaFaultSweep, MakingAndRemovingADirectoryAnswerTheTruth) {
  for (bool make : {true, false}) {
    yrltest::SweepOp op;
    op.label = make ? "make a directory" : "remove a directory";
    op.setup = [this, make] {
      fresh();
      if (!make) fs::create_directories(file("sub"));
    };
    op.run = [this, make] {
      vek::VynFile* dir = vek::pfa_alloc_dir(name("sub").c_str());
      int result = make ? vek::pfa_make_dir(dir) : vek::pfaloc_call_F(dir, vek::PfaRemoveDir);
      vek::pfa_free_vyn_file(&dir);
      return result;
    };
    op.check = [this, make](const SweepRun& run) {
      check_old_versions(run);
      bool there = fs::is_directory(file("sub"));
      if (run.result == 0) {
        EXPECT_EQ(there, make) << run.why;
      }
      check_listing(run);
    };
    yrltest::sweep_faults(op);
  }
}

// Deleting and renaming a file through its location, in either language, locally and on
// a share: done exactly when said so; a failed rename leaves the file where it was, and
// a rename over another file leaves that one whole unless it was replaced.
TEST_F(PfaFaultSweep, DeletingAndRenamingThroughTheLocationAnswerTheTruth) {
  for (int language : kLanguages) {
    for (bool share : {false, true}) {
      language_ = language;
      share_ = share;
      SCOPED_TRACE(testing::Message() << (share ? "on a share" : "local") << ", language "
                                      << language);
      vanishing_ = "a.prt.1";
      yrltest::SweepOp op;
      op.setup = [this] { fresh(); };
      op.vanishing = [this] { return file("a.prt.1"); };
      op.label = "delete";
      op.run = [this] {
        vek::VynFile* f = vek::pfa_alloc_file(name("a.prt.1").c_str());
        int result = vek::pfaloc_call_F(f, vek::PfaDeleteFile);
        vek::pfa_free_vyn_file(&f);
        return result;
      };
      op.check = [this](const SweepRun& run) {
        check_old_versions(run, "a.prt.1");
        if (run.result == 0) {
          EXPECT_FALSE(yrltest::on_disk(file("a.prt.1"))) << run.why;
        } else if (yrltest::on_disk(file("a.prt.1"))) {
          EXPECT_TRUE(yrltest::read_file(file("a.prt.1")) == kOne) << run.why;
        }
        check_listing(run);
      };
      yrltest::sweep_faults(op);
      for (const char* target : {"b.prt.1", "a.prt.2"}) {
        op.label = std::string(target) == "a.prt.2" ? "rename over a file" : "rename";
        op.run = [this, target] {
          vek::VynFile* f = vek::pfa_alloc_file(name("a.prt.1").c_str());
          std::string from = name("a.prt.1"), to = name(target);
          int result = vek::pfaloc_call_FPP(f, vek::PfaRenameFile, from.data(), to.data());
          vek::pfa_free_vyn_file(&f);
          return result;
        };
        op.check = [this, target](const SweepRun& run) {
          const bool source = yrltest::on_disk(file("a.prt.1"));
          const bool moved =
              yrltest::on_disk(file(target)) && yrltest::read_file(file(target)) == kOne;
          if (run.result == 0) {
            EXPECT_TRUE(!source && moved) << run.why << ": reported renamed, not renamed";
          } else if (source) {
            EXPECT_TRUE(yrltest::read_file(file("a.prt.1")) == kOne) << run.why;
          } else {
            EXPECT_TRUE(run.fault == SweepFault::vanished || moved) << run.why << ": a.prt.1 lost";
          }
          if (std::string(target) != "a.prt.2" || !moved) {
            EXPECT_TRUE(yrltest::read_file(file("a.prt.2")) == kTwo)
                << run.why << ": a.prt.2 changed";
          }
          check_listing(run);
        };
        yrltest::sweep_faults(op);
      }
    }
  }
}

}  // namespace
