// Waiting for a descriptor in a way an interruption ends at once.
#pragma once

namespace Tallyroot::platform {

// Waits until `fd` can be read (or has reached its end or an error); false as soon as an
// interruption arrives, before or during the wait.
bool waitReadableUnlessInterrupted(int fd);

}  // namespace Tallyroot::platform
