// What the actions write in console mode (standard output is a terminal) and in redirected
// mode, seen through a recording console and standard output: the two-line results, the
// error lines, and the progress text that must be blanked before every result.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "actions/comparer.h"
#include "actions/outputter.h"
#include "actions/storer.h"
#include "base/catalogue.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::Element;
using testing_support::narrow;
using testing_support::RecordingOutput;

namespace fs = std::filesystem;

// One stream of events as a person would see them on one screen: results, progress text,
// and blanking of the progress text.
struct Screen {
  // Writes from the recording console and the recording output both append to this one string, in
  // the order they happen, so a test can check how progress text and results interleave.
  std::u16string events;
};

// Console text is wrapped in angle brackets and each blanking shows as {clear}, which tells it
// apart from standard output text in the shared stream.
class RecordingConsole : public platform::Console {
 public:
  explicit RecordingConsole(Screen& screen) : screen_(screen) {}
  void markPosition() override { visible_ = 0; }
  void write(std::u16string_view text) override {
    // Appended piece by piece: u"<" + std::u16string(...) trips GCC 12's -Wrestrict false
    // positive in optimised builds.
    screen_.events += u'<';
    screen_.events += text;
    screen_.events += u'>';
    visible_ += text.size();
  }
  // A blank of zero cells leaves no mark, so {clear} appears only when the caller asks to blank
  // something.
  void blankFromMark(std::uint32_t cells) override {
    if (cells != 0) screen_.events += u"{clear}";
    visible_ = 0;
  }
  std::size_t visible_ = 0;

 private:
  Screen& screen_;
};

// The parameter is whether standard output is a character device. True checks the terminal forms
// of the results and false checks the tagged, redirected forms.
class ActionsConsoleTest : public ::testing::TestWithParam<bool> {
 protected:
  // Each test gets its own folder, named after the test and a random number, holding a file abc
  // with the three bytes "abc". The console and the output share screen_, so their events land in
  // one stream. The digest worker count is set to 0 here and set back with -1 in TearDown.
  void SetUp() override {
    loadMessages();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("tallyroot-actions-" + std::string(test->name()) + "-" + std::to_string(std::rand()));
    fs::create_directories(root_);
    std::ofstream(root_ / "abc", std::ios::binary) << "abc";
    console_ = std::make_unique<RecordingConsole>(screen_);
    output_ = std::make_unique<RecordingOutput>(screen_.events, GetParam());
    writer_ = std::make_unique<OutputWriter>(*console_, *output_);
    setDigestWorkerCountForTesting(0);
  }
  void TearDown() override {
    setDigestWorkerCountForTesting(-1);
    fs::remove_all(root_);
  }
  bool terminal() const { return GetParam(); }
  std::u16string root() const {
    const std::string text = root_.string();
    return std::u16string(text.begin(), text.end());
  }
  // The full path of `name` as the actions show it.
  std::string shown(const std::string& name) const {
    return root_.string() + static_cast<char>(nativeSeparator()) + name;
  }

  fs::path root_;
  Screen screen_;
  std::unique_ptr<RecordingConsole> console_;
  std::unique_ptr<RecordingOutput> output_;
  std::unique_ptr<OutputWriter> writer_;
};

// abc is read and gets CRC 031a73ae over its three bytes. The folder holds no missing, so its
// digest fails and visitFile returns false.
TEST_P(ActionsConsoleTest, OutputterDigestFailureInBothModes) {
  Outputter outputter(writer_.get());
  auto digest = createDigestContext(ChecksumType::kCrc);
  std::uint32_t checksum[4] = {};
  outputter.visitFile(root(), u"abc", *digest, checksum, Element(u"abc", 3).record(), 0);
  EXPECT_FALSE(outputter.visitFile(root(), u"missing", *digest, checksum,
                                   Element(u"missing", 3).record(), 0));
  if (terminal()) {
    EXPECT_EQ(narrow(screen_.events), shown("abc") + "\n   -> length: 3 -> checksum: 031a73ae\n" +
                                          shown("missing") + "\n   -> an error occurred\n");
  } else {
    // The path already written gets its line end before the tagged line.
    EXPECT_EQ(narrow(screen_.events), shown("abc") + "\n   -> length: 3 -> checksum: 031a73ae\n" +
                                          shown("missing") + "{clear}\n[e] " + shown("missing") +
                                          "\n");
  }
}

