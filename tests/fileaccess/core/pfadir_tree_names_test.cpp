// Names given to the operations that delete, move or repair a whole tree: an empty name,
// one of delimiters alone, the root of a drive or of a share never reach a walk, and a
// bare drive is that drive's current directory. Every run stands in a sandbox: drive C:
// and the UNC root are temporary folders, and the current directory is inside C:.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileaccess/backends/pfamodel.h"
#include "fileaccess/backends/pfu.h"
#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/names/fnversion.h"
#include "fileaccess/names/oshelp.h"
#include "platform/w32/codepage.h"
#include "platform/w32/environment.h"
#include "platform/w32/path.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/ascii_text.h"
#include "tests/fileaccess/tree_test.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file (with its bytes) and directory below root.
std::map<std::string, std::string> tree_below(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    out[name] = e.is_directory() ? "/" : yrltest::read_file(e.path());
  }
  return out;
}

const char kDos[] = "#UGC prt 1 2 3 4 5 6 R20 rest\r\n#Mavrel x\r\n";

class TreeNames : public yrltest::FileaccessTest {
 protected:
  void SetUp() override {
    FileaccessTest::SetUp();
    ASSERT_TRUE(w32::w32_set_drive('C', drive_.path().c_str()));
    ASSERT_TRUE(w32::w32_set_unc_root(unc_.path().c_str()));
    make_sandbox();
    ASSERT_TRUE(w32::SetCurrentDirectoryA("C:\\work"));
    // Nothing destructive runs unless the names resolve into the sandbox.
    char posix[4096];
    ASSERT_TRUE(w32::w32_resolve_path("\\", posix, sizeof posix));
    ASSERT_EQ(fs::path(posix).lexically_normal(), fs::path(drive_.path() + "/").lexically_normal());
    ASSERT_TRUE(w32::w32_resolve_path("\\\\srv\\share\\", posix, sizeof posix));
    ASSERT_EQ(fs::path(posix).lexically_normal(),
              fs::path(unc_.file("srv/share") + "/").lexically_normal());
    before_ = snapshot();
  }

  // The drive and the share as every test begins with them (what stood there goes).
  void make_sandbox() {
    for (const std::string& root : {drive_.path(), unc_.path()}) {
      for (const auto& e : fs::directory_iterator(root)) {
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(e.path());
      }
    }
    for (const char* d : {"work", "keep", "keep/sub", "srv/share/d"})
      fs::create_directories(std::string(d).rfind("srv", 0) == 0 ? unc_.file(d) : drive_.file(d));
    yrltest::write_file(drive_.file("top.txt"), "top");
    yrltest::write_file(drive_.file("keep/sub/k.txt"), "k");
    yrltest::write_file(drive_.file("keep/m.prt.1"), kDos);  // a repair would rewrite it
    yrltest::write_file(drive_.file("work/w.txt"), "w");
    yrltest::write_file(unc_.file("srv/share/s.txt"), "s");
    yrltest::write_file(unc_.file("srv/share/d/x.txt"), "x");
  }

  // The snapshot without the entries below the given prefixes ("C:work", "unc:srv/...").
  std::map<std::string, std::string> outside(std::map<std::string, std::string> all,
                                             const std::vector<std::string>& prefixes) const {
    std::erase_if(all, [&](const auto& e) {
      for (const std::string& prefix : prefixes)
        if (e.first == prefix || e.first.rfind(prefix + "/", 0) == 0) return true;
      return false;
    });
    return all;
  }

  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, bytes] : tree_below(drive_.path())) all["C:" + name] = bytes;
    for (const auto& [name, bytes] : tree_below(unc_.path())) all["unc:" + name] = bytes;
    return all;
  }

  yrltest::TempDir drive_;
  yrltest::TempDir unc_;
  std::map<std::string, std::string> before_;
};

int count_change(const char*, void* calls) {
  ++*static_cast<int*>(calls);
  return vek::PFU_SUCCESS;
}

