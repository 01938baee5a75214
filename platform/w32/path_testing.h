// Test hooks of the path model.
#pragma once

#include "platform/w32/types.h"

namespace w32 {

// Sets a drive's current directory to directory, a name in Windows grammar that is
// rooted on that drive ("\a\b" or "/a/b"; "." and ".." folded). FALSE with
// ERROR_INVALID_PARAMETER for a bad letter or a name that is not rooted, and
// ERROR_FILENAME_EXCED_RANGE for one that is too long.
BOOL path_testing_set_directory(char letter, const char* directory);

// How many directory entries the case-folded lookups of names read (a name that does
// not exist as spelled reads its whole folder) since the last reset: a walk that asks
// about every name it deletes shows it here.
long path_testing_folded_entries();

// The start values: only "C:" mapped, to "/"; "C:" current; every current directory
// "\"; the UNC root "/tmp/yrl-unc"; the count of entries read by folded lookups 0.
void path_testing_reset();

}  // namespace w32
