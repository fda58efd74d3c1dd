/*
 * Prints each folder and file of the walk without comparing against a list. visitFolder prints the
 * path. visitFile prints the path before reading the file, then its length and checksum field;
 * under -json it prints one object per element once the file is read. After each element,
 * markProgressStart sets a new mark past the printed result, so the next clearProgress blanks only
 * later progress text. pathBuffer holds the current element's full path and is shared with the
 * private helpers.
 */
#include "actions/outputter.h"

#include "actions/checksum_field.h"
#include "actions/list_line.h"
#include "actions/results.h"
#include "base/catalogue.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

Outputter::Outputter(OutputWriter* writer) : Action(writer) {
  pathBuffer.reserve(kTextBufferUnits);
}

bool Outputter::visitFolder(std::u16string_view root, std::u16string_view relative,
                            const ElementRecord&, std::uint32_t) {
  formatFullPath(pathBuffer, root, relative);
  if (writer->json()) {
    // The folder's object is built from the fixed line "*||" instead of from its record.
    printJsonElement(*writer, pathBuffer, u"*||");
  } else {
    writer->print(u"%s\n", {ShownName{pathBuffer}});
  }
  writer->markProgressStart();
  return true;
}

bool Outputter::visitFileAsJson(FileDigestContext& digest, std::uint32_t* checksum,
                                const ElementRecord& record) {
  // The object is written once the file is read: a JSON line cannot be left open meanwhile.
  writer->clearProgress();
  // While the file is read, the console shows which file it is; this text is blanked before the
  // object, or by the unreadable report.
  writer->printConsole(u"%s", {message(kMsgProcessing)});
  writer->printConsole(u"%s", {ShownName{pathBuffer}});
  if (!digestFile(digest, pathBuffer, record, checksum)) {
    // When digestFailureEndsRun returns true, nothing is reported here, and false still goes back
    // to the walk.
    if (!digestFailureEndsRun(digest, pathBuffer)) reportUnreadable(*writer, pathBuffer);
    return false;
  }
  // The values are written as list-line text after a leading '*', and printJsonElement takes that
  // text apart again.
  std::u16string line = u"*";
  appendFileEnding(line, digest.type(), record, checksum);
  writer->clearProgress();
  printJsonElement(*writer, pathBuffer, line);
  writer->markProgressStart();
  return true;
}

bool Outputter::visitFile(std::u16string_view root, std::u16string_view relative,
                          FileDigestContext& digest, std::uint32_t* checksum,
                          const ElementRecord& record, std::uint32_t) {
  formatFullPath(pathBuffer, root, relative);
  if (writer->json()) return visitFileAsJson(digest, checksum, record);
  // The path stands on screen while a large file is read.
  writer->print(u"%s", {ShownName{pathBuffer}});
  const ChecksumType type = digest.type();
  // A type that reads contents shows nothing more of a file it cannot read.
  if (readsContents(type) && !digestOrReport(digest, record, checksum)) {
    // A new mark is taken after the path and any report, so they stay on screen.
    writer->markProgressStart();
    return false;
  }
  std::u16string& text = shownBuffer_;
  text.clear();
  // Example: a 1048576-byte file gets "\n   -> " followed by the length message and ": 1048576".
  // Its checksum field follows on that line, then a line end.
  appendFormatted(text, u"\n   -> %s: %I64i",
                  {message(kMsgLength), static_cast<std::int64_t>(record.size())});
  appendShownField(text, type, record, checksum);
  text.push_back(u'\n');
  writer->print(u"%s", {text});
  writer->markProgressStart();
  return true;
}

bool Outputter::digestOrReport(FileDigestContext& digest, const ElementRecord& record,
                               std::uint32_t* checksum) {
  if (digestFile(digest, pathBuffer, record, checksum)) {
    // Only a file that was read through counts in the progress figures.
    writer->fileDone(record.size());
    return true;
  }
  // When the failure does not end the run, the file is counted and reported as unreadable after
  // its path, which is already printed.
  if (!digestFailureEndsRun(digest, pathBuffer, true))
    reportUnreadableAfterPath(*writer, pathBuffer);
  return false;
}

// Nothing is left to print at the end of a root path, because each element's output is complete
// when it is visited.
void Outputter::endPath(std::u16string_view, std::uint32_t) {}

}  // namespace Tallyroot
