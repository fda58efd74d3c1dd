#include "platform/locale.h"

namespace Tallyroot::platform {

void selectUserLocale() {
  // The output is UTF-8 and case folding is the program's own table whatever the user's locale
  // is, so nothing is set.
}

}  // namespace Tallyroot::platform
