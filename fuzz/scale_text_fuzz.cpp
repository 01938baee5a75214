// Scales as the user types them into View Setup's scale fields: a number, or a ratio a:b.
// Any text is read up to its end and no further; a ratio taken is a positive, finite
// scale, the quotient of its sides; text refused leaves the scale as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/views/views.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text as an input panel hands it over: up to its first NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* typed = text.c_str();
  double scale = -1;
  const int read = YrlScaleTextRead(typed, &scale);
  if (!read) {
    if (scale != -1) std::abort();
    return 0;
  }
  const char* colon = std::strchr(typed, ':');
  if (colon != nullptr) {
    if (!std::isfinite(scale) || !(scale > 0)) std::abort();
    // The two sides read alone are numbers whose quotient the ratio is.
    double a = -1, b = -1;
    const std::string left(typed, colon), right(colon + 1);
    if (!YrlScaleTextRead(left.c_str(), &a) || !YrlScaleTextRead(right.c_str(), &b) || a / b != scale) std::abort();
  }
  return 0;
}
