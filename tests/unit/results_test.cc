// The forms of every result kind, on a terminal and redirected, what each counts, and how
// each treats the progress text around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actions/output_writer.h"
#include "actions/results.h"
#include "base/catalogue.h"
#include "platform/console.h"
#include "platform/standard_output.h"

namespace Tallyroot {
namespace {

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

class RecordingOutput : public platform::StandardOutput {
 public:
  RecordingOutput(std::u16string& events, bool terminal) : events_(events), terminal_(terminal) {}
  bool isCharacterDevice() const override { return terminal_; }
  void write(std::u16string_view text) override { events_ += text; }
  void flush() override {}
  bool failed() const override { return false; }
  platform::ErrorCode error() const override { return platform::kErrorSuccess; }

 private:
  std::u16string& events_;
  bool terminal_;
};

std::string narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
  return out;
}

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
      // A list that cannot be written carries the write's code and is not counted.
      {"list write error",
       [&](OutputWriter& w) { reportListWriteError(w, path, 0x70); },
       "{clear}/r/a%s b\n   -> an error occurred (0x70)\n{mark}",
       "{clear}[e] /r/a%s b (0x70)\n{mark}",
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

}  // namespace
}  // namespace Tallyroot
