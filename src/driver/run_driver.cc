#include "driver/run_driver.h"

#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "actions/compare_and_storer.h"
#include "actions/comparer.h"
#include "actions/output_writer.h"
#include "actions/outputter.h"
#include "actions/storer.h"
#include "base/catalogue.h"
#include "base/checksum_type.h"
#include "base/exclude_file_text.h"
#include "base/failure_notice.h"
#include "base/glob_pattern.h"
#include "base/json_text.h"
#include "checksum/digest_ahead.h"
#include "checksum/file_digest.h"
#include "driver/options.h"
#include "driver/path_resolution.h"
#include "driver/run_report.h"
#include "platform/console.h"
#include "platform/current_directory.h"
#include "platform/file.h"
#include "platform/file_info.h"
#include "platform/interruption.h"
#include "platform/locale.h"
#include "platform/path_style.h"
#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "platform/system_words.h"
#include "platform/virtual_memory.h"
#include "walk/directory_parser.h"
#include "walk/read_ahead_shedding.h"
#include "walk/tree_walk.h"

namespace Tallyroot {
namespace {

constexpr std::uint32_t kOutOfMemoryResult = 0x8007000E;  // E_OUTOFMEMORY

const SwitchSyntax& nativeSwitches() {
  return platform::kNativePathStyle == platform::PathStyle::kWindows ? kWindowsSwitches
                                                                     : kPosixSwitches;
}

int occurrences(const CommandLine& commandLine, OptionId a, OptionId b) {
  return commandLine.row(a).occurrences + commandLine.row(b).occurrences;
}

// The parameter of the first occurrence of either form of an option, if given.
const std::u16string* firstParameter(const CommandLine& commandLine,
                                     const std::vector<std::u16string>& arguments, OptionId a,
                                     OptionId b) {
  for (OptionId id : {a, b}) {
    if (commandLine.row(id).occurrences != 0) return &arguments[commandLine.group(id)->params];
  }
  return nullptr;
}

// Options that take a parameter must have one; the parser does not check it.
bool parametersPresent(const CommandLine& commandLine) {
  for (OptionId id :
       {kOptionCompare, kOptionCompareShort, kOptionStore, kOptionStoreShort, kOptionChecksum,
        kOptionExclude, kOptionExcludeFrom, kOptionInclude, kOptionIncludeFrom, kOptionThreads}) {
    const OptionRow& row = commandLine.row(id);
    for (std::uint32_t k = 0; k < row.occurrences; ++k) {
      if (commandLine.group(id)[k].paramCount == 0) return false;
    }
  }
  return true;
}

// A message that ends the run before the walk: on standard output as always, and on standard
// error as well when standard output is not a terminal.
void refuse(std::u16string_view format, FormatArgs args) {
  printStdout(format, args);
  if (!failureNoticesEnabled()) return;
  std::u16string text;
  formatInto(text, format, args);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  // A message of two lines ("...\n (0x2)") stays one line here.
  for (char16_t& c : text) {
    if (c == u'\n') c = u' ';
  }
  noteFailureText(text);
}

struct ResolvedPaths {
  std::vector<std::u16string> files;
  std::vector<std::u16string> folders;
  bool anyMissing = false;
};

ResolvedPaths resolvePaths(const CommandLine& commandLine,
                           const std::vector<std::u16string>& arguments) {
  ResolvedPaths paths;
  const std::optional<std::u16string> currentDirectory = platform::currentDirectory();
  const CurrentFolders currentFolders{
      currentDirectory ? std::u16string_view(*currentDirectory) : std::u16string_view(),
      platform::driveCurrentDirectory};
  const OptionRow& row = commandLine.row(kOptionPaths);
  for (std::uint32_t k = 0; k < row.occurrences; ++k) {
    const std::u16string& argument = arguments[commandLine.group(kOptionPaths)[k].params];
    if (!currentDirectory && !isAbsolutePath(argument, platform::kNativePathStyle)) {
      // Without a current directory a relative path names nothing; resolving it against any
      // other folder would walk or report what the user never named.
      printStdout(u"%s '%s' %s\n", {message(kMsgFileOrFolder), argument, message(kMsgNotFound)});
      noteFailure(u"path", argument, platform::kErrorFileNotFound);
      paths.anyMissing = true;
      continue;
    }
    std::u16string resolved =
        resolvePathArgument(argument, currentFolders, platform::kNativePathStyle);
    platform::RecordHead head;
    if (const platform::ErrorCode error = platform::queryFileAttributes(resolved, head);
        error != platform::kErrorSuccess) {
      printStdout(u"%s '%s' %s\n",
                  {message(kMsgFileOrFolder), ShownName{resolved}, message(kMsgNotFound)});
      noteFailure(u"path", resolved, error);
      paths.anyMissing = true;
    } else if (head.isDirectory()) {
      removeTrailingSeparator(resolved, platform::kNativePathStyle);
      paths.folders.push_back(std::move(resolved));
    } else {
      paths.files.push_back(std::move(resolved));
    }
  }
  return paths;
}

// Adds the patterns of an exclude file, read and decoded piece by piece: memory stays that
// of the patterns, whatever the file's size. kErrorInvalidData when the file is not text of
// an encoding that exclude files may have.
platform::ErrorCode readExcludeFile(const std::u16string& path, ExcludeSet& excludes,
                                    bool include) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file = platform::File::openForReading(path, platform::Sharing::kReadShared, error);
  if (!file.isOpen()) return error;
  ExcludeFileText text([&excludes, include](std::u16string_view pattern) {
    if (include) {
      excludes.addInclude(pattern);
    } else {
      excludes.add(pattern);
    }
  });
  char buffer[65536];
  for (;;) {
    std::uint32_t got = 0;
    if (!file.read(buffer, sizeof buffer, got, error)) return error;
    if (got == 0) break;
    if (!text.take({buffer, got})) return platform::kErrorInvalidData;
  }
  return text.finish() ? platform::kErrorSuccess : platform::kErrorInvalidData;
}

// The patterns of -exclude, -include and of the files -excludefrom and -includefrom name.
// False when such a file cannot be read or is refused (reported).
bool collectExcludes(const CommandLine& commandLine, const std::vector<std::u16string>& arguments,
                     ExcludeSet& excludes) {
  for (const bool include : {false, true}) {
    const OptionId direct = include ? kOptionInclude : kOptionExclude;
    for (std::uint32_t k = 0; k < commandLine.row(direct).occurrences; ++k) {
      const std::u16string& pattern = arguments[commandLine.group(direct)[k].params];
      if (include) {
        excludes.addInclude(pattern);
      } else {
        excludes.add(pattern);
      }
    }
    const OptionId files = include ? kOptionIncludeFrom : kOptionExcludeFrom;
    for (std::uint32_t k = 0; k < commandLine.row(files).occurrences; ++k) {
      const std::u16string& path = arguments[commandLine.group(files)[k].params];
      const platform::ErrorCode error = readExcludeFile(path, excludes, include);
      if (error != platform::kErrorSuccess) {
        printStdout(u"%s '%s' (0x%x)\n", {message(kMsgCannotReadExcludes), path, error});
        noteFailure(include ? u"include file" : u"exclude file", path, error);
        return false;
      }
    }
  }
  return true;
}

// A pattern that matched nothing is most often a typing error, which would otherwise leave
// the run choosing other elements than meant without a word. Standard error, so that the
// results and the exit status stay what they are.
void reportUnmatchedPatterns(const ExcludeSet& excludes) {
  for (const std::u16string& pattern : excludes.unmatchedPatterns()) {
    std::u16string line;
    formatInto(line, u"tallyroot: the pattern '%s' matched nothing\n", {pattern});
    platform::writeStandardError(line);
  }
}

// The -threads parameter: how many threads may read and digest files, the walk's own among
// them. None when the parameter is not a whole number from 1 up.
std::optional<unsigned> threadLimit(std::u16string_view text) {
  constexpr unsigned kMostThreads = 4096;
  unsigned value = 0;
  if (text.empty()) return std::nullopt;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - u'0');
    if (value > kMostThreads) value = kMostThreads;
  }
  if (value == 0) return std::nullopt;
  return value;
}

