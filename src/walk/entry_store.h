// Keeps the elements the walk meets while it needs them: the element records in an arena of
// large reserved regions committed step by step (records never move while they are live, so
// entries and actions may hold their addresses). The records of one listing lie one after the
// other, so that a folder's entries can be made once its listing is complete, in one
// allocation of the exact size. The arena works as a stack: a folder's records, and every
// record listed below it, are dropped when the walk leaves the folder, so memory follows the
// depth of the walk and the widest folders on its chain, not the size of the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/element_record.h"

namespace Tallyroot {

class EntryArena {
 public:
  // A position in the arena: every record placed after it can be dropped at once.
  struct Mark {
    std::size_t retiredRegions = 0;
    std::size_t used = 0;
  };

  EntryArena() = default;
  ~EntryArena();
  EntryArena(const EntryArena&) = delete;
  EntryArena& operator=(const EntryArena&) = delete;

  // Reserves the first region and commits its first step. False when memory is short.
  bool create(std::size_t pageSize);
  // The slot the next record goes into; its name starts empty.
  ElementRecord* currentSlot() { return reinterpret_cast<ElementRecord*>(arenaBase_ + used_); }
  // Closes the record in the current slot and returns the new current slot, or nullptr when
  // no more memory can be had (the closed record stays valid).
  ElementRecord* advanceArena();

  // The position of the current slot.
  Mark mark() const { return {retiredRegions_.size(), used_}; }
  // Drops every record placed since `mark`: the current slot is back where it was, and the
  // regions begun since are released. Committed memory of the region stays committed, ready
  // for the next records.
  void releaseTo(Mark mark);
  // Appends an entry for every record placed since `mark`, in the order they were placed.
  void appendEntriesSince(Mark mark, std::vector<ElementEntry>& entries) const;

  std::size_t reserveSize() const { return reserveSize_; }
  std::size_t commitStep() const { return commitStep_; }
  std::size_t committed() const { return committed_; }
  std::size_t used() const { return used_; }
  // Bytes of records placed and not dropped: the full regions below the current one and what
  // the current one holds.
  std::size_t bytesHeld() const { return retiredRegions_.size() * reserveSize_ + used_; }
  char* regionBase() const { return arenaBase_; }
  const std::vector<char*>& retiredRegions() const { return retiredRegions_; }

 private:
  std::size_t reserveSize_ = 0;
  std::size_t commitStep_ = 0;
  std::vector<char*> retiredRegions_;     // full regions below the current one, oldest first
  std::vector<std::size_t> retiredUsed_;  // where the records of each retired region end
  char* arenaBase_ = nullptr;
  std::size_t committed_ = 0;
  std::size_t used_ = 0;
};

}  // namespace Tallyroot
