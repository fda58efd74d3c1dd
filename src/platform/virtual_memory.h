// Address space reserved in large regions and committed in steps, for the element store.
#pragma once

#include <cstddef>

namespace Tallyroot::platform {

std::size_t pageSize();
// Reserves `size` bytes of address space without committing them; nullptr on failure.
void* reserveAddressSpace(std::size_t size);
// Makes `size` bytes from `address` readable and writable; false on failure.
bool commitMemory(void* address, std::size_t size);
void releaseAddressSpace(void* base, std::size_t size);

}  // namespace Tallyroot::platform
