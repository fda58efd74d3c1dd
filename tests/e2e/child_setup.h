// Runs the native program in a child process that a test prepares in ways the sandbox's own
// runs never do: standard descriptors closed, a current folder that is gone, another user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sandbox.h"
#include "started_program.h"

namespace e2e {

// Runs `argv` (argv[0] is the program to start, looked up in PATH) with standard input and
// standard error on the null device and standard output captured, in `workingDirectory`.
// `prepare` runs in the child right before the program is started.
RunResult runPrepared(const std::vector<std::string>& argv, const std::string& workingDirectory,
                      const std::function<void()>& prepare);

// A copy of the native program in `folder`, so that another user can run it wherever the
// build lives.
std::string copyOfNativeProgram(const std::string& folder);

// How to run the program without privileges, so that permissions hold for it: as root, through
// setpriv as the user "nobody" (`available` is false when setpriv is missing); as any other
// user, directly.
struct Unprivileged {
  bool available = false;
  std::vector<std::string> prefix;  // put in front of the program and its arguments
};
Unprivileged unprivileged();

}  // namespace e2e
