// The text of the host's model files: numbers, escaped texts and the line reader.
#include "host/files/model_file_text.h"

#include <charconv>
#include <cmath>

#include "host/util/text_read.h"

namespace yrlhost {

// Blanks are what a stream of the classic locale skips: space, \t, \n, \v, \f and \r.
std::vector<std::string> split_words(const std::string& text) {
  // Space and the codes '\t' through '\r' (9 to 13) count as blanks, so the word split matches
  // what a classic-locale stream would skip.
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::vector<std::string> words;
  const char* at = text.data();
  const char* const end = at + text.size();
  // Runs of blanks between words are skipped whole; leading and trailing blanks give no word. For
  // example, " a  b\t" gives {"a", "b"}, and an empty or all-blank text gives no words.
  while (true) {
    while (at != end && blank(*at)) ++at;
    if (at == end) break;
    const char* start = at;
    while (at != end && !blank(*at)) ++at;
    words.emplace_back(start, at);
  }
  return words;
}

// ---- LineReader ------------------------------------------------------------------------

void LineReader::fail(const std::string& what) const {
  // index_ counts from 0, so index_ 4 is reported as "<where>:5: <what>". Every failure path ends
  // here with a throw, so no caller goes on after fail.
  throw ReadError{where_ + ":" + std::to_string(index_ + 1) + ": " + what};
}

int LineReader::read_int(const std::string& word, const char* what) const {
  int value = 0;
  if (!number_from_text(word, value)) fail(std::string(what) + " \"" + word + "\" is not an integer");
  return value;
}

double LineReader::read_double(const std::string& word, const char* what) const {
  double value = 0;
  // A word the parser accepts as infinity or NaN is refused here as well.
  if (!number_from_text(word, value) || !std::isfinite(value))
    fail(std::string(what) + " \"" + word + "\" is not a number");
  return value;
}

std::u16string LineReader::read_wide_text(const std::string& escaped) const {
  std::string text;
  std::u16string wide;
  // The word is unescaped first and then decoded, so the NUL check below also catches a NUL
  // written as an escape.
  if (!unescape_text(escaped, text)) fail("bad %XX escape in \"" + escaped + "\"");
  if (!utf16_from_text(text, wide)) fail("text is not UTF-8");
  // Wherever the host hands a text on, it ends at its first NUL.
  if (wide.find(u'\0') != std::u16string::npos) fail("text \"" + escaped + "\" holds a NUL");
  return wide;
}

std::u16string LineReader::read_wide_name(const std::string& escaped, bool may_be_empty) const {
  std::string text;
  std::u16string wide;
  if (!unescape_text(escaped, text)) fail("bad %XX escape in \"" + escaped + "\"");
  if (!utf16_from_text(text, wide)) fail("name is not UTF-8");
  // Wherever the host hands a name on, it ends at its first NUL.
  if (wide.find(u'\0') != std::u16string::npos) fail("name \"" + escaped + "\" holds a NUL");
  // The length is counted in UTF-16 code units, so a character outside the basic plane counts as
  // two.
  if (wide.size() > host_name_max) fail("name \"" + text + "\" is longer than 31 characters");
  // An empty name passes the NUL and length checks, so only this check refuses it.
  if (wide.empty() && !may_be_empty) fail("empty name");
  return wide;
}

void LineReader::expect_words(const std::vector<std::string>& words, std::size_t count,
                              const char* form) const {
  if (words.size() != count) fail(std::string("expected \"") + form + "\"");
}

int LineReader::read_item_id(ModelFile& file, const std::string& word) const {
  // One id set serves the whole file, so a feature and a plane can never share an id.
  int id = read_int(word, "id");
  if (id < 1) fail("id " + word + " is not positive");
  if (id > max_item_id) fail("id " + word + " is above " + std::to_string(max_item_id));
  if (!file.ids.insert(id).second) fail("id " + word + " is used twice");
  // max_id lets the loaded model number its new items above every id the file gave.
  file.max_id = std::max(file.max_id, id);
  return id;
}

std::string LineReader::take_line(const std::string& what) {
  // index_ is the current line, so the next one exists only while index_ + 1 is below the line
  // count.
  if (index_ + 1 >= lines_.size()) fail("the file ends inside " + what);
  std::string line = lines_[++index_];
  // Only one trailing '\r' is removed, which lets files with CRLF line ends read the same as LF
  // files.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string LineReader::take_counted(const CountedLines& block) {
  auto runs_past = [&](const std::string& into) {
    throw ReadError{where_ + ":" + std::to_string(block.line) + ": " + block.whose + " count, " +
                    std::to_string(block.count) + ", runs past its lines: " + into};
  };
  // The end of the file is checked first, so the error names the count's line and not take_line's
  // "the file ends inside".
  if (index_ + 1 >= lines_.size()) runs_past("the file ends first");
  std::string line = take_line(block.whose + " lines");
  std::vector<std::string> words = split_words(line);
  // take_line has made the taken line current, so line_number() here reports that line.
  if (!words.empty() && keyword(words[0]))
    runs_past("line " + std::to_string(line_number()) + " is \"" + line + "\"");
  return line;
}

bool LineReader::keyword(const std::string& word) {
  static const char* const keywords[] = {
      "yrlhost-model", "type", "name", "units", "feature", "plane", "tree", "sketch", "datums",
      "face", "edge", "parameter", "extdata", "end", "next-id", "sheet", "current-sheet", "model",
      "scale", "view", "entity", "note", "symbol", "dimension", "layer"};
  // The comparison is exact and case-sensitive, and every keyword is checked in a linear scan.
  for (const char* known : keywords)
    if (word == known) return true;
  return false;
}

// ---- WordCursor ------------------------------------------------------------------------

const std::string& WordCursor::next() {
  // at_ starts at 1, past the line's keyword.
  if (at_ >= words_.size()) reader_.fail("expected \"" + form_ + "\"");
  return words_[at_++];
}

void WordCursor::next_point(double point[3], const char* what) {
  // The coordinates are read as x, y, z; if the third fails, the first two have already been
  // written.
  for (int i = 0; i < 3; ++i) point[i] = next_double(what);
}

void WordCursor::end() {
  // Extra words fail with the same "expected" text as too few words.
  if (at_ != words_.size()) reader_.fail("expected \"" + form_ + "\"");
}

}  // namespace yrlhost
