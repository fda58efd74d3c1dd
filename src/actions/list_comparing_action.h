// What the two comparing actions share: the merge of every visited element with the stored
// list, and, when a new list is being written as well, the element's line in it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/list_merge.h"
#include "actions/list_writer.h"

namespace Tallyroot {

class ListComparingAction : public Action {
 public:
  // Without a new list, only files the stored list holds are read.
  void markFilesToRead(std::uint32_t pathIndex, const ElementEntry* entries, std::size_t count,
                       std::vector<std::uint8_t>& toRead) override;
  bool visitFolder(std::u16string_view root, const ElementRecord& record,
                   std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, FileDigestContext& digest, std::uint32_t* checksum,
                 const ElementRecord& record, std::uint32_t pathIndex) override;
  void listingSorted(const ElementEntry* entries, std::size_t count) override;
  void listingDone() override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;
  bool endRun() override;
  void configure(const ActionSettings& settings) override {
    merge_.setExcludes(settings.excludes);
    merge_.expectChecksumType(settings.checksumType);
  }

 protected:
  // `storeHandle` is null when no new list is written.
  ListComparingAction(OutputWriter* writer, platform::File* compareHandle,
                      platform::File* storeHandle, std::u16string storePath);

 private:
  // Formats the element's full path and key and seeks its stored line; false when the stored
  // list turned out unreadable and the run must stop.
  bool seek(std::u16string_view root, const ElementRecord& record, std::uint32_t pathIndex,
            StoredListMerge::Seek& found);
  void storeLine();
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
  StoredListMerge merge_;
  std::unique_ptr<ListWriter> list_;  // the new list, when one is written
  std::u16string storePath_;
};

}  // namespace Tallyroot
