// Fault sweeps: an operation is run once to learn every call of the stand-in it makes,
// then once for each of those calls and each kind of fault, the call failing (a full
// disk, a denied access), cutting its write short, or finding its file gone. After each
// run the test checks what must hold whatever failed: nothing lost, nothing half-written,
// no success over a failure.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/w32/error.h"
#include "platform/w32/fault_testing.h"
#include "tests/support/console_capture.h"

namespace yrltest {

enum class SweepFault { disk_full, access_denied, short_write, vanished };

struct SweepRun {
  std::string call;  // the call that was failed
  long nth;          // which of its calls
  SweepFault fault;
  int result;        // what the operation answered
  std::string why;   // a label for failure messages
  std::string output;  // what the operation wrote on the console (the clean run: nothing)
};

struct SweepOp {
  const char* label;
  // Puts the files in place (called before every run, on a fresh state).
  std::function<void()> setup;
  // The operation; its answer goes to check.
  std::function<int()> run;
  // What must hold after a run.
  std::function<void(const SweepRun&)> check;
  // The POSIX path of the file that vanishes, just before the failed call, in the
  // "vanished" runs, asked after setup; none (or an empty answer): no such runs.
  std::function<std::string()> vanishing;
  // The bytes a cut write lets through.
  unsigned short_bytes = 3;
  // The operation meets a condition it must refuse (a source that cannot go, say), so
  // that its clean run fails too: the sweep then checks what its undo steps leave.
  bool clean_fails = false;
  // The operation may refuse before it makes any call (a name it refuses as such): a
  // clean run without calls leaves nothing to sweep and is no failure of the sweep.
  bool may_make_no_call = false;
};

// The time calls cannot fail on Win32: an armed failure leaves them alone or leaves their
// output untouched, which no caller is built to meet.
inline bool sweepable(const char* call) {
  for (const char* clock : {"Sleep", "GetTickCount", "GetSystemTime", "GetSystemTimeAsFileTime"})
    if (std::strcmp(call, clock) == 0) return false;
  return true;
}

// Every call the facility counted since its last reset, with its count.
inline std::vector<std::pair<std::string, long>> counted_calls() {
  std::vector<std::pair<std::string, long>> calls;
  const char* name = nullptr;
  long n = 0;
  for (int i = 0; w32::fault_testing_counted(i, &name, &n); ++i)
    if (sweepable(name)) calls.emplace_back(name, n);
  return calls;
}

inline const char* sweep_fault_label(SweepFault fault) {
  switch (fault) {
    case SweepFault::disk_full: return "disk full";
    case SweepFault::access_denied: return "access denied";
    case SweepFault::short_write: return "short write";
    case SweepFault::vanished: return "vanished";
  }
  return "?";
}

// The environment variable that names the file a sweep notes its failed calls in.
inline constexpr const char* SWEPT_CALLS_LOG = "YRL_SWEPT_CALLS_LOG";

// Whether the sweeps run for the reach test, which asks only which calls they fail: then
// a sweep fails only the first call of each function it counted (sweep_faults only for a
// full disk), which keeps that test short; the sweep tests themselves run in full.
inline bool sweeping_for_reach() {
  const char* log = std::getenv(SWEPT_CALLS_LOG);
  return log != nullptr && log[0] != '\0';
}

// How many calls of a function counted count times a sweep fails in turn: all of them,
// or the first alone when sweeping for the reach test.
inline long sweep_depth(long count) { return sweeping_for_reach() && count > 1 ? 1 : count; }

// Notes that a sweep armed a fault on call: when SWEPT_CALLS_LOG names a file, the name is
// appended to it, once a process. The reach test runs the sweeps in a child process and
// reads the names back. Every sweep calls this once its fault is armed.
inline void note_swept(const std::string& call) {
  static std::set<std::string> noted;
  const char* log = std::getenv(SWEPT_CALLS_LOG);
  if (log == nullptr || log[0] == '\0' || !noted.insert(call).second) return;
  if (std::FILE* file = std::fopen(log, "a")) {
    std::fprintf(file, "%s\n", call.c_str());
    std::fclose(file);
  }
}

inline void unlink_named(void* path) { ::unlink(static_cast<std::string*>(path)->c_str()); }

// Runs op clean (it must succeed, or fail when op says so: the sweep needs its calls),
// then under every fault at every counted call; returns the calls swept, so that a test
// can ask that a call was reached. Output of the failing runs is captured.
inline std::vector<std::pair<std::string, long>> sweep_faults(const SweepOp& op) {
  op.setup();
  w32::fault_testing_reset();
  int clean = op.run();
  std::vector<std::pair<std::string, long>> calls = counted_calls();
  w32::fault_testing_reset();
  if (op.clean_fails) {
    EXPECT_NE(clean, 0) << op.label << ": the clean run did not fail";
  } else {
    EXPECT_EQ(clean, 0) << op.label << ": the clean run failed";
  }
  op.check(SweepRun{"", 0, SweepFault::disk_full, clean, std::string(op.label) + " clean", ""});
  EXPECT_TRUE(op.may_make_no_call || !calls.empty()) << op.label;
  const bool for_reach = sweeping_for_reach();
  for (const auto& [call, count] : calls) {
    for (long k = 1; k <= sweep_depth(count); ++k) {
      for (SweepFault fault : {SweepFault::disk_full, SweepFault::access_denied,
                               SweepFault::short_write, SweepFault::vanished}) {
        if (for_reach && fault != SweepFault::disk_full) continue;
        if (fault == SweepFault::short_write && !w32::fault_testing_is_writing_call(call.c_str()))
          continue;
        if (fault == SweepFault::vanished && !op.vanishing) continue;
        op.setup();
        w32::fault_testing_reset();
        std::string vanishing = op.vanishing ? op.vanishing() : std::string();
        if (fault == SweepFault::vanished && vanishing.empty()) continue;
        int n = static_cast<int>(k);
        bool armed = false;
        switch (fault) {
          case SweepFault::disk_full:
            armed = w32::fault_testing_fail_on_call(call.c_str(), n, w32::ERROR_DISK_FULL);
            break;
          case SweepFault::access_denied:
            armed = w32::fault_testing_fail_on_call(call.c_str(), n, w32::ERROR_ACCESS_DENIED);
            break;
          case SweepFault::short_write:
            armed = w32::fault_testing_short_write(call.c_str(), n, op.short_bytes);
            break;
          case SweepFault::vanished:
            armed = w32::fault_testing_hook_call(call.c_str(), n, unlink_named, &vanishing);
            break;
        }
        EXPECT_TRUE(armed) << call;
        if (armed) note_swept(call);
        int result;
        std::string output;
        {
          ConsoleCapture quiet;
          result = op.run();
          output = quiet.out() + quiet.err();
        }
        w32::fault_testing_reset();
        SweepRun run{call, k, fault, result,
                     std::string(op.label) + ", " + sweep_fault_label(fault) + " at " + call +
                         " #" + std::to_string(k) + ", result " + std::to_string(result),
                     output};
        op.check(run);
      }
    }
  }
  return calls;
}

// The counts of every function counted so far, taken by a hook just as a failed call is
// made (that call counted): what the operation calls after it are its undo steps.
struct CountsAtFault {
  std::vector<std::pair<std::string, long>> counts;
  static void take(void* self) { static_cast<CountsAtFault*>(self)->counts = counted_calls(); }
  long of(const std::string& call) const {
    for (const auto& [name, n] : counts)
      if (name == call) return n;
    return 0;
  }
};

// Whether a call changes what stands on disk (makes, writes, moves or removes): the
// steps that an operation takes and undoes. The lookups and listings between them, and
// the files opened for a check, are swept by the single faults.
inline bool changes_disk(const std::string& call) {
  for (const char* kind : {"MoveFile", "DeleteFile", "RemoveDirectory", "CreateDirectory",
                           "SetFileAttributes", "CopyFile", "WriteFile", "SetEndOfFile",
                           "_write", "_open", "_chsize", "_chmod", "_wchmod", "_unlink",
                           "_wunlink", "rename", "remove"})
    if (call.rfind(kind, 0) == 0) return true;
  return false;
}

// Two faults in a row: every call of op's clean run that changes the disk fails in turn
// (access denied, so that the operation takes its undo steps), and with it, in turn,
// every such call that the operation makes after that failure, so that an undo step
// fails too. The checks are op's, with both faults in the run's label; the run names the
// first in call and nth. The count of runs is returned. Sweeping for the reach test,
// nothing runs: the single sweeps reach the same calls.
inline long sweep_fault_pairs(const SweepOp& op) {
  if (sweeping_for_reach()) return 0;
  op.setup();
  w32::fault_testing_reset();
  op.run();
  std::vector<std::pair<std::string, long>> calls = counted_calls();
  w32::fault_testing_reset();
  std::erase_if(calls, [](const auto& call) { return !changes_disk(call.first); });
  EXPECT_FALSE(calls.empty()) << op.label << ": nothing to fail twice";
  long runs = 0;
  auto run_once = [&](const std::string& why, const std::string& call, long nth) {
    int result;
    std::string output;
    {
      ConsoleCapture quiet;
      result = op.run();
      output = quiet.out() + quiet.err();
    }
    w32::fault_testing_reset();
    ++runs;
    op.check(SweepRun{call, nth, SweepFault::access_denied, result,
                      std::string(op.label) + ", " + why + ", result " + std::to_string(result),
                      output});
  };
  for (const auto& [first, count] : calls) {
    for (long k = 1; k <= count; ++k) {
      const std::string one = "access denied at " + first + " #" + std::to_string(k);
      // The first fault alone, to learn which calls follow it.
      op.setup();
      w32::fault_testing_reset();
      CountsAtFault at;
      EXPECT_TRUE(w32::fault_testing_hook_call(first.c_str(), static_cast<int>(k),
                                               CountsAtFault::take, &at));
      EXPECT_TRUE(w32::fault_testing_fail_on_call(first.c_str(), static_cast<int>(k),
                                                  w32::ERROR_ACCESS_DENIED));
      {
        ConsoleCapture quiet;
        op.run();
      }
      const std::vector<std::pair<std::string, long>> after = counted_calls();
      w32::fault_testing_reset();
      for (const auto& [second, total] : after) {
        if (!changes_disk(second)) continue;
        for (long m = at.of(second) + 1; m <= total; ++m) {
          op.setup();
          w32::fault_testing_reset();
          EXPECT_TRUE(w32::fault_testing_fail_on_call(first.c_str(), static_cast<int>(k),
                                                      w32::ERROR_ACCESS_DENIED));
          EXPECT_TRUE(w32::fault_testing_fail_on_call(second.c_str(), static_cast<int>(m),
                                                      w32::ERROR_ACCESS_DENIED));
          run_once(one + " then at " + second + " #" + std::to_string(m), first, k);
        }
      }
    }
  }
  EXPECT_GT(runs, 0) << op.label << ": no step after a failure was failed";
  return runs;
}

}  // namespace yrltest
