// The action of a run with a checksum list: compares the walk with a stored list, writes the
// new list of the current tree, or both in the same walk. Storer, Comparer and
// CompareAndStorer are its three choices. Without a stored list nothing is reported as new or
// missing, and the progress text shows "processing" for every element; without a new list
// only files the stored list holds are read.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/list_merge.h"
#include "actions/list_writer.h"

namespace Tallyroot {

class ListAction : public Action {
 public:
  std::size_t markFilesToRead(std::uint32_t pathIndex, std::u16string_view folder,
                              const ElementEntry* entries, std::size_t count, std::size_t from,
                              std::vector<std::uint8_t>& toRead) override;
  // A comparison without a new list reads only the files the stored list holds.
  bool readsEveryFile() const override { return list_ != nullptr || !merge_; }
  // Files ahead are chosen by the stored list's keys, when they can be read ahead of the merge.
  bool readsFilesAhead() const override { return readsEveryFile() || merge_->marksAhead(); }
  void markFilesAhead(std::uint32_t pathIndex, const std::vector<std::u16string_view>& relatives,
                      std::vector<std::uint8_t>& toRead) override;
  bool visitFolder(std::u16string_view root, std::u16string_view relative,
                   const ElementRecord& record, std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, std::u16string_view relative, FileDigestContext& digest,
                 std::uint32_t* checksum, const ElementRecord& record,
                 std::uint32_t pathIndex) override;
  void listingSorted(const ElementEntry* entries, std::size_t count) override;
  void listingDone() override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;
  bool endRun() override;
  void runStopped() override;
  void configure(const ActionSettings& settings) override;
  std::u16string newListSha256() override { return list_ ? list_->contentsSha256() : u""; }

 protected:
  // `compareHandle` is null when no stored list is compared, `storeHandle` when no new list is
  // written. The paths are the lists' names as the user gave them.
  ListAction(OutputWriter* writer, platform::File* compareHandle, platform::File* storeHandle,
             std::u16string storePath, std::u16string comparePath = {});

 private:
  // Formats the element's full path and key, shows its progress text and, when comparing,
  // seeks its stored line (kNew without a stored list: nothing to compare with); false when
  // the stored list turned out unreadable and the run must stop.
  bool seek(std::u16string_view root, std::u16string_view relative, const ElementRecord& record,
            std::uint32_t pathIndex, StoredListMerge::Seek& found);
  void storeLine();
  // Writes the lines the new list holds back; false (reported) when the list cannot be written.
  bool flushList();
  void listWriteFailed();
  // The entries the walk visits after `record` in the folder being walked.
  std::span<const ElementEntry> siblingsAfter(const ElementRecord& record);

  // The listings of the folders from the top folder down to the one being walked, each with
  // the position after the entry visited last.
  struct Listing {
    const ElementEntry* entries;
    std::size_t count;
    std::size_t next;
  };
  std::vector<Listing> listings_;

  std::u16string pathBuffer;
  std::u16string lineBuffer;
  std::optional<StoredListMerge> merge_;  // the stored list, when one is compared
  std::unique_ptr<ListWriter> list_;      // the new list, when one is written
  std::u16string storePath_;
  std::uint64_t compareListBytes_ = 0;  // the stored list's length, 0 when unknown
  bool listErrorReported_ = false;
};

}  // namespace Tallyroot
