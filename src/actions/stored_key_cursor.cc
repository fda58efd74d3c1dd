#include "actions/stored_key_cursor.h"

#include <algorithm>

#include "actions/list_reader.h"
#include "base/element_record.h"

namespace Tallyroot {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
// Bytes of the list read at a time.
constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

StoredKeyCursor::StoredKeyCursor(platform::File* file)
    : file_(file), usable_(file->isOpen() && file->isRegularFile()) {
  if (!usable_) ended_ = true;
}

void StoredKeyCursor::compact() {
  if (first_ == 0 || keys_.empty()) return;
  // The last key stays: the next line read is checked against it.
  const std::size_t dropped = std::min(first_, keys_.size() - 1);
  if (dropped == 0) return;
  const std::size_t textStart = keys_[dropped].start;
  text_.erase(0, textStart);
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(dropped));
  for (Key& key : keys_) key.start -= textStart;
  first_ -= dropped;
}

bool StoredKeyCursor::readMore() {
  if (ended_) return false;
  const auto heldUnits = [this] {
    return keys_.empty() ? 0 : text_.size() - keys_[std::min(first_, keys_.size() - 1)].start;
  };
  if (heldUnits() >= kKeyUnits) return false;  // no room before the walk moves on
  if (first_ > keys_.size() / 2) compact();
  bytes_.resize(kReadBytes + 1);
  std::size_t start = 0;
  if (hasOddByte_) {
    bytes_[0] = oddByte_;
    start = 1;
    hasOddByte_ = false;
  }
  std::uint32_t got = 0;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->readAt(bytes_.data() + start, kReadBytes, offset_, got, error) || got == 0) {
    // The end of the list, or a read the list's own reader will meet and report.
    stop();
    return false;
  }
  offset_ += got;
  const std::size_t total = start + got;
  const std::size_t units = total / 2;
  const std::size_t before = pending_.size();
  pending_.resize(before + units);
  for (std::size_t i = 0; i < units; ++i)
    pending_[before + i] = static_cast<char16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
  if (total % 2 != 0) {
    oddByte_ = bytes_[total - 1];
    hasOddByte_ = true;
  }
  if (atStart_ && !pending_.empty()) {
    atStart_ = false;
    // A byte-order mark is not ours, but it is harmless: the list's reader skips it too.
    if (pending_[0] == kByteOrderMark) pending_.erase(0, 1);
  }
  takeLines();
  return true;
}

void StoredKeyCursor::takeLines() {
  std::size_t position = 0;
  ListReader::LineParts parts;
  while (!ended_) {
    const std::u16string_view rest = std::u16string_view(pending_).substr(position);
    const std::size_t lineFeed = rest.find(u'\n');
    if (lineFeed == std::u16string_view::npos) {
      // A line longer than any of ours is refused by the reader: nothing after it is known.
      if (rest.size() >= kMaxListLineUnits) stop();
      break;
    }
    // A line that is not ours ends the list for the reader: the keys stop before it.
    if (!ListReader::parseLine(rest.substr(0, lineFeed + 1), parts)) {
      stop();
      break;
    }
    const ListKey key{parts.index, rest.substr(parts.star + 1, parts.bar - parts.star - 1)};
    // Out of order: the reader refuses the list at the line before, so the keys stop before
    // that line as well.
    if (!keys_.empty() && compareKeys(keyAt(keys_.size() - 1), key) != KeyOrder::kCurrentFirst) {
      if (keys_.size() > first_) keys_.pop_back();
      stop();
      break;
    }
    keys_.push_back({key.index, text_.size(), key.path.size()});
    text_.append(key.path);
    position += parts.length;
  }
  pending_.erase(0, position);
}

void StoredKeyCursor::passBefore(const ListKey& key) {
  if (!usable_) return;
  std::lock_guard lock(mutex_);
  while (first_ < keys_.size() && compareKeys(keyAt(first_), key) == KeyOrder::kCurrentFirst)
    ++first_;
}

bool StoredKeyCursor::markStored(std::uint32_t pathIndex,
                                 const std::vector<std::u16string_view>& paths,
                                 std::vector<std::uint8_t>& stored) {
  stored.assign(paths.size(), 0);
  if (!usable_) return false;
  std::lock_guard lock(mutex_);
  std::size_t from = first_;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const ListKey file{pathIndex, paths[i]};
    // Reading more may drop keys the walk passed: the place is kept relative to the walk's.
    const std::size_t fromWalk = from - first_;
    // Read on until the keys held reach the file's; the files come in order, so a file
    // beyond the reach leaves the later ones beyond it too.
    while (keys_.empty() || compareKeys(keyAt(keys_.size() - 1), file) == KeyOrder::kCurrentFirst) {
      if (!readMore()) {
        if (keys_.empty() || compareKeys(keyAt(keys_.size() - 1), file) == KeyOrder::kCurrentFirst)
          return false;
        break;
      }
    }
    // The folder's files lie close together among the keys, mostly right after each other: a
    // few steps on from the file before usually find the place, a binary search does otherwise.
    from = first_ + fromWalk;
    std::size_t low = from;
    std::size_t high = keys_.size();
    for (int step = 0; step < 4 && low < high; ++step, ++low) {
      if (compareKeys(keyAt(low), file) != KeyOrder::kCurrentFirst) {
        high = low;
        break;
      }
    }
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (compareKeys(keyAt(middle), file) == KeyOrder::kCurrentFirst) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    from = low;
    if (low < keys_.size() && compareKeys(keyAt(low), file) == KeyOrder::kSame) stored[i] = 1;
  }
  return true;
}

}  // namespace Tallyroot
