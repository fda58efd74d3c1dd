#include "walk/entry_store.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/virtual_memory.h"

namespace Tallyroot {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Writes a path of `length` units into the current slot; the units encode `seed` so that a
// record can be recognised later.
ElementRecord* fillSlot(EntryArena& arena, std::size_t length, std::uint32_t seed) {
  ElementRecord* record = arena.currentSlot();
  record->dwFileAttributes = seed;
  record->setSize(seed);
  char16_t* path = record->name();
  for (std::size_t k = 0; k < length; ++k) path[k] = static_cast<char16_t>(u'A' + (seed + k) % 26);
  path[length] = 0;
  return record;
}

bool recordIntact(const ElementRecord* record, std::size_t length, std::uint32_t seed) {
  if (record->dwFileAttributes != seed || record->size() != seed) return false;
  const std::u16string_view path = record->nameView();
  if (path.size() != length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    if (path[k] != static_cast<char16_t>(u'A' + (seed + k) % 26)) return false;
  }
  return true;
}

// Where the next slot must start: the record's 28-byte head and zero-terminated path, rounded
// up to 4 bytes.
std::size_t nextSlotOffset(std::size_t used, std::size_t length) {
  return (used + 28 + 2 * (length + 1) + 3) / 4 * 4;
}

TEST(EntryStore, RecordsHoldACompactHeadAndTheListingsHeadKeepsTheFindRecordLayout) {
  EXPECT_EQ(sizeof(ElementHead), 28u);
  EXPECT_EQ(ElementRecord::kNameOffset, 28u);
  EXPECT_EQ(offsetof(ElementHead, dwFileAttributes), 0u);
  EXPECT_EQ(offsetof(ElementHead, ftCreationTime), 4u);
  EXPECT_EQ(offsetof(ElementHead, ftLastWriteTime), 12u);
  EXPECT_EQ(offsetof(ElementHead, nFileSizeHigh), 20u);
  EXPECT_EQ(offsetof(ElementHead, nFileSizeLow), 24u);

  EXPECT_EQ(sizeof(platform::RecordHead), 44u);
  EXPECT_EQ(offsetof(platform::RecordHead, dwFileAttributes), 0u);
  EXPECT_EQ(offsetof(platform::RecordHead, ftCreationTime), 4u);
  EXPECT_EQ(offsetof(platform::RecordHead, ftLastAccessTime), 12u);
  EXPECT_EQ(offsetof(platform::RecordHead, ftLastWriteTime), 20u);
  EXPECT_EQ(offsetof(platform::RecordHead, nFileSizeHigh), 28u);
  EXPECT_EQ(offsetof(platform::RecordHead, nFileSizeLow), 32u);
  EXPECT_EQ(offsetof(platform::RecordHead, dwReserved0), 36u);
  EXPECT_EQ(offsetof(platform::RecordHead, dwReserved1), 40u);
  // The headroom holds a head and the longest path with its terminating zero.
  EXPECT_EQ(kSlotHeadroom, 28u + 2u * (kMaxRecordPathUnits + 1));
  EXPECT_EQ(kSlotHeadroom, 65564u);

  platform::RecordHead head;
  head.nFileSizeHigh = 1;
  head.nFileSizeLow = 0x10;
  EXPECT_EQ(head.size(), 0x100000010ull);
}

TEST(EntryStore, CreateChoosesStepAndRegionFromThePageSize) {
  struct SizeCase {
    std::size_t pageSize;
    std::size_t commitStep;
    std::size_t reserveSize;
  };
  const SizeCase cases[] = {
      {4096, 1 * kMiB, 64 * kMiB},     {16384, 1 * kMiB, 64 * kMiB},
      {65536, 1 * kMiB, 64 * kMiB},    {1 * kMiB, 1 * kMiB, 64 * kMiB},
      {2 * kMiB, 2 * kMiB, 64 * kMiB},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE("page size " + std::to_string(c.pageSize));
    EntryArena arena;
    ASSERT_TRUE(arena.create(c.pageSize));
    EXPECT_EQ(arena.commitStep(), c.commitStep);
    EXPECT_EQ(arena.reserveSize(), c.reserveSize);
    EXPECT_EQ(arena.committed(), c.commitStep);
    EXPECT_EQ(arena.used(), 0u);
    EXPECT_TRUE(arena.retiredRegions().empty());
    ASSERT_NE(arena.regionBase(), nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(arena.currentSlot()), arena.regionBase());
    EXPECT_EQ(arena.currentSlot()->name()[0], 0) << "the first slot's path starts empty";
  }
}

TEST(EntryStore, NextSlotFollowsTheRecordRoundedToFourBytes) {
  struct SlotCase {
    std::size_t pathUnits;
    std::size_t nextSlot;
  };
  const SlotCase cases[] = {
      {0, 32}, {1, 32}, {2, 36}, {3, 36},  {4, 40},    {5, 40},
      {6, 44}, {7, 44}, {8, 48}, {11, 52}, {100, 232}, {kMaxRecordPathUnits, 65564},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE("path of " + std::to_string(c.pathUnits) + " units");
    EntryArena arena;
    ASSERT_TRUE(arena.create(platform::pageSize()));
    ElementRecord* first = fillSlot(arena, c.pathUnits, 1);
    // Leave garbage where the next slot's path will start: the store must clear it.
    char16_t* nextPath =
        reinterpret_cast<char16_t*>(arena.regionBase() + c.nextSlot + ElementRecord::kNameOffset);
    nextPath[0] = u'?';
    ElementRecord* next = arena.advanceArena();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(arena.used(), c.nextSlot);
    EXPECT_EQ(reinterpret_cast<char*>(next), arena.regionBase() + c.nextSlot);
    EXPECT_EQ(next, arena.currentSlot());
    EXPECT_EQ(next->name()[0], 0);
    EXPECT_TRUE(recordIntact(first, c.pathUnits, 1));
  }
}

TEST(EntryStore, SlotsFromAnyOffsetAreAlignedAndNeverOverlap) {
  EntryArena arena;
  ASSERT_TRUE(arena.create(platform::pageSize()));
  std::mt19937 random(5);
  struct Written {
    ElementRecord* record;
    std::size_t length;
  };
  std::vector<Written> written;
  for (std::uint32_t k = 0; k < 2000; ++k) {
    const std::size_t length = random() % 300;
    const std::size_t before = arena.used();
    written.push_back({fillSlot(arena, length, k), length});
    ASSERT_NE(arena.advanceArena(), nullptr);
    ASSERT_EQ(arena.used(), nextSlotOffset(before, length));
    ASSERT_EQ(arena.used() % alignof(ElementRecord), 0u);
    ASSERT_GE(arena.used(), before + ElementRecord::kNameOffset + 2 * (length + 1))
        << "the next slot overlaps the record";
  }
  for (std::uint32_t k = 0; k < written.size(); ++k) {
    ASSERT_TRUE(recordIntact(written[k].record, written[k].length, k)) << "record " << k;
  }
}

// Fills the first region completely (about 64 MiB of records, committed step by step) and
// goes on into the second one, checking after every record where the slot is, that enough
// memory is committed behind it, when a step is committed and when the region changes.
TEST(EntryStore, RegionIsCommittedStepByStepAndReplacedWhenFull) {
  EntryArena arena;
  ASSERT_TRUE(arena.create(platform::pageSize()));
  const std::size_t step = arena.commitStep();
  const std::size_t reserve = arena.reserveSize();
  char* const firstBase = arena.regionBase();

  struct Written {
    ElementRecord* record;
    std::size_t length;
  };
  std::vector<Written> written;
  std::mt19937 random(17);
  std::size_t commits = 0;  // in the first region
  std::size_t recordsAfterMove = 0;

  for (std::uint32_t k = 0; recordsAfterMove < 50; ++k) {
    ASSERT_LT(k, 100000u) << "the region never filled up";
    // Mostly long paths, to fill the region quickly, with some short ones in between.
    const std::size_t length = random() % 4 == 0 ? random() % 2000 : kMaxRecordPathUnits;
    const std::size_t usedBefore = arena.used();
    const std::size_t committedBefore = arena.committed();
    char* const baseBefore = arena.regionBase();
    written.push_back({fillSlot(arena, length, k), length});

    ElementRecord* slot = arena.advanceArena();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(reinterpret_cast<char*>(slot), arena.regionBase() + arena.used());
    ASSERT_EQ(slot->name()[0], 0);
    ASSERT_EQ(arena.used() % alignof(ElementRecord), 0u);
    ASSERT_LE(arena.used() + kSlotHeadroom, arena.committed()) << "too little committed behind";
    ASSERT_LE(arena.committed(), reserve);
    ASSERT_EQ(arena.committed() % step, 0u);

    const std::size_t next = nextSlotOffset(usedBefore, length);
    if (arena.regionBase() == baseBefore) {
      ASSERT_EQ(arena.used(), next);
      if (arena.committed() != committedBefore) {
        // One step at a time, and only when the headroom needed it.
        ASSERT_EQ(arena.committed(), committedBefore + step);
        ASSERT_GT(next + kSlotHeadroom, committedBefore) << "committed before it was needed";
        if (arena.retiredRegions().empty()) ++commits;
      }
      if (!arena.retiredRegions().empty()) ++recordsAfterMove;
    } else {
      // The region is left only when it is fully committed and the next slot would have
      // fewer than 65,564 bytes before its end.
      ASSERT_TRUE(arena.retiredRegions().size() == 1) << "more than one region change";
      ASSERT_EQ(arena.retiredRegions().back(), baseBefore);
      ASSERT_EQ(committedBefore, reserve);
      ASSERT_GT(next + kSlotHeadroom, reserve) << "left a region that still had room";
      ASSERT_EQ(arena.used(), 0u);
      ASSERT_EQ(arena.committed(), step);
      ++recordsAfterMove;
    }
    // Every slot must be writable over its whole headroom: write its last byte.
    reinterpret_cast<volatile char*>(slot)[kSlotHeadroom - 1] = 1;
  }
  EXPECT_EQ(arena.retiredRegions().size(), 1u);
  EXPECT_EQ(arena.retiredRegions().front(), firstBase);
  EXPECT_EQ(commits, reserve / step - 1) << "the first region was not committed in whole steps";

  // Records never move: every record of both regions reads back as written.
  for (std::uint32_t k = 0; k < written.size(); ++k) {
    ASSERT_TRUE(recordIntact(written[k].record, written[k].length, k)) << "record " << k;
  }
}

// Adds records until the current slot is at `target` (a multiple of 4) of the first region.
// Returns false when a region change or a failure happened on the way.
bool advanceTo(EntryArena& arena, std::size_t target) {
  char* const base = arena.regionBase();
  while (arena.used() < target) {
    const std::size_t remaining = target - arena.used();
    std::size_t length;
    // The longest record that lands exactly on the target: its head, the longest path and
    // the terminating zero.
    constexpr std::size_t kLongestExact = 28 + 2 * kMaxRecordPathUnits + 4;
    if (remaining > kLongestExact + nextSlotOffset(0, kMaxRecordPathUnits)) {
      length = kMaxRecordPathUnits;
    } else if (remaining > kLongestExact) {
      length = 100;
    } else {
      length = (remaining - 32) / 2;  // lands exactly on the target
    }
    fillSlot(arena, length, 0);
    if (arena.advanceArena() == nullptr || arena.regionBase() != base) return false;
  }
  return arena.used() == target;
}

TEST(EntryStore, LeavesTheRegionExactlyWhenTheHeadroomNoLongerFits) {
  {
    // A slot whose headroom ends 4 bytes before the region's end stays in the region.
    EntryArena arena;
    ASSERT_TRUE(arena.create(platform::pageSize()));
    char* const first = arena.regionBase();
    const std::size_t target = arena.reserveSize() - 65568;
    ASSERT_TRUE(advanceTo(arena, target));
    EXPECT_EQ(arena.committed(), arena.reserveSize());
    EXPECT_TRUE(arena.retiredRegions().empty());
    // The longest path fits into it; the slot after it cannot.
    fillSlot(arena, kMaxRecordPathUnits, 77);
    ElementRecord* last = arena.currentSlot();
    ASSERT_NE(arena.advanceArena(), nullptr);
    ASSERT_EQ(arena.retiredRegions().size(), 1u);
    EXPECT_EQ(arena.retiredRegions()[0], first);
    EXPECT_EQ(arena.used(), 0u);
    EXPECT_TRUE(recordIntact(last, kMaxRecordPathUnits, 77));
  }
  {
    // A slot whose headroom would end 4 bytes beyond the region's end is not handed out.
    EntryArena arena;
    ASSERT_TRUE(arena.create(platform::pageSize()));
    const std::size_t target = arena.reserveSize() - 65560;
    EXPECT_FALSE(advanceTo(arena, target));
    ASSERT_EQ(arena.retiredRegions().size(), 1u);
    EXPECT_EQ(arena.used(), 0u);
    EXPECT_EQ(arena.committed(), arena.commitStep());
  }
}

// A folder's entries are made from its records once its listing is done: every record placed
// since the listing's mark, in order, none left out or made up, also where the records went
// on into a new region, and whatever lengths their names have.
TEST(EntryStore, EntriesSinceAMarkAreTheRecordsPlacedSinceInOrder) {
  EntryArena arena;
  ASSERT_TRUE(arena.create(platform::pageSize()));
  std::mt19937 random(23);
  for (std::uint32_t k = 0; k < 50; ++k) {
    fillSlot(arena, random() % 20, k);
    ASSERT_NE(arena.advanceArena(), nullptr);
  }
  struct ListingCase {
    const char* what;
    std::size_t records;
    bool longNames;
  };
  const ListingCase cases[] = {
      {"no record", 0, false},
      {"one record", 1, false},
      {"short names", 5000, false},
      {"long names into a new region", 2000, true},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryArena::Mark mark = arena.mark();
    std::vector<ElementRecord*> placed;
    for (std::uint32_t k = 0; k < c.records; ++k) {
      const std::size_t length = c.longNames && k % 3 != 0 ? kMaxRecordPathUnits : random() % 40;
      placed.push_back(fillSlot(arena, length, k));
      ASSERT_NE(arena.advanceArena(), nullptr);
    }
    if (c.longNames) {
      ASSERT_GT(arena.retiredRegions().size(), mark.retiredRegions) << "stayed in one region";
    }
    std::vector<ElementEntry> entries;
    arena.appendEntriesSince(mark, entries);
    ASSERT_EQ(entries.size(), placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) {
      ASSERT_EQ(entries[k].record, placed[k]) << "entry " << k;
    }
    arena.releaseTo(mark);
  }
}

// The arena works as a stack: releasing to a mark drops every record placed since, also across
// a region change, while the records before the mark stay intact and the next record lands where
// the first dropped one was.
TEST(EntryStore, ReleaseToAMarkDropsLaterRecordsAcrossRegions) {
  EntryArena arena;
  ASSERT_TRUE(arena.create(platform::pageSize()));
  char* const first = arena.regionBase();
  std::vector<ElementRecord*> kept;
  for (std::uint32_t k = 0; k < 100; ++k) {
    kept.push_back(fillSlot(arena, 1 + k % 40, k));
    ASSERT_NE(arena.advanceArena(), nullptr);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const EntryArena::Mark mark = arena.mark();
    ElementRecord* const firstDropped = arena.currentSlot();
    // Enough long records to fill the rest of the region and go on into a second and a third.
    while (arena.retiredRegions().size() < 2) {
      fillSlot(arena, kMaxRecordPathUnits, 1000);
      ASSERT_NE(arena.advanceArena(), nullptr);
    }
    arena.releaseTo(mark);
    EXPECT_TRUE(arena.retiredRegions().empty());
    EXPECT_EQ(arena.regionBase(), first);
    EXPECT_EQ(arena.used(), mark.used);
    EXPECT_EQ(arena.committed(), arena.reserveSize()) << "the region stays committed";
    EXPECT_EQ(arena.currentSlot(), firstDropped);
    EXPECT_EQ(arena.currentSlot()->name()[0], 0);
  }
  for (std::uint32_t k = 0; k < kept.size(); ++k) {
    ASSERT_TRUE(recordIntact(kept[k], 1 + k % 40, k)) << "record " << k;
  }
  // Within one region a release just moves the slot back.
  const EntryArena::Mark mark = arena.mark();
  fillSlot(arena, 5, 1);
  ASSERT_NE(arena.advanceArena(), nullptr);
  arena.releaseTo(mark);
  EXPECT_EQ(arena.used(), mark.used);
}

}  // namespace
}  // namespace Tallyroot
