/*
 * Starts the native program in a forked child whose descriptors, current folder and user a test
 * controls, and finds how to drop root for permission tests. runPrepared sets up the child's
 * descriptors, then changes folder, then runs the test's prepare hook, so a hook may remove the
 * folder just entered.
 */
#include "child_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "child_process.h"

namespace e2e {

RunResult runPrepared(const std::vector<std::string>& argv, const std::string& workingDirectory,
                      const std::function<void()>& prepare) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // no controlling terminal: no console, as in a batch job
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Status 127 matches the status execOrExit uses when the start fails.
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
    prepare();
    execOrExit(argv);
  }
  RunResult result = collectChild(child, pipeFds);
  // No conversion is made here: out is exactly the bytes read.
  result.out = result.raw;
  return result;
}

std::string copyOfNativeProgram(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(folder) / "tallyroot-copy";
  // overwrite_existing lets a test make the copy again in the same folder.
  fs::copy_file(nativeProgram(), copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy.string();
}

Unprivileged unprivileged() {
  // A user other than root needs no prefix, since its own permissions already apply.
  if (::geteuid() != 0) return {true, {}};
  for (const char* setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (::access(setpriv, X_OK) == 0) {
      return {true, {setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}};
    }
  }
  return {};
}

}  // namespace e2e
