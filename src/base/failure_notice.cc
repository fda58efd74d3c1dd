/*
 * Writes failure lines to standard error, but only while the flag set by enableFailureNotices is
 * on; otherwise every note function returns without output. Each line starts with "tallyroot: ",
 * and every name or free text passes through appendShownName, so the whole message stays on one
 * line.
 */
#include "base/failure_notice.h"

#include <string>

#include "base/shown_name.h"
#include "platform/standard_error.h"
#include "platform/system_words.h"

namespace Tallyroot {
namespace {

bool enabled_ = false;

void writeLine(std::u16string_view what, std::u16string_view name, std::u16string_view reason) {
  std::u16string line = u"tallyroot: ";
  line.append(what);
  line.append(u" '");
  // The name stays on its line whatever it holds.
  appendShownName(line, name);
  line.append(u"': ");
  line.append(reason);
  line.push_back(u'\n');
  platform::writeStandardError(line);
}

}  // namespace

void enableFailureNotices(bool enabled) {
  enabled_ = enabled;
}

bool failureNoticesEnabled() {
  return enabled_;
}

void noteFailure(std::u16string_view what, std::u16string_view name, platform::ErrorCode code) {
  if (enabled_) writeLine(what, name, platform::errorText(code));
}

void noteFailureReason(std::u16string_view what, std::u16string_view name,
                       std::u16string_view reason) {
  if (enabled_) writeLine(what, name, reason);
}

// The whole text goes through the rule for shown names, so a control character in a refused
// argument cannot split the line.
void noteFailureText(std::u16string_view text) {
  if (!enabled_) return;
  std::u16string line = u"tallyroot: ";
  appendShownName(line, text);
  line.push_back(u'\n');
  platform::writeStandardError(line);
}

}  // namespace Tallyroot
