#include "checksum/block_read_ahead.h"

namespace Tallyroot {

BlockReadAhead::BlockReadAhead(platform::File& file, unsigned char* first, std::uint32_t blockSize)
    : file_(file), blockSize_(blockSize), second_(std::make_unique<unsigned char[]>(blockSize)) {
  slots_[0].data = first;
  slots_[1].data = second_.get();
  reader_ = std::thread([this] { read(); });
}

BlockReadAhead::~BlockReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void BlockReadAhead::read() {
  for (std::size_t block = 0;; ++block) {
    Slot& slot = slots_[block % 2];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !slot.filled; });
      if (stopping_) return;
    }
    // The slot is free and only this thread writes it until it is marked filled.
    std::uint32_t got = 0;
    platform::ErrorCode error = platform::kErrorSuccess;
    const bool ok = file_.read(slot.data, blockSize_, got, error);
    {
      std::lock_guard lock(mutex_);
      slot.got = ok ? got : 0;
      slot.ok = ok;
      slot.filled = true;
    }
    changed_.notify_all();
    // After a failure or at the end of the file there is nothing more to read.
    if (!ok || got == 0) return;
  }
}

bool BlockReadAhead::next(const unsigned char*& data, std::uint32_t& got) {
  std::unique_lock lock(mutex_);
  if (handedOut_) {
    // The consumer is done with the block handed out last: its slot may be read into again.
    slots_[(taken_ - 1) % 2].filled = false;
    handedOut_ = false;
    changed_.notify_all();
  }
  Slot& slot = slots_[taken_ % 2];
  changed_.wait(lock, [&] { return slot.filled; });
  ++taken_;
  handedOut_ = true;
  data = slot.data;
  got = slot.got;
  return slot.ok;
}

}  // namespace Tallyroot
