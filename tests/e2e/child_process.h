// Pieces every way of running the program in a child process shares: starting it in the
// forked child, and collecting what it writes to a pipe and how it ended. POSIX only, like
// the test harness.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "sandbox.h"

namespace e2e {

// Replaces the forked child by `argv[0]` (looked up in PATH) with the rest as its arguments;
// ends the child with status 127 when it cannot be started.
[[noreturn]] void execOrExit(const std::vector<std::string>& argv);

// In the parent after the fork: closes its write end of `pipeFds`, reads what the child writes
// to the pipe until every writer has closed it, and waits for the child's end. `raw` holds
// what was read (`out` is left empty), `exitCode` the exit status, or 128 plus the signal's
// number when a signal ended the child.
RunResult collectChild(pid_t child, const int pipeFds[2]);

}  // namespace e2e
