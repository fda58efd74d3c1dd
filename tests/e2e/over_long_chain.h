// A folder that cannot be listed whoever runs: below it, a chain of folders whose full path is
// longer than the program's limit of 32,767 UTF-16 units. Built with mkdirat and openat, since
// calls that take the whole path fail on such paths. POSIX only, like the test harness.
#pragma once

#include <string>

namespace e2e {

// Makes the chain below the existing folder `hostFolder` (a path on this machine). Test
// assertions report a level that cannot be made.
void makeOverLongChainBelow(const std::string& hostFolder);

}  // namespace e2e
