#include <windows.h>

#include "platform/virtual_memory.h"

namespace Tallyroot::platform {

std::size_t pageSize() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

void* reserveAddressSpace(std::size_t size) {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
}

bool commitMemory(void* address, std::size_t size) {
  return ::VirtualAlloc(address, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void releaseAddressSpace(void* base, std::size_t) {
  // A reservation is released as a whole: the size must be 0.
  ::VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace Tallyroot::platform
