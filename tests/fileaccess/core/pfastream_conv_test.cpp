// Streams with a text converter: reads and writes convert between the process's EUC
// text and the file's encoding in chunks (checked against glibc's iconv), and the
// incremental scanner (checked against the C library's sscanf).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfaconv.h"
#include "fileaccess/core/pfaname.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/platform/iconv_reference.h"
#include "tests/support/temp_dir.h"

namespace {

class ConvertingStream : public yrltest::FileaccessTest {
 protected:
  // A handle on the file (made with bytes when given) with the converter set.
  vek::VynFile* open(const char* mode, int converter, const std::string* bytes = nullptr) {
    if (bytes) yrltest::write_file(name_, *bytes);
    vek::VynFile* file = vek::pfa_fopen_file_vers(name_.c_str(), mode, 0);
    EXPECT_NE(file, nullptr);
    if (file) vek::pfa_put_encode(file, converter);
    return file;
  }
  yrltest::TempDir dir_;
  std::string name_ = dir_.file("text.txt");
};

// Lines of kanji, kana, half-width katakana and ASCII; one longer than a chunk.
std::string sample_euc() {
  std::string text = "\xC6\xFC\xCB\xDC abc\n\x8E\xB1\x8E\xDF\xA5\xBD\n";
  for (int i = 0; i < 700; ++i) text += "\xB0\xA1" "a";
  text += "\n\xF4\xA6 end";
  return text;
}

TEST_F(ConvertingStream, WritesAndReadsBackAsIconvConverts) {
  const std::string euc = sample_euc();
  std::optional<std::string> sjis = yrltest::run_iconv("SHIFT_JIS", "EUC-JP", euc);
  ASSERT_TRUE(sjis);
  std::string jis = euc;
  for (char& c : jis) c = static_cast<char>(c & 0x7F);
  struct Case {
    int converter;
    std::string file;
  };
  for (const Case& c : {Case{vek::PFA_ENCODE_SJIS, *sjis}, Case{vek::PFA_ENCODE_EUC, euc},
                        Case{vek::PFA_ENCODE_JIS, jis}}) {
    // Half by pfa_write_file, half by pfa_fputs.
    vek::VynFile* file = open("w", c.converter);
    std::size_t half = euc.find('\n') + 1;
    EXPECT_EQ(vek::pfa_write_file(file, static_cast<int>(half), euc.data()), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(vek::pfa_fputs(file, euc.c_str() + half), vek::PFA_E_NO_ERROR);
    vek::pfa_dispose(&file);
    EXPECT_TRUE(yrltest::read_file(name_) == c.file) << c.converter;
  }
  // Shift_JIS reads back by blocks of every small size and by lines.
  for (int n : {2, 3, 5, 4096}) {
    vek::VynFile* file = open("r", vek::PFA_ENCODE_SJIS, &*sjis);
    std::string back;
    std::vector<char> block(static_cast<std::size_t>(n));
    int count = 0;
    int result = 0;
    while ((result = vek::pfa_read_file(file, n, &count, block.data())) == vek::PFA_E_NO_ERROR) {
      ASSERT_GT(count, 0);
      back.append(block.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(result, vek::PFA_E_QUIT);
    EXPECT_TRUE(back == euc) << n;
    vek::pfa_dispose(&file);
  }
  vek::VynFile* file = open("r", vek::PFA_ENCODE_SJIS, &*sjis);
  std::string lines;
  char line[3000];
  int count = 0;
  while (vek::pfa_fgets(file, sizeof line, &count, line) == vek::PFA_E_NO_ERROR) {
    EXPECT_EQ(std::string(line).size(), static_cast<std::size_t>(count));
    lines += line;
    lines += '|';
  }
  vek::pfa_dispose(&file);
  std::string expected = euc;
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
    expected.insert(at + 1, "|");
  EXPECT_TRUE(lines == expected + "|");
}

// Reads the whole file through the converter: by blocks of n (pfa_read_file) or, with
// lines set, by lines of at most n - 1 bytes; each read must succeed until the end.
std::string read_converted(vek::VynFile* file, int n, bool lines) {
  std::string back;
  std::vector<char> block(static_cast<std::size_t>(n));
  int count = 0;
  int result = 0;
  while ((result = lines ? vek::pfa_fgets(file, n, &count, block.data())
                         : vek::pfa_read_file(file, n, &count, block.data())) ==
         vek::PFA_E_NO_ERROR) {
    EXPECT_GT(count, 0);
    if (lines) {
      EXPECT_EQ(block[static_cast<std::size_t>(count)], '\0');
    }
    back.append(block.data(), static_cast<std::size_t>(count));
  }
  EXPECT_EQ(result, vek::PFA_E_QUIT);
  return back;
}

// Lines holding 0 bytes, and two-byte characters and 0 bytes at every place around the
// edges of the raw reads (1,025 bytes each): all of it arrives, as iconv converts it.
TEST_F(ConvertingStream, ZeroBytesAndCharactersAtTheRawReadEdgesArriveWhole) {
  static const char zeros[] = "ab\0cd\n\0\n\xA4\xA2\0\xA4\xA4\nend\0";
  std::vector<std::string> texts = {std::string(zeros, sizeof zeros - 1)};
  for (std::size_t at : {1022u, 1023u, 1024u, 1025u, 2048u, 2049u, 2050u}) {
    std::string euc(at, 'x');
    euc += "\xB0\xA1\xB0\xA2";
    euc += std::string(1100, 'y') + "\n";
    texts.push_back(euc);
    // A 0 byte on the edge, and one behind a character there.
    std::string zero(at, 'x');
    zero += std::string("\0\0z\xB0\xA1\0", 6) + std::string(1100, 'y') + "\n";
    texts.push_back(zero);
  }
  for (const std::string& euc : texts) {
    std::optional<std::string> sjis = yrltest::run_iconv("SHIFT_JIS", "EUC-JP", euc);
    ASSERT_TRUE(sjis);
    for (int n : {3, 7, 1024, 1025, 1026, 4096}) {
      for (bool lines : {false, true}) {
        SCOPED_TRACE(std::to_string(euc.size()) + (lines ? " lines of " : " blocks of ") +
                     std::to_string(n));
        vek::VynFile* file = open("r", vek::PFA_ENCODE_SJIS, &*sjis);
        EXPECT_TRUE(read_converted(file, n, lines) == euc);
        vek::pfa_dispose(&file);
      }
    }
  }
}

TEST_F(ConvertingStream, ACharacterThatNoLongerFitsStaysInTheStream) {
  const std::string sjis = "a\x82\xA0\xB1" "b\n";
  vek::VynFile* file = open("r", vek::PFA_ENCODE_SJIS, &sjis);
  char buffer[8];
  int count = 0;
  struct Step {
    int n;
    std::string text;
  };
  for (const Step& step : {Step{2, "a"}, Step{2, "\xA4\xA2"}, Step{3, "\x8E\xB1" "b"}, Step{9, "\n"}}) {
    EXPECT_EQ(vek::pfa_read_file(file, step.n, &count, buffer), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), step.text);
  }
  EXPECT_EQ(vek::pfa_read_file(file, 4, &count, buffer), vek::PFA_E_QUIT);
  EXPECT_EQ(count, 0);
  vek::pfa_dispose(&file);
  // A line limit inside a character: the line ends before it.
  file = open("r", vek::PFA_ENCODE_SJIS, &sjis);
  EXPECT_EQ(vek::pfa_fgets(file, 3, &count, buffer), vek::PFA_E_NO_ERROR);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(vek::pfa_fgets(file, 8, &count, buffer), vek::PFA_E_NO_ERROR);
  EXPECT_STREQ(buffer, "\xA4\xA2\x8E\xB1" "b\n");
  vek::pfa_dispose(&file);
}

TEST_F(ConvertingStream, TextThatDoesNotConvertIsRefusedWithoutConsumingIt) {
  // An unknown converter value and a byte with no Shift_JIS meaning.
  struct Case {
    int converter;
    std::string bytes;
    std::string before;
  };
  for (const Case& c : {Case{7, "abc", ""}, Case{3, "ab\xF0\x40", "ab"}}) {
    vek::VynFile* file = open("r", c.converter, &c.bytes);
    char buffer[16];
    int count = -1;
    EXPECT_EQ(vek::pfa_read_file(file, 16, &count, buffer), c.before.empty() ? vek::PFA_E_ERROR
                                                                            : vek::PFA_E_NO_ERROR);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), c.before);
    long position = -1;
    EXPECT_EQ(vek::pfa_get_file_position(file, &position), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(position, static_cast<long>(c.before.size()));
    vek::pfa_dispose(&file);
  }
  // Writes: code set 3 has no Shift_JIS form, and an unknown converter writes nothing.
  vek::VynFile* file = open("w", vek::PFA_ENCODE_SJIS);
  EXPECT_EQ(vek::pfa_fputs(file, "\x8F\xB0\xA1"), vek::PFA_E_INVALID_INPUT);
  vek::pfa_put_encode(file, 7);
  EXPECT_EQ(vek::pfa_write_file(file, 3, "abc"), vek::PFA_E_INVALID_INPUT);
  vek::pfa_dispose(&file);
  EXPECT_EQ(yrltest::read_file(name_), "");
}

TEST_F(ConvertingStream, ZeroBytesSucceedOnAClosedHandle) {
  vek::VynFile closed = {};
  closed.magic = vek::VYN_FILE_MAGIC;
  closed.encode = vek::PFA_ENCODE_SJIS;
  char buffer[4];
  int count = -1;
  EXPECT_EQ(vek::pfa_read_file(&closed, 0, &count, buffer), vek::PFA_E_NO_ERROR);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(vek::pfa_write_file(&closed, 0, buffer), vek::PFA_E_NO_ERROR);
  EXPECT_EQ(vek::pfa_read_file(&closed, 2, &count, buffer), vek::PFA_E_INACTIVE);
  EXPECT_EQ(vek::pfa_read_and_convert(&closed, 2, &count, buffer, -1), vek::PFA_E_INACTIVE);
  EXPECT_EQ(vek::pfa_fprintf(&closed, "%d", 1), vek::PFA_E_INACTIVE);
}

class IncrementalScan : public yrltest::FileaccessTest {
 protected:
  yrltest::TempDir dir_;
};

TEST_F(IncrementalScan, ScansAsSscanfDoesOverTheWholeText) {
  // Numbers across short and long lines, with windows smaller and larger than a line.
  const std::string text = "12 34  \n56\n 78   9 10 11 12 13   \n\n-5 6\n7   \n  ";
  std::vector<int> expected;
  {
    const char* at = text.c_str();
    int value = 0;
    int used = 0;
    while (std::sscanf(at, "%d%n", &value, &used) == 1) {
      expected.push_back(value);
      at += used;
    }
  }
  ASSERT_EQ(expected.size(), 12u);
  std::string name = dir_.file("numbers.txt");
  yrltest::write_file(name, text);
  for (auto [size, threshold] : {std::pair{64, 8}, std::pair{16, 4}, std::pair{12, 6}}) {
    vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
    vek::PfaFscanfData* state = nullptr;
    ASSERT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_NO_ERROR);
    std::vector<int> got;
    int value = 0;
    while (vek::pfa_incremental_fscanf(file, state, "%d", &value) == 0) got.push_back(value);
    EXPECT_EQ(got, expected) << size;
    // Once the end flag is set, every further scan gives -1.
    EXPECT_NE(state->end, 0);
    EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%d", &value), -1);
    EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(state, nullptr);
    vek::pfa_dispose(&file);
  }
}

// Texts that put white space where a window ends: trailing blanks, blank lines, runs
// longer than the smaller buffers, and a file of 4,305 numbers apart by white space of
// every kind and length.
std::vector<std::string> spaced_texts() {
  std::vector<std::string> texts = {
      "1      \n2\n", "1 2\n   \n3 4\n", "1" + std::string(40, ' ') + "2", "\n\n\n\n\n\n\n\n\n\n7",
      "  \t\r\n 8 \n\n", "9" + std::string(300, '\n'), "1\n" + std::string(300, '\n') + "2\n",
      "12 34\n56\n 78   9 10 11 12 13\n\n-5 6\n7", "", "   ", "x 1", "1 x 2", "\n1", " 2\n 3",
      std::string("1 2\0 3\n4", 9),  // the scan ends at a 0 byte, as fscanf's does
  };
  const char* const runs[] = {" ", "\n", "  ", " \n", "\t", "      \n", "\n\n\n", "\r\n",
                              "          \n          ", "\t \n\v\f  \n"};
  std::string many;
  unsigned seed = 49;
  for (int i = 0; i < 4305; ++i) {
    seed = seed * 1103515245u + 12345u;
    many += std::to_string(static_cast<int>(seed >> 16) % 20000 - 10000);
    many += runs[(seed >> 8) % 10];
    if ((seed >> 4) % 50 == 0) many += std::string(40, ' ');
  }
  texts.push_back(many);
  return texts;
}

// The longest run of text between white space.
std::size_t longest_word(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = std::isspace(static_cast<unsigned char>(c)) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// The values the C library's fscanf reads from path with format until it converts
// fewer than per items, each conversion's count of items (per at most) flattened.
std::vector<long> fscanf_values(const std::string& path, const char* format, int per) {
  std::vector<long> values;
  std::FILE* stream = std::fopen(path.c_str(), "r");
  long v[2] = {};
  int got = 0;
  while ((got = std::fscanf(stream, format, &v[0], &v[1])) >= 1) {
    values.insert(values.end(), v, v + got);
    if (got < per) break;
  }
  std::fclose(stream);
  return values;
}

// The same through pfa_incremental_fscanf until it answers -1 or converts fewer.
std::vector<long> incremental_values(const std::string& path, const char* format, int per,
                                     int size, int threshold) {
  std::vector<long> values;
  vek::VynFile* file = vek::pfa_fopen_file_vers(path.c_str(), "r", 0);
  vek::PfaFscanfData* state = nullptr;
  EXPECT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_NO_ERROR);
  long v[2] = {};
  int got = 0;
  while ((got = vek::pfa_incremental_fscanf(file, state, format, &v[0], &v[1]) + 1) >= 1) {
    values.insert(values.end(), v, v + got);
    if (got < per) break;
  }
  EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
  vek::pfa_dispose(&file);
  return values;
}

// White space is skipped as the C library's scanner skips it, however it falls on the
// window: only the end of the file (or text that does not convert) ends the scan.
TEST_F(IncrementalScan, WhiteSpaceAtTheWindowsEndIsNotTheEndOfTheFile) {
  std::string name = dir_.file("spaced.txt");
  for (const std::string& text : spaced_texts()) {
    yrltest::write_file(name, text);
    std::vector<long> one = fscanf_values(name, "%ld", 1);
    std::vector<long> pairs = fscanf_values(name, "%ld %ld", 2);
    for (auto [size, threshold] : {std::pair{2, 1}, std::pair{3, 2}, std::pair{8, 4},
                                   std::pair{8, 1}, std::pair{8, 7}, std::pair{16, 8},
                                   std::pair{64, 8}, std::pair{4096, 8}}) {
      // Each item must fit the window.
      if (longest_word(text) > static_cast<std::size_t>(size)) continue;
      SCOPED_TRACE(std::to_string(text.size()) + " bytes, window " + std::to_string(size) +
                   "/" + std::to_string(threshold));
      EXPECT_EQ(incremental_values(name, "%ld", 1, size, threshold), one);
      // Two items and the white space between them fit the largest window.
      if (size == 4096) {
        EXPECT_EQ(incremental_values(name, "%ld %ld", 2, size, threshold), pairs);
      }
    }
  }
}

// Whatever call fails beneath a scan, the numbers it gave are the file's first ones in
// order: none skipped, invented or given twice, and the scan ends.
TEST_F(IncrementalScan, AFailingCallEndsTheScanWithoutLosingItsPlace) {
  std::string name = dir_.file("swept.txt");
  const std::string text = spaced_texts().back().substr(0, 3000);
  std::vector<long> reference;
  std::vector<long> got;
  yrltest::SweepOp op;
  op.label = "incremental scan";
  op.setup = [&] {
    yrltest::write_file(name, text);
    if (reference.empty()) reference = fscanf_values(name, "%ld", 1);
  };
  op.run = [&] {
    got.clear();
    vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
    if (!file) return 1;
    vek::PfaFscanfData* state = nullptr;
    if (vek::pfa_init_fscanf_data(&state, 16, 8) != vek::PFA_E_NO_ERROR) return 1;
    long value = 0;
    for (std::size_t scans = 0; scans <= text.size(); ++scans) {
      if (vek::pfa_incremental_fscanf(file, state, "%ld", &value) != 0) break;
      got.push_back(value);
    }
    vek::pfa_clear_fscanf_data(&state);
    vek::pfa_dispose(&file);
    return got == reference ? 0 : 1;
  };
  op.check = [&](const yrltest::SweepRun& run) {
    ASSERT_LE(got.size(), reference.size()) << run.why;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin())) << run.why;
  };
  yrltest::sweep_faults(op);
}

