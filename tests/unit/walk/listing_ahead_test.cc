// Listing ahead runs before the walk, but only so far: wide subfolders listed ahead must not
// pile up in memory, and the walk moving on lets the lister go on.
#include "walk/listing_ahead.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/fake_tree.h"
#include "support/test_support.h"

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

// The number of listings once the lister has listed all it may before the walk moves on.
int listingsWhenSettled(ListingAhead& ahead, const CountingFileSystem& fileSystem) {
  ahead.waitUntilSettled();
  return fileSystem.searches.load();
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
  ahead.beginFolder(fake::wide("r"), u"", 0, 0, {1, 1}, entries.data(), entries.size());
  EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 2)
      << "the first subfolder, and one more within the bound";
  // The walk takes the first: the lister may hold one more.
  EXPECT_NE(ahead.take(fake::wide("s0")), nullptr);
  EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 3);
  ahead.endFolder();
}

}  // namespace
}  // namespace Tallyroot
