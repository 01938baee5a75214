// The journal of a save (host/files/file_set.h): the input is a journal's text. A text
// that reads lists a set, and the journal written for that set reads back as the same set,
// in the same text; a text that does not read leaves the set given as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "host/files/file_set.h"

namespace {

bool same(const std::vector<yrlhost::FileSetPlacement>& a, const std::vector<yrlhost::FileSetPlacement>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].target != b[i].target || a[i].temporary != b[i].temporary || a[i].kept != b[i].kept ||
        a[i].made != b[i].made || a[i].old != b[i].old)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<yrlhost::FileSetPlacement> kept = {{"/kept", "", "", "", false, ""}};
  std::vector<yrlhost::FileSetPlacement> set = kept;
  if (!yrlhost::file_set_journal_parse(text, set)) {
    if (!same(set, kept)) fuzz_fail("a text that does not read changed the set", text);
    return 0;
  }
  if (set.empty()) fuzz_fail("a journal that reads lists no file", text);
  for (const yrlhost::FileSetPlacement& p : set)
    for (const std::string* path : {&p.target, &p.temporary, &p.kept})
      if (!path->empty() && (*path)[0] != '/') fuzz_fail("a path of a journal is not absolute", *path);
  const std::string written = yrlhost::file_set_journal_text(set);
  std::vector<yrlhost::FileSetPlacement> again;
  if (!yrlhost::file_set_journal_parse(written, again)) fuzz_fail("a journal written does not read", written);
  if (!same(again, set)) fuzz_fail("a journal written reads as another set", written);
  if (yrlhost::file_set_journal_text(again) != written) fuzz_fail("a journal written twice differs", written);
  return 0;
}
