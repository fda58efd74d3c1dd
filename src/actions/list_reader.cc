#include "actions/list_reader.h"

#include <bit>
#include <cstring>

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are read in place");

namespace {

constexpr std::size_t kWindowUnits = 4 * kMaxListLineUnits;
constexpr char16_t kByteOrderMark = 0xFEFF;

}  // namespace

ListReader::ListReader(platform::File* file) : file_(file), window_(kWindowUnits) {}

ListReader::Status ListReader::refuse(platform::ErrorCode error) {
  error_ = error;
  looked_ = true;
  lastStatus_ = Status::kInvalid;
  return lastStatus_;
}

bool ListReader::fill() {
  if (readFailed_) return false;
  // Move what is left of the window to its start, then read behind it.
  if (start_ > 0) {
    std::memmove(window_.data(), window_.data() + start_, (unitsEnd_ - start_) * sizeof(char16_t));
    unitsEnd_ -= start_;
    start_ = 0;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(window_.data() + unitsEnd_);
  std::size_t room = (window_.size() - unitsEnd_) * sizeof(char16_t);
  std::size_t offset = 0;
  if (hasOddByte_) {
    bytes[0] = oddByte_;
    offset = 1;
    hasOddByte_ = false;
  }
  std::uint32_t got = 0;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->read(bytes + offset, static_cast<std::uint32_t>(room - offset), got, error)) {
    error_ = error;
    readFailed_ = true;
    return false;
  }
  if (got == 0) endOfFile_ = true;
  const std::size_t total = offset + got;
  unitsEnd_ += total / 2;
  if (total % 2 != 0) {
    oddByte_ = bytes[total - 1];
    hasOddByte_ = true;
  }
  return true;
}

bool ListReader::parseLine(std::size_t lineEnd) {
  // index digits, '*', relative path, '|', rest, CR LF
  const char16_t* line = window_.data() + start_;
  const std::size_t length = lineEnd - start_ + 1;
  std::size_t i = 0;
  std::uint64_t index = 0;
  while (i < length && line[i] >= u'0' && line[i] <= u'9') {
    index = index * 10 + (line[i] - u'0');
    if (index > 0xFFFFFFFFu) return false;
    ++i;
  }
  if (i == 0 || i >= length || line[i] != u'*') return false;
  starPosition_ = i;
  const std::size_t bar = std::u16string_view(line, length).find(u'|', i + 1);
  if (bar == std::u16string_view::npos || bar == i + 1) return false;
  if (length < 2 || line[length - 2] != u'\r') return false;
  keyLength_ = bar;
  lineLength_ = length;
  pathIndex_ = static_cast<std::uint32_t>(index);
  return true;
}

ListReader::Status ListReader::look() {
  if (looked_) return lastStatus_;
  for (;;) {
    if (atStart_ && unitsEnd_ - start_ >= 1) {
      atStart_ = false;
      // A byte-order mark is not ours, but it is harmless: skip it.
      if (window_[start_] == kByteOrderMark) ++start_;
    }
    const std::u16string_view available(window_.data() + start_, unitsEnd_ - start_);
    const std::size_t lineFeed = available.find(u'\n');
    if (lineFeed != std::u16string_view::npos) {
      if (lineFeed + 1 > kMaxListLineUnits) return refuse(platform::kErrorInvalidData);
      if (!parseLine(start_ + lineFeed)) return refuse(platform::kErrorInvalidData);
      looked_ = true;
      lastStatus_ = Status::kLine;
      return lastStatus_;
    }
    if (available.size() >= kMaxListLineUnits) return refuse(platform::kErrorInvalidData);
    if (endOfFile_) {
      // Text after the last line end, or half a code unit, is not a list of ours.
      if (!available.empty() || hasOddByte_) return refuse(platform::kErrorInvalidData);
      looked_ = true;
      lastStatus_ = Status::kEnd;
      return lastStatus_;
    }
    if (!fill()) return refuse(error_);
  }
}

bool ListReader::findAhead(const std::function<Ahead(std::u16string_view key)>& visit) {
  if (!looked_ || lastStatus_ != Status::kLine) return false;
  std::size_t at = start_ + lineLength_;
  for (;;) {
    const std::u16string_view available(window_.data() + at, unitsEnd_ - at);
    const std::size_t lineFeed = available.find(u'\n');
    if (lineFeed == std::u16string_view::npos) {
      // Read on behind what the window holds; the current line moves to the window's start.
      if (endOfFile_ || (start_ == 0 && unitsEnd_ == window_.size())) return false;
      const std::size_t moved = start_;
      if (!fill()) return false;
      at -= moved;
      continue;
    }
    const std::u16string_view line = available.substr(0, lineFeed + 1);
    const std::size_t bar = line.find(u'|');
    if (bar == std::u16string_view::npos) return false;
    switch (visit(line.substr(0, bar))) {
      case Ahead::kFound:
        return true;
      case Ahead::kStop:
        return false;
      case Ahead::kGoOn:
        break;
    }
    at += lineFeed + 1;
  }
}

void ListReader::keysAhead(std::vector<std::u16string_view>& keys) {
  keys.clear();
  if (looked_ && lastStatus_ == Status::kInvalid) return;
  // Top up a window that is more than half used; the current line stays what it was.
  if (!endOfFile_ && !readFailed_ && unitsEnd_ - start_ < window_.size() / 2) fill();
  std::size_t position = start_;
  if (atStart_ && position < unitsEnd_ && window_[position] == kByteOrderMark) ++position;
  const std::u16string_view available(window_.data(), unitsEnd_);
  while (position < unitsEnd_) {
    const std::size_t lineFeed = available.find(u'\n', position);
    if (lineFeed == std::u16string_view::npos) break;
    const std::size_t bar = available.find(u'|', position);
    // A line without a key is not ours: the look that reaches it refuses the list.
    if (bar == std::u16string_view::npos || bar > lineFeed) break;
    keys.push_back(available.substr(position, bar - position));
    position = lineFeed + 1;
  }
}

void ListReader::consume() {
  if (!looked_ || lastStatus_ != Status::kLine) return;
  start_ += lineLength_;
  looked_ = false;
}

}  // namespace Tallyroot
