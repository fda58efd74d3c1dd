/*
 * Shared by every way of running the program in a child process. execOrExit turns the forked child
 * into the program. collectChild, in the parent, first drains the pipe the child writes to and
 * only then waits for the child. If it waited first, a child writing more than the pipe holds
 * would block and never end.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace e2e {
namespace {

// Everything `fd` delivers until its end; a read that a signal interrupts is made again.
std::string readAll(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

}  // namespace

void execOrExit(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  ::execvp(raw[0], raw.data());
  ::_exit(127);
}

// The parent's write end is closed first: while any writer stays open, the read never sees the
// end.
RunResult collectChild(pid_t child, const int pipeFds[2]) {
  ::close(pipeFds[1]);
  RunResult result;
  result.raw = readAll(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by signal 9, for example, reports 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace e2e
