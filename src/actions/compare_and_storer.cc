/*
 * Compares the walk with a stored list and writes the new list in the same pass. Each element's
 * key is sought through merge_, the line is compared when found, and the same line is always
 * written. The full path and the line are built in buffers reused for every element. endPath and
 * endRun pass the ends to the merge, and endRun flushes the new list last.
 */
#include "actions/compare_and_storer.h"

#include "actions/element_paths.h"
#include "actions/list_line.h"
#include "actions/storer.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

CompareAndStorer::CompareAndStorer(OutputWriter* writer, platform::File* compareHandle,
                                   platform::File* storeHandle, std::u16string storePath, char16_t)
    : Action(writer),
      merge_(*writer, compareHandle),
      list_(storeHandle),
      storePath_(std::move(storePath)) {
  pathBuffer.reserve(32847);
  lineBuffer.reserve(32847);
}

void CompareAndStorer::storeLine() {
  if (!list_.writeLine(lineBuffer)) {
    reportFileError(*writer, storePath_);
    // A line that cannot be written stops the run.
    requestStop();
  }
}

bool CompareAndStorer::visitFolder(std::u16string_view root, const ElementRecord& record,
                                   std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  formatListKey(lineBuffer, pathIndex, record.pathView());
  // On kStop the run stops, and the element is neither compared nor stored.
  const StoredListMerge::Seek found = merge_.seek(root, pathIndex, pathBuffer, lineBuffer);
  if (found == StoredListMerge::Seek::kStop) {
    requestStop();
    return true;
  }
  // The ending is added before the comparison and the write, and both use the complete line.
  appendFolderEnding(lineBuffer);
  if (found == StoredListMerge::Seek::kFound)
    merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

bool CompareAndStorer::visitFile(std::u16string_view root, FileDigestContext& digest,
                                 std::uint32_t* checksum, const ElementRecord& record,
                                 std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  formatListKey(lineBuffer, pathIndex, record.pathView());
  const StoredListMerge::Seek found = merge_.seek(root, pathIndex, pathBuffer, lineBuffer);
  if (found == StoredListMerge::Seek::kStop) {
    requestStop();
    return true;
  }
  // The new list needs every file's checksum, new or not.
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    reportFileError(*writer, pathBuffer);
    // A file whose digest fails is reported and gets no line in the new list.
    return false;
  }
  appendFileEnding(lineBuffer, digest.type, record, checksum);
  if (found == StoredListMerge::Seek::kFound)
    merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  storeLine();
  return true;
}

void CompareAndStorer::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  if (!merge_.endPath(root, pathIndex)) requestStop();
}

bool CompareAndStorer::endRun(const std::vector<PathRecord>&) {
  // Each step runs only while nothing has stopped the run, so after a failure the list is not
  // flushed.
  if (!runMustStop() && !merge_.endRun()) requestStop();
  if (!runMustStop() && !list_.flush()) {
    reportFileError(*writer, storePath_);
    requestStop();
  }
  return !runMustStop();
}

}  // namespace Tallyroot
