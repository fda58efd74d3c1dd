#include <clocale>

#include "platform/locale.h"

namespace Tallyroot::platform {

void selectUserLocale() {
  // The user's default locale for every category: it decides the code page of redirected
  // output. Names are folded by the program's own table, not by the runtime's.
  std::setlocale(LC_ALL, "");
}

}  // namespace Tallyroot::platform
