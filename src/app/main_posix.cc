// The program's entry point on POSIX: arguments are bytes, decoded like file names so that
// any path can be given and found again exactly.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "platform/interruption.h"
#include "platform/posix/name_encoding.h"

namespace {

// A descriptor 0, 1 or 2 that the caller closed would be the first one the next open gets:
// the checksum list would take the place of standard output and receive the results. Each
// closed one is opened on the null device before anything else is opened, so output without
// a standard output goes nowhere and every file the run opens gets a descriptor of its own.
bool occupyClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is `fd`, since every lower one is open by now.
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != fd) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!occupyClosedStandardDescriptors()) return 255;
  Tallyroot::platform::installInterruptionHandlers();
  std::vector<std::u16string> arguments;
  try {
    for (int i = 1; i < argc; ++i) {
      // A switch is text, not a name: "-?" must stay a question mark.
      const bool isSwitch = argv[i][0] == '-';
      arguments.push_back(isSwitch ? Tallyroot::platform::decodeText(argv[i])
                                   : Tallyroot::platform::decodePath(argv[i]));
    }
  } catch (const std::bad_alloc&) {
    // Not even the arguments fit in memory: a failed run, not an abort.
    static constexpr char kMessage[] = "tallyroot: out of memory\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    return 255;
  }
  const int code = Tallyroot::runDriver(arguments);
  // The run stopped and put its output in order; now it ends as the signal asked.
  if (Tallyroot::platform::interruptionRequested()) Tallyroot::platform::endAsInterrupted();
  return code == Tallyroot::kExitFailure ? 255 : code;
}
