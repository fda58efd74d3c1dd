#include "checksum/read_ahead_hints.h"

#include "base/element_paths.h"
#include "platform/read_hint.h"

namespace Tallyroot {

ReadAheadHints::ReadAheadHints() : hint_(platform::hintWillRead) {}

void ReadAheadHints::consider(std::u16string_view root, std::u16string_view folder,
                              std::u16string_view name, std::uint64_t length, bool system) {
  // An empty file has nothing to fetch; an entry that is neither file nor folder is never
  // opened ahead of its turn.
  if (length == 0 || system) return;
  if (!uncached_ && ++sinceProbe_ < kProbeEvery) return;
  sinceProbe_ = 0;
  formatElementPath(path_, root, folder, name);
  if (uncached_ && ++sinceCheck_ < kCheckEvery) {
    hint_(path_, length, false);
    return;
  }
  sinceCheck_ = 0;
  if (hint_(path_, length, true)) {
    uncached_ = true;
    cachedInRow_ = 0;
  } else if (uncached_ && ++cachedInRow_ >= kCachedToStop) {
    uncached_ = false;
  }
}

}  // namespace Tallyroot
