#include "platform/read_hint.h"

namespace Tallyroot::platform {

// Windows has no advice that starts reading a file's cache pages without waiting for them on
// the calling thread; its cache manager reads ahead on its own once a file is being read. So
// no hint is given here.
bool hintWillRead(std::u16string_view, std::uint64_t, bool) {
  return false;
}

}  // namespace Tallyroot::platform