// An operation given a name, and its answers that refuse a name of no directory and a
// root.
struct Operation {
  const char* label;
  std::function<int(const std::string&)> run;
  int refuses_no_directory;
  int refuses_root;
  // What it may change besides the tree it is given: the target of a move, the source
  // that a rename over the tree puts in its place (snapshot prefixes).
  std::vector<std::string> also_changes = {};
  // Whether it reads the whole tree before it changes anything (the file layer's walks):
  // a tree it cannot read whole is refused with nothing changed.
  bool checks_first = false;
};

// The name makes no handle: there is nothing to call.
constexpr int kNoHandle = -99;
// Any answer but success (pfu_rename_ext, whose target of no directory is no walk).
constexpr int kAnyFailure = -98;
// An answer of 0, which the sweeps would take for success.
constexpr int kZero = -97;

// Runs fn on a directory handle of name (pfa_alloc_dir), kNoHandle when there is none.
int on_handle(const std::string& name, const std::function<int(vek::VynFile*)>& fn) {
  vek::VynFile* dir = vek::pfa_alloc_dir(name.c_str());
  if (!dir) return kNoHandle;
  int result = fn(dir);
  vek::pfa_free_vyn_file(&dir);
  return result;
}

// Runs pfa_move_dir from a directory handle of name to a handle of to.
int move_dir_handle(const std::string& name, const char* to) {
  return on_handle(name, [to](vek::VynFile* d) {
    vek::VynFile* destination = vek::pfa_alloc_dir(to);
    int result = vek::pfa_move_dir(d, destination);
    vek::pfa_free_vyn_file(&destination);
    return result;
  });
}

std::vector<Operation> operations() {
  using vek::VynFile;
  const std::vector<std::string> none;
  const std::vector<std::string> to_share = {"unc:srv/share/moved"};
  const std::vector<std::string> keep_over = {"C:keep"};
  return {
      {"dir_name_is_root", [](const std::string& n) { return vek::dir_name_is_root(n.c_str()); },
       -1, 1},
      {"delete_directory", [](const std::string& n) { return vek::delete_directory(n.c_str(), 1); },
       0, 0, none, true},
      {"delete_directory_contents",
       [](const std::string& n) { return vek::delete_directory_contents(n.c_str(), 1); }, 0, 0,
       none, true},
      {"delete_directory_ws",
       [](const std::string& n) {
         return vek::delete_directory_ws(yrltest::widen(n).c_str(), 0);
       },
       0, 0, none, true},
      {"delete_directory_contents_ws",
       [](const std::string& n) {
         return vek::delete_directory_contents_ws(yrltest::widen(n).c_str(), 0);
       },
       0, 0, none, true},
      {"pfa_delete_dir",
       [](const std::string& n) {
         return on_handle(n, [](VynFile* d) { return vek::pfa_delete_dir(d, 1, 1); });
       },
       kNoHandle, vek::PFA_E_ROOT_DIR, none, true},
      {"pfa_delete_dir, not recursive",
       [](const std::string& n) {
         return on_handle(n, [](VynFile* d) { return vek::pfa_delete_dir(d, 0, 0); });
       },
       kNoHandle, vek::PFA_E_ROOT_DIR, none, true},
      {"pfa_delete_dir_contents",
       [](const std::string& n) {
         return on_handle(n, [](VynFile* d) { return vek::pfa_delete_dir_contents(d, 1); });
       },
       kNoHandle, vek::PFA_E_ROOT_DIR, none, true},
      {"pfa_check_dir_deletable",
       [](const std::string& n) {
         return on_handle(n, [](VynFile* d) { return vek::pfa_check_dir_deletable(d); });
       },
       kNoHandle, vek::PFA_E_ROOT_DIR, none, true},
      {"pfa_move_dir within the drive",
       [](const std::string& n) { return move_dir_handle(n, "C:\\moved"); }, kNoHandle,
       vek::PFA_E_ROOT_DIR, {"C:moved"}},
      {"pfa_move_dir to another location",
       [](const std::string& n) { return move_dir_handle(n, "\\\\srv\\share\\moved"); }, kNoHandle,
       vek::PFA_E_ROOT_DIR, to_share, true},
      {"rename_dir_even_if_exists from",
       [](const std::string& n) {
         return vek::rename_dir_even_if_exists(n.c_str(), "\\\\srv\\share\\moved");
       },
       vek::PFA_E_INVALID_INPUT, vek::PFA_E_ROOT_DIR, to_share, true},
      {"rename_dir_even_if_exists over",
       [](const std::string& n) { return vek::rename_dir_even_if_exists("C:\\keep", n.c_str()); },
       vek::PFA_E_INVALID_INPUT, vek::PFA_E_ROOT_DIR, keep_over, true},
      {"vyn_fix_dossed_pfa_dirs",
       [](const std::string& n) {
         return on_handle(n, [](VynFile* d) { return vek::vyn_fix_dossed_pfa_dirs(d, 0, 1); });
       },
       kNoHandle, 0, none, true},
      {"pfu_rmdir_ext", [](const std::string& n) { return vek::pfu_rmdir_ext(n.c_str(), 1, 1); },
       vek::PFU_INVALID_ARG, vek::PFU_ACCESS_DENIED},
      {"pfu_rename_ext over",
       [](const std::string& n) { return vek::pfu_rename_ext("C:\\keep", n.c_str(), 1); },
       kAnyFailure, kAnyFailure, keep_over},
      {"pfu_chmod_ext",
       [](const std::string& n) {
         int calls = 0;
         int status = vek::pfu_chmod_ext(n.c_str(), count_change, &calls);
         return calls == 0 ? status : -1000 - calls;
       },
       vek::PFU_INVALID_ARG, vek::PFU_ACCESS_DENIED},
  };
}

