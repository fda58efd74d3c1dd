// The formatter sees texts from outside (paths, list lines) as arguments and, through the
// message catalogue, formats that translators write. This target formats fuzz formats with up
// to four typed arguments and compares the result with the C library's formatting of the same
// conversions: the text is the same, or the format is refused and nothing is appended.
//
// Input: one byte with the number of arguments (0 to 4) in its low bits, then per argument
// one byte of kind (text, int32, uint32, int64, uint64) and its value (eight bytes, or a text
// ended by a zero unit), then the format as UTF-16 code units.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/format.h"
#include "fuzz_input.h"

namespace Tallyroot::fuzz {
namespace {

struct Argument {
  FormatArg::Kind kind;
  std::u16string text;
  std::uint64_t bits = 0;

  FormatArg toFormatArg() const {
    switch (kind) {
      case FormatArg::Kind::kText:
        return FormatArg(std::u16string_view(text));
      case FormatArg::Kind::kName:
        return FormatArg(ShownName{text});
      case FormatArg::Kind::kInt32:
        return FormatArg(static_cast<std::int32_t>(bits));
      case FormatArg::Kind::kUInt32:
        return FormatArg(static_cast<std::uint32_t>(bits));
      case FormatArg::Kind::kInt64:
        return FormatArg(static_cast<std::int64_t>(bits));
      case FormatArg::Kind::kUInt64:
        break;
    }
    return FormatArg(bits);
  }
};

Argument takeArgument(FuzzInput& input) {
  Argument argument;
  // Names shown with their control characters replaced are the formatter's business only in
  // how a name is shown, which has tests of its own; here the conversions are fuzzed.
  static constexpr FormatArg::Kind kKinds[] = {FormatArg::Kind::kText, FormatArg::Kind::kInt32,
                                               FormatArg::Kind::kUInt32, FormatArg::Kind::kInt64,
                                               FormatArg::Kind::kUInt64};
  argument.kind = kKinds[input.takeByte() % 5];
  if (argument.kind == FormatArg::Kind::kText) {
    argument.text = input.takeText(0);
  } else {
    for (int i = 0; i < 8; ++i) argument.bits = argument.bits << 8 | input.takeByte();
  }
  return argument;
}

void appendAscii(std::u16string& out, const char* text) {
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
}

// The expected text: each conversion the formatter documents, done by snprintf. False when
// the format must be refused.
bool expectedText(std::u16string_view format, const std::vector<Argument>& arguments,
                  std::u16string& out) {
  std::size_t next = 0;
  char number[32];
  const auto is32 = [](FormatArg::Kind kind) {
    return kind == FormatArg::Kind::kInt32 || kind == FormatArg::Kind::kUInt32;
  };
  const auto is64 = [](FormatArg::Kind kind) {
    return kind == FormatArg::Kind::kInt64 || kind == FormatArg::Kind::kUInt64;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out.push_back(format[i]);
      continue;
    }
    const std::u16string_view rest = format.substr(i + 1);
    if (rest.starts_with(u"%")) {
      out.push_back(u'%');
      ++i;
      continue;
    }
    if (next == arguments.size()) return false;
    const Argument& argument = arguments[next++];
    const auto low32 = static_cast<std::uint32_t>(argument.bits);
    if (rest.starts_with(u"s") && argument.kind == FormatArg::Kind::kText) {
      out.append(argument.text);
      i += 1;
    } else if (rest.starts_with(u"i") && is32(argument.kind)) {
      std::snprintf(number, sizeof number, "%" PRId32, static_cast<std::int32_t>(low32));
      appendAscii(out, number);
      i += 1;
    } else if (rest.starts_with(u"x") && is32(argument.kind)) {
      std::snprintf(number, sizeof number, "%" PRIx32, low32);
      appendAscii(out, number);
      i += 1;
    } else if (rest.starts_with(u"08x") && is32(argument.kind)) {
      std::snprintf(number, sizeof number, "%08" PRIx32, low32);
      appendAscii(out, number);
      i += 3;
    } else if (rest.starts_with(u"I64i") && is64(argument.kind)) {
      std::snprintf(number, sizeof number, "%" PRId64, static_cast<std::int64_t>(argument.bits));
      appendAscii(out, number);
      i += 4;
    } else if (rest.starts_with(u"I64x") && is64(argument.kind)) {
      std::snprintf(number, sizeof number, "%" PRIx64, argument.bits);
      appendAscii(out, number);
      i += 4;
    } else {
      return false;
    }
  }
  return next == arguments.size();
}

bool format(std::u16string& out, std::u16string_view text, const std::vector<Argument>& a) {
  switch (a.size()) {
    case 0:
      return appendFormatted(out, text, {});
    case 1:
      return appendFormatted(out, text, {a[0].toFormatArg()});
    case 2:
      return appendFormatted(out, text, {a[0].toFormatArg(), a[1].toFormatArg()});
    case 3:
      return appendFormatted(out, text,
                             {a[0].toFormatArg(), a[1].toFormatArg(), a[2].toFormatArg()});
    default:
      return appendFormatted(
          out, text,
          {a[0].toFormatArg(), a[1].toFormatArg(), a[2].toFormatArg(), a[3].toFormatArg()});
  }
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  fuzz::FuzzInput input(data, size);
  const int count = input.takeByte() % 5;
  std::vector<fuzz::Argument> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(fuzz::takeArgument(input));
  const std::u16string formatText = input.takeRest();

  // Text already in the buffer stays as it is, whatever happens to the format.
  const std::u16string before = u"before|";
  std::u16string out = before;
  const bool formatted = fuzz::format(out, formatText, arguments);
  std::u16string expected = before;
  const bool valid = fuzz::expectedText(formatText, arguments, expected);
  FUZZ_CHECK(formatted == valid);
  FUZZ_CHECK(out == (valid ? expected : before));
  return 0;
}
