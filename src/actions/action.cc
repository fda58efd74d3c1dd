#include "actions/action.h"

#include "driver/messages.h"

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

}  // namespace Tallyroot
