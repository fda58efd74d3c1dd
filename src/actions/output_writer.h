// Writes the two kinds of text of a run: permanent results on standard output and the
// transient progress text on the console, which is blanked again before the next result so
// that only the results stay on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "actions/progress_figures.h"
#include "actions/result_tally.h"
#include "base/format.h"
#include "platform/console.h"
#include "platform/standard_output.h"

namespace Tallyroot {

// How results are written: as they always were, with what differs in each [*] result
// (-details), or as JSON Lines (-json).
enum class ResultStyle { kPlain, kDetails, kJson };

class OutputWriter {
 public:
  // `redirected` is true when standard output is not a character device: the comparing
  // actions then write compact tagged lines instead of their two-line console form.
  OutputWriter(platform::Console& console, platform::StandardOutput& standardOutput);

  bool redirected() const { return redirected_; }
  ResultStyle style() const { return style_; }
  bool json() const { return style_ == ResultStyle::kJson; }
  void setStyle(ResultStyle style) { style_ = style; }
  // A message that ends the run or reports a failure, with its line end: as it is, or under
  // -json as the object {"message": text} so that standard output stays JSON Lines.
  void printMessage(std::u16string_view text);

  // Formats and writes a result to standard output.
  void print(std::u16string_view format, FormatArgs args = {});
  // Formats and writes transient text to the console.
  void printConsole(std::u16string_view format, FormatArgs args = {});
  // Blanks what was written since the progress start and puts the cursor back there.
  void clearProgress();
  // Takes the current cursor position as the new progress start.
  void markProgressStart();
  // The progress text carries the figures of the run from now on (the -progress option).
  void showProgressFigures();
  // The figures, when they are shown; null otherwise.
  ProgressFigures* progressFigures() { return figures_.get(); }
  // The figures that start the progress text; empty when they are not shown.
  std::u16string_view progressFiguresText() {
    return figures_ ? figures_->text() : std::u16string_view{};
  }
  // A file was read through: counted in the figures, when they are shown.
  void fileDone(std::uint64_t bytes) {
    if (figures_) figures_->fileDone(bytes);
  }
  // Writes everything buffered for standard output; false when some of the results could not
  // be written.
  bool flush();
  // On a terminal, ends the line the last result left open, so that what follows the run
  // (the shell prompt) starts on a line of its own. Redirected output is left as it is.
  void endOpenLine();

  // The results reported through this writer, counted by kind.
  ResultTally& tally() { return tally_; }

 private:
  bool formatText(std::u16string_view format, FormatArgs args);

  platform::Console& console_;
  platform::StandardOutput& standardOutput_;
  bool redirected_;
  std::u16string text_;
  std::uint32_t writtenSinceMark_ = 0;
  bool lineOpen_ = false;  // the last result did not end with a line end
  ResultTally tally_;
  ResultStyle style_ = ResultStyle::kPlain;
  std::unique_ptr<ProgressFigures> figures_;
};

// Formats and writes straight to standard output; used before a writer exists.
void printStdout(std::u16string_view format, FormatArgs args = {});

}  // namespace Tallyroot
