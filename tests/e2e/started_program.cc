#include "started_program.h"

#include "child_process.h"
#include "sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace e2e {
namespace {

// Appends what the terminal `master` holds to `out`, waiting up to `waitMilliseconds` for each
// further piece.
void drainTerminal(int master, int waitMilliseconds, std::string& out) {
  char buffer[4096];
  pollfd ready{master, POLLIN, 0};
  while (::poll(&ready, 1, waitMilliseconds) > 0 && (ready.revents & POLLIN)) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string nativeProgram() {
  const char* program = std::getenv("TALLYROOT_E2E_PROGRAM");
  return program != nullptr && !targetIsWindows() ? program : TALLYROOT_PROGRAM;
}

long long fileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

StartedProgram::StartedProgram(const std::vector<std::string>& argv, const StartOptions& options) {
  std::string slaveName;
  if (options.terminal) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slaveName = ::ptsname(master_);
  }
  pid_ = ::fork();
  if (pid_ != 0) return;
  ::setsid();
  if (options.terminal) {
    // The first terminal a session leader opens becomes its controlling terminal: the
    // program finds it as its console.
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    if (options.stdoutToTerminal) ::dup2(slave, STDOUT_FILENO);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::close(master_);
    if (!options.stdoutToTerminal) ::close(slave);
  }
  const int devNull = ::open("/dev/null", O_RDWR);
  ::dup2(devNull, STDIN_FILENO);
  if (options.stdoutToTerminal) {
    // The terminal opened above stays open as standard output.
  } else if (options.stdoutFd >= 0) {
    ::dup2(options.stdoutFd, STDOUT_FILENO);
  } else if (!options.stdoutFile.empty()) {
    ::dup2(::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  } else {
    ::dup2(devNull, STDOUT_FILENO);
  }
  if (!options.stderrFile.empty()) {
    ::dup2(::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
  } else {
    ::dup2(devNull, STDERR_FILENO);
  }
  if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
    ::_exit(127);
  // The test's own dispositions must not leak into the program.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(number, SIG_DFL);
  if (options.fileSizeLimit > 0) {
    // Writes beyond the limit fail as on a full disk instead of killing the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                       static_cast<rlim_t>(options.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  execOrExit(argv);
}

StartedProgram::~StartedProgram() {
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (master_ >= 0) ::close(master_);
}

bool StartedProgram::running() {
  if (ended_) return false;
  // Keep the terminal drained, so that the program never waits for us.
  if (master_ >= 0) drainTerminal(master_, 0, terminal_);
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

bool StartedProgram::waitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    if (!running()) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool StartedProgram::endsWithin(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void StartedProgram::signal(int number) const {
  if (pid_ > 0 && !ended_) ::kill(pid_, number);
}

int StartedProgram::wait() {
  while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // What is left in the terminal after the end, given a moment to arrive.
  if (master_ >= 0) drainTerminal(master_, 10, terminal_);
  return status_;
}

}  // namespace e2e