// Names of no directory, and spellings of a root (the current directory is C:\work).
const std::vector<const char*> kNoDirectory = {"", "::", ":", "\\\\", "//", "::\\", "\\:"};
const std::vector<const char*> kRoots = {
    "\\", "/", "C:\\", "c:/", "C:\\work\\..", "\\..", "C:..", "..", "\\\\srv\\share",
    "\\\\srv\\share\\", "//srv/share/d/..", "\\\\srv", "\\\\srv\\"};

// Each operation on each name that names no directory or a root, swept: whatever call
// fails, the name is refused with its code and nothing in the sandbox changes.
TEST_F(TreeNames, NoNameOfADriveOrShareRootReachesAWalk) {
  for (const Operation& op : operations()) {
    for (bool root : {false, true}) {
      for (const char* name : root ? kRoots : kNoDirectory) {
        const int refusal = root ? op.refuses_root : op.refuses_no_directory;
        const std::string label = std::string(op.label) + " [" + name + "]";
        yrltest::SweepOp sweep;
        sweep.label = label.c_str();
        sweep.clean_fails = true;
        sweep.may_make_no_call = true;
        sweep.setup = [] {};
        sweep.run = [&] {
          yrltest::ConsoleCapture quiet;
          int result = op.run(name);
          // The sweep takes 0 for success: an answer of 0 that refuses is told apart.
          return result == 0 ? kZero : result;
        };
        sweep.check = [&](const yrltest::SweepRun& run) {
          if (refusal == kAnyFailure) {
            EXPECT_NE(run.result, vek::PFU_SUCCESS) << run.why;
          } else {
            EXPECT_EQ(run.result, refusal == 0 ? kZero : refusal) << run.why;
          }
          ASSERT_EQ(snapshot(), before_) << run.why << " changed the sandbox";
        };
        yrltest::sweep_faults(sweep);
        if (HasFatalFailure()) return;
      }
    }
  }
  // A root in the way of a rename is refused as the system refuses to remove one (a host
  // alone is no directory the rename could meet).
  for (const char* root : {"\\", "C:\\", "\\\\srv\\share\\"})
    EXPECT_EQ(vek::pfu_rename_ext("C:\\keep", root, 1), vek::PFU_ACCESS_DENIED) << root;
  EXPECT_EQ(snapshot(), before_);
}

