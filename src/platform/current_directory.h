#pragma once

#include <optional>
#include <string>

namespace Tallyroot::platform {

// The process's current directory in the native path syntax; nothing when it cannot be had
// (a folder that was removed while the process was inside it): relative paths then name
// nothing, and the caller must not resolve them against some other folder.
std::optional<std::u16string> currentDirectory();

// The current folder the system remembers for the drive with this upper-case letter (Windows
// keeps it in the environment entry =X:), or empty when there is none or drives do not exist.
std::u16string driveCurrentDirectory(char16_t drive);

}  // namespace Tallyroot::platform
