// A stored checksum list comes from a disk that may be damaged or from anyone who can write
// the file. This target feeds arbitrary bytes as the stored list to a comparison of a small
// fixed tree: the list reader and the merge must refuse or report, never read out of bounds.
//
// Input: one byte of choices (bit 0: results redirected or on a terminal; bit 1: checksum
// type date or none, neither of which reads a file; bit 2: the list is the rest of the input
// written 64 times over, so that lines cross the reader's window and its refills), then the
// list file's bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/comparer.h"
#include "actions/output_writer.h"
#include "base/catalogue.h"
#include "checksum/file_digest.h"
#include "fuzz_input.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/posix/name_encoding.h"
#include "platform/standard_output.h"

namespace Tallyroot::fuzz {
namespace {

// Formats every result like the real output does, then drops it.
class DiscardingOutput final : public platform::StandardOutput {
 public:
  explicit DiscardingOutput(bool terminal) : terminal_(terminal) {}
  bool isCharacterDevice() const override { return terminal_; }
  void write(std::u16string_view text) override { written += text.size(); }
  void flush() override {}
  bool failed() const override { return false; }
  platform::ErrorCode error() const override { return platform::kErrorSuccess; }
  std::size_t written = 0;

 private:
  bool terminal_;
};

// An element record as the walk lists it: the head, then the zero-terminated path.
class Element {
 public:
  Element(std::u16string_view path, bool folder, std::uint64_t size, std::uint64_t time) {
    storage_.resize((sizeof(ElementRecord) + (path.size() + 1) * 2) / 8 + 1);
    auto* record = reinterpret_cast<ElementRecord*>(storage_.data());
    *static_cast<ElementHead*>(record) = ElementHead{};
    record->dwFileAttributes = folder ? platform::kAttributeDirectory : platform::kAttributeNormal;
    record->setSize(size);
    record->ftCreationTime = platform::FileTime::fromTicks(time);
    record->ftLastWriteTime = platform::FileTime::fromTicks(time + 1);
    std::memcpy(record->name(), path.data(), path.size() * 2);
    record->name()[path.size()] = 0;
  }
  const ElementRecord& record() const {
    return *reinterpret_cast<const ElementRecord*>(storage_.data());
  }

 private:
  std::vector<std::uint64_t> storage_;  // aligned like the walk's arena
};

// One path argument of the fixed tree: its root and its elements in the walk's order.
struct FixedPath {
  std::uint32_t index;
  std::u16string root;
  std::vector<Element> elements;
};

std::vector<FixedPath> makeTree() {
  std::vector<FixedPath> tree;
  tree.push_back({0, u"/fuzz/one", {}});
  tree.back().elements.emplace_back(u"d", true, 0, 0);
  tree.back().elements.emplace_back(u"d/f", false, 3, 0x1D2E3F4A5B6C7D8E);
  tree.back().elements.emplace_back(u"e", false, 0, 1);
  tree.back().elements.emplace_back(u"\u00DCber", false, 0xFFFFFFFFFull, 2);
  tree.back().elements.emplace_back(u"z", true, 0, 0);
  // Index 1 is left out: a list may hold lines of an argument this run does not have.
  tree.push_back({2, u"/fuzz/two", {}});
  tree.back().elements.emplace_back(u"x", false, 12, 3);
  return tree;
}

class ListFile {
 public:
  ListFile() {
    char folder[] = "/tmp/tallyroot-fuzz-list-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    path_ = folder_ + "/stored.txt";
  }
  ~ListFile() { std::filesystem::remove_all(folder_); }

  void write(const std::uint8_t* data, std::size_t size, int copies) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    for (int copy = 0; copy < copies; ++copy) {
      const std::uint8_t* rest = data;
      std::size_t left = size;
      while (left > 0) {
        const ssize_t put = ::write(fd, rest, left);
        FUZZ_CHECK(put > 0);
        rest += put;
        left -= static_cast<std::size_t>(put);
      }
    }
    ::close(fd);
  }
  std::u16string path() const { return platform::decodePath(path_); }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  static const bool ready = [] {
    loadMessages();
    setDigestWorkerCountForTesting(0);
    return true;
  }();
  static const fuzz::ListFile listFile;
  static const std::vector<fuzz::FixedPath> tree = fuzz::makeTree();
  (void)ready;

  fuzz::FuzzInput input(data, size);
  const std::uint8_t choices = input.takeByte();
  listFile.write(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0, (choices & 4) != 0 ? 64 : 1);

  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File stored =
      platform::File::openForReading(listFile.path(), platform::Sharing::kExclusive, error);
  FUZZ_CHECK(stored.isOpen());

  platform::SilentConsole console;
  fuzz::DiscardingOutput output((choices & 1) != 0);
  OutputWriter writer(console, output);
  Comparer comparer(&writer, &stored);
  auto digest = createDigestContext((choices & 2) != 0 ? ChecksumType::kDate : ChecksumType::kNone);
  std::uint32_t checksum[kChecksumWords] = {};

  // The calls the walk makes, in its order, stopping where it would stop.
  bool stopped = false;
  for (const fuzz::FixedPath& path : tree) {
    for (const fuzz::Element& element : path.elements) {
      const ElementRecord& record = element.record();
      if (record.isDirectory()) {
        comparer.visitFolder(path.root, record.nameView(), record, path.index);
      } else {
        FUZZ_CHECK(comparer.visitFile(path.root, record.nameView(), *digest, checksum, record,
                                      path.index));
      }
      if (comparer.runMustStop()) break;
    }
    comparer.endPath(path.root, path.index);
    if (comparer.runMustStop()) {
      stopped = true;
      break;
    }
  }
  const bool completed = !stopped && comparer.endRun();
  writer.flush();
  // A refused list fails the run, and the run says so.
  FUZZ_CHECK(completed || output.written > 0);
  return 0;
}
