// The program's own formatter for its UTF-16 format strings. It understands exactly the
// conversions the program's formats use: "%s" (text), "%i" (32-bit signed), "%x" and "%08x"
// (32-bit unsigned, lowercase hexadecimal), "%I64i" (64-bit signed), "%I64x" (64-bit
// unsigned, lowercase hexadecimal) and "%%". Arguments are typed, so a text argument is
// always copied as data: a '%' inside a path is never read as a conversion.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Tallyroot {

// A file or folder name (or path) for "%s": shown by the one rule for names in output (see
// shown_name.h), so that no name can put a line break or another control character into it.
struct ShownName {
  std::u16string_view text;
};

class FormatArg {
 public:
  enum class Kind { kText, kName, kInt32, kUInt32, kInt64, kUInt64 };

  FormatArg(std::u16string_view text) : kind_(Kind::kText), text_(text) {}
  FormatArg(const std::u16string& text) : kind_(Kind::kText), text_(text) {}
  FormatArg(const char16_t* text) : kind_(Kind::kText), text_(text) {}
  FormatArg(ShownName name) : kind_(Kind::kName), text_(name.text) {}
  FormatArg(std::int32_t value)
      : kind_(Kind::kInt32), integer_(static_cast<std::uint32_t>(value)) {}
  FormatArg(std::uint32_t value) : kind_(Kind::kUInt32), integer_(value) {}
  FormatArg(std::int64_t value)
      : kind_(Kind::kInt64), integer_(static_cast<std::uint64_t>(value)) {}
  FormatArg(std::uint64_t value) : kind_(Kind::kUInt64), integer_(value) {}

  Kind kind() const { return kind_; }
  std::u16string_view text() const { return text_; }
  std::uint64_t bits() const { return integer_; }

 private:
  Kind kind_;
  std::u16string_view text_;
  std::uint64_t integer_ = 0;
};

using FormatArgs = std::initializer_list<FormatArg>;

// Appends the formatted text to `out`. Returns false (and appends nothing) when the format
// names a conversion it does not know or the arguments do not match it.
bool appendFormatted(std::u16string& out, std::u16string_view format, FormatArgs args);

// Replaces the contents of `buffer` by the formatted text; returns its length in code units,
// or -1 when the text cannot be formatted (the buffer is then empty).
std::int32_t formatInto(std::u16string& buffer, std::u16string_view format, FormatArgs args);

}  // namespace Tallyroot
