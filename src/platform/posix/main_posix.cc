// The program's entry point on POSIX: arguments are bytes, decoded like file names so that
// any path can be given and found again exactly.
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "platform/interruption.h"
#include "platform/posix/name_encoding.h"

int main(int argc, char** argv) {
  Tallyroot::platform::installInterruptionHandlers();
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) {
    // A switch is text, not a name: "-?" must stay a question mark.
    const bool isSwitch = argv[i][0] == '-';
    arguments.push_back(isSwitch ? Tallyroot::platform::decodeText(argv[i])
                                 : Tallyroot::platform::decodePath(argv[i]));
  }
  const int code = Tallyroot::runDriver(arguments);
  // The run stopped and put its output in order; now it ends as the signal asked.
  if (Tallyroot::platform::interruptionRequested()) Tallyroot::platform::endAsInterrupted();
  return code == Tallyroot::kExitFailure ? 255 : code;
}
