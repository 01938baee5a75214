// The run mode, the added run modes and the exit-function registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/diag/console.h"
#include "runtime/diag/msgtool.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/xar.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"

namespace {

// Every test here relies on the fixture starting it with no added run modes and an empty exit
// registry: the registry tests expect exactly their own calls and a first unregister that finds
// nothing.
class RunMode : public yrltest::RuntimeTest {};

TEST_F(RunMode, ModePredicates) {
  // user and regression are the expected results of user_run_mode and regression_run_mode; only
  // mode 0 counts as a user mode, and only the four rows marked 1 count as regression modes, while
  // their neighbours 9028 and 9429 do not.
  const struct {
    int mode;
    int user;
    int regression;
  } cases[] = {{0, 1, 0},    {1, 0, 0},    {-1, 0, 0},   {9029, 0, 1}, {9129, 0, 1},
               {9229, 0, 1}, {9329, 0, 1}, {9429, 0, 0}, {9028, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // set_run_mode returns the mode it replaces, so the expected value is read first; it comes
    // from the row before, which makes the row order part of the check.
    int previous = vek::get_run_mode();
    EXPECT_EQ(vek::set_run_mode(c.mode), previous);
    EXPECT_EQ(vek::get_run_mode(), c.mode);
    EXPECT_EQ(vek::user_run_mode(), c.user);
    EXPECT_EQ(vek::regression_run_mode(), c.regression);
    EXPECT_EQ(vek::is_run_mode(c.mode), 1);
  }
}

// is_run_mode is true for the run mode or for any added mode. Adding the same mode twice keeps
// both entries, and one delete drops every copy. Deleting with no list, or clearing an empty list,
// still returns 0.
TEST_F(RunMode, AddedModesAreFoundBesideTheRunMode) {
  vek::set_run_mode(3);
  EXPECT_EQ(vek::is_run_mode(5), 0);
  EXPECT_EQ(vek::del_added_run_mode(5), 0);  // no list yet
  EXPECT_EQ(vek::add_added_run_mode(5), 0);
  vek::add_added_run_mode(7);
  vek::add_added_run_mode(5);
  EXPECT_EQ(vek::is_run_mode(5), 1);
  EXPECT_EQ(vek::is_run_mode(3), 1);
  EXPECT_EQ(vek::del_added_run_mode(5), 0);  // removes both 5s
  EXPECT_EQ(vek::is_run_mode(5), 0);
  EXPECT_EQ(vek::is_run_mode(7), 1);
  EXPECT_EQ(vek::del_all_added_run_modes(), 0);
  EXPECT_EQ(vek::is_run_mode(7), 0);
  EXPECT_EQ(vek::del_all_added_run_modes(), 0);
}

// vyn_set_debug_env(1) returns the previous mode, switches to run mode -1 with
// get_xar_force_ext_no giving 1, and lets dbg_info_msg write its framed message;
// vyn_set_debug_env(0) returns -1, brings both back to 0, and the same call prints nothing.
TEST_F(RunMode, DebugEnvironmentSwitchesTheTracesOnAndOff) {
  vek::set_run_mode(4);
  EXPECT_EQ(vek::vyn_set_debug_env(1), 4);
  EXPECT_EQ(vek::get_run_mode(), -1);
  EXPECT_EQ(vek::get_xar_force_ext_no(), 1);
  testing::internal::CaptureStderr();
  vek::dbg_info_msg("where", "now %s", "printed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n*** INFO MESSAGE from where : ***\n\tnow printed\n");

  EXPECT_EQ(vek::vyn_set_debug_env(0), -1);
  EXPECT_EQ(vek::get_run_mode(), 0);
  EXPECT_EQ(vek::get_xar_force_ext_no(), 0);
  testing::internal::CaptureStderr();
  vek::dbg_info_msg("where", "silent");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// is_runmode_trl_show_picks answers 1 when VYN_SHOW_PICKS_MODE is present in the environment or
// mode 1112 is added; once it has answered 1, removing the mode leaves the answer unchanged.
TEST_F(RunMode, ShowPicksFromTheEnvironmentOrModeEleventwelve) {
  unsetenv("VYN_SHOW_PICKS_MODE");
  EXPECT_EQ(vek::is_runmode_trl_show_picks(), 0);
  vek::add_added_run_mode(1112);
  EXPECT_EQ(vek::is_runmode_trl_show_picks(), 1);
  vek::del_all_added_run_modes();
  EXPECT_EQ(vek::is_runmode_trl_show_picks(), 1);  // cached

  // reset_runtime_state clears the cached answer, so the next call reads the environment again.
  yrltest::reset_runtime_state();
  setenv("VYN_SHOW_PICKS_MODE", "", 1);
  EXPECT_EQ(vek::is_runmode_trl_show_picks(), 1);
  unsetenv("VYN_SHOW_PICKS_MODE");
}

// Each handler appends its letter and the code it got, so one vector shows both the order of the
// calls and the code passed to each.
std::vector<std::string> handler_calls;
void f(int code) { handler_calls.push_back("F" + std::to_string(code)); }
void g(int code) { handler_calls.push_back("G" + std::to_string(code)); }
void h(int code) { handler_calls.push_back("H" + std::to_string(code)); }

// vek_exit_run calls each registered function once with its code, newest registration first; the
// second run adds no calls.
TEST_F(RunMode, ExitFunctionsRunNewestFirstAndOnlyOnce) {
  handler_calls.clear();
  EXPECT_EQ(vek::vek_exit_register(f), 1);
  EXPECT_EQ(vek::vek_exit_register(g), 1);
  EXPECT_EQ(vek::vek_exit_register(h), 1);
  vek::vek_exit_run(4);
  vek::vek_exit_run(5);
  EXPECT_EQ(handler_calls, (std::vector<std::string>{"H4", "G4", "F4"}));
}

// Of the f, g, f registered here, unregister removes the newest f and returns 1; G0 before F0
// shows the older f survived. A function not registered gives 0, and a null function is refused
// with 0.
TEST_F(RunMode, RegistrationsCountOneByOne) {
  handler_calls.clear();
  EXPECT_EQ(vek::vek_exit_unregister(f), 0);  // empty registry
  vek::vek_exit_register(f);
  vek::vek_exit_register(g);
  vek::vek_exit_register(f);
  EXPECT_EQ(vek::vek_exit_unregister(f), 1);
  EXPECT_EQ(vek::vek_exit_unregister(h), 0);
  EXPECT_EQ(vek::vek_exit_register(nullptr), 0);
  vek::vek_exit_run(0);
  EXPECT_EQ(handler_calls, (std::vector<std::string>{"G0", "F0"}));
}

TEST_F(RunMode, ChangesDuringTheRunNeitherSkipNorRepeat) {
  handler_calls.clear();
  vek::vek_exit_register(f);
  vek::vek_exit_register(g);
  // Newest: unregisters itself and g and registers h while the run is under way.
  vek::vek_exit_register([](int code) {
    handler_calls.push_back("X" + std::to_string(code));
    vek::vek_exit_unregister(g);
    vek::vek_exit_register(h);
    vek::vek_exit_run(code);  // no second run
  });
  // The run calls the handlers registered when it started: X2 first, then g although X
  // unregistered it, then f. h, registered during the run, is not called, and the nested run adds
  // nothing.
  vek::vek_exit_run(2);
  EXPECT_EQ(handler_calls, (std::vector<std::string>{"X2", "G2", "F2"}));
}

TEST_F(RunMode, LongListsRunWhole) {
  static int count;
  count = 0;
  for (int i = 0; i < 100; ++i) vek::vek_exit_register([](int) { ++count; });
  vek::vek_exit_run(2);
  EXPECT_EQ(count, 100);
}

// Written by the hooks below, which capture nothing and so convert to VekExitHook.
int hook_code;

// With a hook installed, vek_exit calls it and returns its result instead of ending the process.
// Once printing is allowed, replacing a hook is silent in run mode 0 and prints an info message in
// run mode 1.
TEST_F(RunMode, ExitHookReplacesTheProcessExit) {
  hook_code = 0;
  auto first = [](int code) {
    hook_code = code;
    return code * 10;
  };
  auto second = [](int code) {
    hook_code = -code;
    return 0;
  };
  EXPECT_EQ(vek::set_vek_exit_func(first), static_cast<vek::VekExitHook>(first));
  // The hook's result comes back.
  EXPECT_EQ(vek::vek_exit(6), 60);
  EXPECT_EQ(hook_code, 6);

  vek::dbg_set_allow_print(1);
  testing::internal::CaptureStderr();
  vek::set_vek_exit_func(second);  // run mode 0: replaced silently
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  vek::set_run_mode(1);
  testing::internal::CaptureStderr();
  vek::set_vek_exit_func(first);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n*** INFO MESSAGE from set_vek_exit_func : ***\n\tvek_exit_func already set!\n");
  vek::vek_exit(3);
  EXPECT_EQ(hook_code, 3);
}

class RunModeDeathTest : public yrltest::RuntimeDeathTest {};

// Without a hook, vek_exit ends the process with the given code, which only a death test can
// observe.
TEST_F(RunModeDeathTest, WithoutHookVekExitEndsTheProcess) {
  EXPECT_EXIT(vek::vek_exit(5), testing::ExitedWithCode(5), "");
}

}  // namespace