struct ListFiles {
  platform::File compare;
  platform::File store;
  std::u16string comparePath;
  std::u16string storePath;
};

std::unique_ptr<Action> createAction(OutputWriter& writer, ListFiles& lists) {
  const bool comparing = lists.compare.isOpen();
  const bool storing = lists.store.isOpen();
  if (comparing && storing) {
    return std::make_unique<CompareAndStorer>(&writer, &lists.compare, &lists.store,
                                              lists.storePath, lists.comparePath);
  }
  if (comparing) return std::make_unique<Comparer>(&writer, &lists.compare, lists.comparePath);
  if (storing) return std::make_unique<Storer>(&writer, &lists.store, lists.storePath);
  return std::make_unique<Outputter>(&writer);
}

// Results that could not all be written to standard output cannot say so there: one line on
// standard error tells why the run failed.
void reportLostResults() {
  std::u16string line;
  formatInto(line, u"tallyroot: standard output: (0x%x)\n", {platform::standardOutput().error()});
  platform::writeStandardError(line);
}

// The answer to a command line that asks for no walk, or that is not valid: the usage text, the
// help, the version, or the message of the first check that fails. Nothing when a walk is
// asked for; `checksumType` is then the type to use.
std::optional<int> answerWithoutWalking(CommandLine& commandLine,
                                        const std::vector<std::u16string>& arguments,
                                        ChecksumType& checksumType) {
  if (commandLine.parse(arguments, nativeSwitches()) != ParseResult::kOk) {
    const ParsedArg& offending = commandLine.records().back();
    refuse(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[offending.params]});
    return kExitFailure;
  }
  if (commandLine.row(kOptionHelp).occurrences != 0) {
    printStdout(u"%s", {message(kMsgUsage)});
    return kExitSuccess;
  }
  if (commandLine.row(kOptionLongHelp).occurrences != 0) {
    printStdout(u"%s%s", {message(kMsgUsage), message(kMsgMoreUsage)});
    return kExitSuccess;
  }
  if (commandLine.row(kOptionVersion).occurrences != 0) {
    if (const std::optional<std::size_t> surplus = commandLine.firstSurplusWord()) {
      refuse(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[*surplus]});
      return kExitFailure;
    }
    printStdout(u"%s", {versionLine()});
    return kExitSuccess;
  }
  if (commandLine.row(kOptionPaths).occurrences == 0) {
    refuse(u"%s\n", {message(kMsgNoPath)});
    return kExitFailure;
  }
  if (occurrences(commandLine, kOptionCompare, kOptionCompareShort) > 1) {
    refuse(u"%s\n", {message(kMsgCompareTwice)});
    return kExitFailure;
  }
  if (occurrences(commandLine, kOptionStore, kOptionStoreShort) > 1) {
    refuse(u"%s\n", {message(kMsgStoreTwice)});
    return kExitFailure;
  }
  if (!parametersPresent(commandLine)) {
    refuse(u"%s\n", {message(kMsgNotEnoughParameters)});
    return kExitFailure;
  }

  std::optional<ChecksumType> type = kDefaultChecksumType;
  if (commandLine.row(kOptionChecksum).occurrences != 0) {
    type = checksumTypeFromName(arguments[commandLine.group(kOptionChecksum)->params]);
  }
  if (!type) {
    refuse(u"%s\n", {message(kMsgUnknownChecksum)});
    return kExitFailure;
  }
  checksumType = *type;
  unsigned workers = ~0u;  // as many as the cores allow
  if (commandLine.row(kOptionThreads).occurrences != 0) {
    const std::u16string& threads = arguments[commandLine.group(kOptionThreads)->params];
    const std::optional<unsigned> limit = threadLimit(threads);
    if (!limit) {
      printStdout(u"%s '%s'\n", {message(kMsgUnknownParameter), threads});
      return kExitFailure;
    }
    // The walk's thread reads files as well: the rest may be workers.
    workers = *limit - 1;
  }
  limitDigestWorkers(workers);
  // A word that its switch does not take would otherwise be dropped without a word (a path
  // typed after a switch). Checked after the checks above, so that each keeps its message,
  // and before any list file is opened or created.
  if (const std::optional<std::size_t> surplus = commandLine.firstSurplusWord()) {
    refuse(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[*surplus]});
    return kExitFailure;
  }
  return std::nullopt;
}

