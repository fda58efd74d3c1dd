/*
 * Sends results to standard output and transient progress text to the console. writtenSinceMark_
 * counts the units written since the console position was last marked, and clearProgress blanks
 * exactly that many. Every output is first formatted into the reused text_. print also records
 * whether the last result left its line open, and endOpenLine closes such a line on a terminal.
 * Whether output is redirected is fixed at construction, from whether standard output is a
 * character device.
 */
#include "actions/output_writer.h"

#include "base/json_text.h"

namespace Tallyroot {

OutputWriter::OutputWriter(platform::Console& console, platform::StandardOutput& standardOutput)
    : console_(console),
      standardOutput_(standardOutput),
      redirected_(!standardOutput.isCharacterDevice()) {
  // The first mark is taken here, so a clearProgress before any markProgressStart blanks from
  // where the console cursor stood at construction.
  console_.markPosition();
}

bool OutputWriter::formatText(std::u16string_view format, FormatArgs args) {
  // The buffer is reused for every output, so only a longer text than ever before allocates.
  return formatInto(text_, format, args) >= 0;
}

void OutputWriter::print(std::u16string_view format, FormatArgs args) {
  if (!formatText(format, args)) return;
  standardOutput_.write(text_);
  // An empty text leaves lineOpen_ as it was.
  if (!text_.empty()) lineOpen_ = text_.back() != u'\n';
  // On a terminal each result must be on screen before the console cursor is read again.
  if (!redirected_) standardOutput_.flush();
  // Results are counted too, so the next clearProgress blanks them unless a new mark is taken
  // after them, as the actions do.
  writtenSinceMark_ += static_cast<std::uint32_t>(text_.size());
}

void OutputWriter::printMessage(std::u16string_view text) {
  if (style_ != ResultStyle::kJson) {
    print(u"%s", {text});
    return;
  }
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.remove_suffix(1);
  std::u16string object = u"{";
  appendJsonText(object, u"message", text);
  object.append(u"}\n");
  print(u"%s", {object});
}

void OutputWriter::printConsole(std::u16string_view format, FormatArgs args) {
  if (!formatText(format, args)) return;
  console_.write(text_);
  writtenSinceMark_ += static_cast<std::uint32_t>(text_.size());
}

void OutputWriter::clearProgress() {
  console_.blankFromMark(writtenSinceMark_);
  writtenSinceMark_ = 0;
}

void OutputWriter::markProgressStart() {
  console_.markPosition();
  writtenSinceMark_ = 0;
}

void OutputWriter::showProgressFigures() {
  figures_ = std::make_unique<ProgressFigures>();
}

bool OutputWriter::flush() {
  standardOutput_.flush();
  return !standardOutput_.failed();
}

void OutputWriter::endOpenLine() {
  if (!redirected_ && lineOpen_) print(u"\n");
}

// Formats into a buffer of its own and flushes at once, since there is no writer state to use.
void printStdout(std::u16string_view format, FormatArgs args) {
  std::u16string text;
  if (formatInto(text, format, args) < 0) return;
  platform::StandardOutput& out = platform::standardOutput();
  out.write(text);
  out.flush();
}

}  // namespace Tallyroot
