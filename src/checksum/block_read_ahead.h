// Reads a file block by block on a second thread, one block ahead of the thread that hashes
// them: on a large file the read of the next block and the hash of the current one overlap
// instead of following each other. Blocks come in file order, exactly as a loop of reads
// into one buffer gives them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file.h"

namespace Tallyroot {

class BlockReadAhead {
 public:
  // Starts reading `file` in blocks of `blockSize` bytes, alternately into `first` and into a
  // second buffer of that size made here.
  BlockReadAhead(platform::File& file, unsigned char* first, std::uint32_t blockSize);
  // Stops reading (a read under way completes) and waits for the reader.
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // The next block; `got` is 0 at the end of the file. False when the read failed. The block
  // stays valid until the next call. Not called again after the end or a failure.
  bool next(const unsigned char*& data, std::uint32_t& got);

 private:
  struct Slot {
    unsigned char* data = nullptr;
    std::uint32_t got = 0;
    bool filled = false;
    bool ok = true;
  };

  void read();

  platform::File& file_;
  const std::uint32_t blockSize_;
  std::unique_ptr<unsigned char[]> second_;
  Slot slots_[2];
  std::size_t taken_ = 0;   // blocks handed out so far; the consumer's count
  bool handedOut_ = false;  // a block is out: its slot is freed by the next call
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread reader_;
};

}  // namespace Tallyroot
