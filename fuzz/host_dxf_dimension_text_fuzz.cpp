// DXF dimension texts: the input's first byte chooses a length or an angle dimension, the
// rest is the text as a file holds it (UTF-8, or code page 1252 where it is no UTF-8).
// The value read is finite; the lines shown hold no control character but tab and as many
// lines as the text shows; a decimal number alone reads as the C library reads it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_host.h"
#include "host/dxf/dxf_read.h"
#include "host/util/utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool angle = (data[0] & 1) != 0;
  const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::u16string text = yrlhost::dxf_text_decode(raw, yrlhost::dxf_text_coding("", ""));
  const std::optional<yrlhost::DxfTextValue> value = yrlhost::dxf_dimension_text_value(text, angle);
  if (value && !std::isfinite(value->value)) fuzz_fail("a value that is not finite", raw);
  const yrlhost::DxfShownText shown = yrlhost::dxf_text_shown(text, true);
  const std::vector<std::u16string> lines = yrlhost::dxf_text_lines(text, true);
  if (lines.size() != shown.lines.size()) fuzz_fail("lines shown differ in count from the text's", raw);
  for (const std::u16string& line : lines)
    for (char16_t c : line)
      if (c < u' ' && c != u'\t') fuzz_fail("a control character is shown", raw);
  // A plain decimal number: the value is the number itself.
  const bool plain = !raw.empty() && raw.size() < 300 && raw.find_first_not_of("0123456789.") == std::string::npos &&
                     raw.front() != '.' && raw.back() != '.' && raw.find('.') == raw.rfind('.');
  if (plain) {
    double expected = 0;
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), expected);
    if (error == std::errc() && end == raw.data() + raw.size() && std::isfinite(expected) &&
        (!value || value->value != expected || value->unit != yrlhost::DxfTextUnit::file))
      fuzz_fail("a decimal number alone does not read as itself", raw);
  }
  return 0;
}
