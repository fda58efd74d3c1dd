// The results a run reports, one function per kind, each writing both of its forms: the
// two-line console form on a terminal ("<path>" then "   -> <what>") and the tagged line when
// standard output is redirected ("[+] <path>"), and counting it in the writer's tally; and the
// report of a new list that cannot be written.
//
// New, missing and modified results leave the progress text to the caller: it is blanked once
// before all results of one element (blanking again after a result was printed would blank
// that result and write over it), and the cursor after them is taken as the new progress
// start. The error results of a file and of a list stand alone and do both themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "actions/output_writer.h"

namespace Tallyroot {

// The progress text of an element being worked on: "processing" and its path.
void showProcessing(OutputWriter& writer, std::u16string_view fullPath);

// [+] an element the stored list does not hold.
void reportNew(OutputWriter& writer, std::u16string_view fullPath);
// [-] a stored element the walk did not meet; `shownPath` names it as the current tree would.
// `storedLine`, when known, gives the stored values under -json.
void reportMissing(OutputWriter& writer, std::u16string_view shownPath,
                   std::u16string_view storedLine = {});
// [*] an element whose line differs from its stored line; under -details and -json the lines
// tell what differs.
void reportModified(OutputWriter& writer, std::u16string_view fullPath,
                    std::u16string_view storedLine = {}, std::u16string_view currentLine = {});

// Under -json, the object of a printed file or folder; `line` is its list line, whose values
// it gives.
void printJsonElement(OutputWriter& writer, std::u16string_view fullPath, std::u16string_view line);

// [e] a file whose checksum cannot be computed.
void reportUnreadable(OutputWriter& writer, std::u16string_view fullPath);
// [e] the same, when the file's path was already printed without a line end (the outputter
// prints it before reading, so it stands on screen while a large file is read): the console
// form finishes that line, the tagged form starts a line of its own.
void reportUnreadableAfterPath(OutputWriter& writer, std::u16string_view fullPath);
// A folder that cannot be listed: message 116 with the code as the walk reports it (`code`),
// the system's words for `systemCode` on standard error, or an unreadable object under -json.
void reportUnreadableFolder(OutputWriter& writer, std::u16string_view folderPath,
                            std::uint32_t code, platform::ErrorCode systemCode);
// A list that cannot be written: message 111 with the list's name as the user gave it and the
// code of the failed write, the same on a terminal and redirected; no result line, which
// would make the list pass for an element of the tree. Not counted, since the run fails on
// it anyway.
void reportListWriteError(OutputWriter& writer, std::u16string_view listPath, std::uint32_t code);
// [e] a file that could not be opened for want of descriptors or memory, with the code: the
// run cannot go on. Not counted as unreadable, since the run fails on it anyway.
void reportRunFailure(OutputWriter& writer, std::u16string_view fullPath, std::uint32_t code);
// The same after the outputter printed the file's path without a line end.
void reportRunFailureAfterPath(OutputWriter& writer, std::u16string_view fullPath,
                               std::uint32_t code);

}  // namespace Tallyroot
