// Planted: half(double) would become an overload of the other source's half(int), Half and
// div would clash with the other's alias and using std::div, and a macro left defined would
// reach the sources after this one.
#define HALF_OF(x) ((x) / 2)

namespace {

double half(double value) { return HALF_OF(value); }

using Pair = int[2];
using Half = double;

int div(int a, int b) { return a / b; }

}  // namespace

Half halve_double(double value) { return half(value); }
