// The text of an exclude file (-excludefrom), decoded as it is read, in pieces of any size:
// one pattern a line; blank lines and lines whose first non-blank character is '#' are
// skipped, and blanks around a pattern are dropped. Memory stays that of the line being read,
// whatever the file's size; comment lines and the blanks before a pattern are not kept.
//
// The encodings that editors and shells write: UTF-8 with or without a byte-order mark, and
// UTF-16 little- or big-endian with a byte-order mark (what Windows PowerShell's '>' writes).
// A file that is none of these (bytes that are no UTF-8, a NUL character, half a UTF-16 unit
// or an unpaired surrogate at the end) is refused: its patterns would match nothing the user
// meant, and an exclude file that leaves nothing out must not pass for one that was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Tallyroot {

class ExcludeFileText {
 public:
  using PatternSink = std::function<void(std::u16string_view pattern)>;

  explicit ExcludeFileText(PatternSink sink) : sink_(std::move(sink)) {}

  // Takes the next bytes of the file and gives every pattern whose line they complete to the
  // sink. False, now and for every later call, once the file turned out not to be text of an
  // accepted encoding.
  bool take(std::string_view bytes);
  // Takes the end of the file: the last line, which needs no line end. False when the file
  // is refused or ends inside a character.
  bool finish();

 private:
  enum class Encoding { kUnknown, kUtf8, kUtf16Le, kUtf16Be };

  bool takeByte(unsigned char byte);
  bool takeUtf8(unsigned char byte);
  bool takeUtf16(unsigned char byte);
  bool takeCodePoint(char32_t c);
  void takeUnit(char16_t unit);
  void endLine();
  bool refuse();

  PatternSink sink_;
  Encoding encoding_ = Encoding::kUnknown;
  bool refused_ = false;
  // The first bytes, until they tell the encoding.
  unsigned char start_[3] = {};
  std::size_t startCount_ = 0;
  // UTF-8: the code point being put together.
  char32_t utf8Value_ = 0;
  char32_t utf8Least_ = 0;  // the least code point that needs the sequence's length
  int utf8Left_ = 0;        // continuation bytes still to come
  // UTF-16: the first byte of a unit, and a high surrogate waiting for its low half.
  unsigned char firstByte_ = 0;
  bool hasFirstByte_ = false;
  char16_t highSurrogate_ = 0;
  // The line: before its first non-blank character, in a comment, or in a pattern.
  enum class LineState { kLeadingBlanks, kComment, kPattern };
  LineState lineState_ = LineState::kLeadingBlanks;
  std::u16string line_;
};

}  // namespace Tallyroot