// A handle that the name parser makes a root of ("::\" parses to "\"), or that names the
// root through "..", is refused by the operations themselves.
TEST_F(TreeNames, AHandleThatNamesARootIsRefusedWhateverMadeIt) {
  for (const char* name : {"::\\", "\\..\\..\\", "C:\\work\\..\\"}) {
    vek::VynFile* dir = vek::pfa_alloc_file(name);
    ASSERT_NE(dir, nullptr) << name;
    ASSERT_TRUE(vek::pfa_is_dir(dir)) << name;
    vek::VynFile* none = nullptr;
    EXPECT_EQ(vek::pfa_check_tree_name(dir), vek::PFA_E_ROOT_DIR) << name;
    EXPECT_EQ(vek::pfa_delete_dir(dir, 1, 1), vek::PFA_E_ROOT_DIR) << name;
    EXPECT_EQ(vek::pfa_delete_dir_contents(dir, 1), vek::PFA_E_ROOT_DIR) << name;
    EXPECT_EQ(vek::pfa_move_dir_to(dir, dir, &none), vek::PFA_E_ROOT_DIR) << name;
    {
      yrltest::ConsoleCapture quiet;
      EXPECT_EQ(vek::vyn_fix_dossed_pfa_dirs(dir, 0, 1), 0) << name;
    }
    vek::pfa_free_vyn_file(&dir);
    ASSERT_EQ(snapshot(), before_) << name;
  }
}

// A bare drive is the drive's current directory, as Win32 has it: its contents go, the
// rest of the drive stays; with the root current, it is the root and is refused.
TEST_F(TreeNames, ABareDriveIsItsCurrentDirectory) {
  vek::VynFile* dir = vek::pfa_alloc_dir("C:");
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(vek::pfa_make_absolute_path(dir), 0);
  char full[vek::PFA_NAME_SIZE];
  ASSERT_EQ(vek::pfa_get_full_name(dir, full), 0);
  EXPECT_STREQ(full, "C:\\work\\");
  vek::pfa_free_vyn_file(&dir);

  // Swept: whatever call fails, nothing outside the current directory changes, and what
  // is left in it is whole.
  yrltest::SweepOp op;
  op.label = "delete_directory_contents c:";
  op.setup = [&] {
    fs::create_directories(drive_.file("work/sub"));
    yrltest::write_file(drive_.file("work/w.txt"), "w");
    yrltest::write_file(drive_.file("work/sub/s.txt"), "s");
  };
  op.run = [] { return vek::delete_directory_contents("c:", 0) == 1 ? 0 : 1; };
  op.check = [&](const yrltest::SweepRun& run) {
    std::map<std::string, std::string> now = snapshot(), outside = before_;
    for (auto* map : {&now, &outside})
      std::erase_if(*map, [](const auto& e) { return e.first.rfind("C:work/", 0) == 0; });
    EXPECT_EQ(now, outside) << run.why;
    EXPECT_TRUE(fs::is_directory(drive_.file("work"))) << run.why;
    if (fs::exists(drive_.file("work/w.txt"))) {
      EXPECT_EQ(yrltest::read_file(drive_.file("work/w.txt")), "w") << run.why;
    }
    if (run.result == 0) { EXPECT_TRUE(fs::is_empty(drive_.file("work"))) << run.why; }
  };
  yrltest::sweep_faults(op);
  EXPECT_EQ(vek::delete_directory_contents("c:", 0), 1);
  std::map<std::string, std::string> expected = before_;
  expected.erase("C:work/w.txt");
  EXPECT_EQ(snapshot(), expected);

  ASSERT_TRUE(w32::SetCurrentDirectoryA("C:\\"));
  for (const char* name : {"C:", "c:", "."}) {
    EXPECT_EQ(vek::dir_name_is_root(name), 1) << name;
    EXPECT_EQ(vek::delete_directory(name, 1), 0) << name;
    EXPECT_EQ(vek::delete_directory_contents(name, 1), 0) << name;
    EXPECT_EQ(vek::pfu_rmdir_ext(name, 1, 1), vek::PFU_ACCESS_DENIED) << name;
    EXPECT_EQ(vek::rename_dir_even_if_exists(name, "C:\\moved"), vek::PFA_E_ROOT_DIR) << name;
    EXPECT_EQ(snapshot(), expected) << name;
  }
}

