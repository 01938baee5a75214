// Test hook: puts the name module's process-wide state back to its start values.
#pragma once

namespace vek {

void pfaname_testing_reset();

}  // namespace vek
