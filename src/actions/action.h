// What a run does with the elements the walk meets: print them, store them, compare them,
// or compare and store them. The walk calls these operations in its fixed order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "actions/output_writer.h"
#include "walk/entry_store.h"

namespace Tallyroot {

class FileDigestContext;

class Action {
 public:
  explicit Action(OutputWriter* writer) : writer(writer) {}
  virtual ~Action() = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // Shows "browsing" and the folder path while the folder is listed.
  virtual void enterFolder(std::u16string_view folderPath);
  // Reports a folder that cannot be listed.
  virtual void folderError(std::u16string_view folderPath, std::uint32_t code);
  // The listing is complete: the progress text goes.
  virtual void folderListed();

  // Before the walk visits a listed folder's elements: 1 for each file whose visit will read
  // it, so that it may be read ahead of the walk. Every file unless the action knows better;
  // a file left at 0 is still read in its turn when its visit asks for it.
  virtual void markFilesToRead(std::uint32_t pathIndex, const ElementEntry* entries,
                               std::size_t count, std::vector<std::uint8_t>& toRead);

  virtual bool visitFolder(std::u16string_view root, const ElementRecord& record,
                           std::uint32_t pathIndex) = 0;
  // False when the file could not be processed.
  virtual bool visitFile(std::u16string_view root, FileDigestContext& digest,
                         std::uint32_t* checksum, const ElementRecord& record,
                         std::uint32_t pathIndex) = 0;
  virtual void endPath(std::u16string_view root, std::uint32_t pathIndex) = 0;
  // Called once after every path was walked; reports what only the whole run can tell.
  // False when the run must end as failed.
  virtual bool endRun() { return !runMustStop(); }

  // True once the action met a failure that no option may ignore (a list that cannot be
  // written or read): the walk then stops at once.
  bool runMustStop() const { return mustStop_; }

 protected:
  void requestStop() { mustStop_ = true; }

  OutputWriter* writer;

 private:
  bool mustStop_ = false;
};

}  // namespace Tallyroot
