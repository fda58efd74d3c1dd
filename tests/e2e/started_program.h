// A run of the native program that a test controls while it runs: started in the background
// with its standard streams where the test wants them, watched, signalled, and waited for.
// POSIX only: the Windows program's console events cannot be sent from here.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct StartOptions {
  std::string workingDirectory;
  std::string stdoutFile;         // standard output goes here; /dev/null when empty
  int stdoutFd = -1;              // or to this descriptor (a pipe), when not -1
  std::string stderrFile;         // standard error goes here; /dev/null when empty
  long long fileSizeLimit = 0;    // bytes a file may grow to (a full disk); 0: no limit
  bool terminal = false;          // give the program a pseudo-terminal as its console
  bool stdoutToTerminal = false;  // and as its standard output (console mode)
};

class StartedProgram {
 public:
  // Runs `argv[0]` with the rest as arguments, in a session of its own.
  StartedProgram(const std::vector<std::string>& argv, const StartOptions& options);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Polls `condition` every millisecond until it holds or `seconds` passed; false on timeout
  // or when the program ended first.
  bool waitUntil(const std::function<bool()>& condition, double seconds);
  void signal(int number) const;
  // Whether the program ends within `seconds` (then wait() gives its status at once).
  bool endsWithin(double seconds);
  // Waits for the end; the raw wait status.
  int wait();
  // What the program wrote to its terminal (with `terminal`), complete after wait().
  const std::string& terminalBytes() const { return terminal_; }

 private:
  bool running();

  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int master_ = -1;
  std::string terminal_;
};

// The size of a file in bytes; -1 when it does not exist.
long long fileSize(const std::string& path);
// The native program under test (TALLYROOT_E2E_PROGRAM, when the target is not Windows).
std::string nativeProgram();

}  // namespace e2e
