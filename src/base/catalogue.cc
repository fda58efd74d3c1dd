/*
 * Loads every message text from the platform once, into a table indexed by ID minus 104, and
 * serves it from there. An ID outside 104 to 141 gives an empty view.
 */
#include "base/catalogue.h"

#include "platform/messages.h"

namespace Tallyroot {
namespace {

std::u16string_view loadedMessages[kLastMessageId - kFirstMessageId + 1];

}  // namespace

void loadMessages() {
  for (int id = kFirstMessageId; id <= kLastMessageId; ++id) {
    loadedMessages[id - kFirstMessageId] = platform::findMessage(id);
  }
}

std::u16string_view message(int id) {
  if (id < kFirstMessageId || id > kLastMessageId) return {};
  return loadedMessages[id - kFirstMessageId];
}

}  // namespace Tallyroot
