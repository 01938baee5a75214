// Planted: a helper that another source of the program defines with other parameters,
// and a name it imports that the other source defines.
#include <cstdlib>

namespace {

int half(int value) { return value / 2; }

using Pair = int[2];
using Half = int;
using std::div;

}  // namespace

Half halve_int(int value) { return half(value); }
