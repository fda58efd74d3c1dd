// The record of one run that every call of the tree walk receives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/directory_search.h"
#include "walk/entry_store.h"
#include "walk/file_system_view.h"
#include "walk/read_ahead.h"

namespace Tallyroot {

class Action;
class ExcludeSet;
class FileDigestContext;

struct WalkContext {
  EntryArena arena;
  // One per path argument walked; its size is the index of the path being walked.
  std::vector<PathRecord> pathRecords;
  std::uint32_t enumFlags = 0x7;
  // Where folders are listed and file arguments are asked about; tests hand in a made-up tree.
  const FileSystemView* fileSystem = &platformFileSystem();
  Action* action = nullptr;
  FileDigestContext* digest = nullptr;
  bool ignoreErrors = false;
  // Elements of listings that these patterns match are left out of the walk; may be null.
  const ExcludeSet* excludes = nullptr;
  // Lists folders and reads files ahead of the walk when more than one core can work; may be
  // null. Owned by the run.
  ReadAhead* readAhead = nullptr;
  // The folders from the top folder of the current argument down to the one being walked,
  // so that a link back to one of them is not followed round and round.
  std::vector<platform::FolderIdentity> folderChain;
  // What the walk met, for the summary line: folders listed and files handed to the action.
  std::uint64_t foldersListed = 0;
  std::uint64_t filesVisited = 0;
};

}  // namespace Tallyroot
