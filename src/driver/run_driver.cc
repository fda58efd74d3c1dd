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
#include "base/glob_pattern.h"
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
  for (OptionId id : {kOptionCompare, kOptionCompareShort, kOptionStore, kOptionStoreShort,
                      kOptionChecksum, kOptionExclude, kOptionExcludeFrom}) {
    const OptionRow& row = commandLine.row(id);
    for (std::uint32_t k = 0; k < row.occurrences; ++k) {
      if (commandLine.group(id)[k].paramCount == 0) return false;
    }
  }
  return true;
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
      paths.anyMissing = true;
      continue;
    }
    std::u16string resolved =
        resolvePathArgument(argument, currentFolders, platform::kNativePathStyle);
    platform::RecordHead head;
    if (platform::queryFileAttributes(resolved, head) != platform::kErrorSuccess) {
      printStdout(u"%s '%s' %s\n",
                  {message(kMsgFileOrFolder), ShownName{resolved}, message(kMsgNotFound)});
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
platform::ErrorCode readExcludeFile(const std::u16string& path, ExcludeSet& excludes) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file = platform::File::openForReading(path, platform::Sharing::kReadShared, error);
  if (!file.isOpen()) return error;
  ExcludeFileText text([&excludes](std::u16string_view pattern) { excludes.add(pattern); });
  char buffer[65536];
  for (;;) {
    std::uint32_t got = 0;
    if (!file.read(buffer, sizeof buffer, got, error)) return error;
    if (got == 0) break;
    if (!text.take({buffer, got})) return platform::kErrorInvalidData;
  }
  return text.finish() ? platform::kErrorSuccess : platform::kErrorInvalidData;
}

// The patterns of -exclude and of the files -excludefrom names. False when such a file cannot
// be read or is refused (reported).
bool collectExcludes(const CommandLine& commandLine, const std::vector<std::u16string>& arguments,
                     ExcludeSet& excludes) {
  const OptionRow& direct = commandLine.row(kOptionExclude);
  for (std::uint32_t k = 0; k < direct.occurrences; ++k)
    excludes.add(arguments[commandLine.group(kOptionExclude)[k].params]);
  const OptionRow& files = commandLine.row(kOptionExcludeFrom);
  for (std::uint32_t k = 0; k < files.occurrences; ++k) {
    const std::u16string& path = arguments[commandLine.group(kOptionExcludeFrom)[k].params];
    const platform::ErrorCode error = readExcludeFile(path, excludes);
    if (error != platform::kErrorSuccess) {
      printStdout(u"%s '%s' (0x%x)\n", {message(kMsgCannotReadExcludes), path, error});
      return false;
    }
  }
  return true;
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
    printStdout(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[offending.params]});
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
      printStdout(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[*surplus]});
      return kExitFailure;
    }
    printStdout(u"%s", {versionLine()});
    return kExitSuccess;
  }
  if (commandLine.row(kOptionPaths).occurrences == 0) {
    printStdout(u"%s\n", {message(kMsgNoPath)});
    return kExitFailure;
  }
  if (occurrences(commandLine, kOptionCompare, kOptionCompareShort) > 1) {
    printStdout(u"%s\n", {message(kMsgCompareTwice)});
    return kExitFailure;
  }
  if (occurrences(commandLine, kOptionStore, kOptionStoreShort) > 1) {
    printStdout(u"%s\n", {message(kMsgStoreTwice)});
    return kExitFailure;
  }
  if (!parametersPresent(commandLine)) {
    printStdout(u"%s\n", {message(kMsgNotEnoughParameters)});
    return kExitFailure;
  }

  std::u16string checksumName = u"md5";
  if (commandLine.row(kOptionChecksum).occurrences != 0) {
    checksumName = arguments[commandLine.group(kOptionChecksum)->params];
  }
  const std::optional<ChecksumType> type = checksumTypeFromName(checksumName);
  if (!type) {
    printStdout(u"%s\n", {message(kMsgUnknownChecksum)});
    return kExitFailure;
  }
  checksumType = *type;
  // A word that its switch does not take would otherwise be dropped without a word (a path
  // typed after a switch). Checked after the checks above, so that each keeps its message,
  // and before any list file is opened or created.
  if (const std::optional<std::size_t> surplus = commandLine.firstSurplusWord()) {
    printStdout(u"%s '%s'\n", {message(kMsgUnknownParameter), arguments[*surplus]});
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
  WalkContext& context = run.context;
  if (!context.arena.create(platform::pageSize())) {
    printStdout(u"%s\n", {message(kMsgErrorOccurred)});
    return false;
  }
  run.action = createAction(*run.writer, lists);
  run.digest = createDigestContext(checksumType);
  run.digest->setShedReadAhead([&context] { return shedReadAhead(context); });
  context.checksumType = checksumType;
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
      run.readAhead->readListedFilesAhead(context.enumFlags, context.excludes, std::move(choose));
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
              std::chrono::steady_clock::time_point started) {
  OutputWriter& writer = *run.writer;
  // The summary comes after the results and the progress text are gone, on standard error.
  const auto writeSummary = [&] {
    if (commandLine.row(kOptionSummary).occurrences == 0) return;
    const RunCounts counts{run.context.foldersListed, run.context.filesVisited,
                           run.digest->bytesRead(), writer.tally(),
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)};
    platform::writeStandardError(summaryLine(counts));
  };

  if (!completed) {
    run.action->runStopped();
    // The progress text must not be left for the shell prompt to follow.
    writer.clearProgress();
    writer.endOpenLine();
    if (!writer.flush()) reportLostResults();
    writeSummary();
    return kExitFailure;
  }

  if (!lists.compare.isOpen() && !lists.store.isOpen()) {
    if (!writer.redirected()) writer.print(u"\n");
  } else {
    writer.clearProgress();
  }
  // Results that could not be written (a full disk behind a redirection) make the run a
  // failure: a batch job must not take a truncated report for a complete one.
  const bool resultsWritten = writer.flush();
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
  writer.clearProgress();
  writer.print(u"%s (0x%x)\n", {message(kMsgErrorOccurred), kOutOfMemoryResult});
  writer.markProgressStart();
}

int runDriverUnguarded(const std::vector<std::u16string>& arguments) {
  const auto started = std::chrono::steady_clock::now();
  platform::selectUserLocale();
  loadMessages();
  if (arguments.empty()) {
    printStdout(u"%s", {message(kMsgUsage)});
    return kExitSuccess;
  }

  CommandLine commandLine;
  ChecksumType checksumType = ChecksumType::kMd5;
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
  return finishRun(commandLine, lists, run, completed, started);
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
      } else {
        printStdout(u"%s\n", {message(kMsgErrorOccurred)});
      }
    } catch (const std::exception&) {
    }
    return kExitFailure;
  }
}

}  // namespace Tallyroot
