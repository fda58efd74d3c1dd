#include "walk/entry_store.h"

#include "platform/virtual_memory.h"

namespace Tallyroot {
namespace {

// A region is reserved in full and committed a step at a time; a step is the page size
// doubled to at least 1 MiB, a region that step doubled to at least 64 MiB.
constexpr std::size_t kMinimumCommitStep = 0x100000;
constexpr std::size_t kMinimumReserveSize = 0x4000000;

char* newRegion(std::size_t reserveSize, std::size_t commitStep) {
  void* base = platform::reserveAddressSpace(reserveSize);
  if (base == nullptr) return nullptr;
  if (!platform::commitMemory(base, commitStep)) {
    platform::releaseAddressSpace(base, reserveSize);
    return nullptr;
  }
  return static_cast<char*>(base);
}

}  // namespace

EntryArena::~EntryArena() {
  for (char* region : retiredRegions) platform::releaseAddressSpace(region, reserveSize);
  if (arenaBase != nullptr) platform::releaseAddressSpace(arenaBase, reserveSize);
}

bool EntryArena::create(std::size_t pageSize) {
  commitStep = pageSize;
  while (commitStep < kMinimumCommitStep) commitStep *= 2;
  reserveSize = commitStep;
  while (reserveSize < kMinimumReserveSize) reserveSize *= 2;
  arenaBase = newRegion(reserveSize, commitStep);
  if (arenaBase == nullptr) return false;
  committed = commitStep;
  used = 0;
  currentSlot()->path()[0] = 0;
  return true;
}

ElementRecord* EntryArena::advanceArena() {
  const std::size_t length = currentSlot()->pathView().size();
  const std::size_t next = (used + 48 + 2 * length + 7) & ~std::size_t{7};
  if (next + kSlotHeadroom > committed) {
    if (committed < reserveSize) {
      if (!platform::commitMemory(arenaBase + committed, commitStep)) return nullptr;
      committed += commitStep;
    } else {
      char* region = newRegion(reserveSize, commitStep);
      if (region == nullptr) return nullptr;
      retiredRegions.push_back(arenaBase);
      arenaBase = region;
      committed = commitStep;
      used = 0;
      currentSlot()->path()[0] = 0;
      return currentSlot();
    }
  }
  used = next;
  currentSlot()->path()[0] = 0;
  return currentSlot();
}

void appendElement(ElementList& list, ElementRecord* record) {
  ElementEntry& entry = list.entries.emplace_back();
  entry.record = record;
  if (record->isDirectory()) entry.children = std::make_unique<ElementList>();
}

}  // namespace Tallyroot
