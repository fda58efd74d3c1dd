/*
 * Gives the default behaviour every action shares. It shows progress text as a folder is entered
 * and listed, reports a folder that cannot be listed, decides whether a failed digest ends the
 * run, and marks files to be read ahead.
 */
#include "actions/action.h"

#include "actions/results.h"
#include "base/catalogue.h"
#include "checksum/file_digest.h"
#include "platform/interruption.h"

namespace Tallyroot {

void Action::enterFolder(std::u16string_view folderPath) {
  writer->clearProgress();
  writer->printConsole(u"%s%s", {writer->progressFiguresText(), message(kMsgBrowsing)});
  writer->printConsole(u"%s", {ShownName{folderPath}});
}

void Action::folderError(std::u16string_view folderPath, std::uint32_t code) {
  // The walk reports an HRESULT; the system's words are those of the code inside it.
  const platform::ErrorCode systemCode =
      (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code;
  reportUnreadableFolder(*writer, folderPath, code, systemCode);
}

bool Action::digestFailureEndsRun(const FileDigestContext& digest, std::u16string_view fullPath,
                                  bool afterPath) {
  // An interruption ends the run before the digest's own error is looked at.
  if (platform::interruptionRequested()) {
    requestStop();
    return true;
  }
  const platform::ErrorCode error = digest.runError();
  if (error == platform::kErrorSuccess) return false;
  if (afterPath) {
    reportRunFailureAfterPath(*writer, fullPath, error);
  } else {
    reportRunFailure(*writer, fullPath, error);
  }
  requestStop();
  return true;
}

void Action::folderListed() {
  writer->clearProgress();
}

std::size_t Action::markFilesToRead(std::uint32_t, std::u16string_view, const ElementEntry* entries,
                                    std::size_t count, std::size_t from,
                                    std::vector<std::uint8_t>& toRead) {
  toRead.clear();
  for (std::size_t i = from; i < count; ++i)
    toRead.push_back(entries[i].record->isDirectory() ? 0 : 1);
  return count;
}

}  // namespace Tallyroot
