/*
 * Turns findings into output in three forms: a tagged one-line form when standard output is
 * redirected, a two-line form with a message on a terminal, and one JSON object per line under
 * -json. Reports of new, missing and modified elements and of unreadable files add to the writer's
 * tally before printing. Most reports clear the progress text first and mark a new progress start
 * after, so only results stay on screen. Failures are also passed to noteFailure. unreadableCause
 * opens a file again to find the system error, but only when JSON output or failure notices need
 * it.
 */
#include "actions/results.h"

#include "actions/line_fields.h"
#include "base/catalogue.h"
#include "base/failure_notice.h"
#include "base/json_text.h"
#include "platform/file.h"
#include "platform/system_words.h"

namespace Tallyroot {

namespace {

// The two forms of a new, missing, modified or unreadable element.
void printResult(OutputWriter& writer, std::u16string_view tagged, std::u16string_view fullPath,
                 MessageId what) {
  // tagged is a format with one %s for the path, as in "[+] %s\n"; the terminal form uses the
  // message named by what instead.
  if (writer.redirected()) {
    writer.print(tagged, {ShownName{fullPath}});
  } else {
    writer.print(u"%s\n   -> %s\n", {ShownName{fullPath}, message(what)});
  }
}

// {"result":<kind>,"path":<path>: the start of a result's JSON object.
std::u16string jsonResult(std::u16string_view kind, std::u16string_view path) {
  // The object is left without its closing brace, so callers can append fields before printJson
  // closes it.
  std::u16string object = u"{";
  appendJsonText(object, u"result", kind);
  appendJsonName(object, u"path", path);
  return object;
}

// "key":{...} with the values a list line holds.
void appendJsonFields(std::u16string& object, std::u16string_view key, const LineFields& fields) {
  // Starts with a comma, because it always follows the result and path fields.
  object.push_back(u',');
  appendJsonString(object, key);
  object.append(u":{");
  appendJsonText(object, u"kind", fields.folder ? u"folder" : u"file");
  // A value the line does not hold is left out of the object instead of being written empty.
  if (fields.length) appendJsonNumber(object, u"length", *fields.length);
  if (!fields.checksum.empty()) appendJsonText(object, u"checksum", fields.checksum);
  if (!fields.created.empty()) appendJsonText(object, u"created", fields.created);
  if (!fields.modified.empty()) appendJsonText(object, u"modified", fields.modified);
  object.push_back(u'}');
}

void printJson(OutputWriter& writer, std::u16string& object) {
  // Closing the object here and ending the line makes each object one line of JSON Lines.
  object.append(u"}\n");
  writer.print(u"%s", {object});
}

// Why a file could not be digested: the error of opening it now, or, when it opens, that it
// could not be read to its end (a read error, or a length that changed while it was read).
platform::ErrorCode unreadableCause(std::u16string_view fullPath) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file =
      platform::File::openForReading(fullPath, platform::Sharing::kReadShared, error);
  // When the file opens, or the open fails without a code, kErrorIoDevice is given, since it was
  // then the read that failed.
  if (file.isOpen() || error == platform::kErrorSuccess) return platform::kErrorIoDevice;
  return error;
}

void printJsonError(OutputWriter& writer, std::u16string_view kind, std::u16string_view path,
                    std::u16string_view elementKind, platform::ErrorCode code) {
  std::u16string object = jsonResult(kind, path);
  appendJsonText(object, u"kind", elementKind);
  appendJsonNumber(object, u"error", code);
  appendJsonText(object, u"error_text", platform::errorText(code));
  printJson(writer, object);
}

void reportUnreadableFile(OutputWriter& writer, std::u16string_view fullPath, bool afterPath) {
  ++writer.tally().unreadableElements;
  platform::ErrorCode code = platform::kErrorSuccess;
  // Opening the file again costs a system call, so this is done only when JSON or a failure notice
  // will show the cause; otherwise code stays kErrorSuccess.
  if (writer.json() || failureNoticesEnabled()) code = unreadableCause(fullPath);
  noteFailure(u"file", fullPath, code);
  if (writer.json()) {
    writer.clearProgress();
    printJsonError(writer, u"unreadable", fullPath, u"file", code);
    writer.markProgressStart();
  } else if (!afterPath) {
    writer.clearProgress();
    printResult(writer, u"[e] %s\n", fullPath, kMsgErrorOccurred);
    writer.markProgressStart();
  } else if (writer.redirected()) {
    writer.clearProgress();
    writer.print(u"\n[e] %s\n", {ShownName{fullPath}});
  } else {
    // On a terminal, the error message completes the two-line form under the path already printed;
    // no new mark is taken here.
    writer.print(u"\n   -> %s\n", {message(kMsgErrorOccurred)});
  }
}

}  // namespace

