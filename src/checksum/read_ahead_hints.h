// Read-ahead hints for the files the digest reads next. With the tree's pages on the disk, each
// thread of the digest waits for one small file after another, so only as many reads are in
// flight as there are threads; a hint for each file some way ahead of the walk lets the disk
// fetch many at once. With the pages in memory a hint only costs time (an open and a close),
// so hints are given only while files are found uncached: otherwise one file in kProbeEvery
// is hinted, which tells when the files start coming from the disk. Asking whether a file was
// in memory costs more than its hint, so while files come from the disk only one hinted file
// in kCheckEvery is asked, which tells when they come from memory again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/element_record.h"

namespace Tallyroot {

class ReadAheadHints {
 public:
  // Hints one file (platform::hintWillRead); true when some of its bytes were not in memory,
  // or, without `unlessCached`, whenever it was hinted.
  using HintFunction = bool (*)(std::u16string_view path, std::uint64_t length, bool unlessCached);

  ReadAheadHints();
  // With another hint function, for tests.
  explicit ReadAheadHints(HintFunction hint) : hint_(hint) {}

  // How many files ahead of the walk's next file the hints go.
  static constexpr std::size_t kDistance = 64;
  // While files are found in memory, one in this many is hinted.
  static constexpr unsigned kProbeEvery = 64;
  // While files come from the disk, one hinted file in this many is asked whether it was in
  // memory; the others are hinted without asking.
  static constexpr unsigned kCheckEvery = 8;
  // After this many files asked in a row were found in memory, hints are given sparingly again.
  static constexpr unsigned kCachedToStop = 8;

  // Hints the files of one folder below `root` up to kDistance files past `next`, the file the
  // walk takes next (0 on entering the folder), from `hinted` on, where the folder's hints
  // stopped before; `hinted` moves on. `recordAt(i)` gives the folder's file i, or null for a
  // file the digest does not read ahead; `folder`: the folder's path below `root`. Called on
  // the walk's thread only.
  template <typename RecordAt>
  void hintAhead(std::u16string_view root, std::u16string_view folder, std::size_t next,
                 std::size_t count, std::size_t& hinted, RecordAt recordAt) {
    const std::size_t end = next + kDistance < count ? next + kDistance : count;
    for (; hinted < end; ++hinted) {
      if (const ElementRecord* record = recordAt(hinted)) consider(root, folder, *record);
    }
  }

  // Hints the file `name` of the folder `folder` below `root` now or passes over it, and
  // learns from the hint whether files are cached; `system`: an entry that is neither file
  // nor folder.
  void consider(std::u16string_view root, std::u16string_view folder, std::u16string_view name,
                std::uint64_t length, bool system);

 private:
  void consider(std::u16string_view root, std::u16string_view folder, const ElementRecord& record) {
    consider(root, folder, record.nameView(), record.size(),
             (record.dwFileAttributes & platform::kAttributeSystem) != 0);
  }

  HintFunction hint_;
  bool uncached_ = false;                  // files were found uncached lately
  unsigned sinceProbe_ = kProbeEvery - 1;  // so that the first file is hinted
  unsigned cachedInRow_ = 0;
  unsigned sinceCheck_ = 0;
  std::u16string path_;
};

}  // namespace Tallyroot