// A read that fails part-way through the file ends the scan as an error the caller can
// tell from the end of the file: -1 with the position -1, after the file's first values
// in order. Clean, the same scan ends at the end of the file with its position kept.
TEST_F(IncrementalScan, AReadErrorIsNoEndOfFile) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i * 7 % 1000) + (i % 9 ? " " : "\n");
  std::string name = dir_.file("values.txt");
  yrltest::write_file(name, text);
  const std::vector<long> reference = fscanf_values(name, "%ld", 1);
  ASSERT_EQ(reference.size(), 5000u);
  // The scan of the whole file, with the n-th ReadFile failing (0: none); reads counts
  // the ReadFile calls it made.
  long reads = 0;
  auto scan = [&](int failing, int size, int threshold, std::vector<long>* got) {
    got->clear();
    vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
    vek::PfaFscanfData* state = nullptr;
    EXPECT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_NO_ERROR);
    w32::fault_testing_reset();
    if (failing > 0) {
      EXPECT_TRUE(w32::fault_testing_fail_on_call("ReadFile", failing, w32::ERROR_ACCESS_DENIED));
    }
    long value = 0;
    int answer = 0;
    while ((answer = vek::pfa_incremental_fscanf(file, state, "%ld", &value)) == 0)
      got->push_back(value);
    EXPECT_EQ(answer, -1);
    EXPECT_NE(state->end, 0);
    int position = state->position;
    if (failing > 0) {
      EXPECT_EQ(w32::fault_testing_armed(), 0) << "the fault was never reached";
    }
    reads = w32::fault_testing_calls("ReadFile");
    w32::fault_testing_reset();
    vek::pfa_clear_fscanf_data(&state);
    vek::pfa_dispose(&file);
    return position;
  };
  // An empty file is its end at the first read: the window stays empty.
  yrltest::write_file(dir_.file("empty.txt"), "");
  {
    vek::VynFile* file = vek::pfa_fopen_file_vers(dir_.file("empty.txt").c_str(), "r", 0);
    vek::PfaFscanfData* state = nullptr;
    ASSERT_EQ(vek::pfa_init_fscanf_data(&state, 8, 2), vek::PFA_E_NO_ERROR);
    long value = 0;
    EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%ld", &value), -1);
    EXPECT_EQ(state->position, 8);
    EXPECT_NE(state->end, 0);
    vek::pfa_clear_fscanf_data(&state);
    vek::pfa_dispose(&file);
  }
  // Every ReadFile fails in turn, the first, one in the middle of the file, the last
  // that brings text and the one that finds the end. The small windows of every size cut
  // values at their edge at every alignment, so that a read also fails while a scan cut
  // there is repeated on more of the file.
  std::vector<std::pair<int, int>> windows = {{64, 8}, {4096, 64}};
  for (int size = 4; size <= 24; ++size) {
    windows.emplace_back(size, 1);
    windows.emplace_back(size, size / 2);
  }
  for (auto [size, threshold] : windows) {
    std::vector<long> got;
    EXPECT_NE(scan(0, size, threshold, &got), -1) << size;
    EXPECT_EQ(got, reference) << size;
    const long clean_reads = reads;
    EXPECT_GE(clean_reads, 3) << size;
    for (long failing = 1; failing <= clean_reads; ++failing) {
      SCOPED_TRACE(testing::Message() << "window " << size << ", ReadFile " << failing << " fails");
      EXPECT_EQ(scan(static_cast<int>(failing), size, threshold, &got), -1);
      if (failing < clean_reads) {
        EXPECT_LT(got.size(), reference.size());
      }
      EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin()));
    }
  }
}