// Opens the stored list and creates the new one, as the options ask. False when one of them
// fails (reported); a new list created before the failure stays, empty.
bool openListFiles(const CommandLine& commandLine, const std::vector<std::u16string>& arguments,
                   ListFiles& lists) {
  if (const std::u16string* comparePath =
          firstParameter(commandLine, arguments, kOptionCompare, kOptionCompareShort)) {
    platform::ErrorCode error = platform::kErrorSuccess;
    lists.compare =
        platform::File::openForReading(*comparePath, platform::Sharing::kExclusive, error);
    if (!lists.compare.isOpen()) {
      printStdout(u"%s\n (0x%x)", {message(kMsgCannotOpenList), error});
      noteFailure(u"checksum list", *comparePath, error);
      return false;
    }
    lists.comparePath = *comparePath;
  }
  if (const std::u16string* storePath =
          firstParameter(commandLine, arguments, kOptionStore, kOptionStoreShort)) {
    platform::ErrorCode error = platform::kErrorSuccess;
    lists.store = platform::File::createNew(*storePath, error);
    if (!lists.store.isOpen()) {
      printStdout(u"%s\n (0x%x)", {message(kMsgCannotCreateList), error});
      noteFailure(u"new checksum list", *storePath, error);
      if (error == platform::kErrorFileExists) printStdout(u"   %s\n", {message(kMsgDeleteFirst)});
      return false;
    }
    lists.storePath = *storePath;
  }
  return true;
}

