/*
 * Turns the program's error codes back into errno values to get the system's words for them, tells
 * whether standard output is a terminal, and rebuilds a name from the bytes the file system holds.
 * exactName encodes the name with encodePath and then walks the bytes: validSequence accepts one
 * well-formed UTF-8 sequence at a time, and appendUtf8Character decodes that sequence into UTF-16.
 * Each byte that starts no valid sequence becomes one U+FFFD. If there was any such byte, the
 * whole byte string is also spelled out in hex by appendHexByte. errorText falls back on
 * errorCodeText when no errno matches or strerror gives no text.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/name_encoding.h"
#include "platform/system_words.h"

namespace Tallyroot::platform {
namespace {

// The errno that a Windows code in messages stands for (the reverse of errorCodeFromErrno,
// with a near twin for the codes that only the program itself gives); 0 when there is none.
int errnoFromErrorCode(ErrorCode code) {
  // Codes from 0x20000000 to 0x2000FFFF carry the errno itself in their low 16 bits, so 0x20000002
  // gives back 2.
  if (code >= 0x20000000u && code < 0x20010000u) return static_cast<int>(code - 0x20000000u);
  switch (code) {
    case kErrorFileNotFound:
    case kErrorNoMoreFiles:
      return ENOENT;
    case kErrorPathNotFound:
      return ENOTDIR;
    case kErrorTooManyOpenFiles:
      return EMFILE;
    case kErrorOutOfMemory:
    case kErrorNotEnoughMemory:
    case kErrorNoSystemResources:
      return ENOMEM;
    case kErrorAccessDenied:
      return EACCES;
    case kErrorFileExists:
      return EEXIST;
    case kErrorFilenameTooLong:
      return ENAMETOOLONG;
    case kErrorCantResolveFilename:
      return ELOOP;
    case kErrorIoDevice:
    case kErrorWriteFault:
      return EIO;
    case kErrorDiskFull:
      return ENOSPC;
    case kErrorWriteProtect:
      return EROFS;
    case kErrorBusy:
    case kErrorSharingViolation:
      return EBUSY;
    case kErrorInvalidData:
      return EBADMSG;
    case kErrorOperationAborted:
      return ECANCELED;
    // Any other code has no errno here, and errorText then uses the hexadecimal form.
    default:
      return 0;
  }
}

void appendHexByte(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  // High nibble first, so byte 0xA5 appends "a5".
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 15]);
}

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when it is not one.
std::size_t validSequence(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // `bytes` must not be empty, because b(0) reads without a check; exactName only calls this while
  // bytes remain.
  const unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Every continuation byte must lie in 0x80..0xBF; only the second byte's range narrows, and only
  // for some lead bytes.
  unsigned low = 0x80, high = 0xBF;
  // Leads 0xC0 and 0xC1 are left out because they could only give overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A second byte below 0xA0 after 0xE0 would encode a code point that fits in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // 0xF0 needs 0x90 or more to rule out overlong forms, and 0xF4 allows at most 0x8F, which
    // keeps code points at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes (0x80..0xBF) and leads 0xF5..0xFF start no sequence.
    return 0;
  }
  // A sequence cut off at the end is rejected before any byte past the end is read.
  if (bytes.size() < length) return 0;
  if (b(1) < low || b(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  }
  return length;
}

// The sequence must already be accepted by validSequence, so its size is 1 to 4 and the default
// case is the four-byte form.
void appendUtf8Character(std::u16string& out, std::string_view sequence) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
  };
  char32_t c = 0;
  switch (sequence.size()) {
    case 1:
      c = b(0);
      break;
    case 2:
      // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      c = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      break;
    case 3:
      c = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      break;
    default:
      c = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      break;
  }
  // Code points above U+FFFF become a surrogate pair: for U+1F600, c becomes 0xF600, which gives
  // 0xD83D then 0xDE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

std::u16string errorText(ErrorCode code) {
  const int number = errnoFromErrorCode(code);
  if (number != 0) {
    // Called on the main thread only; the text is copied at once.
    const char* words = std::strerror(number);
    // An empty text from strerror counts as no text.
    if (words != nullptr && *words != '\0') return decodeText(words);
  }
  return errorCodeText(code);
}

bool standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

ExactName exactName(std::u16string_view name) {
  // The bytes the file system holds: the program's own mapping undone.
  const std::string bytes = encodePath(name);
  ExactName exact;
  bool valid = true;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = validSequence(std::string_view(bytes).substr(i));
    if (length == 0) {
      valid = false;
      // The walk moves on by only one byte, so a cut-off E2 82 at the end yields two U+FFFD.
      exact.text.push_back(u'\uFFFD');
      ++i;
    } else {
      appendUtf8Character(exact.text, std::string_view(bytes).substr(i, length));
      i += length;
    }
  }
  // raw holds every byte, the valid ones too, so "a" followed by 0xFF gives "61ff". raw stays
  // empty when the name is valid.
  if (!valid) {
    for (const char byte : bytes) appendHexByte(exact.raw, static_cast<unsigned char>(byte));
  }
  return exact;
}

}  // namespace Tallyroot::platform
