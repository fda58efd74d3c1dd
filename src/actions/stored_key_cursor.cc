#include "actions/stored_key_cursor.h"

#include <algorithm>
#include <optional>

#include "base/element_record.h"

namespace Tallyroot {
namespace {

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
  const std::size_t start = carry_.putBack(bytes_.data());
  std::uint32_t got = 0;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->readAt(bytes_.data() + start, kReadBytes, offset_, got, error) || got == 0) {
    // The end of the list, or a read the list's own reader will meet and report.
    stop();
    return false;
  }
  offset_ += got;
  const std::size_t units = carry_.takeUnits(bytes_.data(), start + got);
  const std::size_t before = pending_.size();
  pending_.resize(before + units);
  for (std::size_t i = 0; i < units; ++i)
    pending_[before + i] = static_cast<char16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
  takeLines();
  return true;
}

void StoredKeyCursor::takeLines() {
  // The list is scanned as its reader scans it, so that the keys are the reader's lines.
  ListLineScan scan(pending_, atStart_);
  if (!pending_.empty()) atStart_ = false;
  std::size_t taken = scan.position();
  while (!ended_) {
    const ListLineScan::Step step = scan.next();
    if (step == ListLineScan::Step::kIncomplete) break;
    // A line that is not ours, or longer than any of ours, ends the list for the reader: the
    // keys stop before it, and nothing after it is known.
    if (step != ListLineScan::Step::kLine) {
      stop();
      break;
    }
    const ListKey key = scan.key();
    // Out of order: the reader refuses the list at the line before, so the keys stop before
    // that line as well.
    if (!keys_.empty() && compareKeys(keyAt(keys_.size() - 1), key) != KeyOrder::kCurrentFirst) {
      if (keys_.size() > first_) keys_.pop_back();
      stop();
      break;
    }
    keys_.push_back({key.index, text_.size(), key.path.size()});
    text_.append(key.path);
    taken = scan.position();
  }
  pending_.erase(0, taken);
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
        if (keys_.empty() ||
            compareKeys(keyAt(keys_.size() - 1), file) == KeyOrder::kCurrentFirst) {
          // Past the list's last key (or a line that ends it for the reader), no file is
          // stored: this one and the later ones stay unmarked, and that is all there is to know.
          return ended_;
        }
        break;
      }
    }
    // The folder's files lie close together among the keys, mostly right after each other: a
    // few steps on from the file before usually find the place, a binary search does otherwise.
    from = first_ + fromWalk;
    std::size_t low = from;
    std::size_t high = keys_.size();
    // The order of the key at `low` when the steps found the place, else unknown.
    std::optional<KeyOrder> atLow;
    for (int step = 0; step < 4 && low < high; ++step, ++low) {
      if (const KeyOrder order = compareKeys(keyAt(low), file); order != KeyOrder::kCurrentFirst) {
        atLow = order;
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
    if (low < keys_.size() && (atLow ? *atLow : compareKeys(keyAt(low), file)) == KeyOrder::kSame)
      stored[i] = 1;
  }
  return true;
}

}  // namespace Tallyroot
