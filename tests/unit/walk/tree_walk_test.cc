// The tree walk on made-up trees: which calls the action receives, in which order, what the
// filters leave out and where the walk stops. The trees live in memory behind the walk's
// file-system view, so every case runs the same on every platform and needs no real folder.
#include "walk/tree_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/glob_pattern.h"
#include "checksum/file_digest.h"
#include "platform/virtual_memory.h"
#include "support/fake_tree.h"
#include "walk/directory_parser.h"
#include "walk/file_system_view.h"
#include "walk/listing_ahead.h"

namespace Tallyroot {
namespace {

using namespace fake;
using platform::ErrorCode;
using platform::kAttributeDirectory;
using platform::kAttributeHidden;
using platform::kAttributeReparsePoint;
using platform::kAttributeSystem;

// A walk's context over `fileSystem` with the given action and digest and the flags every
// walk of these tests has, plus `extraFlags`. False when the arena cannot be made.
bool prepareWalk(WalkContext& context, const FileSystemView& fileSystem, Action& action,
                 FileDigestContext& digest, std::uint32_t extraFlags = 0) {
  context.fileSystem = &fileSystem;
  context.enumFlags = kEnumFiles | kEnumFolders | kEnumFullPath | extraFlags;
  context.action = &action;
  context.digest = &digest;
  return context.arena.create(platform::pageSize());
}

struct WalkCase {
  const char* name;
  FakeTree tree;
  std::vector<std::string> expected;
  std::uint32_t extraFlags = 0;
  std::vector<std::string> excludes = {};
  bool ignoreErrors = false;
  std::string failFile = {};  // the action fails this file
  std::string stopAt = {};    // the action asks the run to stop at this element
};

FakeTree exampleTree() {
  return {{"R", {{{"a.txt"}, {"B", kAttributeDirectory}, {"c.txt"}}}}, {"R/B", {{{"x.txt"}}}}};
}

// Every walk ends with its result, "result true" or "result false", after the calls.
const std::vector<std::string> kExampleWalk = {
    "enterFolder R/",  "folderListed", "visitFile a.txt in R",   "visitFolder B in R",
    "enterFolder R/B", "folderListed", "visitFile B/x.txt in R", "visitFile c.txt in R",
    "endPath R",       "result true"};

std::vector<WalkCase> walkCases() {
  const ErrorCode denied = platform::kErrorAccessDenied;
  const FakeTree hiddenAndSystem = {{"R",
                                     {{{"h", kAttributeHidden},
                                       {"s", kAttributeSystem},
                                       {"v"},
                                       {"G", kAttributeDirectory | kAttributeHidden}}}},
                                    {"R/G", {{{"inside"}}}}};
  const FakeTree linked = {{"R", {{{"L", kLink}, {"f"}}}}, {"R/L", linkTo("T")}, {"T", {{{"t"}}}}};
  const FakeTree otherVolume = {{"R", {{{"M", kAttributeDirectory}, {"n"}}}},
                                {"R/M", onVolume({{"m"}}, 2)}};
  return {
      {.name = "FilesAndASubfolderInNameOrder", .tree = exampleTree(), .expected = kExampleWalk},
      {.name = "NamesSortedWithoutRegardToCase",
       .tree = {{"R", {{{"b"}, {"A"}, {"D"}}}}},
       .expected = {"enterFolder R/", "folderListed", "visitFile A in R", "visitFile b in R",
                    "visitFile D in R", "endPath R", "result true"}},
      {.name = "EmptyFolder",
       .tree = {{"R", {}}},
       .expected = {"enterFolder R/", "folderListed", "endPath R", "result true"}},
      {.name = "EmptySubfolderIsEnteredAndLeft",
       .tree = {{"R", {{{"E", kAttributeDirectory}, {"f"}}}}, {"R/E", {}}},
       .expected = {"enterFolder R/", "folderListed", "visitFolder E in R", "enterFolder R/E",
                    "folderListed", "visitFile f in R", "endPath R", "result true"}},
      {.name = "HiddenAndSystemLeftOutByDefault",
       .tree = hiddenAndSystem,
       .expected = {"enterFolder R/", "folderListed", "visitFile v in R", "endPath R",
                    "result true"}},
      {.name = "HiddenShownWithItsFlag",
       .tree = hiddenAndSystem,
       .expected = {"enterFolder R/", "folderListed", "visitFolder G in R", "enterFolder R/G",
                    "folderListed", "visitFile G/inside in R", "visitFile h in R",
                    "visitFile v in R", "endPath R", "result true"},
       .extraFlags = kEnumHidden},
      {.name = "SystemShownWithItsFlag",
       .tree = hiddenAndSystem,
       .expected = {"enterFolder R/", "folderListed", "visitFile s in R", "visitFile v in R",
                    "endPath R", "result true"},
       .extraFlags = kEnumSystem},
      {.name = "ExcludedFilesAndFoldersAreNeitherVisitedNorEntered",
       .tree = {{"R", {{{"a.log"}, {"B", kAttributeDirectory}, {"C", kAttributeDirectory}, {"d"}}}},
                {"R/B", {{{"x"}}}},
                {"R/C", {{{"y.log"}, {"z"}}}}},
       .expected = {"enterFolder R/", "folderListed", "visitFolder C in R", "enterFolder R/C",
                    "folderListed", "visitFile C/z in R", "visitFile d in R", "endPath R",
                    "result true"},
       .excludes = {"*.log", "B/", "C/y.log"}},
      {.name = "LinkedFolderIsFollowedByDefault",
       .tree = linked,
       .expected = {"enterFolder R/", "folderListed", "visitFile f in R", "visitFolder L in R",
                    "enterFolder R/L", "folderListed", "visitFile L/t in R", "endPath R",
                    "result true"}},
      {.name = "TwoLinksToOneFolderAreBothEntered",
       .tree = {{"R", {{{"L1", kLink}, {"L2", kLink}}}},
                {"R/L1", linkTo("T")},
                {"R/L2", linkTo("T")},
                {"T", {{{"t"}}}}},
       .expected = {"enterFolder R/", "folderListed", "visitFolder L1 in R", "enterFolder R/L1",
                    "folderListed", "visitFile L1/t in R", "visitFolder L2 in R",
                    "enterFolder R/L2", "folderListed", "visitFile L2/t in R", "endPath R",
                    "result true"}},
      {.name = "NoFollowLeavesLinkedFolderOut",
       .tree = linked,
       .expected = {"enterFolder R/", "folderListed", "visitFile f in R", "endPath R",
                    "result true"},
       .extraFlags = kEnumNoFollow},
      {.name = "NoFollowWithSystemVisitsLinkedFolderWithoutEnteringIt",
       .tree = linked,
       .expected = {"enterFolder R/", "folderListed", "visitFile f in R", "visitFolder L in R",
                    "endPath R", "result true"},
       .extraFlags = kEnumNoFollow | kEnumSystem},
      {.name = "LinkBackToAnOuterFolderIsVisitedButNotEntered",
       .tree = {{"R", {{{"B", kAttributeDirectory}}}},
                {"R/B", {{{"up", kLink}, {"x"}}}},
                {"R/B/up", linkTo("R")}},
       .expected = {"enterFolder R/", "folderListed", "visitFolder B in R", "enterFolder R/B",
                    "folderListed", "visitFolder B/up in R", "visitFile B/x in R", "endPath R",
                    "result true"}},
      {.name = "FolderOnAnotherFileSystemIsEnteredByDefault",
       .tree = otherVolume,
       .expected = {"enterFolder R/", "folderListed", "visitFolder M in R", "enterFolder R/M",
                    "folderListed", "visitFile M/m in R", "visitFile n in R", "endPath R",
                    "result true"}},
      {.name = "OneFileSystemVisitsFolderOnAnotherWithoutEnteringIt",
       .tree = otherVolume,
       .expected = {"enterFolder R/", "folderListed", "visitFolder M in R", "visitFile n in R",
                    "endPath R", "result true"},
       .extraFlags = kEnumOneFileSystem},
      {.name = "FailedFileStopsTheWalk",
       .tree = exampleTree(),
       .expected = {"enterFolder R/", "folderListed", "visitFile a.txt in R", "result false"},
       .failFile = "a.txt"},
      {.name = "FailedFileIsPassedOverWhenErrorsAreIgnored",
       .tree = exampleTree(),
       .expected = kExampleWalk,
       .ignoreErrors = true,
       .failFile = "a.txt"},
      {.name = "SubfolderThatCannotBeListedStopsTheWalkEvenWhenErrorsAreIgnored",
       .tree = {{"R", {{{"B", kAttributeDirectory}, {"c"}}}}, {"R/B", unlistable(denied)}},
       .expected = {"enterFolder R/", "folderListed", "visitFolder B in R", "enterFolder R/B",
                    "folderError R/B 80070005", "result false"},
       .ignoreErrors = true},
      {.name = "TopFolderThatCannotBeListed",
       .tree = {{"R", unlistable(denied)}},
       .expected = {"enterFolder R/", "folderError R/ 80070005", "result false"}},
      {.name = "ListingThatFailsHalfwayIsReportedBeforeAnyVisit",
       .tree = {{"R", {{{"a"}, {"B", kAttributeDirectory}}}},
                {"R/B", failingAfter({{"x"}, {"y"}}, platform::kErrorIoDevice)}},
       .expected = {"enterFolder R/", "folderListed", "visitFile a in R", "visitFolder B in R",
                    "enterFolder R/B", "folderError R/B 8007045D", "result false"}},
      {.name = "ActionStopAtAFileEndsTheWalkEvenWhenErrorsAreIgnored",
       .tree = exampleTree(),
       .expected = {"enterFolder R/", "folderListed", "visitFile a.txt in R", "result false"},
       .ignoreErrors = true,
       .stopAt = "a.txt"},
      {.name = "ActionStopAtAFolderLeavesItUnentered",
       .tree = exampleTree(),
       .expected = {"enterFolder R/", "folderListed", "visitFile a.txt in R", "visitFolder B in R",
                    "result false"},
       .stopAt = "B"},
      {.name = "ActionStopInASubfolderEndsTheWholeWalk",
       .tree = exampleTree(),
       .expected = {"enterFolder R/", "folderListed", "visitFile a.txt in R", "visitFolder B in R",
                    "enterFolder R/B", "folderListed", "visitFile B/x.txt in R", "result false"},
       .stopAt = "B/x.txt"},
  };
}

void PrintTo(const WalkCase& walkCase, std::ostream* out) {
  *out << walkCase.name;
}

class TreeWalkTest : public ::testing::TestWithParam<WalkCase> {};

std::vector<std::string> walk(const WalkCase& walkCase, bool listAhead) {
  const FakeFileSystem fileSystem(walkCase.tree);
  RecordingAction action(walkCase.failFile, walkCase.stopAt);
  FileDigestContext digest(ChecksumType::kNone);  // no workers: the fake action reads no file
  ExcludeSet excludes;
  for (const std::string& pattern : walkCase.excludes) excludes.add(wide(pattern));

  WalkContext context;
  EXPECT_TRUE(prepareWalk(context, fileSystem, action, digest, walkCase.extraFlags));
  context.ignoreErrors = walkCase.ignoreErrors;
  if (!excludes.empty()) context.excludes = &excludes;
  std::unique_ptr<ReadAhead> readAhead;
  if (listAhead) {
    readAhead = std::make_unique<ReadAhead>(nullptr, std::make_unique<ListingAhead>(fileSystem));
    readAhead->listAs(context.enumFlags, context.excludes);
    context.readAhead = readAhead.get();
  }

  const std::size_t arenaUsed = context.arena.used();
  const bool result = walkFolderPath(context, wide("R"));
  action.calls.push_back(result ? "result true" : "result false");
  // However the walk ended, the records of every folder it left are released.
  EXPECT_EQ(context.arena.used(), arenaUsed);
  return action.calls;
}

TEST_P(TreeWalkTest, MakesTheExpectedCalls) {
  EXPECT_EQ(walk(GetParam(), false), GetParam().expected);
}

// Listing subfolders ahead of the walk changes only when they are listed.
TEST_P(TreeWalkTest, ListingAheadMakesTheSameCalls) {
  EXPECT_EQ(walk(GetParam(), true), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FakeTrees, TreeWalkTest, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A deep chain of folders, each holding one file and its subfolder: what the walk holds for
// the folders it is inside grows with the depth, not with the depth times the path's length.
// 2,000 levels of records that each held their whole path would take 8 MB; of names, 160 KB.
TEST(TreeWalkDepthTest, RecordsOfADeepChainTakeMemoryInProportionToItsDepth) {
  constexpr int kDepth = 2000;
  FakeTree tree;
  std::string path = "R";
  for (int level = 0; level < kDepth; ++level) {
    tree[path] = FakeFolder({{"d", kAttributeDirectory}, {"f"}});
    path += "/d";
  }
  tree[path] = FakeFolder({{"last"}});
  for (const bool listAhead : {false, true}) {
    SCOPED_TRACE(listAhead ? "listing ahead" : "listing in turn");
    const FakeFileSystem fileSystem(tree);
    RecordingAction action("", "");
    FileDigestContext digest(ChecksumType::kNone);
    WalkContext context;
    ASSERT_TRUE(prepareWalk(context, fileSystem, action, digest));
    std::unique_ptr<ReadAhead> readAhead;
    if (listAhead) {
      readAhead = std::make_unique<ReadAhead>(nullptr, std::make_unique<ListingAhead>(fileSystem));
      readAhead->listAs(context.enumFlags, context.excludes);
      context.readAhead = readAhead.get();
    }
    std::size_t deepest = 0;
    std::size_t files = 0;
    action.onVisit = [&](const std::string& visited) {
      if (visited.ends_with("last")) {
        deepest = context.arena.bytesHeld();
      }
      files += visited.ends_with("f") || visited.ends_with("last") ? 1 : 0;
    };
    ASSERT_TRUE(walkFolderPath(context, wide("R")));
    EXPECT_EQ(files, kDepth + 1u);
    EXPECT_GT(deepest, 0u);
    EXPECT_LT(deepest, kDepth * 2u * 64u) << "bytes of records held at the deepest level";
    // The paths the action got are whole all the same.
    std::string deepestFile = "visitFile ";
    for (int level = 0; level < kDepth; ++level) deepestFile += "d/";
    EXPECT_NE(std::find(action.calls.begin(), action.calls.end(), deepestFile + "last in R"),
              action.calls.end());
  }
}

// A wide folder: every name has to be held for the folder to be sorted, so what each record
// takes besides its name shows a million times over. A record of an 11-character name takes
// its 24 bytes of name and terminator and a 28-byte head, no more.
TEST(TreeWalkWidthTest, RecordsOfAWideFolderTakeTheirNamesAndACompactHead) {
  constexpr std::size_t kFiles = 20000;
  std::vector<FakeEntry> entries;
  for (std::size_t k = 0; k < kFiles; ++k) {
    std::string name = std::to_string(k);
    entries.push_back({"file" + std::string(7 - name.size(), '0') + name});
  }
  const FakeTree tree = {{"R", FakeFolder(std::move(entries))}};
  const FakeFileSystem fileSystem(tree);
  RecordingAction action("", "");
  FileDigestContext digest(ChecksumType::kNone);
  WalkContext context;
  ASSERT_TRUE(prepareWalk(context, fileSystem, action, digest));
  std::size_t held = 0;
  action.onVisit = [&](const std::string& visited) {
    if (visited.find("file0019999") != std::string::npos) {
      held = context.arena.bytesHeld();
    }
  };
  ASSERT_TRUE(walkFolderPath(context, wide("R")));
  EXPECT_EQ(held, kFiles * 52u) << "bytes of records held for the folder";
}

// The fake tree, changed by the test while the walk is on its way.
class ChangingFileSystem final : public FileSystemView {
 public:
  explicit ChangingFileSystem(FakeTree tree) : tree(std::move(tree)) {}
  std::unique_ptr<FolderSearch> newSearch() const override {
    return std::make_unique<FakeSearch>(tree);
  }
  ErrorCode queryAttributes(std::u16string_view, platform::RecordHead&) const override {
    return platform::kErrorFileNotFound;
  }
  FakeTree tree;
};

// A folder swapped for something else between its parent's listing and the walk going in:
// with -nofollow, what is there now is that folder's error, never walked in its stead.
TEST(TreeWalkChangeTest, FolderSwappedAfterItsListingIsNotWalkedThroughALink) {
  // R holds a file a and the folders B and sub; B holds a file and the folder C; X lies
  // outside, holding a folder C of its own.
  const FakeTree tree = {{"R", {{{"a"}, {"B", kAttributeDirectory}, {"sub", kAttributeDirectory}}}},
                         {"R/B", {{{"b"}, {"C", kAttributeDirectory}}}},
                         {"R/B/C", {{{"c"}}}},
                         {"R/sub", {{{"s"}}}},
                         {"X", {{{"outside"}}}}};
  FakeFolder elsewhere({{"other"}});
  elsewhere.index = 1000;  // R/B/C reached through B, a link now: a folder of X
  struct Case {
    const char* name;
    std::string visitedBeforeSwap;  // the swap happens while the walk visits this element
    std::string swapped;
    FakeFolder now;
    std::uint32_t flags;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> enteringB = {
      "enterFolder R/",  "folderListed", "visitFile a in R",  "visitFolder B in R",
      "enterFolder R/B", "folderListed", "visitFile B/b in R"};
  const auto then = [&enteringB](std::vector<std::string> rest) {
    std::vector<std::string> calls = enteringB;
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
  };
  const Case cases[] = {
      {"sub becomes a link to a folder outside", "B/b", "R/sub", linkTo("X"), kEnumNoFollow,
       then({"visitFolder B/C in R", "enterFolder R/B/C", "folderListed", "visitFile B/C/c in R",
             "visitFolder sub in R", "enterFolder R/sub", "folderError R/sub 80070781",
             "result false"})},
      {"a folder above becomes a link", "B/b", "R/B/C", elsewhere, kEnumNoFollow,
       then({"visitFolder B/C in R", "enterFolder R/B/C", "folderError R/B/C 80070781",
             "result false"})},
      // Without -nofollow links are followed, wherever they lead.
      {"followed without -nofollow", "B/b", "R/sub", linkTo("X"), 0,
       then({"visitFolder B/C in R", "enterFolder R/B/C", "folderListed", "visitFile B/C/c in R",
             "visitFolder sub in R", "enterFolder R/sub", "folderListed",
             "visitFile sub/outside in R", "endPath R", "result true"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangingFileSystem fileSystem(tree);
    RecordingAction action("", "");
    action.onVisit = [&](const std::string& path) {
      if (path == c.visitedBeforeSwap) fileSystem.tree[c.swapped] = c.now;
    };
    FileDigestContext digest(ChecksumType::kNone);
    WalkContext context;
    ASSERT_TRUE(prepareWalk(context, fileSystem, action, digest, c.flags));
    const bool result = walkFolderPath(context, wide("R"));
    action.calls.push_back(result ? "result true" : "result false");
    EXPECT_EQ(action.calls, c.expected);
  }
}

// A path argument that names a file: asked about through the same view, then visited alone.
TEST(TreeWalkFileTest, FileArgumentIsVisitedAloneAndAMissingOneStopsTheRun) {
  const FakeFileSystem fileSystem({}, {{"R/a.txt", 0}});
  struct Case {
    const char* path;
    bool ignoreErrors;
    std::string failFile;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"R/a.txt", false, "", {"visitFile a.txt in R", "result true"}},
      {"R/a.txt", false, "a.txt", {"visitFile a.txt in R", "result false"}},
      {"R/a.txt", true, "a.txt", {"visitFile a.txt in R", "result true"}},
      {"R/missing.txt", true, "", {"result false"}},
  };
  for (const Case& c : cases) {
    RecordingAction action(c.failFile, "");
    FileDigestContext digest(ChecksumType::kNone);
    WalkContext context;
    ASSERT_TRUE(context.arena.create(platform::pageSize()));
    context.fileSystem = &fileSystem;
    context.action = &action;
    context.digest = &digest;
    context.ignoreErrors = c.ignoreErrors;
    const bool result = walkFilePath(context, wide(c.path));
    action.calls.push_back(result ? "result true" : "result false");
    EXPECT_EQ(action.calls, c.expected) << c.path << " failing " << c.failFile;
  }
}

}  // namespace
}  // namespace Tallyroot
