// The read-ahead chain's rules, with jobs that only hold a number: the walk takes jobs in
// turn and drops what it passes, leaving a folder waits for the jobs workers still hold, and
// a folder announced ahead is adopted once or goes with the folder above it.
#include "base/read_ahead_chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Tallyroot {
namespace {

struct NumberJob : AheadJob {
  int value = 0;
  int result = 0;
};
struct NoExtra {};
using Chain = ReadAheadChain<NumberJob, NoExtra>;

std::unique_ptr<Chain::Folder> folderOf(int count, std::u16string path = {}) {
  auto folder = Chain::newFolder(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) folder->jobs[i].value = i;
  folder->path = std::move(path);
  return folder;
}

// Claims the first pending job of a folder, whatever its window.
auto claimFirst(NumberJob*& claimed) {
  return [&claimed](Chain::Folder& folder) -> unsigned {
    for (std::size_t i = folder.cursor.load(); i < folder.count; ++i) {
      if (folder.jobs[i].claim()) {
        claimed = &folder.jobs[i];
        return 1;
      }
    }
    return 0;
  };
}

TEST(ReadAheadChainTest, TakenInTurnPassedJobsDroppedAndLeavingWaitsForWorkers) {
  Chain chain;
  chain.enterFolder(folderOf(5), u"");
  std::atomic<bool> claimed{false}, release{false}, written{false};
  std::thread worker([&] {
    Chain::Folder* folder = nullptr;
    NumberJob* job = nullptr;
    ASSERT_TRUE(chain.waitForWork(claimFirst(job), folder));
    claimed.store(true);
    while (!release.load()) std::this_thread::yield();
    job->result = job->value + 100;
    job->finish();
    written.store(true);
    chain.finished(*folder, 1);
  });
  while (!claimed.load()) std::this_thread::yield();
  // The worker holds job 0; the walk goes straight to job 2.
  const Chain::Taken taken = chain.take([](const NumberJob& job) { return job.value == 2; });
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken.index, 2u);
  EXPECT_EQ(taken.folder->jobs[1].state.load(), AheadJob::kDropped);
  EXPECT_EQ(taken.folder->jobs[0].state.load(), AheadJob::kRunning);
  EXPECT_FALSE(chain.take([](const NumberJob& job) { return job.value == 1; }))
      << "a job passed is not offered again";

  // The worker goes on once leaving has dropped the jobs not started, and so is on its way to
  // wait for it. (The folder lives until the worker is done.)
  Chain::Folder* const folder = taken.folder;
  std::thread releaser([&] {
    while (folder->jobs[4].state.load() != AheadJob::kDropped) std::this_thread::yield();
    release.store(true);
  });
  chain.leaveFolder();  // must not return while the worker writes into the folder's jobs
  EXPECT_TRUE(written.load());
  releaser.join();
  worker.join();
  chain.stop();
}

TEST(ReadAheadChainTest, FolderAnnouncedAheadIsAdoptedOnceOrGoesWithTheFolderAboveIt) {
  Chain chain;
  auto top = folderOf(0);
  const Chain::Folder& topFolder = *top;
  chain.enterFolder(std::move(top), u"");     // the top folder, depth 0
  chain.announceAhead(folderOf(2, u"x"), 0);  // two subfolders of it
  chain.announceAhead(folderOf(1, u"y"), 0);
  // Workers reach the jobs of folders announced ahead once the chain has none.
  NumberJob* claimed = nullptr;
  Chain::Folder* from = nullptr;
  ASSERT_TRUE(chain.tryClaim(claimFirst(claimed), from));
  EXPECT_EQ(from->path, u"x");
  claimed->result = 7;
  claimed->finish();
  chain.finished(*from, 1);

  std::unique_ptr<Chain::Folder> x = chain.adopt(u"x");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->jobs[0].isDone());
  EXPECT_EQ(x->jobs[0].result, 7);
  EXPECT_EQ(chain.adopt(u"x"), nullptr) << "adopted once";
  const Chain::Folder& xFolder = *x;
  chain.enterFolder(std::move(x), u"x");  // depth 1
  auto z = folderOf(1, u"x/z");
  const Chain::Folder& zFolder = *z;
  chain.announceAhead(std::move(z), 1);
  // Entered folders find their paths in the chain's one path; one announced ahead has its own.
  const auto pathOf = [&chain](const Chain::Folder& folder) {
    std::u16string path;
    chain.withPath(folder, [&path](std::u16string_view found) { path = found; });
    return path;
  };
  EXPECT_EQ(pathOf(topFolder), u"");
  EXPECT_EQ(pathOf(xFolder), u"x");
  EXPECT_EQ(pathOf(zFolder), u"x/z");
  EXPECT_TRUE(xFolder.path.empty()) << "no path of its own once entered";
  chain.leaveFolder();  // leaving x drops what was announced inside it, not beside it
  EXPECT_EQ(chain.adopt(u"x/z"), nullptr);
  std::unique_ptr<Chain::Folder> y = chain.adopt(u"y");
  ASSERT_NE(y, nullptr);
  chain.discard(*y);
  EXPECT_EQ(y->jobs[0].state.load(), AheadJob::kDropped);

  chain.announceAhead(folderOf(1, u"w"), 0);
  chain.leaveFolder();  // the top folder: everything announced ahead goes
  EXPECT_EQ(chain.adopt(u"w"), nullptr);
  chain.stop();
}

TEST(ReadAheadChainTest, StoppedChainSendsWaitingWorkersHome) {
  Chain chain;
  std::thread worker([&] {
    NumberJob* job = nullptr;
    Chain::Folder* folder = nullptr;
    EXPECT_FALSE(chain.waitForWork(claimFirst(job), folder));
  });
  chain.stop();
  worker.join();
}

}  // namespace
}  // namespace Tallyroot