// A character scan takes white space as data: not a byte of it is dropped, not even
// from a full window of it.
TEST_F(IncrementalScan, ACharacterScanTakesEveryByte) {
  std::string name = dir_.file("chars.txt");
  for (const std::string& text : spaced_texts()) {
    // The scanner's text ends at a 0 byte, where fscanf would take it as a character.
    if (text.size() > 2000 || text.find('\0') != std::string::npos) continue;
    yrltest::write_file(name, text);
    for (const char* format : {"%c", "%c%c"}) {
      for (auto [size, threshold] :
           {std::pair{2, 1}, std::pair{8, 1}, std::pair{8, 4}, std::pair{16, 8}}) {
        vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
        vek::PfaFscanfData* state = nullptr;
        ASSERT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_NO_ERROR);
        std::string back;
        char c[2] = {};
        int got = 0;
        while ((got = vek::pfa_incremental_fscanf(file, state, format, &c[0], &c[1]) + 1) >= 1)
          back.append(c, static_cast<std::size_t>(got));
        EXPECT_TRUE(back == text) << format << " " << size << "/" << threshold << " "
                                  << back.size();
        EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
        vek::pfa_dispose(&file);
      }
    }
  }
}

// In a Japanese session a line read into the window never ends inside a two-byte
// character: one that does not fit what is left of the window waits for the next
// refill, and the file goes on behind it, also behind blanks that fill the window all
// but a byte.
TEST_F(IncrementalScan, TwoByteCharactersWaitForRoomInAJapaneseSession) {
  vek::set_language(vek::LANG_JAPANESE);
  std::string text;
  unsigned seed = 7;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    for (unsigned n = 1 + (seed >> 12) % 3; n > 0; --n) text += (seed >> 20) % 2 ? "\xA4\xA2" : "k";
    if ((seed >> 8) % 4 == 0)
      text += "\n";
    else if ((seed >> 8) % 4 == 1)
      text += std::string(1 + (seed >> 24) % 12, ' ');  // runs to past the largest window
    else
      text += " ";
  }
  std::string name = dir_.file("words.txt");
  yrltest::write_file(name, text);
  std::vector<std::string> expected;
  {
    std::FILE* stream = std::fopen(name.c_str(), "r");
    char word[64];
    while (std::fscanf(stream, "%63s", word) == 1) expected.push_back(word);
    std::fclose(stream);
  }
  for (auto [size, threshold] : {std::pair{8, 1}, std::pair{8, 2}, std::pair{8, 4}, std::pair{9, 3},
                                 std::pair{10, 5}}) {
    vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
    vek::PfaFscanfData* state = nullptr;
    ASSERT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_NO_ERROR);
    std::vector<std::string> words;
    char word[64];
    while (vek::pfa_incremental_fscanf(file, state, "%63s", word) == 0) words.push_back(word);
    EXPECT_EQ(words, expected) << size << "/" << threshold;
    EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
    vek::pfa_dispose(&file);
  }
}

