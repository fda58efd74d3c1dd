#include "walk/read_ahead.h"

namespace Tallyroot {

ReadAhead::ReadAhead(std::unique_ptr<DigestAhead> digest, std::unique_ptr<ListingAhead> lister)
    : digest_(std::move(digest)), lister_(std::move(lister)) {}

ReadAhead::~ReadAhead() {
  stop();
}

void ReadAhead::readListedFilesAhead(ListingAhead::FileChooser choose) {
  if (digest_ && lister_) lister_->digestFilesAhead(digest_.get(), std::move(choose));
}

std::unique_ptr<RecordedListing> ReadAhead::takeListing(std::u16string_view name) {
  if (!lister_ || name.empty()) return nullptr;
  return lister_->take(name);
}

void ReadAhead::enterFolder(std::u16string_view root, std::u16string_view relative,
                            std::uint32_t pathIndex, const platform::FolderIdentity& identity,
                            const ElementEntry* entries, std::size_t count,
                            std::span<const std::uint8_t> toRead) {
  // The workers first: the folder's own files come before the folders listed below it.
  if (digest_) digest_->beginFolder(root, relative, entries, count, toRead);
  if (lister_) lister_->beginFolder(root, relative, pathIndex, depth_, identity, entries, count);
  ++depth_;
}

void ReadAhead::leaveFolder() {
  if (depth_ == 0) return;
  --depth_;
  // The lister first: it may still be handing the workers a subfolder of this folder.
  if (lister_) lister_->endFolder();
  if (digest_) digest_->endFolder();
}

bool ReadAhead::stop() {
  bool released = false;
  if (lister_ && lister_->stop()) released = true;
  if (digest_ && digest_->stopWorkers()) released = true;
  return released;
}

}  // namespace Tallyroot
