#include "walk/tree_walk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/element_paths.h"
#include "checksum/digest_ahead.h"
#include "checksum/file_digest.h"
#include "platform/file_info.h"
#include "walk/directory_parser.h"
#include "walk/sort_elements.h"

namespace Tallyroot {
namespace {

constexpr std::uint32_t kOutOfMemory = 0x8007000E;  // E_OUTOFMEMORY

std::uint32_t pathIndexOf(const WalkContext& context) {
  return static_cast<std::uint32_t>(context.pathRecords.size());
}

void appendPathRecord(WalkContext& context, std::uint8_t isFolder, std::u16string_view root,
                      std::unique_ptr<ElementList> list) {
  PathRecord& record = context.pathRecords.emplace_back();
  record.isFolder = isFolder;
  record.root.assign(root);
  record.elements = std::move(list);
}

// After a file's visit: the walk stops when the action asks it to, or when the file failed
// and failures are not to be ignored.
bool mustStopAfterFile(const WalkContext& context, bool visited) {
  return context.action->runMustStop() || (!visited && !context.ignoreErrors);
}

bool walkFolder(WalkContext& context, std::u16string_view root, std::u16string_view relative,
                ElementList& list) {
  Action& action = *context.action;
  std::u16string folderPath;
  formatFullPath(folderPath, root, relative);

  ODirectoryParserW reader;
  std::unique_ptr<RecordedListing> recorded;
  if (context.listingAhead && !relative.empty()) recorded = context.listingAhead->take(folderPath);
  const std::int32_t opened = reader.open(folderPath, context.enumFlags, std::move(recorded));
  if (opened == 0) {
    const platform::FolderIdentity identity = reader.identity();
    if (std::find(context.folderChain.begin(), context.folderChain.end(), identity) !=
        context.folderChain.end()) {
      // A link back to a folder this walk is inside: its entry was visited, but entering it
      // would walk the same folders again and again under ever longer paths.
      return true;
    }
    context.folderChain.push_back(identity);
  }
  action.enterFolder(folderPath);
  if (opened != 0) {
    action.folderError(folderPath, static_cast<std::uint32_t>(opened));
    return false;
  }

  const std::size_t rootPrefix = root.size() + 1;
  for (;;) {
    ElementRecord* slot = context.arena.currentSlot();
    const std::int32_t result = reader.next(slot);
    if (result == 1) break;
    if (result < 0) {
      action.folderError(folderPath, static_cast<std::uint32_t>(result));
      context.folderChain.pop_back();
      return false;
    }
    // Keep the path relative to the root: the bare name in the top folder, sub\name below.
    char16_t* path = slot->path();
    const std::size_t length = std::char_traits<char16_t>::length(path);
    std::char_traits<char16_t>::move(path, path + rootPrefix, length - rootPrefix + 1);
    appendElement(list, slot);
    if (context.arena.advanceArena() == nullptr) {
      action.folderError(folderPath, kOutOfMemory);
      context.folderChain.pop_back();
      return false;
    }
  }

  sortElements(list.entries.data(), list.entries.size());
  DigestAhead* ahead = context.digest->ahead.get();
  if (ahead != nullptr) {
    std::vector<std::uint8_t> toRead;
    action.markFilesToRead(pathIndexOf(context), list.entries.data(), list.entries.size(), toRead);
    ahead->beginFolder(root, list.entries.data(), list.entries.size(), toRead.data());
  }
  if (context.listingAhead)
    context.listingAhead->beginFolder(root, list.entries.data(), list.entries.size());
  action.folderListed();

  bool completed = true;
  for (ElementEntry& entry : list.entries) {
    const ElementRecord& record = *entry.record;
    if (record.isDirectory()) {
      action.visitFolder(root, record, pathIndexOf(context));
      if (action.runMustStop() || !walkFolder(context, root, record.pathView(), *entry.children)) {
        completed = false;
        break;
      }
    } else {
      const bool visited =
          action.visitFile(root, *context.digest, entry.checksum, record, pathIndexOf(context));
      if (mustStopAfterFile(context, visited)) {
        completed = false;
        break;
      }
    }
  }
  if (ahead != nullptr) ahead->endFolder();
  if (context.listingAhead) context.listingAhead->endFolder();
  context.folderChain.pop_back();
  return completed;
}

}  // namespace

bool walkFilePath(WalkContext& context, std::u16string_view path) {
  const std::size_t split = path.find_last_of(nativeSeparator());
  const std::u16string_view root = path.substr(0, split == std::u16string_view::npos ? 0 : split);
  const std::u16string_view name =
      split == std::u16string_view::npos ? path : path.substr(split + 1);

  auto list = std::make_unique<ElementList>();
  ElementRecord* slot = context.arena.currentSlot();
  if (platform::queryFileAttributes(path, *slot) != platform::kErrorSuccess) return false;
  slot->dwReserved0 = 0;
  slot->dwReserved1 = 0;
  std::char_traits<char16_t>::copy(slot->path(), name.data(), name.size());
  slot->path()[name.size()] = 0;
  appendElement(*list, slot);

  ElementEntry& entry = list->entries.back();
  const bool visited =
      context.action->visitFile(root, *context.digest, entry.checksum, *slot, pathIndexOf(context));
  if (mustStopAfterFile(context, visited)) return false;
  appendPathRecord(context, 0, root, std::move(list));
  return context.arena.advanceArena() != nullptr;
}

bool walkFolderPath(WalkContext& context, std::u16string_view path) {
  auto list = std::make_unique<ElementList>();
  context.folderChain.clear();
  const bool completed = walkFolder(context, path, u"", *list);
  context.folderChain.clear();
  context.action->endPath(path, pathIndexOf(context));
  appendPathRecord(context, 1, path, std::move(list));
  return completed && !context.action->runMustStop();
}

}  // namespace Tallyroot
