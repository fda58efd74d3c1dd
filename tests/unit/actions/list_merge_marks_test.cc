// Which files of a listed folder a comparison reads ahead: those the stored list holds, as far
// as the stored-key cursor reaches, each marked at its own place among the folder's entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actions/list_merge.h"
#include "actions/output_writer.h"
#include "platform/console.h"
#include "support/list_file.h"
#include "support/readable_text.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::Element;
using testing_support::RecordingOutput;

class SilentConsole : public platform::Console {
 public:
  void markPosition() override {}
  void write(std::u16string_view) override {}
  void blankFromMark(std::uint32_t) override {}
};

// Names of one length, which sort as their numbers do.
std::u16string entryName(int index, std::size_t length) {
  const std::string digits = std::to_string(1000000 + index).substr(1);
  const std::string name = std::string(length - digits.size(), 'n') + digits;
  return std::u16string(name.begin(), name.end());
}

// A folder "w" of thousands of entries, more than the cursor is asked about at a time, with
// subfolders among the files and a third of the files stored: with short names the cursor
// reaches them all; with long ones only a first part, and the rest when asked again.
TEST(StoredListMerge, MarksTheStoredFilesOfAWideFolderAtTheirPlaces) {
  constexpr int kEntries = 5000;
  for (const std::size_t nameLength : {std::size_t{8}, std::size_t{400}}) {
    SCOPED_TRACE("names of " + std::to_string(nameLength) + " characters");
    std::vector<Element> elements;
    std::vector<std::uint8_t> expected;
    std::u16string text = u"0*w||\r\n";
    for (int k = 0; k < kEntries; ++k) {
      const bool folder = k % 7 == 3;
      const std::u16string name = entryName(k, nameLength);
      elements.emplace_back(name, 1, folder);
      const bool stored = folder || k % 3 == 0;
      if (stored) text += u"0*w\\" + name + (folder ? u"||\r\n" : u"|1|x\r\n");
      expected.push_back(!folder && stored ? 1 : 0);
    }
    std::vector<ElementEntry> entries(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
      entries[i].record = const_cast<ElementRecord*>(&elements[i].record());

    ListFile list(utf16Bytes(text));
    std::u16string events;
    SilentConsole console;
    RecordingOutput output(events, false);
    OutputWriter writer(console, output);
    StoredListMerge merge(writer, list.file());
    std::vector<std::uint8_t> marks;
    const std::size_t known =
        merge.markStoredFiles(0, u"w", entries.data(), entries.size(), 0, marks);
    ASSERT_EQ(marks.size(), known);
    if (nameLength == 8) {
      // The list ends before the folder's last files: past its end nothing is stored, and
      // that is known too.
      EXPECT_EQ(known, entries.size());
      EXPECT_EQ(marks, expected);
      continue;
    }
    // Long names: marked up to the cursor's reach, which holds at least a thousand of them.
    EXPECT_GE(known, 1000u);
    EXPECT_LT(known, entries.size()) << "the whole folder lay within the cursor's reach";
    EXPECT_EQ(marks, std::vector<std::uint8_t>(expected.begin(), expected.begin() + known));
    // Asked again from there each time, as the walk does when it comes near, the cursor moves
    // on and the marks of the whole folder come out as they are.
    std::vector<std::uint8_t> all = marks;
    for (std::size_t from = known; from < entries.size();) {
      const std::size_t next =
          merge.markStoredFiles(0, u"w", entries.data(), entries.size(), from, marks);
      ASSERT_GT(next, from) << "no progress from entry " << from;
      ASSERT_EQ(marks.size(), next - from);
      all.insert(all.end(), marks.begin(), marks.end());
      from = next;
    }
    EXPECT_EQ(all, expected);
  }
}

}  // namespace
}  // namespace Tallyroot
