// Runs a scenario that ships in host/scenarios from the host's menu, saving its drawing
// where the test keeps its files, and hands back the run's report.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "host/script/scenario.h"
#include "host/script/scenario_run.h"
#include "host/util/text_read.h"

namespace yrltest {

// Runs a scenario as yrlhost does; its report, and its exit code in exit_code.
inline std::string scenario_report(const yrlhost::Scenario& scenario, int& exit_code) {
  std::FILE* out = std::tmpfile();
  if (!out) {
    ADD_FAILURE() << "no temporary file";
    exit_code = -1;
    return "";
  }
  exit_code = yrlhost::scenario_run(scenario, out);
  std::string report;
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) report += static_cast<char>(c);
  std::fclose(out);
  return report;
}

// Runs YRL_SCENARIO_DIR/file with the drawing saved to saved; the report, or "" with a
// test failure when the scenario cannot be read or run or its run does not end with
// exit_code. adjust, when given, may change the scenario read (add checks between its
// actions) before it runs.
inline std::string run_shipped_scenario(const std::string& file, const std::string& saved,
                                        const std::function<void(yrlhost::Scenario&)>& adjust = {},
                                        int exit_code = 0) {
  yrlhost::Scenario scenario;
  std::string error;
  std::string text;
  EXPECT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/" + file, text)) << file;
  if (!yrlhost::scenario_parse(text, YRL_SCENARIO_DIR, scenario, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  scenario.save_paths = {saved};
  if (adjust) adjust(scenario);
  int code = 0;
  std::string report = scenario_report(scenario, code);
  EXPECT_EQ(code, exit_code);
  return report;
}

// Runs a scenario given as text (the files it names looked for in YRL_SCENARIO_DIR), its
// drawing saved to saved; adjust, when given, may change it before it runs. The report,
// with the run's exit code in exit_code; "" with a test failure when the text is no
// scenario.
inline std::string run_scenario_text(const std::string& text, const std::string& saved, int& exit_code,
                                     const std::function<void(yrlhost::Scenario&)>& adjust = {}) {
  yrlhost::Scenario scenario;
  std::string error;
  if (!yrlhost::scenario_parse(text, YRL_SCENARIO_DIR, scenario, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  scenario.save_paths = {saved};
  if (adjust) adjust(scenario);
  return scenario_report(scenario, exit_code);
}

// Puts run into the scenario as a check just before the occurrence-th action (from 1)
// written as before (as the scenario writes it, its quotes kept); a test failure when
// there is no such action.
inline void scenario_check_before(yrlhost::Scenario& scenario, const std::string& before, int occurrence,
                                  std::function<void()> run) {
  int seen = 0;
  for (auto at = scenario.actions.begin(); at != scenario.actions.end(); ++at) {
    if (at->source != before || ++seen != occurrence) continue;
    yrlhost::ScriptAction action;
    action.run = std::move(run);
    scenario.actions.insert(at, std::move(action));
    return;
  }
  ADD_FAILURE() << "no action " << before << " (" << occurrence << ")";
}

}  // namespace yrltest
