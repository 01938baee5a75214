// The scenario runner of yrlhost.
#include "host/script/scenario_run.h"

#include <algorithm>
#include <string>

#include "host/plugin/call_log.h"
#include "host/dxf/dxf.h"
#include "host/util/events.h"
#include "host/store/feature_build.h"
#include "host/ui/menus.h"
#include "host/store/model_report.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/script/script.h"
#include "host/util/text_fields.h"
#include "host/util/utf16.h"

namespace yrlhost {
namespace {

// Opens one model step's drawing; false with the reason in error, and unreadable set for
// a DXF file that cannot be read (not one refused because its drawing is in session).
bool open_model(const ScenarioModelStep& step, std::string& error, bool& unreadable) {
  VynMdl model = nullptr;
  switch (step.kind) {
    case ScenarioModelStep::Kind::new_drawing:
      model = host_model_create(model_type_drawing, step.name_or_path, error);
      break;
    case ScenarioModelStep::Kind::open_file:
      if (dxf_path_is(step.name_or_path)) {
        DxfImport import;
        bool in_session = false;
        model = host_dxf_open(step.name_or_path, import, error, &in_session);
        unreadable = !model && !in_session;
        // What the drawing cannot hold is told, never dropped without a word.
        if (model && !import.skipped.empty())
          host_event(step.name_or_path + ": entities not imported: " + dxf_skipped_text(import));
      } else {
        model = host_model_open(step.name_or_path, error);
      }
      break;
    case ScenarioModelStep::Kind::open_lines:
      model = host_model_read(step.lines, "scenario line " + std::to_string(step.line_number),
                              error);
      break;
  }
  if (!model) return false;
  host_event(std::string(host_model_type(model) == model_type_part ? "part " : "drawing ") +
             host_model_name(model) + " is open");
  return true;
}

// What a model step that failed could not do, by its kind (the file of an open may hold
// a part as well as a drawing).
std::string step_failure(const ScenarioModelStep& step) {
  const std::string line = " of line " + std::to_string(step.line_number);
  switch (step.kind) {
    case ScenarioModelStep::Kind::new_drawing: return "cannot make the drawing" + line;
    case ScenarioModelStep::Kind::open_file: return "cannot open the file" + line;
    case ScenarioModelStep::Kind::open_lines: return "cannot read the drawing" + line;
  }
  return "cannot open the model" + line;
}

// A feature left incomplete in a part has no geometry: the plug-in told the user of a
// feature it did not build, and the run fails.
void incomplete_features_fail() {
  for (const StoredModel* model : stored_models())
    for (const StoredFeature& feature : model->features)
      if (feature.status == feature_status_incomplete)
        script_fail("part " + utf8_from_utf16(model->name) + " holds feature " + std::to_string(feature.id) +
                    " incomplete at the end of the run");
}

// A report line: lead before it, and its further lines (a message's, a label's, a file's
// shown in an information window) each two blanks further in; an empty line stays empty.
// Each line is shown as shown_text shows it.
std::string indented(const std::string& text, const std::string& lead) {
  std::string line = lead;
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line += shown_text(text.substr(at, end - at));
    if (end == text.size()) break;
    line += '\n';
    at = end + 1;
    if (at < text.size() && text[at] != '\n') line += lead + "  ";
  }
  return line;
}

// Writes text's lines to out as they stand, each as shown_text shows it; a line break at
// the end ends the last line.
void report_lines(std::FILE* out, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::fprintf(out, "%s\n", shown_text(text.substr(at, end - at)).c_str());
    at = end + 1;
  }
}

}  // namespace

int scenario_run(const Scenario& scenario, std::FILE* out, const std::function<void()>& road_done) {
  // The run's first failure in the order of its steps: a drawing that did not open fails
  // every action after it, and a save comes last.
  std::string first_failure;
  auto run_failure = [&](const std::string& what) {
    host_event(what);
    if (first_failure.empty()) first_failure = what;
  };
  bool failed = false;
  bool unreadable = false;  // a DXF file the scenario names cannot be read
  for (const ScenarioModelStep& step : scenario.models) {
    std::string error;
    bool dxf_unreadable = false;
    if (!open_model(step, error, dxf_unreadable)) {
      run_failure(step_failure(step) + ": " + error);
      failed = true;
      unreadable = unreadable || dxf_unreadable;
    }
  }
  for (const ScriptAction& action : scenario.actions) script_push(action);
  script_run();
  incomplete_features_fail();
  if (first_failure.empty() && !script_failures().empty()) first_failure = script_failures().front();
  for (const std::string& path : scenario.save_paths) {
    std::string error;
    VynMdl model = host_current_model();
    if (!model) {
      run_failure("nothing to save to " + path + ": no current model");
      failed = true;
    } else if (std::string notes; !host_model_save(model, path, error, &notes)) {
      run_failure("cannot save " + host_model_name(model) + ": " + error);
      failed = true;
    } else {
      host_event("saved " + host_model_name(model) + " to " + path + (notes.empty() ? "" : "; " + notes));
    }
  }

  if (road_done) road_done();
  std::fprintf(out, "events:\n");
  for (const std::string& event : host_events()) std::fprintf(out, "%s\n", indented(event, "  ").c_str());
  std::fprintf(out, "menus:\n");
  report_lines(out, menu_tree_text());
  std::fprintf(out, "models:\n");
  for (const std::string& line : host_models_report()) report_lines(out, line + "\n");
  // Calls of functions the host has no behaviour for: their "not available" status is
  // no success.
  std::vector<std::string> not_available = call_log_not_available();
  if (!not_available.empty()) {
    std::fprintf(out, "not available:\n");
    for (const std::string& key : not_available) std::fprintf(out, "%s\n", indented(key, "  ").c_str());
  }
  // The first failure is where to look: the ones after it often follow from it.
  std::fprintf(out, "script failures: %zu\n", script_failures().size());
  if (!first_failure.empty()) std::fprintf(out, "%s\n", indented("first failure: " + first_failure, "").c_str());
  if (unreadable) return 2;
  return failed || !script_failures().empty() ? 1 : 0;
}

}  // namespace yrlhost
