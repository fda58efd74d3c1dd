/*
 * Walks the format once, copying plain units and taking the next typed argument for each
 * conversion, in order. Digits are built least significant first in a small local buffer and
 * pushed out in reverse. Any mismatch rolls `out` back to the length it had on entry.
 */
#include "base/format.h"

#include "base/shown_name.h"

namespace Tallyroot {
namespace {

void appendDecimal(std::u16string& out, std::uint64_t magnitude, bool negative) {
  // 24 units hold the 20 digits of the largest 64-bit magnitude with room to spare.
  char16_t digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out.push_back(u'-');
  while (count > 0) out.push_back(digits[--count]);
}

void appendSigned(std::u16string& out, std::int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also gives the magnitude of the most negative value
  // (9223372036854775808), where negating the signed value would overflow.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  appendDecimal(out, magnitude, negative);
}

void appendHex(std::u16string& out, std::uint64_t value, int minimumDigits) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  char16_t digits[16];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  // Zeros go in front only up to minimumDigits: 0xab with 8 gives 000000ab; a longer value is
  // never cut.
  for (int pad = count; pad < minimumDigits; ++pad) out.push_back(u'0');
  while (count > 0) out.push_back(digits[--count]);
}

bool isInteger32(FormatArg::Kind kind) {
  return kind == FormatArg::Kind::kInt32 || kind == FormatArg::Kind::kUInt32;
}

bool isInteger64(FormatArg::Kind kind) {
  return kind == FormatArg::Kind::kInt64 || kind == FormatArg::Kind::kUInt64;
}

}  // namespace

bool appendFormatted(std::u16string& out, std::u16string_view format, FormatArgs args) {
  const std::size_t start = out.size();
  auto next = args.begin();
  // Truncating to `start` leaves whatever `out` held before the call untouched.
  auto fail = [&] {
    out.resize(start);
    return false;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    const std::u16string_view rest = format.substr(i + 1);
    // "%%" takes no argument.
    if (rest.starts_with(u"%")) {
      out.push_back(u'%');
      i += 1;
      continue;
    }
    if (next == args.end()) return fail();
    const FormatArg& arg = *next++;
    if (rest.starts_with(u"s")) {
      if (arg.kind() == FormatArg::Kind::kName) {
        appendShownName(out, arg.text());
      } else if (arg.kind() == FormatArg::Kind::kText) {
        out.append(arg.text());
      } else {
        return fail();
      }
      i += 1;
    } else if (rest.starts_with(u"i")) {
      if (!isInteger32(arg.kind())) return fail();
      // The low 32 bits are read as signed whichever integer kind was given: an unsigned
      // 4294967295 prints as -1.
      appendSigned(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.bits())));
      i += 1;
    } else if (rest.starts_with(u"x")) {
      if (!isInteger32(arg.kind())) return fail();
      appendHex(out, static_cast<std::uint32_t>(arg.bits()), 1);
      i += 1;
    } else if (rest.starts_with(u"08x")) {
      if (!isInteger32(arg.kind())) return fail();
      appendHex(out, static_cast<std::uint32_t>(arg.bits()), 8);
      i += 3;
    } else if (rest.starts_with(u"I64i")) {
      if (!isInteger64(arg.kind())) return fail();
      appendSigned(out, static_cast<std::int64_t>(arg.bits()));
      i += 4;
    } else if (rest.starts_with(u"I64x")) {
      if (!isInteger64(arg.kind())) return fail();
      appendHex(out, arg.bits(), 1);
      i += 4;
    } else {
      return fail();
    }
  }
  // Arguments left over fail as well, so their number must match the conversions exactly.
  if (next != args.end()) return fail();
  return true;
}

std::int32_t formatInto(std::u16string& buffer, std::u16string_view format, FormatArgs args) {
  buffer.clear();
  if (!appendFormatted(buffer, format, args)) return -1;
  return static_cast<std::int32_t>(buffer.size());
}

}  // namespace Tallyroot