// A scan that converts some of its items and then stops uses up the text of those
// items: the next scan starts behind them, as sscanf's count of the items converted
// says, and never reads them again.
TEST_F(IncrementalScan, APartialConversionMovesOnPastWhatConverted) {
  std::string name = dir_.file("mixed.txt");
  yrltest::write_file(name, "12 abc 34 x\n");
  vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
  vek::PfaFscanfData* state = nullptr;
  ASSERT_EQ(vek::pfa_init_fscanf_data(&state, 64, 8), vek::PFA_E_NO_ERROR);
  int a = 0;
  int b = 0;
  char word[16] = "";
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%d %d", &a, &b), 0);  // one item
  EXPECT_EQ(a, 12);
  EXPECT_EQ(state->position, 2);
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%s", word), 0);
  EXPECT_STREQ(word, "abc");
  // A literal that did not match ends the scan behind the item before it.
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%d, %d", &a, &b), 0);
  EXPECT_EQ(a, 34);
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%s", word), 0);
  EXPECT_STREQ(word, "x");
  EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
  vek::pfa_dispose(&file);
}

TEST_F(IncrementalScan, BadArgumentsAndStatesAreRefused) {
  vek::PfaFscanfData* state = nullptr;
  for (auto [size, threshold] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{4, 4}, std::pair{-1, 1}})
    EXPECT_EQ(vek::pfa_init_fscanf_data(&state, size, threshold), vek::PFA_E_INVALID_INPUT);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_INVALID_INPUT);
  EXPECT_EQ(vek::pfa_clear_fscanf_data(nullptr), vek::PFA_E_INVALID_INPUT);
  ASSERT_EQ(vek::pfa_init_fscanf_data(&state, 8, 2), vek::PFA_E_NO_ERROR);
  EXPECT_EQ(state->position, 8);
  EXPECT_EQ(state->valid, 0);
  int value = 0;
  vek::VynFile closed = {};
  closed.magic = vek::VYN_FILE_MAGIC;
  EXPECT_EQ(vek::pfa_incremental_fscanf(&closed, state, "%d", &value), -1);
  EXPECT_EQ(vek::pfa_incremental_fscanf(nullptr, state, "%d", &value), -1);
  std::string name = dir_.file("n.txt");
  yrltest::write_file(name, "1 2\n");
  vek::VynFile* file = vek::pfa_fopen_file_vers(name.c_str(), "r", 0);
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, nullptr, "%d", &value), -1);
  state->position = 9;  // outside the buffer
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%d", &value), -1);
  state->position = 8;
  EXPECT_EQ(vek::pfa_incremental_fscanf(file, state, "%d %d", &value, &value), 1);
  EXPECT_EQ(vek::pfa_clear_fscanf_data(&state), vek::PFA_E_NO_ERROR);
  vek::pfa_dispose(&file);
}

}  // namespace
