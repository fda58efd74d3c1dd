// The messages of the program (the 25 of IDs 104 to 128, then those of the options of our
// own), loaded once at start in the user's language.
#pragma once

#include <string_view>

namespace Tallyroot {

enum MessageId : int {
  kMsgNotEnoughParameters = 104,
  kMsgUnknownParameter = 105,
  kMsgUsage = 106,
  kMsgNoPath = 107,
  kMsgStoreTwice = 108,
  kMsgCompareTwice = 109,
  kMsgUnknownChecksum = 110,
  kMsgCannotCreateList = 111,
  kMsgDeleteFirst = 112,
  kMsgCannotOpenList = 113,
  kMsgFileOrFolder = 114,
  kMsgBrowsing = 115,
  kMsgBrowsingFolder = 116,
  kMsgProcessing = 117,
  kMsgNewElement = 118,
  kMsgMissingElement = 119,
  kMsgModifiedElement = 120,
  kMsgErrorOccurred = 121,
  kMsgLength = 122,
  kMsgChecksum = 123,
  kMsgCreated = 124,
  kMsgModified = 125,
  kMsgFinished = 126,
  kMsgNotFound = 127,
  kMsgFailed = 128,
  // Messages of the options of our own.
  kMsgMoreUsage = 129,
  kMsgSummaryFolders = 130,
  kMsgSummaryFiles = 131,
  kMsgSummaryBytesRead = 132,
  kMsgSummaryNew = 133,
  kMsgSummaryMissing = 134,
  kMsgSummaryModified = 135,
  kMsgSummaryUnreadable = 136,
  kMsgSummaryTime = 137,
  kMsgOtherChecksumType = 138,
  kMsgTypeInList = 139,
  kMsgTypeInRun = 140,
  kMsgCannotReadExcludes = 141,
};

inline constexpr int kFirstMessageId = 104;
inline constexpr int kLastMessageId = 141;

void loadMessages();
// The text of a loaded message; empty when it could not be loaded, never invalid.
std::u16string_view message(int id);

}  // namespace Tallyroot
