/*
 * Places element records back to back in large reserved regions and commits memory a step at a
 * time as the current slot nears the committed end. create() must run first. advanceArena() then
 * closes each record and begins a fresh region once the current one is fully committed.
 * releaseTo() and appendEntriesSince() use the retired regions and their record ends, so they can
 * walk back or across region boundaries.
 */
#include "walk/entry_store.h"

#include "platform/virtual_memory.h"

namespace Tallyroot {
namespace {

// A region is reserved in full and committed a step at a time; a step is the page size
// doubled to at least 1 MiB, a region that step doubled to at least 64 MiB.
constexpr std::size_t kMinimumCommitStep = 0x100000;
constexpr std::size_t kMinimumReserveSize = 0x4000000;

// Commits only the first step; if that fails the reservation is given back, so nullptr means
// either step failed and nothing stays reserved.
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
  // The closed record's size follows from its name, so the name must be written before advancing;
  // the headroom check keeps at least kSlotHeadroom committed bytes past the new slot.
  const std::size_t next = used_ + ElementRecord::bytesFor(currentSlot()->nameView().size());
  if (next + kSlotHeadroom > committed_) {
    if (committed_ < reserveSize_) {
      if (!platform::commitMemory(arenaBase_ + committed_, commitStep_)) return nullptr;
      committed_ += commitStep_;
    } else {
      // The closed record stays in the old region, which retires with its records ending at next;
      // the new slot starts at offset zero.
      char* region = newRegion(reserveSize_, commitStep_);
      if (region == nullptr) return nullptr;
      retiredRegions_.push_back(arenaBase_);
      retiredUsed_.push_back(next);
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
    retiredUsed_.pop_back();
    committed_ = reserveSize_;  // a region is retired only once it is fully committed
  }
  used_ = mark.used;
  currentSlot()->name()[0] = 0;
}

void EntryArena::appendEntriesSince(Mark mark, std::vector<ElementEntry>& entries) const {
  // Steps record by record, sizing each from its name as advanceArena() did.
  const auto appendRange = [&entries](char* base, std::size_t from, std::size_t end) {
    while (from < end) {
      auto* record = reinterpret_cast<ElementRecord*>(base + from);
      entries.push_back({record});
      from += ElementRecord::bytesFor(record->nameView().size());
    }
  };
  std::size_t from = mark.used;
  // Only the first region after the mark starts at mark.used; each later region starts at zero.
  for (std::size_t region = mark.retiredRegions; region < retiredRegions_.size(); ++region) {
    appendRange(retiredRegions_[region], from, retiredUsed_[region]);
    from = 0;
  }
  appendRange(arenaBase_, from, used_);
}

}  // namespace Tallyroot
