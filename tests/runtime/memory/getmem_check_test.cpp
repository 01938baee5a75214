// The block report and the whole-chain check.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/getmem_layout.h"
#include "runtime/memory/xar.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"

namespace {

using namespace vek;

using GetmemCheckTest = yrltest::RuntimeTest;
using GetmemCheckDeathTest = yrltest::RuntimeDeathTest;

// Prints an address as an unsigned decimal, the form the report uses for every pointer and link.
std::string address_text(const void* p) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

// One report line: a space, 15 spaces of indent, a space, the label and value, a trailing space
// and a newline.
std::string field(const std::string& label, const std::string& value) {
  return " " + std::string(15, ' ') + " " + label + value + " \n";
}

// The report's first line, whose padded verdict flips between "looks good" and "LOOKS BAD".
std::string report_head(const void* user, bool good) {
  return " Memory block : User pointer - " + address_text(user) + " " +
         (good ? "          looks good \n" : "          LOOKS BAD \n");
}

TEST_F(GetmemCheckTest, SizeOfAnInvalidAreaIsReportedWithTheWholeAddress) {
  // An address inside a live block is no block of its own.
  void* p = static_cast<char*>(getmem(64)) + 16;
  set_verbose_mode(1);
  set_dbg_err_crash(0);
  set_run_mode(1);
  yrltest::ConsoleCapture console;
  EXPECT_EQ(getmem_area_size(p), -1);
  // Only the first printed line is compared, and the address in it must appear in full.
  EXPECT_EQ(console.out().substr(0, console.out().find('\n') + 1),
            "debug_getmem_size:  invalid memory area " + address_text(p) + "\n");
}

TEST_F(GetmemCheckTest, BlockReportShowsHeaderTailAndLinks) {
  // a and c are allocated around p so that the report's previous and next links name real blocks.
  void* a = getmem(8);
  void* p = getmem_xar(13, 1);
  void* c = getmem(8);
  const unsigned char* block = getmem_block_of(p);
  yrltest::ConsoleCapture console;
  EXPECT_EQ(checkmem_block(p, 1), GETMEM_VALID);
  // The tail starts at block + 16 + 16: the 16-byte header comes first, and the 13 user bytes
  // round up to 16.
  EXPECT_EQ(console.out(),
            report_head(p, true) + field("Header starts at     ", address_text(block)) +
                field("Number of user bytes ", "13") +
                field("Tail starts at       ", address_text(block + 16 + 16)) +
                field("Previous memory area ", address_text(getmem_block_of(a))) +
                field("Next memory area     ", address_text(getmem_block_of(c))) +
                field("Memory loop index    ", std::to_string(GETMEM_LOOP_UNMARKED)) +
                field("Xarray usage flag    ", "1"));
}

TEST_F(GetmemCheckTest, ADirtyRoundingPadLooksBadOnlyInTheReport) {
  // 13 user bytes round up to 16, so bytes 13 to 15 are pad, and p[14] = 1 dirties it.
  unsigned char* p = static_cast<unsigned char*>(getmem(13));
  p[14] = 1;
  yrltest::ConsoleCapture console;
  EXPECT_EQ(checkmem_block(p, 0), GETMEM_VALID);
  // Without the report the check returns GETMEM_VALID. With the report it returns 1 and prints
  // LOOKS BAD.
  EXPECT_EQ(checkmem_block(p, 1), 1);
  EXPECT_EQ(console.out().rfind(report_head(p, false), 0), 0u);
  // Restored so the block checks good again.
  p[14] = 0;
}

TEST_F(GetmemCheckTest, ResizedBlocksHaveACleanPad) {
  unsigned char* p = static_cast<unsigned char*>(getmem(16));
  for (int i = 0; i < 16; ++i) p[i] = 0xAA;
  // Shrinking to 9 makes bytes 9 to 15 pad. They held 0xAA, so they must be cleared for the block
  // to check valid.
  p = static_cast<unsigned char*>(relocmem(p, 9));  // bytes 9-15 become the pad
  yrltest::ConsoleCapture console;
  EXPECT_EQ(checkmem_block(p, 1), GETMEM_VALID);
  p = static_cast<unsigned char*>(relocmem(p, 21));
  EXPECT_EQ(checkmem_block(p, 1), GETMEM_VALID);
  // Growing to 21 keeps the kept byte 8, and byte 9 reads 0, the cleared pad.
  EXPECT_EQ(p[8], 0xAA);
  EXPECT_EQ(p[9], 0);
}

TEST_F(GetmemCheckTest, AnOverwrittenHeaderIsReportedWithoutReadingTheTail) {
  unsigned char* p = static_cast<unsigned char*>(getmem(40));
  unsigned char* block = getmem_block_of(p);
  // Flipping one bit of the guard word makes the header fail.
  block[GETMEM_GUARD_OFFSET + 1] ^= 0x10;
  yrltest::ConsoleCapture console;
  EXPECT_EQ(checkmem_block(p, 1), GETMEM_BAD_GUARD);
  // With a bad guard the report stops after four fields: no next link, loop index or tail contents
  // follow.
  EXPECT_EQ(console.out(), report_head(p, false) + field("Header starts at     ", address_text(block)) +
                               field("Number of user bytes ", "40") +
                               field("Tail starts at       ", address_text(block + 16 + 40)) +
                               field("Previous memory area ", "0"));
  // The bit is flipped back so the block checks good again.
  block[GETMEM_GUARD_OFFSET + 1] ^= 0x10;
}

TEST_F(GetmemCheckTest, ReportOfANullAddress) {
  yrltest::ConsoleCapture console;
  // A null address gives -1 and only the LOOKS BAD head line.
  EXPECT_EQ(checkmem_block(nullptr, 1), -1);
  EXPECT_EQ(console.out(), report_head(nullptr, false));
}

TEST_F(GetmemCheckTest, ChainCheckReportsItsTotalsOutsideRunModeZero) {
  getmem(10);
  void* x = xar_alloc(3, 4, 10);
  getmem(20);
  yrltest::ConsoleCapture console;
  EXPECT_EQ(checkmem_chain(), 0);
  // Run mode 0 checks the chain and returns 0 but prints nothing.
  EXPECT_EQ(console.out(), "") << "silent in run mode 0";
  set_run_mode(1);
  EXPECT_EQ(checkmem_chain(), 0);
  // 10 -> 16 + 32, an xarray of 3 ints -> 32 + 32, 20 -> 24 + 32.
  EXPECT_EQ(console.out(),
            "checkmem_chain:   The chain of 3 areas checks OK. \n (INFO MESSAGE)\n"
            "checkmem_chain:   Total application size 62 \n (INFO MESSAGE)\n"
            "checkmem_chain:   Total system size 168 \n (INFO MESSAGE)\n");
  xar_free(&x);
}

TEST_F(GetmemCheckDeathTest, ChainCheckStopsAtABrokenBlockAfterReportingItAndItsNeighbours) {
  EXPECT_EXIT(
      {
        yrltest::route_console_to_stderr();
        set_run_mode(1);
        getmem(10);
        void* b = getmem(20);
        void* c = getmem(30);
        getmem_set_prev(getmem_block_of(c), nullptr);
        (void)b;
        checkmem_chain();
      },
      ::testing::ExitedWithCode(2),
      "^checkmem_chain:   Invalid block found\n \\(INFO MESSAGE\\)\n"
      " Memory block : User pointer - [0-9]+           LOOKS BAD \n(.*\n){7}"
      " Memory block : User pointer - [0-9]+           looks good \n(.*\n){7}"
      " Memory block : User pointer - [0-9]+           LOOKS BAD \n(.*\n){7}"
      "Serious internal error; cannot continue\\.\n$");
}

// A block whose header guard was overwritten is reported without its untrusted size's
// tail, and its neighbours are reported after it where they exist: the previous one
// from the walk, the next one found through the previous links from the end of the
// chain. The next block's own check looks bad, since its previous block's guard is
// broken.
TEST_F(GetmemCheckDeathTest, ChainCheckReportsBothNeighboursOfABlockWithABrokenGuard) {
  // A report's head line and the number of field lines after it.
  auto report = [](const char* verdict, int fields) {
    // Builds the regex for one report: its head line followed by the given number of field lines
    // of any text.
    return " Memory block : User pointer - [0-9]+           " + std::string(verdict) +
           " \n(.*\n){" + std::to_string(fields) + "}";
  };
  const std::string found = "^checkmem_chain:   Invalid block found\n \\(INFO MESSAGE\\)\n";
  // A block with a broken guard shows four fields, as in the single-block test above.
  const std::string broken = report("LOOKS BAD", 4);
  const std::string good = report("looks good", 7);
  const std::string bad = report("LOOKS BAD", 7);
  const std::string stop = "Serious internal error; cannot continue\\.\n$";
  struct Case {
    int broken;  // which of three blocks
    std::string expected;
  };
  // Breaking the middle block reports both neighbours, the previous one good and the next one bad.
  // Block 0 has no previous block, and block 2 has no next block, so only one neighbour follows
  // each.
  for (const Case& c : {Case{1, found + broken + good + bad + stop},
                        Case{0, found + broken + bad + stop},
                        Case{2, found + broken + good + stop}}) {
    EXPECT_EXIT(
        {
          yrltest::route_console_to_stderr();
          set_run_mode(1);
          void* blocks[3];
          for (int i = 0; i < 3; ++i) blocks[i] = getmem(static_cast<std::size_t>(10 * (i + 1)));
          getmem_store32(getmem_block_of(blocks[c.broken]) + GETMEM_GUARD_OFFSET, 0);
          checkmem_chain();
        },
        ::testing::ExitedWithCode(2), c.expected)
        << c.broken;
  }
}

TEST_F(GetmemCheckDeathTest, ChainCheckStopsAtAnXarrayBlockWithoutValidArray) {
  // A block flagged for an xarray but holding no array fails the array check. Its own report still
  // looks good as a block, and then the process exits with 2.
  EXPECT_EXIT(
      {
        yrltest::route_console_to_stderr();
        set_run_mode(1);
        getmem_xar(64, 1);  // flagged, but no array was written into it
        checkmem_chain();
      },
      ::testing::ExitedWithCode(2),
      "^checkmem_chain:  Found a memory block containing invalid expandable array\\.\n"
      " \\(INFO MESSAGE\\)\n"
      " Memory block : User pointer - [0-9]+           looks good \n(.*\n){7}"
      "Serious internal error; cannot continue\\.\n$");
}

}  // namespace
