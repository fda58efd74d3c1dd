// The user's locale: case folding of names and the language of the messages.
#pragma once

#include <string_view>

namespace Tallyroot::platform {

// Selects the user's default locale for the runtime; called once at start.
void selectUserLocale();
// One UTF-16 code unit folded to lower case under the selected locale.
char16_t lowerCaseCodeUnit(char16_t unit);

}  // namespace Tallyroot::platform
