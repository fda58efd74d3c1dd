// The user's locale: the code page of the output on Windows. Case folding of names does not
// depend on it (see walk/case_folding.h).
#pragma once

namespace Tallyroot::platform {

// Selects the user's default locale for the runtime; called once at start.
void selectUserLocale();

}  // namespace Tallyroot::platform
