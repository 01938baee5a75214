/*
 * Provides per-test scratch directories and whole-file reading and writing. TempDir makes a
 * uniquely named directory with mkdtemp and removes it recursively when it is destroyed. InTempDir
 * owns a TempDir, makes it the current directory, and returns to the previous directory when it is
 * destroyed.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace yrltest {

TempDir::TempDir() {
  const char* base = std::getenv("YRL_TEST_TMP");
  // An empty YRL_TEST_TMP counts as unset, so /tmp is used.
  std::filesystem::path root = base && *base ? base : "/tmp";
  std::filesystem::create_directories(root);
  std::string pattern = (root / "yrl-XXXXXX").string();
  // mkdtemp rewrites the six X characters in place, so it is given a writable copy with its own
  // terminating NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
  path_ = name.data();
}

TempDir::~TempDir() {
  // The error_code overload never throws here; if removal fails, the directory is simply left
  // behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

InTempDir::InTempDir() {
  previous_ = std::filesystem::current_path().string();
  // dir_ is built before this body runs, so the directory already exists. If chdir fails and
  // throws, dir_'s destructor still removes it.
  if (chdir(dir_.path().c_str()) != 0) throw std::runtime_error("chdir " + dir_.path());
}

InTempDir::~InTempDir() {
  // This body runs before dir_ is destroyed, so the process leaves the directory before it is
  // removed. A destructor cannot report the failure, so the process aborts.
  if (chdir(previous_.c_str()) != 0) std::abort();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::map<std::string, std::string> folder_files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!entry.is_directory()) files[entry.path().filename().string()] = read_file(entry.path().string());
  return files;
}

}  // namespace yrltest
