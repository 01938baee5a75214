// Planted: a helper that another source of the program defines with other parameters.
namespace {

int half(int value) { return value / 2; }

using Pair = int[2];

}  // namespace

int halve_int(int value) { return half(value); }
