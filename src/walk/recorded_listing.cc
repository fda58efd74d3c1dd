/*
 * Records a folder search once and replays it later. record() drains first() and next() into
 * parallel arrays of heads, identities and packed names, keeping the first and last results;
 * first() and next() then hand the entries back in the same order.
 */
#include "walk/recorded_listing.h"

#include <cstring>
#include <memory>

namespace Tallyroot {

void RecordedListing::record(const FileSystemView& fileSystem, std::u16string_view folderPath,
                             bool followLink) {
  const std::unique_ptr<FolderSearch> search = fileSystem.newSearch();
  auto entry = std::make_unique<platform::FoundEntry>();
  firstResult_ = search->first(folderPath, *entry, followLink);
  // A failed first() leaves the arrays empty, and first() later returns this same error.
  if (firstResult_ != platform::kErrorSuccess) return;
  identity_ = search->identity();
  platform::ErrorCode result = platform::kErrorSuccess;
  do {
    heads_.push_back(entry->head);
    identities_.push_back(entry->identity);
    // Names are packed end to end: nameEnds_ holds where each name ends, so name(i) starts where
    // entry i - 1 ended.
    names_.append(entry->name, entry->nameLength);
    nameEnds_.push_back(static_cast<std::uint32_t>(names_.size()));
    result = search->next(*entry);
  } while (result == platform::kErrorSuccess);
  // The result that ended the loop is what next() returns after the last entry.
  endResult_ = result;
}

platform::ErrorCode RecordedListing::deliver(platform::FoundEntry& entry) {
  // Once every entry has been replayed, each further call returns the recorded end result again.
  if (replayed_ == heads_.size()) return endResult_;
  const std::u16string_view recorded = name(replayed_);
  entry.head = heads_[replayed_];
  entry.identity = identities_[replayed_];
  std::memcpy(entry.name, recorded.data(), recorded.size() * sizeof(char16_t));
  entry.name[recorded.size()] = 0;
  entry.nameLength = static_cast<std::uint32_t>(recorded.size());
  ++replayed_;
  return platform::kErrorSuccess;
}

platform::ErrorCode RecordedListing::first(platform::FoundEntry& entry) {
  if (firstResult_ != platform::kErrorSuccess) return firstResult_;
  return deliver(entry);
}

platform::ErrorCode RecordedListing::next(platform::FoundEntry& entry) {
  return deliver(entry);
}

}  // namespace Tallyroot