// Whether op's answer is its success (1 for the answers of the name helpers and the
// repair, 0 for the layer's codes).
bool answered_success(const Operation& op, int result) {
  const std::string label = op.label;
  const bool truth = label.rfind("delete_directory", 0) == 0 || label.rfind("vyn_fix", 0) == 0;
  return truth ? result == 1 : result == kZero;
}

// Every operation given a bare drive works on the drive's current directory, never on
// its root, whatever call fails. The current directory holds names that the root holds
// too, so that a walk that lists the root, or joins a listed name to it, is seen: nothing
// outside the current directory changes but what the operation moves there or away.
TEST_F(TreeNames, ABareDriveIsItsCurrentDirectoryForEveryOperation) {
  const std::vector<std::string> same_names = {"top.txt=work top", "keep/sub/k.txt=work k"};
  for (const Operation& op : operations()) {
    std::map<std::string, std::string> start;
    std::vector<std::string> changes = op.also_changes;
    changes.push_back("C:work");
    yrltest::SweepOp sweep;
    sweep.label = op.label;
    sweep.may_make_no_call = true;
    sweep.setup = [&] {
      make_sandbox();
      yrltest::put_tree(drive_.file("work"), same_names);
      ASSERT_TRUE(w32::SetCurrentDirectoryA("C:\\work"));
      start = snapshot();
    };
    sweep.run = [&] {
      yrltest::ConsoleCapture quiet;
      return answered_success(op, op.run("C:")) ? 0 : 1;
    };
    sweep.check = [&](const yrltest::SweepRun& run) {
      std::map<std::string, std::string> now = outside(snapshot(), changes);
      // A move that cannot take all of what it moved away leaves it beside the current
      // directory under a fresh name, and says so (the move tests check what it holds).
      if (!op.also_changes.empty())
        std::erase_if(now, [](const auto& e) { return e.first.rfind("C:vyn", 0) == 0; });
      ASSERT_EQ(now, outside(start, changes)) << run.why;
    };
    // Some refuse the current directory as it stands (not empty, say): their sweep
    // checks what their failures leave.
    sweep.setup();
    sweep.clean_fails = sweep.run() != 0;
    yrltest::sweep_faults(sweep);
    if (HasFatalFailure()) return;
  }
}

