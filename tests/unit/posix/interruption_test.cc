// The POSIX interruption handlers: a signal only takes note, whichever thread receives it;
// the process then ends as killed by that same signal. Each case runs in a child process,
// since the handlers and the note belong to the whole process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/interruption.h"

namespace Tallyroot::platform {
namespace {

TEST(InterruptionTest, SignalIsNotedAndTheProcessEndsKilledByIt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          installInterruptionHandlers();
          if (interruptionRequested()) ::_exit(1);
          ::raise(signal);
          // Still alive: the signal was only noted.
          if (!interruptionRequested()) ::_exit(2);
          endAsInterrupted();
        },
        ::testing::KilledBySignal(signal), "");
  }
}

TEST(InterruptionTest, SignalReceivedByAWorkerThreadIsNotedToo) {
  EXPECT_EXIT(
      {
        installInterruptionHandlers();
        std::thread worker([] { ::pthread_kill(::pthread_self(), SIGTERM); });
        worker.join();
        ::_exit(interruptionRequested() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(InterruptionTest, SignalIgnoredAtStartStaysIgnored) {
  // A background job or a run under nohup must not stop.
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        installInterruptionHandlers();
        ::raise(SIGHUP);
        ::_exit(interruptionRequested() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(InterruptionTest, ClosedPipeNoLongerKills) {
  EXPECT_EXIT(
      {
        installInterruptionHandlers();
        ::raise(SIGPIPE);
        ::_exit(interruptionRequested() ? 1 : 3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace Tallyroot::platform
