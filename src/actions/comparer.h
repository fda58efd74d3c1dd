// The action of a run with a list to compare and none to store: reports every element that
// is new, missing or modified, and every file whose checksum cannot be computed.
#pragma once

#include <string>

#include "actions/action.h"
#include "actions/list_merge.h"

namespace Tallyroot {

class Comparer final : public Action {
 public:
  Comparer(OutputWriter* writer, platform::File* compareHandle, char16_t checksumType);

  bool visitFolder(std::u16string_view root, const ElementRecord& record,
                   std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, FileDigestContext& digest, std::uint32_t* checksum,
                 const ElementRecord& record, std::uint32_t pathIndex) override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;
  bool endRun(const std::vector<PathRecord>& pathRecords) override;

 private:
  std::u16string pathBuffer;
  std::u16string lineBuffer;
  StoredListMerge merge_;
};

}  // namespace Tallyroot
