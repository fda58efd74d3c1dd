#include <windows.h>

#include <string>

#include "platform/current_directory.h"
#include "platform/win32/wide_text.h"

namespace Tallyroot::platform {

std::optional<std::u16string> currentDirectory() {
  // The first call tells the size with the terminator; the directory may change in between,
  // so the second call's answer is checked against the room given.
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  for (;;) {
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, buffer.data());
    if (length == 0) return std::nullopt;
    if (length < size) return std::u16string(fromWide(buffer.data(), length));
    size = length;
  }
}

std::u16string driveCurrentDirectory(char16_t drive) {
  // The command interpreter remembers each drive's current folder in a hidden environment
  // entry named =X:, which is where the system's own path resolution looks as well.
  const wchar_t name[] = {L'=', static_cast<wchar_t>(drive), L':', L'\0'};
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  while (size != 0) {
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, buffer.data(), size);
    if (length == 0) break;
    if (length < size) return std::u16string(fromWide(buffer.data(), length));
    size = length;
  }
  return std::u16string();
}

}  // namespace Tallyroot::platform
