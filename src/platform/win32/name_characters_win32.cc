#include "platform/name_characters.h"

namespace Tallyroot::platform {

// Windows names hold no control characters; a private-use character is just that.
char16_t controlCharacterInName(char16_t) {
  return 0;
}

}  // namespace Tallyroot::platform
