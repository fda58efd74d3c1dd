/*
 * Writes the checksum list of a run with nothing to compare against. Each visited element gets one
 * line: a folder gets its key and the folder ending, and a file gets its key and the checksum
 * ending once its digest has been computed. Progress text is shown for every element. A file whose
 * digest fails is reported, counted as unreadable and left out of the list. A failed list write
 * reports the list's name with the write's code and requests a stop.
 */
#include "actions/storer.h"

#include "actions/list_line.h"
#include "base/catalogue.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

// This goes through printConsole only, so it is shown on a terminal and never becomes part of
// redirected results.
void showProcessing(OutputWriter& writer, std::u16string_view fullPath) {
  writer.clearProgress();
  writer.printConsole(u"%s", {message(kMsgProcessing)});
  writer.printConsole(u"%s", {ShownName{fullPath}});
}

// Marking the progress start after the report keeps the next progress text from blanking the
// report and writing over it.
void reportFileError(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().unreadableElements;
  writer.clearProgress();
  if (writer.redirected()) {
    writer.print(u"[e] %s\n", {ShownName{fullPath}});
  } else {
    writer.print(u"%s\n   -> %s\n", {ShownName{fullPath}, message(kMsgErrorOccurred)});
  }
  writer.markProgressStart();
}

// Unlike a file error this is not counted, and the code is shown in hex, so code 5 prints as
// "(0x5)".
void reportListError(OutputWriter& writer, std::u16string_view listPath, std::uint32_t code) {
  writer.clearProgress();
  if (writer.redirected()) {
    writer.print(u"[e] %s (0x%x)\n", {listPath, code});
  } else {
    writer.print(u"%s\n   -> %s (0x%x)\n", {listPath, message(kMsgErrorOccurred), code});
  }
  writer.markProgressStart();
}

Storer::Storer(OutputWriter* writer, platform::File* storeHandle, std::u16string storePath)
    : Action(writer), list_(storeHandle), storePath_(std::move(storePath)) {
  pathBuffer.reserve(kTextBufferUnits);
  lineBuffer.reserve(kTextBufferUnits);
}

void Storer::storeLine() {
  if (!list_.writeLine(lineBuffer)) {
    // A list with lines missing must not pass for a complete one.
    reportListError(*writer, storePath_, list_.error());
    requestStop();
  }
}

// This always returns true, even when storeLine failed, because the failure is handled there
// through requestStop.
bool Storer::visitFolder(std::u16string_view root, const ElementRecord& record,
                         std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  showProcessing(*writer, pathBuffer);
  formatListKey(lineBuffer, pathIndex, record.pathView());
  appendFolderEnding(lineBuffer);
  storeLine();
  return true;
}

bool Storer::visitFile(std::u16string_view root, FileDigestContext& digest, std::uint32_t* checksum,
                       const ElementRecord& record, std::uint32_t pathIndex) {
  formatFullPath(pathBuffer, root, record.pathView());
  showProcessing(*writer, pathBuffer);
  // The key is formatted only after the digest succeeds, so a file that cannot be read leaves no
  // line in the list.
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    reportFileError(*writer, pathBuffer);
    return false;
  }
  formatListKey(lineBuffer, pathIndex, record.pathView());
  appendFileEnding(lineBuffer, digest.type(), record, checksum);
  storeLine();
  return true;
}

// Nothing remains to be written when a path argument's walk ends.
void Storer::endPath(std::u16string_view, std::uint32_t) {}

}  // namespace Tallyroot
