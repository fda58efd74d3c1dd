/*
 * Builds two report lines of a run as UTF-16 text: the program name with its version, and a
 * summary of the run's counts with labels taken from the message catalogue, followed by the
 * elapsed time.
 */
#include "driver/run_report.h"

#include "base/catalogue.h"
#include "base/format.h"

#ifndef TALLYROOT_VERSION
#error "the build must define TALLYROOT_VERSION, the project's version as text"
#endif

namespace Tallyroot {

std::u16string versionLine() {
  std::u16string line;
  // The empty u"" prefix joins the macro's ordinary string literal into a single UTF-16 literal.
  appendFormatted(line, u"%s %s\n", {u"Tallyroot", u"" TALLYROOT_VERSION});
  return line;
}

std::u16string summaryLine(const RunCounts& counts) {
  const std::int64_t milliseconds = counts.elapsed.count();
  std::u16string fraction;
  // Adding 1000 pads the millisecond remainder to four digits so that dropping the first leaves
  // three, e.g. 45 ms gives 1045 and then 045.
  appendFormatted(fraction, u"%i", {static_cast<std::int32_t>(1000 + milliseconds % 1000)});
  std::u16string seconds;
  appendFormatted(seconds, u"%I64i.%s s", {milliseconds / 1000, fraction.substr(1)});
  std::u16string line;
  appendFormatted(line,
                  u"%s: %I64i, %s: %I64i, %s: %I64i, %s: %I64i, %s: %I64i, %s: %I64i, %s: %I64i, "
                  u"%s: %s\n",
                  {message(kMsgSummaryFolders), counts.folders, message(kMsgSummaryFiles),
                   counts.files, message(kMsgSummaryBytesRead), counts.bytesRead,
                   message(kMsgSummaryNew), counts.results.newElements, message(kMsgSummaryMissing),
                   counts.results.missingElements, message(kMsgSummaryModified),
                   counts.results.modifiedElements, message(kMsgSummaryUnreadable),
                   counts.results.unreadableElements, message(kMsgSummaryTime), seconds});
  return line;
}

}  // namespace Tallyroot