// A listing on this platform can hold a name that Win32 cannot, one that holds a
// delimiter ("..\\other"): joined to the directory's name it leads out of the tree. No
// operation given the tree changes anything outside it (but what it moves); those that
// read the whole tree before they change anything refuse it and change nothing at all.
TEST_F(TreeNames, AnEntryNamedLikeAPathLeadsNoWalkOutOfItsTree) {
  auto make_tree = [&] {
    make_sandbox();
    yrltest::put_tree(drive_.file("other"), {"o.txt=o", "m.prt.1=" + std::string(kDos)});
    yrltest::put_tree(drive_.file("t"), {"a.txt=a", "sub/", "sub/b.txt=b"});
    yrltest::put_tree(drive_.file("t/..\\other"), {"x.txt=x"});
    yrltest::write_file(drive_.file("t/..\\top.txt"), "not the root's");
    yrltest::write_file(drive_.file("t/sub/..\\..\\keep\\sub\\k.txt"), "not keep's");
  };
  for (const Operation& op : operations()) {
    make_tree();
    const std::map<std::string, std::string> start = snapshot();
    std::vector<std::string> changes = op.also_changes;
    changes.insert(changes.end(), {"C:t", "C:t.pfu-aside"});
    int result;
    {
      yrltest::ConsoleCapture quiet;
      result = op.run("C:\\t");
      if (result == 0) result = kZero;
    }
    const std::string why = std::string(op.label) + " answered " + std::to_string(result);
    EXPECT_EQ(outside(snapshot(), changes), outside(start, changes)) << why;
    if (op.checks_first) {
      EXPECT_FALSE(answered_success(op, result)) << why;
      EXPECT_EQ(snapshot(), start) << why;
    }
  }
  // The permission walk hands no name outside the tree to its change.
  make_tree();
  std::vector<std::string> changed;
  auto record = [](const char* path, void* data) -> int {
    static_cast<std::vector<std::string>*>(data)->push_back(path);
    return vek::PFU_SUCCESS;
  };
  EXPECT_NE(vek::pfu_chmod_ext("C:\\t", record, &changed), vek::PFU_SUCCESS);
  for (const std::string& path : changed) {
    char posix[4096];
    ASSERT_TRUE(w32::w32_resolve_path(path.c_str(), posix, sizeof posix)) << path;
    EXPECT_EQ(std::string(posix).rfind(drive_.file("t"), 0), 0u) << path << " is " << posix;
  }
}

// A listed name is one entry when no whole character of it is a delimiter: the trail
// byte 0x5C of a Shift_JIS character is none, and a tree that holds such a name is
// listed and deleted as any other.
TEST_F(TreeNames, ADoubleByteNameWhoseTrailByteLooksLikeADelimiterIsOneEntry) {
  struct Case {
    int language;
    const char* name;
    int plain;
  };
  const Case cases[] = {
      {vek::LANG_ENGLISH, "a.txt", 1},
      {vek::LANG_ENGLISH, "...", 1},
      {vek::LANG_ENGLISH, "", 0},
      {vek::LANG_ENGLISH, ".", 0},
      {vek::LANG_ENGLISH, "..", 0},
      {vek::LANG_ENGLISH, "..\\x", 0},
      {vek::LANG_ENGLISH, "x/", 0},
      {vek::LANG_ENGLISH, "\x95\x5C.txt", 0},
      {vek::LANG_GENERIC_MULTIBYTE, "\x95\x5C.txt", 1},
      {vek::LANG_GENERIC_MULTIBYTE, "\x95\x5C\\x", 0},
  };
  ASSERT_TRUE(w32::set_system_code_page(932));
  for (const Case& c : cases) {
    vek::set_language(c.language);
    EXPECT_EQ(vek::is_plain_entry_name(c.name), c.plain) << c.language << " [" << c.name << "]";
  }
  EXPECT_EQ(vek::is_plain_entry_name(nullptr), 0);

  // U+8868 is 0x95 0x5C in code page 932, U+6016 0x95 0x7C: a join that took the trail
  // byte for a delimiter and replaced it with '|' would name U+6016 and an 'a'.
  const std::string table = "\xE8\xA1\xA8";
  const std::string decoy = "\xE6\x80\x96" "a";
  vek::set_language(vek::LANG_GENERIC_MULTIBYTE);
  for (bool portable : {false, true}) {
    yrltest::put_tree(drive_.file("t"), {table + "/", table + "/a=y", table + "/b.txt=z",
                                         decoy + "=not below the tree"});
    const std::string tree = "C:\\t\\\x95\x5C";
    if (portable) {
      EXPECT_EQ(vek::pfu_rmdir_ext(tree.c_str(), 1, 0), vek::PFU_SUCCESS);
    } else {
      EXPECT_EQ(vek::delete_directory(tree.c_str(), 0), 1);
    }
    EXPECT_EQ(yrltest::tree_of(drive_.file("t")), (std::vector<std::string>{decoy + "=not below the tree"}))
        << portable;
    fs::remove_all(drive_.file("t"));
  }
  EXPECT_EQ(snapshot(), before_);
}

