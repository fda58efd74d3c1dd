#pragma once

#include <string>

namespace Tallyroot::platform {

// The process's current directory in the native path syntax.
std::u16string currentDirectory();

}  // namespace Tallyroot::platform
