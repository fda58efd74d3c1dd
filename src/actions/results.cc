#include "actions/results.h"

#include "base/catalogue.h"

namespace Tallyroot {

namespace {

// The two forms of a new, missing, modified or unreadable element.
void printResult(OutputWriter& writer, std::u16string_view tagged, std::u16string_view fullPath,
                 MessageId what) {
  if (writer.redirected()) {
    writer.print(tagged, {ShownName{fullPath}});
  } else {
    writer.print(u"%s\n   -> %s\n", {ShownName{fullPath}, message(what)});
  }
}

}  // namespace

void showProcessing(OutputWriter& writer, std::u16string_view fullPath) {
  writer.clearProgress();
  writer.printConsole(u"%s%s", {writer.progressFiguresText(), message(kMsgProcessing)});
  writer.printConsole(u"%s", {ShownName{fullPath}});
}

void reportNew(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().newElements;
  printResult(writer, u"[+] %s\n", fullPath, kMsgNewElement);
}

void reportMissing(OutputWriter& writer, std::u16string_view shownPath) {
  ++writer.tally().missingElements;
  printResult(writer, u"[-] %s\n", shownPath, kMsgMissingElement);
}

void reportModified(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().modifiedElements;
  printResult(writer, u"[*] %s\n", fullPath, kMsgModifiedElement);
}

void reportUnreadable(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().unreadableElements;
  writer.clearProgress();
  printResult(writer, u"[e] %s\n", fullPath, kMsgErrorOccurred);
  writer.markProgressStart();
}

void reportUnreadableAfterPath(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().unreadableElements;
  if (writer.redirected()) {
    writer.clearProgress();
    writer.print(u"\n[e] %s\n", {ShownName{fullPath}});
  } else {
    writer.print(u"\n   -> %s\n", {message(kMsgErrorOccurred)});
  }
}

void reportListWriteError(OutputWriter& writer, std::u16string_view listPath, std::uint32_t code) {
  writer.clearProgress();
  // Not in the form of a result: a list that cannot be written is no element of the tree,
  // and a script that reads the tagged lines must not count it as an unreadable file.
  writer.print(u"%s '%s' (0x%x)\n", {message(kMsgCannotCreateList), listPath, code});
  writer.markProgressStart();
}

void reportRunFailure(OutputWriter& writer, std::u16string_view fullPath, std::uint32_t code) {
  writer.clearProgress();
  if (writer.redirected()) {
    writer.print(u"[e] %s (0x%x)\n", {ShownName{fullPath}, code});
  } else {
    writer.print(u"%s\n   -> %s (0x%x)\n", {ShownName{fullPath}, message(kMsgErrorOccurred), code});
  }
  writer.markProgressStart();
}

void reportRunFailureAfterPath(OutputWriter& writer, std::u16string_view fullPath,
                               std::uint32_t code) {
  if (writer.redirected()) {
    writer.clearProgress();
    writer.print(u"\n[e] %s (0x%x)\n", {ShownName{fullPath}, code});
  } else {
    writer.print(u"\n   -> %s (0x%x)\n", {message(kMsgErrorOccurred), code});
  }
}

}  // namespace Tallyroot
