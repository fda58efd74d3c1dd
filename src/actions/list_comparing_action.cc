/*
 * Carries out a walk that always compares with a stored list and, when a store handle is given,
 * also writes the new list. Each visit formats the element's path and key from its record, seeks
 * its stored line together with the siblings that follow it, compares the finished line when the
 * stored one was found, and stores it. Stored-list and write failures request a stop instead of
 * failing the element.
 */
#include "actions/list_comparing_action.h"

#include "actions/list_line.h"
#include "actions/storer.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

ListComparingAction::ListComparingAction(OutputWriter* writer, platform::File* compareHandle,
                                         platform::File* storeHandle, std::u16string storePath)
    : Action(writer), merge_(*writer, compareHandle), storePath_(std::move(storePath)) {
  if (storeHandle != nullptr) list_ = std::make_unique<ListWriter>(storeHandle);
  pathBuffer.reserve(kTextBufferUnits);
  lineBuffer.reserve(kTextBufferUnits);
}

bool ListComparingAction::seek(std::u16string_view root, const ElementRecord& record,
                               std::uint32_t pathIndex, StoredListMerge::Seek& found) {
  formatFullPath(pathBuffer, root, record.pathView());
  formatListKey(lineBuffer, pathIndex, record.pathView());
  // The siblings come from the innermost listing, the one listingSorted pushed last.
  found = merge_.seek(root, pathIndex, pathBuffer, lineBuffer, siblingsAfter(record));
  if (found != StoredListMerge::Seek::kStop) return true;
  requestStop();
  return false;
}

void ListComparingAction::listingSorted(const ElementEntry* entries, std::size_t count) {
  listings_.push_back({entries, count, 0});
}

void ListComparingAction::listingDone() {
  if (!listings_.empty()) listings_.pop_back();
}

std::span<const ElementEntry> ListComparingAction::siblingsAfter(const ElementRecord& record) {
  if (listings_.empty()) return {};  // a file argument has no siblings
  Listing& listing = listings_.back();
  // The same scan from the entry after the last match; an unknown record gives an empty span.
  for (std::size_t k = listing.next; k < listing.count; ++k) {
    if (listing.entries[k].record == &record) {
      listing.next = k + 1;
      return {listing.entries + k + 1, listing.count - k - 1};
    }
  }
  return {};
}

void ListComparingAction::storeLine() {
  // Nothing to do without a new list, or when the line was written.
  if (!list_ || list_->writeLine(lineBuffer)) return;
  // A list with lines missing must not pass for a complete one.
  reportListError(*writer, storePath_, list_->error());
  requestStop();
}

void ListComparingAction::markFilesToRead(std::uint32_t pathIndex, const ElementEntry* entries,
                                          std::size_t count, std::vector<std::uint8_t>& toRead) {
  // With a new list every file is read; without one, the merge marks only the files its stored
  // lines hold.
  if (list_) {
    Action::markFilesToRead(pathIndex, entries, count, toRead);
  } else {
    merge_.markStoredFiles(pathIndex, entries, count, toRead);
  }
}

bool ListComparingAction::visitFolder(std::u16string_view root, const ElementRecord& record,
                                      std::uint32_t pathIndex) {
  StoredListMerge::Seek found;
  if (!seek(root, record, pathIndex, found)) return true;
  appendFolderEnding(lineBuffer);
  if (found == StoredListMerge::Seek::kFound)
    merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

bool ListComparingAction::visitFile(std::u16string_view root, FileDigestContext& digest,
                                    std::uint32_t* checksum, const ElementRecord& record,
                                    std::uint32_t pathIndex) {
  StoredListMerge::Seek found;
  if (!seek(root, record, pathIndex, found)) return true;
  // A new file has nothing to be compared with; it is read only when the new list needs it.
  if (found == StoredListMerge::Seek::kNew && !list_) return true;
  // A file that cannot be read is reported and its visit returns false.
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    reportFileError(*writer, pathBuffer);
    return false;
  }
  appendFileEnding(lineBuffer, digest.type(), record, checksum);
  if (found == StoredListMerge::Seek::kFound)
    merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

void ListComparingAction::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  if (!merge_.endPath(root, pathIndex)) requestStop();
}

bool ListComparingAction::endRun() {
  // The merge's end checks run only if no stop was requested; the result is true only when the run
  // ended without one.
  if (!runMustStop() && !merge_.endRun()) requestStop();
  return !runMustStop();
}

}  // namespace Tallyroot
