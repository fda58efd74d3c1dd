#include "actions/list_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/interruption.h"

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are read in place");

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
  const std::size_t room = (window_.size() - unitsEnd_) * sizeof(char16_t);
  const std::size_t offset = carry_.putBack(bytes);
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
  unitsEnd_ += carry_.takeUnits(bytes, offset + got);
  return true;
}

ListReader::Status ListReader::acceptLine(const ListLineParts& parts) {
  current_ = parts;
  if (!nextLineInOrder()) {
    outOfOrderLine_ = lineNumber_ + 1;
    return refuse(platform::kErrorInvalidData);
  }
  looked_ = true;
  lastStatus_ = Status::kLine;
  return lastStatus_;
}

ListReader::Status ListReader::look() {
  if (looked_) return lastStatus_;
  // The order check of the line before took this line apart already.
  if (nextParsed_) {
    nextParsed_ = false;
    return acceptLine(nextParts_);
  }
  for (;;) {
    ListLineScan scan({window_.data() + start_, unitsEnd_ - start_}, atStart_);
    const ListLineScan::Step step = scan.next();
    // The scan passed a byte-order mark at the start of the list, once any of it was read.
    if (unitsEnd_ > start_) atStart_ = false;
    start_ += scan.lineStart();
    switch (step) {
      case ListLineScan::Step::kLine:
        return acceptLine(scan.parts());
      case ListLineScan::Step::kNotOurs:
      case ListLineScan::Step::kTooLong:
        return refuse(platform::kErrorInvalidData);
      case ListLineScan::Step::kIncomplete:
        break;
    }
    if (endOfFile_) {
      // Text after the last line end, or half a code unit, is not a list of ours.
      if (unitsEnd_ > start_ || carry_.waiting()) return refuse(platform::kErrorInvalidData);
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
    ListLineScan scan({window_.data() + nextStart, unitsEnd_ - nextStart}, false);
    switch (scan.next()) {
      case ListLineScan::Step::kLine:
        if (compareKeys(parsedKey(), scan.key()) != KeyOrder::kCurrentFirst) return false;
        // Kept for the look after the current line is consumed: the line starts where the
        // current one ends, and the window keeps it there however it moves.
        nextParts_ = scan.parts();
        nextParsed_ = true;
        return true;
      case ListLineScan::Step::kNotOurs:
      case ListLineScan::Step::kTooLong:
        return true;
      case ListLineScan::Step::kIncomplete:
        if (endOfFile_ || !fill()) return true;
        break;
    }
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
  ListLineScan scan({window_.data() + start_, reachEnd - start_}, atStart_);
  while (scan.next() == ListLineScan::Step::kLine) {
    const ListKey key = scan.key();
    // A key out of order makes the look at the line before it refuse the list: the keys stop
    // before that line. (A current line was looked at, so its own next line is in order.)
    if (!keys.empty() && compareKeys(keys.back(), key) != KeyOrder::kCurrentFirst) {
      keys.pop_back();
      break;
    }
    keys.push_back(key);
  }
}

void ListReader::consume() {
  if (!looked_ || lastStatus_ != Status::kLine) return;
  start_ += current_.length;
  ++lineNumber_;
  looked_ = false;
}

}  // namespace Tallyroot
