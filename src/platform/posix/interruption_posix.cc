#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/interruption.h"

namespace Tallyroot::platform {
namespace {

// The first interrupting signal. The handler may run on any thread (the digest and listing
// workers included); it only stores the number, which is all a handler may safely do.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void noteInterruption(int signal) {
  int none = 0;
  receivedSignal.compare_exchange_strong(none, signal);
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
    // Interrupted system calls go on: the walk looks at the note before the next element.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

bool interruptionRequested() {
  return receivedSignal.load(std::memory_order_relaxed) != 0;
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
