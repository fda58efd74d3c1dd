// The messages of the Windows build: the program's own string tables, in the language that the
// system's resource loader picks for the user (German, English, French or Italian).
#include <windows.h>

#include <cstdint>

#include "platform/messages.h"

namespace Tallyroot::platform {
namespace {

// RT_STRING in its wide form, whatever the UNICODE setting of the headers.
const LPCWSTR kStringTableType = MAKEINTRESOURCEW(6);

}  // namespace

std::u16string_view findMessage(int id) {
  if (id < 0) return {};
  // A string table block holds 16 entries: block id / 16 + 1, entry id % 16.
  const HMODULE program = ::GetModuleHandleW(nullptr);
  const HRSRC block = ::FindResourceW(program, MAKEINTRESOURCEW(id / 16 + 1), kStringTableType);
  if (block == nullptr) return {};
  const HGLOBAL loaded = ::LoadResource(program, block);
  if (loaded == nullptr) return {};
  const auto* entry = static_cast<const char16_t*>(::LockResource(loaded));
  if (entry == nullptr) return {};
  // Each entry is a count of UTF-16 code units followed by that many units.
  for (int skipped = 0; skipped < id % 16; ++skipped) entry += 1 + entry[0];
  std::uint16_t count = entry[0];
  const char16_t* text = entry + 1;
  // The texts are stored with their terminating null character, which the count includes;
  // the view ends before it.
  if (count > 0 && text[count - 1] == 0) --count;
  return std::u16string_view(text, count);
}

}  // namespace Tallyroot::platform
