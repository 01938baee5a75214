// Trees on disk for the tests of directory operations: what stands below a directory,
// what stands beside a move's trees, and what a move left against its answer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileaccess/core/pfadir.h"
#include "tests/support/temp_dir.h"

namespace yrltest {

// The tree under root as relative names and contents ("name/" for a directory), sorted;
// empty when nothing stands there.
inline std::vector<std::string> tree_of(const std::string& root) {
  std::vector<std::string> out;
  if (!std::filesystem::exists(root)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(e.path(), root).string();
    out.push_back(e.is_directory() ? name + "/" : name + "=" + read_file(e.path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Makes the tree of entries (as tree_of gives them) under root, which is made too.
inline void put_tree(const std::string& root, const std::vector<std::string>& entries) {
  std::filesystem::create_directories(root);
  for (const std::string& entry : entries) {
    std::size_t equals = entry.find('=');
    const std::filesystem::path path = root + "/" + entry.substr(0, equals);
    if (equals == std::string::npos) {
      std::filesystem::create_directories(path);
    } else {
      std::filesystem::create_directories(path.parent_path());
      write_file(path.string(), entry.substr(equals + 1));
    }
  }
}

// The last element of a full name, its trailing delimiter dropped.
inline std::string last_element(std::string name) {
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The probe file that a write-access check makes and deletes at once ("acc*.tmp",
// empty), which a fault at its deletion leaves: no part of what a move made.
inline bool is_access_probe(const std::string& entry) {
  return last_element(entry).rfind("acc", 0) == 0 && !entry.empty() && entry.back() == '=';
}

// What stands in the directories beside the trees of a move (their POSIX paths left
// out), by name: a directory as its tree, a file as one entry of its bytes.
inline std::map<std::string, std::vector<std::string>> beside_of(
    const std::vector<std::string>& directories, const std::vector<std::string>& trees) {
  std::map<std::string, std::vector<std::string>> beside;
  for (const std::string& directory : directories) {
    for (const auto& e : std::filesystem::directory_iterator(directory)) {
      const std::string name = e.path().filename().string();
      if (std::find(trees.begin(), trees.end(), e.path().string()) != trees.end()) continue;
      if (e.is_directory()) beside[name] = tree_of(e.path());
      else if (!is_access_probe(name + "=" + read_file(e.path())))
        beside[name] = {name + "=" + read_file(e.path())};
    }
  }
  return beside;
}

// Whether every entry of part stands in a or b with the same bytes (access probes aside).
inline bool is_part_of(const std::vector<std::string>& part, const std::vector<std::string>& a,
                       const std::vector<std::string>& b) {
  for (const std::string& entry : part)
    if (!is_access_probe(entry) && std::find(a.begin(), a.end(), entry) == a.end() &&
        std::find(b.begin(), b.end(), entry) == b.end())
      return false;
  return true;
}

// What a directory move (or replacement) left, against what it answered: the answer
// says whether the move stood and names every rest it left beside, nothing else is left,
// and no tree is lost. fresh is the tree moved; old the tree that stood at the target
// (empty when none did); from and to the trees under the two names now; beside what
// stands beside them (beside_of); left and also the names of what the call said it left
// ("" for none): left names the old tree (or what is left of it) whenever that stands
// beside, also a second rest (of the source, or of a copy of it).
inline void check_move_answer(const std::string& why, int result,
                              const std::vector<std::string>& fresh,
                              const std::vector<std::string>& old,
                              const std::vector<std::string>& from,
                              const std::vector<std::string>& to,
                              const std::map<std::string, std::vector<std::string>>& beside,
                              const std::string& left, const std::string& also = "") {
  for (const auto& [name, tree] : beside)
    EXPECT_TRUE(is_part_of(tree, fresh, old))
        << why << ": " << name << " beside is foreign: " << testing::PrintToString(tree);
  const bool leaves =
      result == vek::PFA_MOVED_LEFT_BESIDE || result == vek::PFA_NOT_MOVED_LEFT_BESIDE;
  if (leaves) {
    EXPECT_EQ(beside.count(last_element(left)), 1u) << why << ": [" << left << "] is not left";
    // Every rest is named, the old tree's first: it is what stood under the target.
    for (const auto& [name, tree] : beside) {
      EXPECT_TRUE(name == last_element(left) || (!also.empty() && name == last_element(also)))
          << why << ": " << name << " is left beside unnamed";
      const bool of_old = !tree.empty() && is_part_of(tree, old, {}) && !is_part_of(tree, fresh, {});
      if (of_old) {
        EXPECT_EQ(name, last_element(left)) << why << ": the old tree's rest is not named first";
      }
    }
    if (!also.empty()) {
      EXPECT_EQ(beside.count(last_element(also)), 1u) << why << ": [" << also << "] is not left";
      EXPECT_NE(last_element(also), last_element(left)) << why;
    }
  } else {
    EXPECT_EQ(left, "") << why;
    EXPECT_EQ(also, "") << why;
  }
  if (result == vek::PFA_E_NO_ERROR || result == vek::PFA_MOVED_LEFT_BESIDE) {
    // The move stood: at most a rest of the old tree beside, and after a move by copying
    // a rest of the source.
    EXPECT_EQ(to, fresh) << why;
    EXPECT_TRUE(from.empty()) << why << ": a part under the source's name";
    EXPECT_LE(beside.size(), result == vek::PFA_E_NO_ERROR ? 0u : 2u) << why;
  } else {
    // The move did not stand: the source whole under its name.
    EXPECT_EQ(from, fresh) << why;
    if (result == vek::PFA_NOT_MOVED_LEFT_BESIDE && to != old) {
      // The old tree could not come back: it stands beside, whole, under the name given.
      EXPECT_TRUE(to.empty()) << why;
      auto named = beside.find(last_element(left));
      if (named != beside.end()) {
        EXPECT_EQ(named->second, old) << why;
      }
    } else {
      EXPECT_EQ(to, old) << why;
    }
    // The old tree beside and a rest of a copy at most.
    EXPECT_LE(beside.size(), leaves ? 2u : 0u) << why;
  }
}

}  // namespace yrltest
