#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/current_directory.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot::platform {

std::optional<std::u16string> currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;  // a vanished directory names nothing
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  // Linux reports a directory that was removed as "(unreachable)/..." or a text without a
  // leading slash when it lies outside the process's root: no directory to resolve against.
  if (buffer.empty() || buffer[0] != '/') return std::nullopt;
  return decodePath(buffer);
}

std::u16string driveCurrentDirectory(char16_t) {
  return std::u16string();  // no drives
}

}  // namespace Tallyroot::platform
