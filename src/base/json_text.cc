/*
 * Writes JSON members into a UTF-16 buffer as escaped ASCII text. Each member goes through
 * appendKey, which adds the separating comma itself, so a caller opens the object with '{' and
 * then appends members in order. Names, numbers and plain text each have their own writer.
 */
#include "base/json_text.h"

#include "platform/system_words.h"

namespace Tallyroot {
namespace {

void appendKey(std::u16string& out, std::u16string_view key) {
  // A comma goes in only when something other than the object's opening brace came before. For "{"
  // nothing is added; for {"a":1 a comma is added. An empty buffer also gets none.
  if (!out.empty() && out.back() != u'{') out.push_back(u',');
  appendJsonString(out, key);
  out.push_back(u':');
}

}  // namespace

void appendJsonString(std::u16string& out, std::u16string_view text) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  out.push_back(u'"');
  for (const char16_t c : text) {
    switch (c) {
      case u'"':
        out.append(u"\\\"");
        break;
      case u'\\':
        out.append(u"\\\\");
        break;
      case u'\n':
        out.append(u"\\n");
        break;
      case u'\r':
        out.append(u"\\r");
        break;
      case u'\t':
        out.append(u"\\t");
        break;
      default:
        // Only printable ASCII is copied as it is. DEL, other control characters and every unit
        // above 0x7E become escapes.
        if (c >= 0x20 && c < 0x7F) {
          out.push_back(c);
        } else {
          out.append(u"\\u");
          for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 15]);
        }
        break;
    }
  }
  out.push_back(u'"');
}

void appendJsonName(std::u16string& out, std::u16string_view key, std::u16string_view name) {
  const platform::ExactName exact = platform::exactName(name);
  appendKey(out, key);
  appendJsonString(out, exact.text);
  if (exact.raw.empty()) return;
  std::u16string rawKey(key);
  rawKey.append(u"_raw");
  appendKey(out, rawKey);
  out.push_back(u'"');
  // The raw digits are narrow characters, widened one by one into the quoted value without
  // escaping.
  for (const char digit : exact.raw) out.push_back(static_cast<char16_t>(digit));
  out.push_back(u'"');
}

void appendJsonNumber(std::u16string& out, std::u16string_view key, std::uint64_t value) {
  appendKey(out, key);
  char16_t digits[24];
  int count = 0;
  // The do-while writes "0" for zero. The 24 places are more than the 20 digits of the largest
  // uint64_t.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

void appendJsonText(std::u16string& out, std::u16string_view key, std::u16string_view text) {
  appendKey(out, key);
  appendJsonString(out, text);
}

}  // namespace Tallyroot
