// Names given to the operations that delete, move or repair a whole tree: arbitrary text
// (at most 300 bytes), with the current directory and the session's encoding drawn from
// the input. What the root check passes never resolves to the root of the drive, of the
// share or of the network folder: neither the name itself (dir_name_is_root 0) nor a
// directory handle made of it that pfa_check_tree_name passes. A name of no directory
// makes no handle. A listed name that is_plain_entry_name passes, joined to a directory,
// names an entry of that directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/names/oshelp.h"
#include "fuzz/fuzz_input.h"
#include "platform/w32/codepage.h"
#include "platform/w32/environment.h"
#include "platform/w32/path.h"
#include "runtime/text/lang.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
  if (!condition) std::abort();
}

std::string normal(const std::string& posix) {
  std::string out = fs::path(posix).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The POSIX path a Windows name resolves to, lexically normal; empty when it does not.
std::string resolved(const char* name) {
  char posix[w32::W32_PATH_CAPACITY];
  return w32::w32_resolve_path(name, posix, sizeof posix) ? normal(posix) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const yrltest::TempDir drive;
  static const yrltest::TempDir unc;
  static const bool made = [] {
    fs::create_directories(drive.file("work/sub"));
    fs::create_directories(unc.file("srv/share/d"));
    return true;
  }();
  (void)made;
  yrltest::reset_runtime_state();
  yrltest::ConsoleCapture console;
  w32::w32_set_drive('C', drive.path().c_str());
  w32::w32_set_unc_root(unc.path().c_str());
  const std::string roots[] = {normal(drive.path()), normal(unc.path()),
                               normal(unc.file("srv")), normal(unc.file("srv/share"))};
  FuzzInput in{data, size};
  static const char* const current[] = {"C:\\", "C:\\work", "C:\\work\\sub"};
  require(w32::SetCurrentDirectoryA(current[in.below(3)]));
  if (in.below(2)) {
    w32::set_system_code_page(932);
    vek::set_language(vek::LANG_GENERIC_MULTIBYTE);
  } else {
    vek::set_language(vek::LANG_ENGLISH);
  }
  std::string name;
  while (!in.done() && name.size() < 300) {
    char c = static_cast<char>(in.byte());
    name += c ? c : 'x';
  }
  auto not_a_root = [&](const std::string& posix) {
    for (const std::string& root : roots) require(posix != root);
  };

  if (vek::dir_name_is_root(name.c_str()) == 0) not_a_root(resolved(name.c_str()));

  vek::VynFile* dir = vek::pfa_alloc_dir(name.c_str());
  if (vek::names_no_directory(name.c_str())) require(dir == nullptr);
  if (dir && vek::pfa_check_tree_name(dir) == vek::PFA_E_NO_ERROR) {
    char full[vek::PFA_NAME_SIZE];
    require(vek::pfa_get_full_name(dir, full) == vek::PFA_E_NO_ERROR);
    not_a_root(resolved(full));
  }
  vek::pfa_free_vyn_file(&dir);

  if (vek::is_plain_entry_name(name.c_str())) {
    const std::string entry = resolved(("C:\\work\\" + name).c_str());
    if (!entry.empty()) require(normal(fs::path(entry).parent_path()) == normal(drive.file("work")));
  }
  return 0;
}
