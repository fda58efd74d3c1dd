#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/interruption.h"
#include "platform/posix/interruption_wake.h"

namespace Tallyroot::platform {
namespace {

// The first interrupting signal. The handler may run on any thread (the digest and listing
// workers included); it only stores the number, which is all a handler may safely do.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A pipe the handler writes one byte into, so that a thread blocked in poll() on a descriptor
// that may never become readable (a list from a FIFO whose writer is silent) wakes at once.
// Nothing reads the byte back: every later wait sees the interruption too. Made by the first
// such wait only, so that a run that never waits keeps its descriptors for its files.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void noteInterruption(int signal) {
  int none = 0;
  receivedSignal.compare_exchange_strong(none, signal);
  // A waiter that made the pipe after this load sees the note before it sleeps.
  if (const int fd = wakeWrite.load(); fd >= 0) {
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already wakes every waiter.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = saved;
  }
}

}  // namespace

void installInterruptionHandlers() {
  // A reader that went away makes the write fail with EPIPE, which the run reports like any
  // other failed write, instead of killing the process in the middle of a line.
  ::signal(SIGPIPE, SIG_IGN);
  for (int signal : kInterruptingSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    ::sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the reads of the digest and the walk look at the note
    // between their pieces, and a wait for a slow reader watches the wake-up pipe.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

bool interruptionRequested() {
  return receivedSignal.load(std::memory_order_relaxed) != 0;
}

bool waitReadableUnlessInterrupted(int fd) {
  // Lists are read on the walk's thread only: one thread makes the pipe.
  if (wakeRead.load() < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead.store(ends[0]);
      wakeWrite.store(ends[1]);
    }
  }
  const int wake = wakeRead.load();
  for (;;) {
    if (interruptionRequested()) return false;
    struct pollfd watched[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    // Without the pipe (it could not be made) the wait looks at the note every tenth second.
    const int timeout = wake >= 0 ? -1 : 100;
    const int ready = ::poll(watched, wake >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) return true;  // the read that follows reports the error
    if (interruptionRequested()) return false;
    if (ready > 0 && watched[0].revents != 0) return true;
  }
}

void endAsInterrupted() {
  const int signal = receivedSignal.load();
  if (signal != 0) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
  }
  // Not reached while the signal's default action ends the process.
  ::_exit(signal != 0 ? 128 + signal : 255);
}

}  // namespace Tallyroot::platform
