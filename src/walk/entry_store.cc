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
  for (char* region : retiredRegions_) platform::releaseAddressSpace(region, reserveSize_);
  if (arenaBase_ != nullptr) platform::releaseAddressSpace(arenaBase_, reserveSize_);
}

bool EntryArena::create(std::size_t pageSize) {
  commitStep_ = pageSize;
  while (commitStep_ < kMinimumCommitStep) commitStep_ *= 2;
  reserveSize_ = commitStep_;
  while (reserveSize_ < kMinimumReserveSize) reserveSize_ *= 2;
  arenaBase_ = newRegion(reserveSize_, commitStep_);
  if (arenaBase_ == nullptr) return false;
  committed_ = commitStep_;
  used_ = 0;
  currentSlot()->name()[0] = 0;
  return true;
}

ElementRecord* EntryArena::advanceArena() {
  const std::size_t length = currentSlot()->nameView().size();
  const std::size_t next = (used_ + 48 + 2 * length + 7) & ~std::size_t{7};
  if (next + kSlotHeadroom > committed_) {
    if (committed_ < reserveSize_) {
      if (!platform::commitMemory(arenaBase_ + committed_, commitStep_)) return nullptr;
      committed_ += commitStep_;
    } else {
      char* region = newRegion(reserveSize_, commitStep_);
      if (region == nullptr) return nullptr;
      retiredRegions_.push_back(arenaBase_);
      arenaBase_ = region;
      committed_ = commitStep_;
      used_ = 0;
      currentSlot()->name()[0] = 0;
      return currentSlot();
    }
  }
  used_ = next;
  currentSlot()->name()[0] = 0;
  return currentSlot();
}

void EntryArena::releaseTo(Mark mark) {
  // Regions begun since the mark hold only records placed after it.
  while (retiredRegions_.size() > mark.retiredRegions) {
    platform::releaseAddressSpace(arenaBase_, reserveSize_);
    arenaBase_ = retiredRegions_.back();
    retiredRegions_.pop_back();
    committed_ = reserveSize_;  // a region is retired only once it is fully committed
  }
  used_ = mark.used;
  currentSlot()->name()[0] = 0;
}

void appendElement(ElementList& list, ElementRecord* record) {
  ElementEntry& entry = list.entries.emplace_back();
  entry.record = record;
  if (record->isDirectory()) entry.children = std::make_unique<ElementList>();
}

}  // namespace Tallyroot