void showProcessing(OutputWriter& writer, std::u16string_view fullPath) {
  writer.clearProgress();
  // The figures, when shown, come before the message, so the next clearProgress blanks both.
  writer.printConsole(u"%s%s", {writer.progressFiguresText(), message(kMsgProcessing)});
  writer.printConsole(u"%s", {ShownName{fullPath}});
}

void reportNew(OutputWriter& writer, std::u16string_view fullPath) {
  ++writer.tally().newElements;
  if (writer.json()) {
    std::u16string object = jsonResult(u"new", fullPath);
    printJson(writer, object);
    return;
  }
  printResult(writer, u"[+] %s\n", fullPath, kMsgNewElement);
}

void reportMissing(OutputWriter& writer, std::u16string_view shownPath,
                   std::u16string_view storedLine) {
  ++writer.tally().missingElements;
  if (writer.json()) {
    std::u16string object = jsonResult(u"missing", shownPath);
    // An empty stored line gives an object with only the result and path.
    if (!storedLine.empty()) appendJsonFields(object, u"stored", splitLineFields(storedLine));
    printJson(writer, object);
    return;
  }
  printResult(writer, u"[-] %s\n", shownPath, kMsgMissingElement);
}

void reportModified(OutputWriter& writer, std::u16string_view fullPath,
                    std::u16string_view storedLine, std::u16string_view currentLine) {
  ++writer.tally().modifiedElements;
  // The plain style, or an empty stored line, gives only the short result with no list of changes.
  if (writer.style() == ResultStyle::kPlain || storedLine.empty()) {
    printResult(writer, u"[*] %s\n", fullPath, kMsgModifiedElement);
    return;
  }
  const LineFields stored = splitLineFields(storedLine);
  const LineFields found = splitLineFields(currentLine);
  // Both JSON and text are built from the same changes: JSON lists each change's what, and
  // describeChanges gives the text in parentheses.
  const std::vector<FieldChange> changes = changedFields(stored, found);
  if (writer.json()) {
    std::u16string object = jsonResult(u"modified", fullPath);
    object.append(u",\"changed\":[");
    for (std::size_t k = 0; k < changes.size(); ++k) {
      if (k != 0) object.push_back(u',');
      appendJsonString(object, changes[k].what);
    }
    object.push_back(u']');
    appendJsonFields(object, u"stored", stored);
    // When the stored and found paths differ, a "name" field goes inside each value object: the
    // closing brace is removed, the field appended, and the brace put back.
    if (stored.path != found.path) {
      object.pop_back();
      appendJsonName(object, u"name", stored.path);
      object.push_back(u'}');
    }
    appendJsonFields(object, u"found", found);
    if (stored.path != found.path) {
      object.pop_back();
      appendJsonName(object, u"name", found.path);
      object.push_back(u'}');
    }
    printJson(writer, object);
    return;
  }
  const std::u16string details = describeChanges(changes);
  if (writer.redirected()) {
    writer.print(u"[*] %s (%s)\n", {ShownName{fullPath}, details});
  } else {
    writer.print(u"%s\n   -> %s (%s)\n",
                 {ShownName{fullPath}, message(kMsgModifiedElement), details});
  }
}

