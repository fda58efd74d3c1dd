// Requests from outside to stop the run: Ctrl-C, a termination request, the terminal or
// console going away. The handlers only take note; the walk asks before each element, the
// digest between the pieces of a file, and a read of a list that waits for its writer ends
// its wait. The run then stops like at any other stop, so the results and the new list end
// on a whole line; a file whose reading was cut short gets neither a result nor a line.
#pragma once

namespace Tallyroot::platform {

// Takes note of every later interruption instead of letting it end the process at once.
// An interruption the process was started to ignore (a background job, nohup) stays ignored.
// On POSIX a closed pipe no longer ends the process either: the failed write is reported.
void installInterruptionHandlers();

// True once an interruption arrived.
bool interruptionRequested();

// Ends the process the way the interruption asks for, after the run has put its output in
// order: killed by the same signal on POSIX, so that a calling shell loop or make stops too;
// exit code -1 on Windows.
[[noreturn]] void endAsInterrupted();

}  // namespace Tallyroot::platform
