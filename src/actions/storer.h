// The action of a run with a list to store and none to compare: one line per visited
// element, in walk order; nothing on standard output but errors.
#pragma once

#include <string>

#include "actions/action.h"
#include "actions/list_writer.h"

namespace Tallyroot {

class Storer final : public Action {
 public:
  Storer(OutputWriter* writer, platform::File* storeHandle, std::u16string storePath);

  bool visitFolder(std::u16string_view root, const ElementRecord& record,
                   std::uint32_t pathIndex) override;
  bool visitFile(std::u16string_view root, FileDigestContext& digest, std::uint32_t* checksum,
                 const ElementRecord& record, std::uint32_t pathIndex) override;
  void endPath(std::u16string_view root, std::uint32_t pathIndex) override;

 private:
  void storeLine();

  std::u16string pathBuffer;
  std::u16string lineBuffer;
  ListWriter list_;
  std::u16string storePath_;
};

// Shared by every action that writes a list: the progress text of an element, the error
// result of a file whose checksum failed, and the error result of a list that cannot be
// written, which carries the code of the failed write.
void showProcessing(OutputWriter& writer, std::u16string_view fullPath);
void reportFileError(OutputWriter& writer, std::u16string_view fullPath);
void reportListError(OutputWriter& writer, std::u16string_view listPath, std::uint32_t code);

}  // namespace Tallyroot
