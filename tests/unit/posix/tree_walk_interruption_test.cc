// An interruption stops the tree walk between two elements: the element being visited is
// finished, nothing after it is visited, and the walk reports that it did not complete. Each
// case runs in a child process, since the handlers and the note belong to the whole process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "checksum/file_digest.h"
#include "platform/interruption.h"
#include "platform/virtual_memory.h"
#include "support/fake_tree.h"
#include "walk/directory_parser.h"
#include "walk/tree_walk.h"

namespace Tallyroot {
namespace {

using namespace fake;

TEST(TreeWalkInterruptionTest, WalkStopsAfterTheElementDuringWhichItArrived) {
  const FakeTree tree = {{"R", {{{"a.txt"}, {"B", kAttributeDirectory}, {"c.txt"}}}},
                         {"R/B", {{{"x.txt"}, {"y.txt"}}}}};
  struct Case {
    std::string interruptedAt;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a.txt", {"enterFolder R/", "folderListed", "visitFile a.txt in R"}},
      {"B/x.txt",
       {"enterFolder R/", "folderListed", "visitFile a.txt in R", "visitFolder B in R",
        "enterFolder R/B", "folderListed", "visitFile B/x.txt in R"}},
      {"B",
       {"enterFolder R/", "folderListed", "visitFile a.txt in R", "visitFolder B in R",
        "enterFolder R/B", "folderListed"}},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          platform::installInterruptionHandlers();
          const FakeFileSystem fileSystem(tree);
          RecordingAction action("", "");
          action.onVisit = [&c](const std::string& path) {
            if (path == c.interruptedAt) ::raise(SIGINT);
          };
          FileDigestContext digest(ChecksumType::kNone);
          WalkContext context;
          if (!context.arena.create(platform::pageSize())) ::_exit(3);
          context.fileSystem = &fileSystem;
          context.enumFlags = kEnumFiles | kEnumFolders | kEnumFullPath;
          context.action = &action;
          context.digest = &digest;
          const bool completed = walkFolderPath(context, wide("R"));
          if (completed) ::_exit(1);
          ::_exit(action.calls == c.expected ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "")
        << "interrupted at " << c.interruptedAt;
  }
}

}  // namespace
}  // namespace Tallyroot
