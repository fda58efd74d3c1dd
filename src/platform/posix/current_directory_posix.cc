#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/current_directory.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot::platform {

std::u16string currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return u"/";  // a vanished directory: resolve against the root
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return decodePath(buffer);
}

std::u16string driveCurrentDirectory(char16_t) {
  return std::u16string();  // no drives
}

}  // namespace Tallyroot::platform
