// Planted: half(double) would become an overload of the other source's half(int), and a
// macro left defined would reach the sources after this one.
#define HALF_OF(x) ((x) / 2)

namespace {

double half(double value) { return HALF_OF(value); }

using Pair = int[2];

}  // namespace

double halve_double(double value) { return half(value); }
