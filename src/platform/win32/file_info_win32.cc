#include <windows.h>

#include <cstddef>
#include <cstring>

#include "platform/file_info.h"
#include "platform/win32/verbatim_path.h"

namespace Tallyroot::platform {

// The record head starts with the layout of WIN32_FILE_ATTRIBUTE_DATA, so the answer is
// copied in as it comes.
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == offsetof(RecordHead, dwReserved0));

ErrorCode queryFileAttributes(std::u16string_view path, RecordHead& head) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(verbatimPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return ::GetLastError();
  }
  std::memcpy(static_cast<void*>(&head), &data, sizeof data);
  return kErrorSuccess;
}

}  // namespace Tallyroot::platform
