// The forms of every result kind, on a terminal and redirected, what each counts, and how
// each treats the progress text around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "actions/comparer.h"
#include "actions/output_writer.h"
#include "actions/results.h"
#include "base/catalogue.h"
#include "base/element_paths.h"
#include "checksum/file_digest.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/standard_output.h"
#include "support/readable_text.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::Element;
using testing_support::narrow;
using testing_support::RecordingOutput;

// Console text in <>, blanking as {clear}, a new progress start as {mark}, results as they are.
class RecordingConsole : public platform::Console {
 public:
  explicit RecordingConsole(std::u16string& events) : events_(events) {}
  void markPosition() override { events_ += u"{mark}"; }
  void write(std::u16string_view text) override {
    events_ += u'<';
    events_ += text;
    events_ += u'>';
  }
  void blankFromMark(std::uint32_t) override { events_ += u"{clear}"; }

 private:
  std::u16string& events_;
};

struct ResultCase {
  const char* name;
  std::function<void(OutputWriter&)> report;
  std::string terminal;    // what a terminal shows
  std::string redirected;  // what redirected output holds
  ResultTally counted;
};

TEST(Results, EveryKindInBothFormsCountedOnce) {
  loadMessages();
  const std::u16string path = u"/r/a%s b";
  const ResultCase cases[] = {
      {"new",
       [&](OutputWriter& w) { reportNew(w, path); },
       "/r/a%s b\n   -> new element\n",
       "[+] /r/a%s b\n",
       {1, 0, 0, 0}},
      {"missing",
       [&](OutputWriter& w) { reportMissing(w, path); },
       "/r/a%s b\n   -> missing element\n",
       "[-] /r/a%s b\n",
       {0, 1, 0, 0}},
      {"modified",
       [&](OutputWriter& w) { reportModified(w, path); },
       "/r/a%s b\n   -> modified element\n",
       "[*] /r/a%s b\n",
       {0, 0, 1, 0}},
      // A file error stands alone: it blanks the progress and starts a new one itself.
      {"unreadable",
       [&](OutputWriter& w) { reportUnreadable(w, path); },
       "{clear}/r/a%s b\n   -> an error occurred\n{mark}",
       "{clear}[e] /r/a%s b\n{mark}",
       {0, 0, 0, 1}},
      // The path is already on the line: the console form ends it, the tagged form starts a
      // line of its own.
      {"unreadable after its path",
       [&](OutputWriter& w) { reportUnreadableAfterPath(w, path); },
       "\n   -> an error occurred\n",
       "{clear}\n[e] /r/a%s b\n",
       {0, 0, 0, 1}},
      // A list that cannot be written carries the write's code and is not counted; it has no
      // result's form, in which it would pass for an element of the tree.
      {"list write error",
       [&](OutputWriter& w) { reportListWriteError(w, path, 0x70); },
       "{clear}could not create the checksum file '/r/a%s b' (0x70)\n{mark}",
       "{clear}could not create the checksum file '/r/a%s b' (0x70)\n{mark}",
       {0, 0, 0, 0}},
      {"progress",
       [&](OutputWriter& w) { showProcessing(w, path); },
       "{clear}<processing ></r/a%s b>",
       "{clear}<processing ></r/a%s b>",
       {0, 0, 0, 0}},
  };
  for (const ResultCase& c : cases) {
    for (const bool terminal : {true, false}) {
      std::u16string events;
      RecordingConsole console(events);
      RecordingOutput output(events, terminal);
      OutputWriter writer(console, output);
      events.clear();  // the writer marks the start on creation
      c.report(writer);
      EXPECT_EQ(narrow(events), terminal ? c.terminal : c.redirected)
          << c.name << (terminal ? " on a terminal" : " redirected");
      const ResultTally& tally = writer.tally();
      EXPECT_EQ(tally.newElements, c.counted.newElements) << c.name;
      EXPECT_EQ(tally.missingElements, c.counted.missingElements) << c.name;
      EXPECT_EQ(tally.modifiedElements, c.counted.modifiedElements) << c.name;
      EXPECT_EQ(tally.unreadableElements, c.counted.unreadableElements) << c.name;
    }
  }
}

// A file where a folder was, and a folder where a file was: both results of the element come
// after one blanking of its progress text (a second one would blank the first result), in
// the order that keeps a folder next to its contents (the stored folder's missing contents
// come after it, the new folder's new contents too), and one new progress start follows.
TEST(Results, ReplacedElementBlanksTheProgressOnceBeforeBothResults) {
  loadMessages();
  const std::u16string list = u"0*f||\r\n0*g|0\r\n";
  const std::string path =
      testing::TempDir() + "tallyroot_results_" + std::to_string(std::random_device{}()) + ".txt";
  const std::string bytes = utf16Bytes(list);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (const bool terminal : {true, false}) {
    platform::ErrorCode error = 0;
    platform::File stored = platform::File::openForReading(std::u16string(path.begin(), path.end()),
                                                           platform::Sharing::kExclusive, error);
    ASSERT_TRUE(stored.isOpen());
    std::u16string events;
    RecordingConsole console(events);
    RecordingOutput output(events, terminal);
    OutputWriter writer(console, output);
    Comparer comparer(&writer, &stored);
    auto digest = createDigestContext(ChecksumType::kNone);
    std::uint32_t checksum[8] = {};
    events.clear();
    comparer.visitFile(u"/r", u"f", *digest, checksum, Element(u"f", 0).record(), 0);
    comparer.visitFolder(u"/r", u"g", Element(u"g", 0, true).record(), 0);
    const std::string f = std::string("/r") + static_cast<char>(nativeSeparator()) + "f";
    const std::string g = std::string("/r") + static_cast<char>(nativeSeparator()) + "g";
    const std::string expected =
        terminal ? "{clear}<processing ><" + f + ">{clear}" + f + "\n   -> new element\n" + f +
                       "\n   -> missing element\n{mark}{clear}<processing ><" + g + ">{clear}" + g +
                       "\n   -> missing element\n" + g + "\n   -> new element\n{mark}"
                 : "{clear}<processing ><" + f + ">{clear}[+] " + f + "\n[-] " + f +
                       "\n{mark}{clear}<processing ><" + g + ">{clear}[-] " + g + "\n[+] " + g +
                       "\n{mark}";
    EXPECT_EQ(narrow(events), expected) << (terminal ? "on a terminal" : "redirected");
    EXPECT_EQ(writer.tally().newElements, 2u);
    EXPECT_EQ(writer.tally().missingElements, 2u);
    stored.close();
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace Tallyroot
