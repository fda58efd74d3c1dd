// The checksum of one file for the types that read file contents (crc, md5 and sha256). Files are
// read through a buffer made once per run; with several cores, workers read and hash the
// files of a listed folder ahead of the walk, and each file's result is taken in its turn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/checksum_type.h"
#include "base/element_record.h"
#include "checksum/digest_engine.h"
#include "platform/file.h"

namespace Tallyroot {

class DigestAhead;

// What a run digests with: the type, and for the types that read contents the walk's own
// engine and buffer and the workers. Only the digest itself uses the engine and the buffer.
class FileDigestContext {
 public:
  explicit FileDigestContext(ChecksumType type);
  ~FileDigestContext();
  FileDigestContext(const FileDigestContext&) = delete;
  FileDigestContext& operator=(const FileDigestContext&) = delete;

  ChecksumType type() const { return type_; }
  // Workers that digest the files of listed folders ahead of the walk; null with one core and
  // for the types that read no contents.
  DigestAhead* ahead() const { return ahead_; }
  // Hands the workers to the run's read-ahead, which stops them in order with what feeds
  // them; it must outlive every digest this context makes.
  std::unique_ptr<DigestAhead> handOverAhead();
  // Bytes of the files digested so far in this run (for the summary line).
  std::uint64_t bytesRead() const { return bytesRead_; }
  // Why the last digest that failed could not even open its file, when that is a trouble of
  // the run rather than of the file: no descriptor or no memory to be had, even after the
  // read-ahead let go of what it holds. kErrorSuccess otherwise.
  platform::ErrorCode runError() const { return runError_; }
  // What lets go of the descriptors that reading ahead holds (the listing and digest
  // workers), so that the walk can go on alone; true when it released anything. The digest
  // calls it when it cannot open a file for want of descriptors or memory, then tries again.
  void setShedReadAhead(std::function<bool()> shed) { shedReadAhead_ = std::move(shed); }

 private:
  friend bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                         const ElementRecord& record, std::uint32_t* checksum);
  friend class DigestAhead;  // reads on the walk's thread with its engine and buffer

  ChecksumType type_;
  std::unique_ptr<DigestEngine> engine_;  // null for the types that read no contents
  std::uint32_t bufferSize_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;
  std::unique_ptr<DigestAhead> ownedAhead_;  // until handed over
  DigestAhead* ahead_ = nullptr;
  std::uint64_t bytesRead_ = 0;
  platform::ErrorCode runError_ = platform::kErrorSuccess;
  std::function<bool()> shedReadAhead_;
};

// Files are read in pieces that stay in the core's own cache between the read and the hash;
// through a larger buffer the hash would fetch every byte back from farther away. On a 2 GiB
// cached file a crc takes about a tenth less time than with reads of 4 MiB.
inline constexpr std::uint32_t kDigestBufferSize = 256u << 10;

// Files at least this long take long to read: the lines of a list before one are written out
// first.
inline constexpr std::uint64_t kLongReadBytes = 16u << 20;

// While the walk waits for a file a worker reads, it takes on only files shorter than this: the
// file it waits for is a line it cannot write yet, and so are the lines after it, for as long
// as that work takes. A file of 64 MiB holds them back for about a tenth of a second from the
// page cache (more from a disk), where a file of gigabytes would for minutes; a walk that
// waits idle instead left a core unused for a third of a store on a tree of 8 to 32 MiB files.
inline constexpr std::uint64_t kHelpReadBytes = 64u << 20;

// A context for a run of `type`; see FileDigestContext(type).
std::unique_ptr<FileDigestContext> createDigestContext(ChecksumType type);

// Computes the checksum of the file at `fullPath` into `checksum` (the words of its type, as
// DigestEngine::finish writes them). False when the file cannot be opened or read,
// or when the bytes read differ from the length in `record`, or when the run was interrupted
// while it read; `checksum` is then unchanged. Types that read no file return true at once. An
// entry without contents (a FIFO, a device, a link that cannot be followed) is not opened: its
// checksum is all zeros.
bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum);

// Reads and hashes one file completely with the given engine and buffer; the shared step of
// digestFile and the workers. `openError`, if given, tells why the file could not be opened.
bool computeDigest(DigestEngine& engine, unsigned char* buffer, std::uint32_t bufferSize,
                   std::u16string_view fullPath, std::uint64_t expectedLength,
                   std::uint32_t* checksum, platform::ErrorCode* openError = nullptr);
// The same for a file the caller opened for shared reading. An interruption ends the reading
// between two pieces: the digest fails then.
bool digestOpenFile(DigestEngine& engine, unsigned char* buffer, std::uint32_t bufferSize,
                    platform::File& file, std::uint64_t expectedLength, std::uint32_t* checksum);

// How many workers digest ahead: the number of cores (at most four) unless set here. Tests
// set 0 to get the one-thread run and compare it with the parallel one.
void setDigestWorkerCountForTesting(int workers);
// At most this many workers, whatever the cores (-threads); 0: the walk reads every file.
void limitDigestWorkers(unsigned workers);
// A digest of a file at least `bytes` long that is in memory is taken in two halves at once,
// where its engine joins halves (the crc; 64 MiB unless a test asks otherwise).
void setSplitCrcBytesForTesting(std::uint64_t bytes);
unsigned digestWorkerCount();

}  // namespace Tallyroot
