/*
 * Collects whole lines in pending_ and writes them to the list file in one write per piece.
 * writeLine decides when a piece is due, and flush makes the write and feeds the written bytes
 * into a running SHA-256. contentsSha256 reads a digest from a copy of that hash, so writing can
 * go on after it. Once a write fails, error_ holds its code and every later call returns false or
 * an empty digest.
 */
#include "actions/list_writer.h"

#include <bit>

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are written from memory as they are");

bool ListWriter::writeLine(std::u16string_view line, Clock::time_point now) {
  if (error_ != platform::kErrorSuccess) return false;
  // A line that does not fit goes after what is collected, in the next piece.
  if (pending_.size() + line.size() > kPieceUnits && !flush()) return false;
  pending_.append(line);
  // The line waits in pending_ unless the piece is full or kWriteInterval has passed since the
  // last write.
  if (pending_.size() < kPieceUnits && now - lastWrite_ < kWriteInterval) return true;
  return flush();
}

bool ListWriter::flush() {
  if (error_ != platform::kErrorSuccess) return false;
  // The interval restarts at each flush, including one that finds nothing pending.
  lastWrite_ = Clock::now();
  if (pending_.empty()) return true;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->write(pending_.data(), static_cast<std::uint32_t>(pending_.size() * sizeof(char16_t)),
                    error)) {
    // A failure without a code still must not pass for success.
    error_ = error != platform::kErrorSuccess ? error : platform::kErrorIoDevice;
  } else {
    // Only bytes the file accepted enter the digest, so it covers exactly what the list holds.
    contents_.update(pending_.data(), pending_.size() * sizeof(char16_t));
  }
  // The pending lines are dropped after a failure too; error_ then stops every later write.
  pending_.clear();
  return error_ == platform::kErrorSuccess;
}

}  // namespace Tallyroot

namespace Tallyroot {

std::u16string ListWriter::contentsSha256() {
  if (error_ != platform::kErrorSuccess) return {};
  std::uint32_t digest[Sha256::kDigestWords];
  // Finishing a copy leaves contents_ open, so later lines still extend the digest.
  Sha256 copy = contents_;
  copy.finish(digest);
  std::u16string hex;
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  for (const std::uint32_t word : digest) {
    // Each word gives eight hex digits, highest nibble first: 0x1a2b3c4d gives "1a2b3c4d".
    for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(kDigits[(word >> shift) & 15]);
  }
  return hex;
}

}  // namespace Tallyroot
