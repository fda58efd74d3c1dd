// Pieces every way of running the program in a child process shares: starting it in the
// forked child, and reading what it writes to a pipe. POSIX only, like the test harness.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// Replaces the forked child by `argv[0]` (looked up in PATH) with the rest as its arguments;
// ends the child with status 127 when it cannot be started.
[[noreturn]] void execOrExit(const std::vector<std::string>& argv);

// Everything `fd` delivers until its end (a pipe whose writers have all closed it); a read
// that a signal interrupts is made again.
std::string readAll(int fd);

}  // namespace e2e
