// File names on POSIX are any bytes but '/' and zero, written by anyone. This target decodes
// the input as a path and checks that encoding gives back exactly the same bytes, that the
// decoded name holds no character a list line or a Windows name cannot carry, and that the
// terminal form of any text holds no control character but the line ends.
//
// Input: the path's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot::fuzz {
namespace {

bool isForbiddenInName(char16_t c) {
  return (c >= 0x01 && c <= 0x1F) ||
         std::u16string_view(u"\\|*?\"<>:").find(c) != std::u16string_view::npos;
}

// Valid UTF-8 with no C0 control but CR and LF, no DEL and no C1 control.
bool isSafeTerminalText(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if ((b < 0x20 && b != '\n' && b != '\r') || b == 0x7F) return false;
      ++i;
      continue;
    }
    std::size_t length;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, c = b & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = c << 6 | (p[i + k] & 0x3F);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x80 && c <= 0x9F) return false;
    i += length;
  }
  return true;
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::u16string decoded = platform::decodePath(bytes);
  FUZZ_CHECK(platform::encodePath(decoded) == bytes);
  for (char16_t c : decoded) FUZZ_CHECK(!fuzz::isForbiddenInName(c));

  // The same bytes as text (a switch) and as UTF-16 code units of any kind, on a terminal.
  std::string shown;
  platform::appendEncodedText(shown, decoded, platform::OutputTarget::kTerminal);
  FUZZ_CHECK(fuzz::isSafeTerminalText(shown));
  shown.clear();
  platform::appendEncodedText(shown, platform::decodeText(bytes),
                              platform::OutputTarget::kTerminal);
  FUZZ_CHECK(fuzz::isSafeTerminalText(shown));
  fuzz::FuzzInput input(data, size);
  shown.clear();
  platform::appendEncodedText(shown, input.takeRest(), platform::OutputTarget::kTerminal);
  FUZZ_CHECK(fuzz::isSafeTerminalText(shown));
  return 0;
}
