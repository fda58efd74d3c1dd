#include "base/exclude_file_text.h"

namespace Tallyroot {
namespace {

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == 0xFEFF;
}

bool isHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

bool ExcludeFileText::refuse() {
  refused_ = true;
  return false;
}

bool ExcludeFileText::take(std::string_view bytes) {
  if (refused_) return false;
  for (const char byte : bytes) {
    if (!takeByte(static_cast<unsigned char>(byte))) return refuse();
  }
  return true;
}

bool ExcludeFileText::takeByte(unsigned char byte) {
  switch (encoding_) {
    case Encoding::kUtf8:
      return takeUtf8(byte);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return takeUtf16(byte);
    case Encoding::kUnknown:
      break;
  }
  // The byte-order mark, if any, tells the encoding; it is no part of the text. Without one
  // the text is UTF-8, and the bytes held back so far are its first.
  start_[startCount_++] = byte;
  const bool utf16Le = start_[0] == 0xFF && (startCount_ < 2 || start_[1] == 0xFE);
  const bool utf16Be = start_[0] == 0xFE && (startCount_ < 2 || start_[1] == 0xFF);
  const bool utf8 = start_[0] == 0xEF && (startCount_ < 2 || start_[1] == 0xBB) &&
                    (startCount_ < 3 || start_[2] == 0xBF);
  if (utf16Le || utf16Be) {
    if (startCount_ < 2) return true;
    encoding_ = utf16Le ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    startCount_ = 0;
    return true;
  }
  if (utf8) {
    if (startCount_ < 3) return true;
    encoding_ = Encoding::kUtf8;
    startCount_ = 0;
    return true;
  }
  encoding_ = Encoding::kUtf8;
  const std::size_t count = startCount_;
  startCount_ = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (!takeUtf8(start_[k])) return false;
  }
  return true;
}

bool ExcludeFileText::takeUtf8(unsigned char byte) {
  if (utf8Left_ == 0) {
    if (byte < 0x80) return takeCodePoint(byte);
    // Leads of two, three and four bytes; C0 and C1 could only start overlong forms, F5 and
    // up code points beyond U+10FFFF, and 80 to BF continue a sequence.
    if (byte >= 0xC2 && byte <= 0xDF) {
      utf8Left_ = 1;
      utf8Value_ = byte & 0x1F;
      utf8Least_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      utf8Left_ = 2;
      utf8Value_ = byte & 0x0F;
      utf8Least_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      utf8Left_ = 3;
      utf8Value_ = byte & 0x07;
      utf8Least_ = 0x10000;
    } else {
      return false;
    }
    return true;
  }
  if ((byte & 0xC0) != 0x80) return false;
  utf8Value_ = utf8Value_ << 6 | (byte & 0x3F);
  if (--utf8Left_ != 0) return true;
  // Overlong forms, surrogates and values beyond Unicode are no UTF-8.
  if (utf8Value_ < utf8Least_ || isHighSurrogate(utf8Value_) || isLowSurrogate(utf8Value_) ||
      utf8Value_ > 0x10FFFF)
    return false;
  return takeCodePoint(utf8Value_);
}

bool ExcludeFileText::takeUtf16(unsigned char byte) {
  if (!hasFirstByte_) {
    firstByte_ = byte;
    hasFirstByte_ = true;
    return true;
  }
  hasFirstByte_ = false;
  const auto unit = static_cast<char16_t>(encoding_ == Encoding::kUtf16Le ? firstByte_ | byte << 8
                                                                          : firstByte_ << 8 | byte);
  if (highSurrogate_ != 0) {
    if (!isLowSurrogate(unit)) return false;
    takeUnit(highSurrogate_);
    takeUnit(unit);
    highSurrogate_ = 0;
    return true;
  }
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return true;
  }
  if (isLowSurrogate(unit)) return false;
  return takeCodePoint(unit);
}

bool ExcludeFileText::takeCodePoint(char32_t c) {
  // A NUL is no text: most likely a file in another encoding, UTF-16 without its mark.
  if (c == 0) return false;
  if (c >= 0x10000) {
    takeUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    takeUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    takeUnit(static_cast<char16_t>(c));
  }
  return true;
}

void ExcludeFileText::takeUnit(char16_t unit) {
  if (unit == u'\n') {
    endLine();
    return;
  }
  switch (lineState_) {
    case LineState::kLeadingBlanks:
      if (isBlank(unit)) return;
      if (unit == u'#') {
        lineState_ = LineState::kComment;
        return;
      }
      lineState_ = LineState::kPattern;
      line_.push_back(unit);
      return;
    case LineState::kComment:
      return;
    case LineState::kPattern:
      line_.push_back(unit);
      return;
  }
}

void ExcludeFileText::endLine() {
  if (lineState_ == LineState::kPattern) {
    std::size_t end = line_.size();
    while (end > 0 && isBlank(line_[end - 1])) --end;
    line_.resize(end);
    // Not empty: a pattern line starts with a character that is no blank.
    sink_(line_);
  }
  line_.clear();
  lineState_ = LineState::kLeadingBlanks;
}

bool ExcludeFileText::finish() {
  if (refused_) return false;
  if (encoding_ == Encoding::kUnknown && startCount_ != 0) {
    // Fewer bytes than a byte-order mark would have: UTF-8 text.
    encoding_ = Encoding::kUtf8;
    const std::size_t count = startCount_;
    startCount_ = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (!takeUtf8(start_[k])) return refuse();
    }
  }
  if (utf8Left_ != 0 || hasFirstByte_ || highSurrogate_ != 0) return refuse();
  endLine();
  return true;
}

}  // namespace Tallyroot
