#include "actions/action.h"

#include "base/catalogue.h"

namespace Tallyroot {

void Action::enterFolder(std::u16string_view folderPath) {
  writer->clearProgress();
  writer->printConsole(u"%s", {message(kMsgBrowsing)});
  writer->printConsole(u"%s", {ShownName{folderPath}});
}

void Action::folderError(std::u16string_view folderPath, std::uint32_t code) {
  writer->clearProgress();
  writer->print(u"%s '%s' %s (0x%x)\n",
                {message(kMsgBrowsingFolder), ShownName{folderPath}, message(kMsgFailed), code});
}

void Action::folderListed() {
  writer->clearProgress();
}

void Action::markFilesToRead(std::uint32_t, const ElementEntry* entries, std::size_t count,
                             std::vector<std::uint8_t>& toRead) {
  toRead.resize(count);
  for (std::size_t i = 0; i < count; ++i) toRead[i] = entries[i].record->isDirectory() ? 0 : 1;
}

}  // namespace Tallyroot
