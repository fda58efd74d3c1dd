// Listing ahead runs before the walk, but only so far: wide subfolders listed ahead must not
// pile up in memory, and the walk moving on lets the lister go on.
#include "walk/listing_ahead.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/fake_tree.h"
#include "support/test_support.h"
#include "walk/directory_parser.h"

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

// Entries of a folder for beginFolder(): subfolders named `names`, their records held here.
struct Subfolders {
  explicit Subfolders(const std::vector<std::string>& names) {
    for (const std::string& name : names) elements.emplace_back(fake::wide(name), 0, true);
    for (const testing_support::Element& element : elements)
      entries.push_back({const_cast<ElementRecord*>(&element.record())});
  }
  std::vector<testing_support::Element> elements;
  std::vector<ElementEntry> entries;
};

TEST(ListingAheadTest, WideSubfoldersAreListedAheadOnlyUpToTheEntryBound) {
  // Ten subfolders of 40,000 entries each: two together pass the bound of 65,536 entries.
  FakeTree tree;
  std::vector<FakeEntry> wide;
  for (int i = 0; i < 40000; ++i) wide.emplace_back("f" + std::to_string(i));
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    tree["r/s" + std::to_string(i)] = fake::FakeFolder(wide);
    names.push_back("s" + std::to_string(i));
  }
  const Subfolders ofR(names);
  CountingFileSystem fileSystem(tree);

  ListingAhead ahead(fileSystem);
  ahead.beginFolder(fake::wide("r"), u"", 0, 0, {1, 1}, ofR.entries.data(), ofR.entries.size());
  EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 2)
      << "the first subfolder, and one more within the bound";
  // The walk takes the first: the lister may hold one more.
  EXPECT_NE(ahead.take(fake::wide("s0")), nullptr);
  EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 3);
  ahead.endFolder();
}

TEST(ListingAheadTest, FoldersBelowAreListedAheadOnceAndTakenOverWhenTheWalkFindsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> subfoldersOfA;  // what the walk finds in r/a
    int listingsAfterEnteringA;
  };
  const Case cases[] = {
      {"the walk finds what was listed ahead: nothing is listed again", {"b"}, 4},
      {"the walk finds another folder: b, x and c below b are listed anew", {"b", "x"}, 7},
  };
  for (const Case& c : cases) {
    FakeTree tree;
    tree["r/a"] = fake::FakeFolder({{"b", fake::kAttributeDirectory}});
    tree["r/a/b"] = fake::FakeFolder({{"c", fake::kAttributeDirectory}, {"f"}});
    tree["r/a/b/c"] = fake::FakeFolder({{"g"}});
    tree["r/a/x"] = fake::FakeFolder();
    tree["r/d"] = fake::FakeFolder({{"h"}});
    CountingFileSystem fileSystem(tree);
    ListingAhead ahead(fileSystem);
    ahead.listAs(kEnumFiles | kEnumFolders, nullptr);
    const Subfolders ofR({"a", "d"});
    ahead.beginFolder(fake::wide("r"), u"", 0, 0, {1, 1}, ofR.entries.data(), ofR.entries.size());
    EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 4)
        << "a and d, and below a, b and c: " << c.what;

    ASSERT_NE(ahead.take(u"a"), nullptr);
    const Subfolders ofA(c.subfoldersOfA);
    ahead.beginFolder(fake::wide("r"), u"a", 0, 1, {1, 2}, ofA.entries.data(), ofA.entries.size());
    EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), c.listingsAfterEnteringA) << c.what;
    EXPECT_NE(ahead.take(u"b"), nullptr) << c.what;
    ahead.endFolder();
    ahead.endFolder();
  }
}

TEST(ListingAheadTest, FoldersBelowAreListedAheadOnlyWhileTheListingsHeldLeaveRoom) {
  // Below r/a, ten folders of 20,000 entries: one of them alone passes the bound.
  FakeTree tree;
  std::vector<FakeEntry> wide;
  for (int i = 0; i < 20000; ++i) wide.emplace_back("f" + std::to_string(i));
  std::vector<FakeEntry> ofA;
  for (int i = 0; i < 10; ++i) {
    tree["r/a/w" + std::to_string(i)] = fake::FakeFolder(wide);
    ofA.emplace_back("w" + std::to_string(i), fake::kAttributeDirectory);
  }
  tree["r/a"] = fake::FakeFolder(ofA);
  CountingFileSystem fileSystem(tree);
  ListingAhead ahead(fileSystem);
  ahead.listAs(kEnumFiles | kEnumFolders, nullptr);
  const Subfolders ofR({"a"});
  ahead.beginFolder(fake::wide("r"), u"", 0, 0, {1, 1}, ofR.entries.data(), ofR.entries.size());
  EXPECT_EQ(listingsWhenSettled(ahead, fileSystem), 2) << "a, and the first folder below it";
  ahead.endFolder();
}

}  // namespace
}  // namespace Tallyroot