// The objects of one walk, in the order they are made; they go in the reverse order. The
// read-ahead goes first: its threads use the action, the digest and the walk's records.
struct Run {
  std::unique_ptr<platform::Console> console;
  std::unique_ptr<OutputWriter> writer;
  WalkContext context;
  std::unique_ptr<Action> action;
  std::unique_ptr<FileDigestContext> digest;
  std::unique_ptr<ReadAhead> readAhead;
};

// Makes the console, the writer, the walk's context, the action and the digest. False when the
// entry store cannot have its memory (reported).
bool setUpRun(const CommandLine& commandLine, ListFiles& lists, const ExcludeSet& excludes,
              ChecksumType checksumType, Run& run) {
  run.console = commandLine.row(kOptionQuiet).occurrences != 0
                    ? std::make_unique<platform::SilentConsole>()
                    : platform::openConsole();
  run.writer = std::make_unique<OutputWriter>(*run.console, platform::standardOutput());
  if (commandLine.row(kOptionJson).occurrences != 0) {
    run.writer->setStyle(ResultStyle::kJson);
  } else if (commandLine.row(kOptionDetails).occurrences != 0) {
    run.writer->setStyle(ResultStyle::kDetails);
  }
  // The figures go with the results on a terminal; redirected results keep the plain progress.
  if (commandLine.row(kOptionProgress).occurrences != 0 && !run.writer->redirected()) {
    run.writer->showProgressFigures();
  }
  WalkContext& context = run.context;
  if (!context.arena.create(platform::pageSize())) {
    refuse(u"%s\n", {message(kMsgErrorOccurred)});
    return false;
  }
  run.action = createAction(*run.writer, lists);
  run.digest = createDigestContext(checksumType);
  run.digest->setShedReadAhead([&context] { return shedReadAhead(context); });
  context.enumFlags = kEnumFiles | kEnumFolders | kEnumFullPath;
  if (commandLine.row(kOptionHidden).occurrences != 0) context.enumFlags |= kEnumHidden;
  if (commandLine.row(kOptionSystem).occurrences != 0) context.enumFlags |= kEnumSystem;
  if (commandLine.row(kOptionNoFollow).occurrences != 0) context.enumFlags |= kEnumNoFollow;
  if (commandLine.row(kOptionOneFileSystem).occurrences != 0)
    context.enumFlags |= kEnumOneFileSystem;
  context.action = run.action.get();
  if (!excludes.empty()) context.excludes = &excludes;
  run.action->configure({context.excludes, checksumType});
  context.digest = run.digest.get();
  context.ignoreErrors = occurrences(commandLine, kOptionIgnoreError, kOptionIgnoreErrorShort) != 0;
  // With more than one core, subfolders are listed ahead of the walk, and files are read
  // ahead by the digest workers.
  if (digestWorkerCount() > 0) {
    std::unique_ptr<ListingAhead> lister;
    try {
      lister = std::make_unique<ListingAhead>(platformFileSystem(),
                                              (context.enumFlags & kEnumNoFollow) == 0);
    } catch (const std::bad_alloc&) {
      // No memory to spare for listing ahead: the walk lists every folder itself.
    }
    run.readAhead = std::make_unique<ReadAhead>(run.digest->handOverAhead(), std::move(lister));
    context.readAhead = run.readAhead.get();
    run.readAhead->listAs(context.enumFlags, context.excludes);
    // The digest workers may then read on into the folders listed ahead. When the action
    // reads only some files, it chooses them.
    if (run.action->readsFilesAhead()) {
      ListingAhead::FileChooser choose;
      if (!run.action->readsEveryFile()) {
        choose = [action = run.action.get()](std::uint32_t pathIndex,
                                             const std::vector<std::u16string_view>& relatives,
                                             std::vector<std::uint8_t>& toRead) {
          action->markFilesAhead(pathIndex, relatives, toRead);
        };
      }
      run.readAhead->readListedFilesAhead(std::move(choose));
    }
  }
  return true;
}

