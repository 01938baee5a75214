// The call log and the answers set per key.
#include "host/plugin/call_log.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "host/api/host_api.h"
#include "host/util/events.h"
#include "host/util/host_testing.h"

namespace yrlhost {
namespace {

// Hashes a key given as a string or a string_view alike, so that counting a call looks
// its key up without making a string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Function-local so that nothing runs before main; put back by host_testing_reset.
struct Log {
  bool keep_records = false;
  std::vector<CallRecord> records;  // records[i] is the call numbered first_kept + i
  // Calls are numbered from 0 on across clears; a number below first_kept was cleared
  // (or not kept), so that a call under way when the log was cleared finds its record
  // gone rather than filling in a later call's.
  std::size_t calls_begun = 0;
  std::size_t first_kept = 0;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> counts;
  std::vector<std::string> not_available;  // in the order of their first call
};

Log& call_state() {
  static Log state;
  return state;
}

std::map<std::string, VynWord, std::less<>>& set_results() {
  static std::map<std::string, VynWord, std::less<>> results;
  return results;
}

struct DueFailure {
  int calls_left;  // calls still to come before the failing one, which is the next at 1
  VynWord result;
  bool refusal = false;  // a refusal: told in the events, refusing the following calls
  int following = 0;     // a refusal: the calls after it that are refused too
};

std::map<std::string, DueFailure, std::less<>>& due_failures() {
  static std::map<std::string, DueFailure, std::less<>> failures;
  return failures;
}

// The calls still to refuse after a refusal, whatever their keys.
int& refusals_following() {
  static int count = 0;
  return count;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CallRecord& record) {
  out << record.key << "(";
  const char* separator = "";
  if (record.context) {
    out << "context " << *record.context;
    separator = "; ";
  }
  if (!record.words.empty()) {
    out << separator;
    for (std::size_t i = 0; i < record.words.size(); ++i) out << (i ? ", " : "") << record.words[i];
    separator = "; ";
  }
  if (record.dir) out << separator << "dir \"" << *record.dir << "\"";
  out << ")";
  if (record.result) out << " -> " << *record.result;
  if (record.not_available) out << " [not available]";
  return out;
}

void call_log_keep_records(bool keep) {
  Log& state = call_state();
  if (state.keep_records == keep) return;
  state.keep_records = keep;
  state.records.clear();
  state.first_kept = state.calls_begun;
}

bool call_log_keeps_records() { return call_state().keep_records; }

const std::vector<CallRecord>& call_log() { return call_state().records; }

void call_log_clear() {
  Log& state = call_state();
  state.records.clear();
  state.first_kept = state.calls_begun;
  state.counts.clear();
  state.not_available.clear();
}

std::vector<CallRecord> call_log_of(const std::string& key) {
  std::vector<CallRecord> calls;
  for (const CallRecord& record : call_state().records)
    if (record.key == key) calls.push_back(record);
  return calls;
}

std::size_t call_log_count(std::string_view key) {
  const auto& counts = call_state().counts;
  auto found = counts.find(key);
  return found == counts.end() ? 0 : found->second;
}

std::size_t call_log_begin(const char* key, std::optional<int> context,
                           std::vector<VynWord> words, std::optional<std::string> dir) {
  Log& state = call_state();
  auto counted = state.counts.find(std::string_view(key));
  if (counted == state.counts.end()) counted = state.counts.emplace(key, 0).first;
  ++counted->second;
  if (state.keep_records)
    state.records.push_back(CallRecord{key, context, std::move(words), std::move(dir), std::nullopt});
  return state.calls_begun++;
}

namespace {

// The record of the call numbered position; null when it is not kept, or a clear since
// then took it (a callback that clears the log while the call is under way).
CallRecord* record_at(std::size_t position) {
  Log& state = call_state();
  if (position < state.first_kept) return nullptr;
  std::size_t index = position - state.first_kept;
  return index < state.records.size() ? &state.records[index] : nullptr;
}

}  // namespace

void call_log_end(std::size_t position, VynWord result) {
  if (CallRecord* record = record_at(position)) record->result = result;
}

void call_log_mark_not_available(const char* key, std::size_t position) {
  Log& state = call_state();
  if (position < state.first_kept) return;  // begun before the last clear
  if (CallRecord* record = record_at(position)) record->not_available = true;
  if (std::find(state.not_available.begin(), state.not_available.end(), key) == state.not_available.end())
    state.not_available.emplace_back(key);
}

std::vector<std::string> call_log_not_available() { return call_state().not_available; }

void call_log_set_result_word(const std::string& key, VynWord result) {
  set_results()[key] = result;
}

void call_log_clear_result(const std::string& key) { set_results().erase(key); }

void call_log_fail_on_call(const std::string& key, int n, VynWord result) {
  if (n < 1) {
    due_failures().erase(key);
    return;
  }
  due_failures()[key] = DueFailure{n, result};
}

void call_log_refuse_call(const std::string& key, int n, int following) {
  if (n < 1) {
    due_failures().erase(key);
    return;
  }
  due_failures()[key] = DueFailure{n, call_log_refusal_answer(key), true, following > 0 ? following : 0};
}

VynWord call_log_refusal_answer(std::string_view key) {
  static const std::unordered_map<std::string_view, RowKind> kinds = [] {
    std::unordered_map<std::string_view, RowKind> map;
    for (std::size_t i = 0; i < host_api_count; ++i) map.emplace(host_api_keys[i], host_api_kinds[i]);
    return map;
  }();
  auto found = kinds.find(key);
  if (found == kinds.end()) return -1;
  switch (found->second) {
    case RowKind::status:
    case RowKind::comm:
      return VYN_TK_GENERAL_ERROR;
    case RowKind::real:
      return to_word(0.0);
    case RowKind::pointer:
    case RowKind::none:
      return 0;
  }
  return -1;
}

std::vector<std::pair<std::string, std::size_t>> call_log_counts() {
  const auto& counts = call_state().counts;
  std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

std::optional<VynWord> call_log_fixed_answer(const char* key) {
  auto set = set_results().find(key);
  if (set != set_results().end()) return set->second;
  auto due = due_failures().find(key);
  if (due == due_failures().end() || --due->second.calls_left > 0) {
    // A message to the user is the telling of a refusal, not the next step of its path.
    const std::string_view name(key);
    if (refusals_following() == 0 || name == "VynMessageDisplay_v" || name == "vynmsg_print_plus") return std::nullopt;
    --refusals_following();
    host_event(std::string("host refused ") + key + ", call " + std::to_string(call_log_count(key)));
    return call_log_refusal_answer(key);
  }
  DueFailure failure = due->second;
  due_failures().erase(due);
  if (failure.refusal) {
    host_event(std::string("host refused ") + key + ", call " + std::to_string(call_log_count(key)));
    refusals_following() = failure.following;
  }
  return failure.result;
}

void call_log_testing_reset() {
  call_log_clear();
  call_log_keep_records(false);
  set_results().clear();
  due_failures().clear();
  refusals_following() = 0;
}

}  // namespace yrlhost
