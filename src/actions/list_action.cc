/*
 * Carries out one walk of a checksum list run. For each visited element it formats the full path
 * and list key, seeks the stored line through the merge when a stored list is compared, appends
 * the element's ending, compares the line when the stored one was found, and hands it to the new
 * list when one is written. The folder listings the walker reports are stacked so the merge can be
 * given the siblings that follow an element. An unreadable stored list, failed end checks or a
 * failed write request a stop, and endRun or runStopped flush the lines the writer holds.
 */
#include "actions/list_action.h"

#include "actions/list_line.h"
#include "actions/results.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

ListAction::ListAction(OutputWriter* writer, platform::File* compareHandle,
                       platform::File* storeHandle, std::u16string storePath,
                       std::u16string comparePath)
    : Action(writer), storePath_(std::move(storePath)) {
  if (compareHandle != nullptr) {
    merge_.emplace(*writer, compareHandle, std::move(comparePath));
    // Kept for the progress figures, which follow how far the stored list has been read.
    compareListBytes_ = compareHandle->length();
  }
  if (storeHandle != nullptr) list_ = std::make_unique<ListWriter>(storeHandle);
  pathBuffer.reserve(kTextBufferUnits);
  lineBuffer.reserve(kTextBufferUnits);
}

void ListAction::configure(const ActionSettings& settings) {
  if (!merge_) return;
  if (ProgressFigures* figures = writer->progressFigures()) {
    // The callback asks the merge each time, so the progress shows the current read position.
    figures->followList(compareListBytes_, [this] { return merge_->listBytesRead(); });
  }
  merge_->setExcludes(settings.excludes);
  merge_->expectChecksumType(settings.checksumType);
}

bool ListAction::seek(std::u16string_view root, std::u16string_view relative,
                      const ElementRecord& record, std::uint32_t pathIndex,
                      StoredListMerge::Seek& found) {
  // Both buffers are filled first: the visit methods append the line ending to lineBuffer
  // afterwards, and the comparison and the reports use pathBuffer.
  formatFullPath(pathBuffer, root, relative);
  formatListKey(lineBuffer, pathIndex, relative);
  if (!merge_) {
    showProcessing(*writer, pathBuffer);
    found = StoredListMerge::Seek::kNew;
    return true;
  }
  found = merge_->seek(root, pathIndex, pathBuffer, lineBuffer, record.nameView().size(),
                       siblingsAfter(record));
  if (found != StoredListMerge::Seek::kStop) return true;
  requestStop();
  return false;
}

void ListAction::listingSorted(const ElementEntry* entries, std::size_t count) {
  // Only the merge asks for the siblings of an element.
  if (merge_) listings_.push_back({entries, count, 0});
}

void ListAction::listingDone() {
  if (merge_ && !listings_.empty()) listings_.pop_back();
}

std::span<const ElementEntry> ListAction::siblingsAfter(const ElementRecord& record) {
  if (listings_.empty()) return {};  // a file argument has no siblings
  Listing& listing = listings_.back();
  // The scan starts after the entry matched last, so visits in listing order pass over each entry
  // once: for five entries with the record at 2, next becomes 3 and entries 3 and 4 are returned.
  // A record not in the listing gives an empty span and leaves next as it is.
  for (std::size_t k = listing.next; k < listing.count; ++k) {
    if (listing.entries[k].record == &record) {
      listing.next = k + 1;
      return {listing.entries + k + 1, listing.count - k - 1};
    }
  }
  return {};
}

void ListAction::storeLine() {
  if (list_ && !list_->writeLine(lineBuffer)) listWriteFailed();
}

bool ListAction::flushList() {
  if (!list_ || list_->flush()) return true;
  listWriteFailed();
  return false;
}

void ListAction::listWriteFailed() {
  // A list with lines missing must not pass for a complete one. Reported once, also when the
  // run was stopping already for another reason: the lines held back until the stop are lost.
  if (!listErrorReported_) reportListWriteError(*writer, storePath_, list_->error());
  listErrorReported_ = true;
  requestStop();
}

void ListAction::runStopped() {
  flushList();
}

std::size_t ListAction::markFilesToRead(std::uint32_t pathIndex, std::u16string_view folder,
                                        const ElementEntry* entries, std::size_t count,
                                        std::size_t from, std::vector<std::uint8_t>& toRead) {
  // The same condition as readsEveryFile: with a new list written, or no stored list, every file
  // is read.
  if (list_ || !merge_)
    return Action::markFilesToRead(pathIndex, folder, entries, count, from, toRead);
  return merge_->markStoredFiles(pathIndex, folder, entries, count, from, toRead);
}

void ListAction::markFilesAhead(std::uint32_t pathIndex,
                                const std::vector<std::u16string_view>& relatives,
                                std::vector<std::uint8_t>& toRead) {
  if (readsEveryFile()) {
    Action::markFilesAhead(pathIndex, relatives, toRead);
    return;
  }
  // On the lister's thread: buffers of its own.
  std::u16string keys;
  std::vector<std::size_t> ends;
  // The keys are built into one string and only their ends are kept; the views are taken after the
  // last append, since an append may move the string and leave earlier views dangling.
  for (const std::u16string_view relative : relatives) {
    appendListPath(keys, relative);
    ends.push_back(keys.size());
  }
  std::vector<std::u16string_view> paths;
  // Each path runs from the previous end (0 for the first) to its own end.
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
    paths.push_back(std::u16string_view(keys).substr(start, ends[i] - start));
  merge_->markStoredAhead(pathIndex, paths, toRead);
}

bool ListAction::visitFolder(std::u16string_view root, std::u16string_view relative,
                             const ElementRecord& record, std::uint32_t pathIndex) {
  StoredListMerge::Seek found;
  // A false seek has already requested the stop, so the element is passed over without a failure
  // of its own.
  if (!seek(root, relative, record, pathIndex, found)) return true;
  appendFolderEnding(lineBuffer);
  // Only a found line is compared; a new folder is still written to the new list.
  if (found == StoredListMerge::Seek::kFound) merge_->compareLines(root, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

bool ListAction::visitFile(std::u16string_view root, std::u16string_view relative,
                           FileDigestContext& digest, std::uint32_t* checksum,
                           const ElementRecord& record, std::uint32_t pathIndex) {
  StoredListMerge::Seek found;
  if (!seek(root, relative, record, pathIndex, found)) return true;
  // A new file has nothing to be compared with; it is read only when the new list needs it.
  if (found == StoredListMerge::Seek::kNew && !list_) return true;
  // The lines before a file that takes long to read are on disk while it is read.
  if (record.size() >= kLongReadBytes && !flushList()) return true;
  // A digest failure makes the visit return false; the file is reported unreadable only when the
  // failure does not end the run.
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    if (!digestFailureEndsRun(digest, pathBuffer)) reportUnreadable(*writer, pathBuffer);
    return false;
  }
  writer->fileDone(record.size());
  appendFileEnding(lineBuffer, digest.type(), record, checksum);
  if (found == StoredListMerge::Seek::kFound) merge_->compareLines(root, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

void ListAction::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  if (merge_ && !merge_->endPath(root, pathIndex)) requestStop();
}

bool ListAction::endRun() {
  // The merge's end checks and the final flush run only while no stop is requested; the result
  // tells whether the run ended without one.
  if (!runMustStop() && merge_ && !merge_->endRun()) requestStop();
  if (!runMustStop()) flushList();
  return !runMustStop();
}

}  // namespace Tallyroot
