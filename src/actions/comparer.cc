/*
 * Compares the walk with a stored list and writes nothing. Each element's key is sought through
 * merge_, and only a found element has its line completed and compared. The full path and the line
 * are built in buffers reused for every element, and the merge's end-of-path and end-of-run checks
 * can stop the run.
 */
#include "actions/comparer.h"

#include "actions/element_paths.h"
#include "actions/list_line.h"
#include "actions/storer.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

Comparer::Comparer(OutputWriter* writer, platform::File* compareHandle, char16_t)
    : Action(writer), merge_(*writer, compareHandle) {
  pathBuffer.reserve(32847);
  lineBuffer.reserve(32847);
}

bool Comparer::visitFolder(std::u16string_view root, const ElementRecord& record,
                           std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  formatListKey(lineBuffer, pathIndex, record.pathView());
  const StoredListMerge::Seek found = merge_.seek(root, pathIndex, pathBuffer, lineBuffer);
  if (found == StoredListMerge::Seek::kStop) {
    requestStop();
    return true;
  }
  // Only a found folder is compared; a new folder needs nothing more here.
  if (found == StoredListMerge::Seek::kFound) {
    appendFolderEnding(lineBuffer);
    merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  }
  return true;
}

bool Comparer::visitFile(std::u16string_view root, FileDigestContext& digest,
                         std::uint32_t* checksum, const ElementRecord& record,
                         std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  formatListKey(lineBuffer, pathIndex, record.pathView());
  const StoredListMerge::Seek found = merge_.seek(root, pathIndex, pathBuffer, lineBuffer);
  if (found == StoredListMerge::Seek::kStop) {
    requestStop();
    return true;
  }
  // A new file has nothing to be compared with, so it is not read.
  if (found == StoredListMerge::Seek::kNew) return true;
  // A failed digest is reported and the file is not compared.
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    reportFileError(*writer, pathBuffer);
    return false;
  }
  appendFileEnding(lineBuffer, digest.type, record, checksum);
  merge_.compareLines(root, pathIndex, pathBuffer, lineBuffer);
  return true;
}

void Comparer::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  // A merge that fails at the end of a path stops the run.
  if (!merge_.endPath(root, pathIndex)) requestStop();
}

bool Comparer::endRun(const std::vector<PathRecord>&) {
  // The merge's end-of-run check runs only when the run has not stopped already.
  if (!runMustStop() && !merge_.endRun()) requestStop();
  return !runMustStop();
}

}  // namespace Tallyroot
