// The action of a run without a checksum list: prints every folder's path and every file's
// path, length and checksum.
#pragma once

#include <string>

#include "actions/action.h"

namespace Tallyroot {

class Outputter final : public Action {
 public:
  explicit Outputter(OutputWriter* writer);

  bool visitFolder(std::u16string_view root, std::u16string_view relative,
                   const ElementRecord& record, std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, std::u16string_view relative, FileDigestContext& digest,
                 std::uint32_t* checksum, const ElementRecord& record,
                 std::uint32_t pathIndex) override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;

 private:
  // Digests the file at pathBuffer; when it cannot be read, counts it and reports it in place
  // of its checksum.
  // Under -json: one object per file, with its values.
  bool visitFileAsJson(FileDigestContext& digest, std::uint32_t* checksum,
                       const ElementRecord& record);
  bool digestOrReport(FileDigestContext& digest, const ElementRecord& record,
                      std::uint32_t* checksum);

  std::u16string pathBuffer;
  std::u16string shownBuffer_;  // what the screen shows of a file after its path
};

}  // namespace Tallyroot
