// Compares the walk with a stored list and writes the new list of the current tree in the
// same walk: the results of a comparison, and line for line the list a store run writes.
#pragma once

#include <string>

#include "actions/action.h"
#include "actions/list_merge.h"
#include "actions/list_writer.h"

namespace Tallyroot {

class CompareAndStorer final : public Action {
 public:
  CompareAndStorer(OutputWriter* writer, platform::File* compareHandle, platform::File* storeHandle,
                   std::u16string storePath, char16_t checksumType);

  bool visitFolder(std::u16string_view root, const ElementRecord& record,
                   std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, FileDigestContext& digest, std::uint32_t* checksum,
                 const ElementRecord& record, std::uint32_t pathIndex) override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;
  bool endRun(const std::vector<PathRecord>& pathRecords) override;

 private:
  void storeLine();

  std::u16string pathBuffer;
  std::u16string lineBuffer;
  StoredListMerge merge_;
  ListWriter list_;
  std::u16string storePath_;
};

}  // namespace Tallyroot
