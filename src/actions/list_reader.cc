#include "actions/list_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/interruption.h"

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are read in place");

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

}  // namespace

ListReader::ListReader(platform::File* file)
    : file_(file), window_(kWindowUnits), positional_(file->isOpen() && file->isRegularFile()) {}

ListReader::Status ListReader::refuse(platform::ErrorCode error) {
  error_ = error;
  if (error == platform::kErrorInvalidData)
    refusedLine_ = outOfOrderLine_ != 0 ? outOfOrderLine_ : lineNumber_;
  looked_ = true;
  lastStatus_ = Status::kInvalid;
  return lastStatus_;
}

bool ListReader::fill() {
  if (readFailed_) return false;
  // A long stretch of stored lines (all of them missing, say) is read at the pace of the
  // window: an interruption ends it there as well.
  if (platform::interruptionRequested()) {
    error_ = platform::kErrorOperationAborted;
    readFailed_ = true;
    return false;
  }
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
  const auto size = static_cast<std::uint32_t>(room - offset);
  const bool read = positional_ ? file_->readAt(bytes + offset, size, fileOffset_, got, error)
                                : file_->read(bytes + offset, size, got, error);
  if (!read) {
    error_ = error;
    readFailed_ = true;
    return false;
  }
  if (got == 0) endOfFile_ = true;
  bytesRead_ += got;
  fileOffset_ += got;
  const std::size_t total = offset + got;
  unitsEnd_ += total / 2;
  if (total % 2 != 0) {
    oddByte_ = bytes[total - 1];
    hasOddByte_ = true;
  }
  return true;
}

bool ListReader::parseLine(std::u16string_view line, LineParts& parts) {
  // index digits, '*', relative path, '|', rest, CR LF
  const std::size_t length = line.size();
  if (length > kMaxListLineUnits) return false;
  std::size_t i = 0;
  std::uint64_t index = 0;
  while (i < length && line[i] >= u'0' && line[i] <= u'9') {
    index = index * 10 + (line[i] - u'0');
    if (index > 0xFFFFFFFFu) return false;
    ++i;
  }
  if (i == 0 || i >= length || line[i] != u'*') return false;
  const std::size_t bar = line.find(u'|', i + 1);
  if (bar == std::u16string_view::npos || bar == i + 1) return false;
  if (length < 2 || line[length - 2] != u'\r') return false;
  parts.length = length;
  parts.star = i;
  parts.bar = bar;
  parts.index = static_cast<std::uint32_t>(index);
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
      if (!parseLine(available.substr(0, lineFeed + 1), current_)) {
        return refuse(platform::kErrorInvalidData);
      }
      if (!nextLineInOrder()) {
        outOfOrderLine_ = lineNumber_ + 1;
        return refuse(platform::kErrorInvalidData);
      }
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

bool ListReader::nextLineInOrder() {
  // The next line must be in the window with the current one; reading on to it keeps the
  // current line where it is. What keeps it from being looked at here (the end of the list,
  // a line too long or not ours, a failed read) is left for the look that reaches it.
  for (;;) {
    const std::size_t nextStart = start_ + current_.length;
    const std::u16string_view after(window_.data() + nextStart, unitsEnd_ - nextStart);
    const std::size_t lineFeed = after.find(u'\n');
    if (lineFeed != std::u16string_view::npos) {
      LineParts next;
      if (!parseLine(after.substr(0, lineFeed + 1), next)) return true;
      const ListKey nextKey{next.index, after.substr(next.star + 1, next.bar - next.star - 1)};
      return compareKeys(parsedKey(), nextKey) == KeyOrder::kCurrentFirst;
    }
    if (after.size() >= kMaxListLineUnits || endOfFile_ || !fill()) return true;
  }
}

void ListReader::keysAhead(std::vector<ListKey>& keys) {
  keys.clear();
  if (looked_ && lastStatus_ == Status::kInvalid) return;
  // Read until the reach lies in the window or the list ends; fill() keeps the current line
  // current, and a failed read is left for the next look to report.
  while (unitsEnd_ - start_ < kAheadUnits && !endOfFile_ && fill()) {
  }
  const std::size_t reachEnd = std::min(unitsEnd_, start_ + kAheadUnits);
  std::size_t position = start_;
  if (atStart_ && position < reachEnd && window_[position] == kByteOrderMark) ++position;
  LineParts parts;
  while (position < reachEnd) {
    const std::u16string_view rest(window_.data() + position, reachEnd - position);
    const std::size_t lineFeed = rest.find(u'\n');
    if (lineFeed == std::u16string_view::npos) break;
    if (!parseLine(rest.substr(0, lineFeed + 1), parts)) break;
    const ListKey key{parts.index, rest.substr(parts.star + 1, parts.bar - parts.star - 1)};
    // A key out of order makes the look at the line before it refuse the list: the keys stop
    // before that line. (A current line was looked at, so its own next line is in order.)
    if (!keys.empty() && compareKeys(keys.back(), key) != KeyOrder::kCurrentFirst) {
      keys.pop_back();
      break;
    }
    keys.push_back(key);
    position += parts.length;
  }
}

void ListReader::consume() {
  if (!looked_ || lastStatus_ != Status::kLine) return;
  start_ += current_.length;
  ++lineNumber_;
  looked_ = false;
}

}  // namespace Tallyroot
