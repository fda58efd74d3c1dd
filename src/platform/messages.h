// The program's message catalogue in the user's language.
#pragma once

#include <string_view>

namespace Tallyroot::platform {

// The text of message `id` in the user-interface language; empty when it cannot be found.
std::u16string_view findMessage(int id);

}  // namespace Tallyroot::platform