TEST_P(ActionsConsoleTest, StorerShowsProgressAndBlanksItBeforeAnError) {
  platform::ErrorCode error;
  platform::File list = platform::File::createNew(root() + nativeSeparator() + u"list", error);
  ASSERT_TRUE(list.isOpen());
  {
    Storer storer(writer_.get(), &list, root() + nativeSeparator() + u"list");
    auto digest = createDigestContext(ChecksumType::kMd5);
    std::uint32_t checksum[4] = {};
    EXPECT_TRUE(
        storer.visitFile(root(), u"abc", *digest, checksum, Element(u"abc", 3).record(), 0));
    EXPECT_FALSE(storer.visitFile(root(), u"missing", *digest, checksum,
                                  Element(u"missing", 1).record(), 0));
  }
  const std::string result = terminal() ? shown("missing") + "\n   -> an error occurred\n"
                                        : "[e] " + shown("missing") + "\n";
  // Each file shows progress through the console, and that progress is blanked before the next
  // event. abc gives no result line, so only the error for missing follows its progress.
  EXPECT_EQ(narrow(screen_.events), "<processing ><" + shown("abc") + ">{clear}<processing ><" +
                                        shown("missing") + ">{clear}" + result);
}

TEST_P(ActionsConsoleTest, ComparerResultsInBothForms) {
  // Each line is a key, a bar and a length, with no checksum field because the run uses type none.
  // abc is stored with length 4 against its actual 3, and gone has no element in the walk.
  const std::string listText = "0*abc|4\r\n0*gone|1\r\n";
  std::u16string wide(listText.begin(), listText.end());
  // The UTF-16 code units are written as raw bytes in the machine's own order.
  std::ofstream(root_ / "stored", std::ios::binary)
      .write(reinterpret_cast<const char*>(wide.data()),
             static_cast<std::streamsize>(wide.size() * 2));
  platform::ErrorCode error;
  platform::File stored = platform::File::openForReading(root() + nativeSeparator() + u"stored",
                                                         platform::Sharing::kExclusive, error);
  ASSERT_TRUE(stored.isOpen());
  Comparer comparer(writer_.get(), &stored);
  auto digest = createDigestContext(ChecksumType::kNone);
  std::uint32_t checksum[4] = {};
  comparer.visitFile(root(), u"abc", *digest, checksum, Element(u"abc", 3).record(), 0);
  comparer.visitFile(root(), u"new", *digest, checksum, Element(u"new", 3).record(), 0);
  comparer.endPath(root(), 0);
  // The key gone falls between abc and new, so its missing report comes while new's progress is
  // shown. That progress is blanked, the report is written, and the progress is shown again before
  // new's own result.
  std::string expected = "<processing ><" + shown("abc") + ">{clear}";
  if (terminal()) {
    expected += shown("abc") + "\n   -> modified element\n<processing ><" + shown("new") +
                ">{clear}" + shown("gone") + "\n   -> missing element\n<processing ><" +
                shown("new") + ">{clear}" + shown("new") + "\n   -> new element\n";
  } else {
    expected += "[*] " + shown("abc") + "\n<processing ><" + shown("new") + ">{clear}[-] " +
                shown("gone") + "\n<processing ><" + shown("new") + ">{clear}[+] " + shown("new") +
                "\n";
  }
  EXPECT_EQ(narrow(screen_.events), expected);
}

// Each test's name gets the suffix Terminal or Redirected from its parameter.
INSTANTIATE_TEST_SUITE_P(BothModes, ActionsConsoleTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Terminal" : "Redirected"; });

}  // namespace
}  // namespace Tallyroot
