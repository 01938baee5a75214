// Text as a report line shows it (host/util/text_fields.h): the input is any text, its
// first byte the limit. What is shown is UTF-8 (as the code page's own decoder reads it)
// with no control character, a text's whole characters up to the limit each as it is or
// as \xHH per byte, and the rest told by its count; text that is printable UTF-8 within
// the limit is shown as it is.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.h"
#include "host/util/text_fields.h"
#include "host/util/utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string shown = yrlhost::shown_text(text, limit);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(shown[i]);
    if (byte < 0x20 || byte == 0x7f) fuzz_fail("a control byte is shown as it is", text);
    if (byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0)
      fuzz_fail("a C1 control is shown as it is", text);
  }
  std::u16string wide;
  if (!shown.empty() && !yrlhost::utf16_from_text(shown, wide)) fuzz_fail("what is shown is no UTF-8", text);
  // Each byte of the text within the limit takes at most four bytes (\xHH).
  const std::string tail = " bytes more)";
  if (shown.size() > 4 * limit + 40) fuzz_fail("what is shown passes its limit", text);
  if (text.size() > limit && (shown.size() < tail.size() || shown.compare(shown.size() - tail.size(), tail.size(), tail) != 0))
    fuzz_fail("a text past the limit is not told as cut", text);
  std::u16string as_utf8;
  bool printable = text.size() <= limit && yrlhost::utf16_from_text(text, as_utf8);
  for (char16_t unit : as_utf8) printable = printable && unit >= 0x20 && unit != 0x7f && !(unit >= 0x80 && unit < 0xA0);
  if (printable && shown != text) fuzz_fail("printable UTF-8 is not shown as it is", text);
  return 0;
}