// Every file argument, then every folder argument, each in command-line order; then what only
// the end of a complete walk can tell (stored lines no element reached). False as soon as one
// step asks the run to stop.
bool walkPaths(WalkContext& context, const ResolvedPaths& paths) {
  for (const std::u16string& file : paths.files) {
    if (!walkFilePath(context, file)) return false;
  }
  for (const std::u16string& folder : paths.folders) {
    if (!walkFolderPath(context, folder)) return false;
  }
  // An interruption during the last element leaves the run unfinished as well.
  if (platform::interruptionRequested()) return false;
  return context.action->endRun();
}

// The end of a run: the results stand, the progress text goes, the output is flushed, the
// summary is written, and the exit code tells how the run went.
int finishRun(const CommandLine& commandLine, const ListFiles& lists, Run& run, bool completed,
              const ExcludeSet& excludes, std::chrono::steady_clock::time_point started) {
  OutputWriter& writer = *run.writer;
  // The summary comes after the results and the progress text are gone, on standard error.
  const auto counts = [&] {
    return RunCounts{run.context.foldersListed, run.context.filesVisited, run.digest->bytesRead(),
                     writer.tally(),
                     std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)};
  };
  const auto writeSummary = [&] {
    if (commandLine.row(kOptionSummary).occurrences == 0) return;
    std::u16string line = summaryLine(counts());
    // The new list's digest, so that the list can be told apart from a copy or a later one.
    if (const std::u16string sha = run.action->newListSha256(); !sha.empty()) {
      line.pop_back();
      appendFormatted(line, u", '%s' SHA-256: %s\n", {lists.storePath, sha});
    }
    platform::writeStandardError(line);
  };
  // Under -json the last object tells the counts, whether the run completed, and the new
  // list's SHA-256.
  const auto writeJsonEnd = [&](bool complete) {
    if (!writer.json()) return;
    const RunCounts totals = counts();
    std::u16string object = u"{";
    appendJsonText(object, u"summary", complete ? u"completed" : u"stopped");
    appendJsonNumber(object, u"folders", totals.folders);
    appendJsonNumber(object, u"files", totals.files);
    appendJsonNumber(object, u"bytes_read", totals.bytesRead);
    appendJsonNumber(object, u"new", totals.results.newElements);
    appendJsonNumber(object, u"missing", totals.results.missingElements);
    appendJsonNumber(object, u"modified", totals.results.modifiedElements);
    appendJsonNumber(object, u"unreadable", totals.results.unreadableElements);
    if (const std::u16string sha = run.action->newListSha256(); !sha.empty()) {
      appendJsonName(object, u"new_list", lists.storePath);
      appendJsonText(object, u"new_list_sha256", sha);
    }
    object.append(u"}\n");
    writer.print(u"%s", {object});
  };

  if (!completed) {
    run.action->runStopped();
    // The progress text must not be left for the shell prompt to follow.
    writer.clearProgress();
    writer.endOpenLine();
    writeJsonEnd(false);
    if (!writer.flush()) reportLostResults();
    writeSummary();
    return kExitFailure;
  }

  if (!lists.compare.isOpen() && !lists.store.isOpen()) {
    if (writer.json()) {
      writer.clearProgress();
    } else if (!writer.redirected()) {
      writer.print(u"\n");
    }
  } else {
    writer.clearProgress();
  }
  writeJsonEnd(true);
  // Results that could not be written (a full disk behind a redirection) make the run a
  // failure: a batch job must not take a truncated report for a complete one.
  const bool resultsWritten = writer.flush();
  reportUnmatchedPatterns(excludes);
  writeSummary();
  // The read-ahead's threads end before what they use: the action, then the digest, go.
  run.context.readAhead = nullptr;
  run.readAhead.reset();
  run.action.reset();
  run.digest.reset();
  if (!resultsWritten) {
    reportLostResults();
    return kExitFailure;
  }
  writer.printConsole(u"%s\n", {message(kMsgFinished)});
  if (commandLine.row(kOptionStatus).occurrences != 0) return findingsStatus(writer.tally());
  return kExitSuccess;
}

