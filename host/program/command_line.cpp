/*
 * Reads the program's arguments into a HostCommandLine without starting anything.
 * host_command_line_parse resets line to the session defaults, then walks argv: each recognised
 * option points at either a text or a whole-number field, and the argument after it fills that
 * field. --save and --refuse append a fresh entry before taking their value, so each repetition
 * adds one. A --refuse value is then split by refusal_read into key and call number, and the key
 * is checked against host_api_keys. --help ends the reading with success, so options after it are
 * never checked.
 */
#include "host/program/command_line.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/api/host_api.h"
#include "host/util/text_read.h"

namespace yrlhost {
namespace {

// Splits refusal.key, as given ("KEY:N"), into the key and the call's number.
bool refusal_read(HostCommandLine::Refusal& refusal, std::string& error) {
  const std::string given = refusal.key;
  // rfind takes the last colon, so "A:B:3" gives key "A:B" and call 3.
  const std::size_t colon = given.rfind(':');
  if (colon == std::string::npos || !number_from_text(given.substr(colon + 1), refusal.call) ||
      refusal.call < 1) {
    error = "not KEY:N with N from 1: " + given;
    return false;
  }
  refusal.key = given.substr(0, colon);
  if (std::find(std::begin(host_api_keys), std::end(host_api_keys), refusal.key) == std::end(host_api_keys)) {
    error = "no host function has the key: " + refusal.key;
    return false;
  }
  return true;
}

}  // namespace

bool host_command_line_parse(int argc, const char* const* argv, HostCommandLine& line,
                             std::string& error) {
  // Resetting first means a reused line keeps no refusals or save paths from an earlier parse.
  line = HostCommandLine();
  line.options = session_defaults();
  line.options.args.assign(argv, argv + argc);
  SessionOptions& options = line.options;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--help") == 0) {
      line.help = true;
      return true;
    }
    std::string* text = nullptr;
    int* number = nullptr;
    bool refusal = false;  // text is the refusal just added, KEY:N to be read
    if (std::strcmp(option, "--plugin") == 0) text = &options.plugin_path;
    else if (std::strcmp(option, "--version") == 0) text = &options.version;
    else if (std::strcmp(option, "--build") == 0) text = &options.build;
    else if (std::strcmp(option, "--text-dir") == 0) text = &options.text_dir;
    else if (std::strcmp(option, "--scenario") == 0) text = &line.scenario_path;
    else if (std::strcmp(option, "--svg") == 0) {
      text = &line.svg_dir;
      line.pictures = true;
    }
    else if (std::strcmp(option, "--lang") == 0) number = &options.language;
    else if (std::strcmp(option, "--context") == 0) number = &options.context;
    else if (std::strcmp(option, "--refuse-next") == 0) number = &line.refuse_next;
    else if (std::strcmp(option, "--user-actions") == 0) number = &line.user_actions;
    else if (std::strcmp(option, "--call-counts") == 0) text = &line.call_counts_path;
    else if (std::strcmp(option, "--save") == 0) text = &line.save_paths.emplace_back();
    else if (std::strcmp(option, "--refuse") == 0) {
      text = &line.refusals.emplace_back().key;
      refusal = true;
    }
    else {
      error = std::string("unknown option: ") + option;
      return false;
    }

    // The option is matched before its value is looked for, so an unknown last option is reported
    // as unknown rather than as missing a value.
    if (i + 1 >= argc) {
      error = std::string("missing value after: ") + option;
      return false;
    }
    const char* value = argv[++i];
    if (text) {
      *text = value;
      if (refusal && !refusal_read(line.refusals.back(), error)) return false;
    } else if (!number_from_text(value, *number)) {
      error = std::string("not a whole number: ") + value;
      return false;
    } else if ((number == &line.refuse_next || number == &line.user_actions) && *number < 0) {
      error = std::string("below 0: ") + value;
      return false;
    }
  }
  return true;
}

}  // namespace yrlhost
