// The incremental scanner of the file-access layer against the C library's fscanf: the
// input is the file, whose first bytes pick the window (size and refill threshold), the
// format and the session language (English, or Japanese, whose lines are read by whole
// characters). "%ld" reads the same numbers and "%63s" the same words as fscanf whenever
// every run of text between white space fits the window (with a byte to spare in
// Japanese, where a two-byte character waits for room); "%c" (and "%c%c") takes every
// byte of a file without a 0 byte. Scans never read or write outside the window's buffer
// (the sanitizers watch).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "fileaccess/core/pfa.h"
#include "runtime/text/lang.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/temp_dir.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The longest run of bytes between white space.
std::size_t longest_word(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = is_space(c) ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  return longest;
}

std::vector<long> fscanf_numbers(const std::string& path) {
  std::vector<long> numbers;
  std::FILE* stream = std::fopen(path.c_str(), "r");
  require(stream != nullptr);
  long value = 0;
  while (std::fscanf(stream, "%ld", &value) == 1) numbers.push_back(value);
  std::fclose(stream);
  return numbers;
}

std::vector<std::string> fscanf_words(const std::string& path) {
  std::vector<std::string> words;
  std::FILE* stream = std::fopen(path.c_str(), "r");
  require(stream != nullptr);
  char word[64];
  while (std::fscanf(stream, "%63s", word) == 1) words.push_back(word);
  std::fclose(stream);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const yrltest::TempDir dir;
  static const std::string path = dir.file("scan.txt");
  if (size < 2) return 0;
  const int window = 2 + data[0] % 40;
  const int threshold = 1 + (data[1] & 0x7F) % (window - 1);
  const int format = (data[0] / 40) % 4;
  // A Japanese window holds a three-byte character whatever else it holds.
  const bool japanese = (data[1] & 0x80) != 0 && window >= 3;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  fuzz_write_file(path, bytes);

  yrltest::reset_runtime_state();
  if (japanese) vek::set_language(vek::LANG_JAPANESE);
  yrltest::ConsoleCapture console;
  vek::VynFile* file = vek::pfa_fopen_file_vers(path.c_str(), "r", 0);
  require(file != nullptr);
  vek::PfaFscanfData* state = nullptr;
  require(vek::pfa_init_fscanf_data(&state, window, threshold) == vek::PFA_E_NO_ERROR);
  std::vector<long> numbers;
  std::vector<std::string> words;
  std::string characters;
  long value = 0;
  char word[64];
  char c[2] = {};
  for (int scans = 0;; ++scans) {
    require(scans <= static_cast<int>(bytes.size()) + 1);  // every scan takes a byte or ends
    int got = format == 0   ? vek::pfa_incremental_fscanf(file, state, "%ld", &value)
              : format == 3 ? vek::pfa_incremental_fscanf(file, state, "%63s", word)
                            : vek::pfa_incremental_fscanf(file, state, format == 1 ? "%c" : "%c%c",
                                                          &c[0], &c[1]);
    if (got < 0) break;
    require(state->position >= 0 && state->position <= state->valid && state->valid <= window);
    if (format == 0) numbers.push_back(value);
    else if (format == 3) words.push_back(word);
    else characters.append(c, static_cast<std::size_t>(got + 1));
  }
  require(state->end != 0);
  require(vek::pfa_incremental_fscanf(file, state, "%ld", &value) == -1);
  require(vek::pfa_clear_fscanf_data(&state) == vek::PFA_E_NO_ERROR);
  require(vek::pfa_dispose(&file) == vek::PFA_E_NO_ERROR);
  const bool words_fit = longest_word(bytes) + (japanese ? 1 : 0) <= static_cast<std::size_t>(window);
  if (format == 0 && words_fit) require(numbers == fscanf_numbers(path));
  if (format == 3 && words_fit && longest_word(bytes) <= 63 && bytes.find('\0') == std::string::npos)
    require(words == fscanf_words(path));
  if ((format == 1 || format == 2) && bytes.find('\0') == std::string::npos)
    require(characters == bytes);
  return 0;
}