// The walk could not have the memory it needed: it stops there, like at any other failure.
void reportOutOfMemory(OutputWriter& writer) {
  noteFailureText(platform::errorText(platform::kErrorOutOfMemory));
  writer.clearProgress();
  std::u16string text;
  formatInto(text, u"%s (0x%x)\n", {message(kMsgErrorOccurred), kOutOfMemoryResult});
  writer.printMessage(text);
  writer.markProgressStart();
}

int runDriverUnguarded(const std::vector<std::u16string>& arguments) {
  const auto started = std::chrono::steady_clock::now();
  platform::selectUserLocale();
  loadMessages();
  // Results that go to a file or a pipe hide a failure among them: it is told on standard
  // error as well.
  enableFailureNotices(!platform::standardOutputIsTerminal());
  if (arguments.empty()) {
    printStdout(u"%s", {message(kMsgUsage)});
    return kExitSuccess;
  }

  CommandLine commandLine;
  ChecksumType checksumType = kDefaultChecksumType;
  if (const std::optional<int> exitCode =
          answerWithoutWalking(commandLine, arguments, checksumType)) {
    return *exitCode;
  }
  ExcludeSet excludes;
  if (!collectExcludes(commandLine, arguments, excludes)) return kExitFailure;
  ListFiles lists;
  if (!openListFiles(commandLine, arguments, lists)) return kExitFailure;
  const ResolvedPaths paths = resolvePaths(commandLine, arguments);
  if (paths.anyMissing) return kExitFailure;

  Run run;
  if (!setUpRun(commandLine, lists, excludes, checksumType, run)) return kExitFailure;
  bool completed = false;
  try {
    completed = walkPaths(run.context, paths);
  } catch (const std::bad_alloc&) {
    // Memory ran out on the walk's thread (the workers leave their files to the walk when
    // theirs runs out): what was unwound is free again, enough to end the run in order with
    // every finished line in the new list.
    reportOutOfMemory(*run.writer);
  }
  return finishRun(commandLine, lists, run, completed, excludes, started);
}

}  // namespace

int runDriver(const std::vector<std::u16string>& arguments) {
  try {
    return runDriverUnguarded(arguments);
  } catch (const std::exception& failure) {
    // Memory that ran out before or after the walk, or any other failure of the runtime:
    // a failed run, never an abort. The message may find no memory either.
    try {
      if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        printStdout(u"%s (0x%x)\n", {message(kMsgErrorOccurred), kOutOfMemoryResult});
        noteFailureText(platform::errorText(platform::kErrorOutOfMemory));
      } else {
        refuse(u"%s\n", {message(kMsgErrorOccurred)});
      }
    } catch (const std::exception&) {
    }
    return kExitFailure;
  }
}

}  // namespace Tallyroot