void printJsonElement(OutputWriter& writer, std::u16string_view fullPath,
                      std::u16string_view line) {
  // The values come from the list-line text, while the path shown is fullPath, not the path inside
  // the line.
  const LineFields fields = splitLineFields(line);
  std::u16string object = u"{";
  appendJsonText(object, u"element", fields.folder ? u"folder" : u"file");
  appendJsonName(object, u"path", fullPath);
  if (fields.length) appendJsonNumber(object, u"length", *fields.length);
  if (!fields.checksum.empty()) appendJsonText(object, u"checksum", fields.checksum);
  if (!fields.created.empty()) appendJsonText(object, u"created", fields.created);
  if (!fields.modified.empty()) appendJsonText(object, u"modified", fields.modified);
  printJson(writer, object);
}

void reportUnreadable(OutputWriter& writer, std::u16string_view fullPath) {
  reportUnreadableFile(writer, fullPath, false);
}

void reportUnreadableAfterPath(OutputWriter& writer, std::u16string_view fullPath) {
  reportUnreadableFile(writer, fullPath, true);
}

void reportUnreadableFolder(OutputWriter& writer, std::u16string_view folderPath,
                            std::uint32_t code, platform::ErrorCode systemCode) {
  // A folder failure adds nothing to the tally. The text form shows code in hex, while the JSON
  // form reports systemCode.
  noteFailure(u"folder", folderPath, systemCode);
  writer.clearProgress();
  if (writer.json()) {
    printJsonError(writer, u"unreadable", folderPath, u"folder", systemCode);
    return;
  }
  writer.print(u"%s '%s' %s (0x%x)\n",
               {message(kMsgBrowsingFolder), ShownName{folderPath}, message(kMsgFailed), code});
}

void reportListWriteError(OutputWriter& writer, std::u16string_view listPath, std::uint32_t code) {
  noteFailure(u"new checksum list", listPath, code);
  writer.clearProgress();
  // Not in the form of a result: a list that cannot be written is no element of the tree,
  // and a script that reads the tagged lines must not count it as an unreadable file.
  std::u16string text;
  // The message goes through printMessage, so under -json it becomes a {"message": ...} object and
  // standard output stays JSON Lines.
  formatInto(text, u"%s '%s' (0x%x)\n", {message(kMsgCannotCreateList), listPath, code});
  writer.printMessage(text);
  writer.markProgressStart();
}

// A failure that ends the run: it is shown with its error code in each form and counted in no
// tally.
void reportRunFailure(OutputWriter& writer, std::u16string_view fullPath, std::uint32_t code) {
  noteFailure(u"file", fullPath, code);
  writer.clearProgress();
  if (writer.json()) {
    std::u16string object = u"{";
    appendJsonText(object, u"message", message(kMsgErrorOccurred));
    appendJsonName(object, u"path", fullPath);
    appendJsonNumber(object, u"error", code);
    appendJsonText(object, u"error_text", platform::errorText(code));
    printJson(writer, object);
  } else if (writer.redirected()) {
    writer.print(u"[e] %s (0x%x)\n", {ShownName{fullPath}, code});
  } else {
    writer.print(u"%s\n   -> %s (0x%x)\n", {ShownName{fullPath}, message(kMsgErrorOccurred), code});
  }
  writer.markProgressStart();
}

void reportRunFailureAfterPath(OutputWriter& writer, std::u16string_view fullPath,
                               std::uint32_t code) {
  // Under -json no part of the path has been printed yet, so the full object is written as it is
  // for a failure before the path.
  if (writer.json()) {
    reportRunFailure(writer, fullPath, code);
    return;
  }
  noteFailure(u"file", fullPath, code);
  // Only the redirected form clears the progress text first. On a terminal, the message goes
  // straight under the path already printed.
  if (writer.redirected()) {
    writer.clearProgress();
    writer.print(u"\n[e] %s (0x%x)\n", {ShownName{fullPath}, code});
  } else {
    writer.print(u"\n   -> %s (0x%x)\n", {message(kMsgErrorOccurred), code});
  }
}

}  // namespace Tallyroot
