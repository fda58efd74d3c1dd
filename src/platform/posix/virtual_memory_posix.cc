/*
 * Reserves address space as anonymous PROT_NONE mappings with no swap reserved, commits parts of
 * it by making them readable and writable, and unmaps it. As with mprotect, the address given to
 * commitMemory must be page-aligned.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "platform/virtual_memory.h"

namespace Tallyroot::platform {

std::size_t pageSize() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void* reserveAddressSpace(std::size_t size) {
  void* base = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return base == MAP_FAILED ? nullptr : base;
}

bool commitMemory(void* address, std::size_t size) {
  return ::mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

void releaseAddressSpace(void* base, std::size_t size) {
  ::munmap(base, size);
}

}  // namespace Tallyroot::platform
