/*
 * Asks the system on Windows for an error's text, whether standard output is a console, and a
 * printable form of a name. A name with an unpaired surrogate gets U+FFFD in its text and,
 * besides, a raw hexadecimal form of every unit.
 */
#include <windows.h>

#include "platform/system_words.h"
#include "platform/win32/wide_text.h"

namespace Tallyroot::platform {

std::u16string errorText(ErrorCode code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  // The system allocates the buffer; it is freed with LocalFree whether or not any text came back.
  if (length != 0 && buffer != nullptr) text.assign(fromWide(buffer, length));
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's text ends with a line end (and sometimes a blank): the message adds its own.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  if (!text.empty()) return text;
  return errorCodeText(code);
}

bool standardOutputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

ExactName exactName(std::u16string_view name) {
  ExactName exact;
  bool valid = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    // A high surrogate followed by a low one is kept as a pair; any other surrogate unit is
    // unpaired.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      exact.text.push_back(unit);
      exact.text.push_back(name[++i]);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      valid = false;
      exact.text.push_back(u'\uFFFD');
    } else {
      exact.text.push_back(unit);
    }
  }
  if (!valid) {
    // Four lowercase hex digits per UTF-16 unit, high nibble first: the unit 0xD800 gives d800.
    constexpr char kDigits[] = "0123456789abcdef";
    for (const char16_t unit : name) {
      for (int shift = 12; shift >= 0; shift -= 4)
        exact.raw.push_back(kDigits[(unit >> shift) & 15]);
    }
  }
  return exact;
}

}  // namespace Tallyroot::platform
