// Listing ahead runs before the walk, but only so far: wide subfolders listed ahead must not
// pile up in memory, and the walk moving on lets the lister go on.
#include "walk/listing_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_tree.h"
#include "recording_output.h"

namespace Tallyroot {
namespace {

using fake::FakeEntry;
using fake::FakeTree;

// The fake file system, counting the listings made.
class CountingFileSystem final : public FileSystemView {
 public:
  explicit CountingFileSystem(FakeTree tree) : inner_(std::move(tree)) {}
  std::unique_ptr<FolderSearch> newSearch() const override {
    ++searches;
    return inner_.newSearch();
  }
  platform::ErrorCode queryAttributes(std::u16string_view path,
                                      platform::RecordHead& head) const override {
    return inner_.queryAttributes(path, head);
  }
  mutable std::atomic<int> searches{0};

 private:
  fake::FakeFileSystem inner_;
};

// The number of listings once the lister has stopped making more for a while.
int listingsWhenSettled(const CountingFileSystem& fileSystem) {
  int seen = -1;
  for (int quiet = 0, rounds = 0; quiet < 10 && rounds < 400; ++rounds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int now = fileSystem.searches.load();
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
  return seen;
}

TEST(ListingAheadTest, WideSubfoldersAreListedAheadOnlyUpToTheEntryBound) {
  // Ten subfolders of 40,000 entries each: two together pass the bound of 65,536 entries.
  FakeTree tree;
  std::vector<FakeEntry> wide;
  for (int i = 0; i < 40000; ++i) wide.emplace_back("f" + std::to_string(i));
  std::vector<testing_support::Element> subfolders;
  for (int i = 0; i < 10; ++i) {
    tree["r/s" + std::to_string(i)] = fake::FakeFolder(wide);
    subfolders.emplace_back(fake::wide("s" + std::to_string(i)), 0, true);
  }
  std::vector<ElementEntry> entries(subfolders.size());
  for (std::size_t i = 0; i < subfolders.size(); ++i)
    entries[i].record = const_cast<ElementRecord*>(&subfolders[i].record());
  CountingFileSystem fileSystem(tree);

  ListingAhead ahead(fileSystem);
  ahead.beginFolder(fake::wide("r"), 0, 0, {1, 1}, entries.data(), entries.size());
  EXPECT_EQ(listingsWhenSettled(fileSystem), 2)
      << "the first subfolder, and one more within the bound";
  // The walk takes the first: the lister may hold one more.
  EXPECT_NE(ahead.take(fake::wide("s0")), nullptr);
  EXPECT_EQ(listingsWhenSettled(fileSystem), 3);
  ahead.endFolder();
}

}  // namespace
}  // namespace Tallyroot
