// A cursor of its own through a stored checksum list, ahead of the list's reader: it tells
// which files of a folder the list holds, for folders the walk is in and for folders listed
// ahead of it, so that exactly those files can be read ahead while a file the list does not
// hold is never read. It reads the list at offsets of its own and keeps the keys from the
// walk's place on, up to a fixed amount of text: a file beyond that reach is not known to be
// stored and is left to the walk. Any thread may ask; one lock guards the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "actions/list_line.h"
#include "platform/file.h"

namespace Tallyroot {

class StoredKeyCursor {
 public:
  // So many code units of keys are held at most, with a read's worth of text besides.
  static constexpr std::size_t kKeyUnits = 1u << 18;

  // Reads `file` (not owned); a list that cannot be read at offsets (a pipe) tells nothing.
  explicit StoredKeyCursor(platform::File* file);
  StoredKeyCursor(const StoredKeyCursor&) = delete;
  StoredKeyCursor& operator=(const StoredKeyCursor&) = delete;

  // Whether the cursor can tell anything at all.
  bool usable() const { return usable_; }
  // The walk is at `key`: stored keys before it are not asked about any more.
  void passBefore(const ListKey& key);
  // For each of `paths` (relative paths in list form, in the walk's order, of path argument
  // `pathIndex`): 1 when the list holds its key, 0 when it does not or when its key lies
  // beyond the cursor's reach. False when some key lay beyond the reach: so do the keys of
  // any path that comes later in the walk's order. Past the end of the list nothing lies
  // beyond the reach: those paths are simply not stored.
  bool markStored(std::uint32_t pathIndex, const std::vector<std::u16string_view>& paths,
                  std::vector<std::uint8_t>& stored);

 private:
  struct Key {
    std::uint64_t index = 0;
    std::size_t start = 0;  // in text_
    std::size_t length = 0;
  };
  ListKey keyAt(std::size_t k) const {
    return {keys_[k].index, {text_.data() + keys_[k].start, keys_[k].length}};
  }
  // Reads and takes apart more of the list; false when nothing more comes (the end, a
  // failed read, a line that is not ours or out of order, or no room left).
  bool readMore();
  // Takes apart the complete lines of `pending_`.
  void takeLines();
  void stop() { ended_ = true; }
  // Drops the keys before `first_` and their text.
  void compact();

  platform::File* file_;
  const bool usable_;
  std::mutex mutex_;
  std::u16string text_;    // the paths of the keys held
  std::vector<Key> keys_;  // from keys_[first_] on
  std::size_t first_ = 0;
  std::u16string pending_;  // read, not yet taken apart into keys
  std::vector<unsigned char> bytes_;
  std::uint64_t offset_ = 0;
  SplitUnitCarry carry_;
  bool atStart_ = true;
  bool ended_ = false;
};

}  // namespace Tallyroot