// A symbolic link given as the directory is not walked: what it leads to (a root here)
// stays whole; below a directory, a link is removed as itself and never descended into.
TEST_F(TreeNames, ALinkToARootIsNeverWalked) {
  ASSERT_EQ(::symlink(drive_.path().c_str(), drive_.file("keep/up").c_str()), 0);
  ASSERT_EQ(::symlink(drive_.path().c_str(), drive_.file("link").c_str()), 0);
  before_ = snapshot();
  for (const char* name : {"C:\\link", "C:\\link\\"}) {
    EXPECT_EQ(vek::delete_directory(name, 1), 0) << name;
    EXPECT_EQ(vek::delete_directory_contents(name, 1), 0) << name;
    vek::VynFile* dir = vek::pfa_alloc_dir(name);
    EXPECT_EQ(vek::pfa_delete_dir(dir, 1, 1), vek::PFA_E_NOT_ALLOWED) << name;
    {
      yrltest::ConsoleCapture quiet;
      EXPECT_EQ(vek::vyn_fix_dossed_pfa_dirs(dir, 0, 1), 0) << name;
    }
    vek::pfa_free_vyn_file(&dir);
    EXPECT_EQ(snapshot(), before_) << name;
  }
  // Whatever call fails, the link is not taken for a directory: a lookup that fails is
  // no answer that the name is walkable.
  yrltest::SweepOp op;
  op.label = "pfa_delete_dir of a link, with force";
  op.clean_fails = true;
  op.setup = [] {};
  op.run = [] {
    vek::VynFile* dir = vek::pfa_alloc_dir("C:\\link");
    int result = vek::pfa_delete_dir(dir, 1, 1);
    vek::pfa_free_vyn_file(&dir);
    return result;
  };
  op.check = [&](const yrltest::SweepRun& run) {
    EXPECT_NE(run.result, vek::PFA_E_NO_ERROR) << run.why;
    ASSERT_EQ(snapshot(), before_) << run.why;
  };
  yrltest::sweep_faults(op);
  // Nor is a directory that is not there.
  vek::VynFile* missing = vek::pfa_alloc_dir("C:\\missing");
  EXPECT_EQ(vek::pfa_delete_dir(missing, 1, 1), vek::PFA_E_NOT_FOUND);
  EXPECT_EQ(vek::pfa_delete_dir_contents(missing, 0), vek::PFA_E_NOT_FOUND);
  vek::pfa_free_vyn_file(&missing);
  // Repairing C:\keep with descent repairs its own file, never through the link.
  vek::VynFile* keep = vek::pfa_alloc_dir("C:\\keep");
  {
    yrltest::ConsoleCapture quiet;
    EXPECT_EQ(vek::vyn_fix_dossed_pfa_dirs(keep, 0, 1), 1);
  }
  vek::pfa_free_vyn_file(&keep);
  EXPECT_TRUE(fs::exists(drive_.file("keep/m.prt.2")));
  EXPECT_FALSE(fs::exists(drive_.file("keep/m.prt.1")));
  EXPECT_EQ(yrltest::read_file(drive_.file("top.txt")), "top");
  EXPECT_EQ(vek::delete_directory("C:\\keep", 0), 1);
  EXPECT_FALSE(fs::exists(drive_.file("keep")));
  EXPECT_EQ(yrltest::read_file(drive_.file("work/w.txt")), "w");
  EXPECT_EQ(yrltest::read_file(unc_.file("srv/share/s.txt")), "s");
}

}  // namespace
