/*
 * Converts between POSIX byte names and the program's UTF-16 text. Decoding turns valid UTF-8 into
 * code units and turns each stray byte into U+DC80 plus its offset from 0x80. For paths, decoding
 * also moves Windows-forbidden characters to U+F000 onward. Encoding undoes both mappings. For the
 * terminal, it shows control characters and stray bytes as '?'. decodePath and encodePath form the
 * round-trip pair for names, while decodeText leaves forbidden characters unmapped.
 */
#include "platform/posix/name_encoding.h"

#include <cstdint>

namespace Tallyroot::platform {
namespace {

// Only bytes 0x80 to 0xFF can fail to decode, so stray bytes fill U+DC80 to U+DCFF; byte 0xC3
// gives U+DCC3.
constexpr char32_t kLoneSurrogateBase = 0xDC80;  // + byte 0x80..0xFF
constexpr char32_t kPrivateUseBase = 0xF000;

// NUL and '/' are not in this set, so the separator passes through unchanged.
bool isWindowsForbidden(char32_t c) {
  if (c >= 0x01 && c <= 0x1F) return true;
  switch (c) {
    case U'\\':
    case U'|':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U':':
      return true;
    default:
      return false;
  }
}

// Example: U+1F600 less 0x10000 is 0xF600, giving the high unit 0xD800+0x3D=0xD83D and the low
// unit 0xDC00+0x200=0xDE00.
void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Length of the valid UTF-8 sequence at `p` and its code point; 0 when it is not valid.
std::size_t decodeUtf8(const unsigned char* p, std::size_t available, char32_t& c) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t length;
  char32_t minimum;
  // Leads 0xC0 and 0xC1 only start overlong forms, and leads from 0xF5 up only start values past
  // U+10FFFF, so both are refused.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, minimum = 0x80, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, minimum = 0x800, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, minimum = 0x10000, c = b0 & 0x07;
  } else {
    return 0;
  }
  if (available < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // The overlong E0 80 80 gives 0, below 0x800, and the surrogate ED A0 80 gives 0xD800; both
  // fail, so their bytes stay stray.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

bool isTerminalControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

void appendDecoded(std::u16string& out, std::string_view bytes, bool mapForbidden) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t c;
    const std::size_t length = decodeUtf8(p + i, bytes.size() - i, c);
    // Only one byte is consumed, so the next byte is tried afresh as a lead: C3 28 yields U+DCC3
    // and then '('.
    if (length == 0) {
      out.push_back(static_cast<char16_t>(kLoneSurrogateBase + (p[i] - 0x80)));
      ++i;
      continue;
    }
    if (!mapForbidden) {
      appendUtf16(out, c);
    } else if (c >= kPrivateUseBase && c < kPrivateUseBase + 0x80 &&
               isWindowsForbidden(c - kPrivateUseBase)) {
      // Would read back as the forbidden character: keep the bytes instead.
      for (std::size_t k = 0; k < length; ++k) {
        // Example: EF 80 BF is U+F03F, which would encode back as '?'; it becomes U+DCEF U+DC80
        // U+DCBF instead.
        out.push_back(static_cast<char16_t>(kLoneSurrogateBase + (p[i + k] - 0x80)));
      }
    } else if (isWindowsForbidden(c)) {
      // ':' (0x3A) becomes U+F03A.
      out.push_back(static_cast<char16_t>(kPrivateUseBase + c));
    } else {
      appendUtf16(out, c);
    }
    i += length;
  }
}

}  // namespace

void appendDecodedPath(std::u16string& out, std::string_view bytes) {
  appendDecoded(out, bytes, true);
}

std::u16string decodeText(std::string_view bytes) {
  std::u16string out;
  appendDecoded(out, bytes, false);
  return out;
}

std::u16string decodePath(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  appendDecodedPath(out, bytes);
  return out;
}

void appendEncodedText(std::string& out, std::u16string_view text, OutputTarget target) {
  // Output can be large (every line of a run), so bytes are written through a pointer into
  // room made once: at most three bytes per code unit.
  const std::size_t start = out.size();
  // Three bytes per unit is enough because a surrogate pair takes two units and writes only four
  // bytes.
  out.resize(start + 3 * text.size());
  char* p = out.data() + start;
  const auto put = [&p](char32_t c) {
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // For the file system, every ASCII unit, control characters included, goes out as one byte;
    // for the terminal, only printable ASCII, '\n' and '\r' pass here.
    if (c < 0x80 && ((c >= 0x20 && c != 0x7F) || c == U'\n' || c == U'\r' ||
                     target == OutputTarget::kFileSystem)) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A pair takes four bytes for its two units: within the room made.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= kLoneSurrogateBase && c <= 0xDCFF) {
      // A byte that was not valid UTF-8 in a name.
      const unsigned char byte = static_cast<unsigned char>(c - kLoneSurrogateBase + 0x80);
      *p++ = target == OutputTarget::kTerminal ? '?' : static_cast<char>(byte);
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      *p++ = '?';
      continue;
    } else if (c >= kPrivateUseBase && c < kPrivateUseBase + 0x80 &&
               isWindowsForbidden(c - kPrivateUseBase)) {
      // U+F03A goes back to ':'; on the terminal, the mapped control characters 1 to 0x1F still
      // become '?'.
      c -= kPrivateUseBase;
      if (target == OutputTarget::kTerminal && isTerminalControl(c)) c = U'?';
      *p++ = static_cast<char>(c);
      continue;
    }
    if (target == OutputTarget::kTerminal && isTerminalControl(c) && c != U'\n' && c != U'\r')
      c = U'?';
    put(c);
  }
  // The string is cut back to the bytes actually written.
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// The file-system target makes this the exact inverse of decodePath.
std::string encodePath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  appendEncodedText(out, path, OutputTarget::kFileSystem);
  return out;
}

}  // namespace Tallyroot::platform
