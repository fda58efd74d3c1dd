#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/interruption.h"

namespace Tallyroot::platform {
namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own that the system starts for each console event.
BOOL WINAPI noteInterruption(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interrupted = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process as soon as this handler returns (or a few seconds
      // later): the handler waits, so that the walk can stop and put its output in order,
      // and the process ends through endAsInterrupted.
      interrupted = true;
      ::Sleep(10000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void installInterruptionHandlers() {
  ::SetConsoleCtrlHandler(noteInterruption, TRUE);
}

bool interruptionRequested() {
  return interrupted.load(std::memory_order_relaxed);
}

void endAsInterrupted() {
  // -1, the exit code of every run that did not finish.
  std::exit(-1);
}

}  // namespace Tallyroot::platform
