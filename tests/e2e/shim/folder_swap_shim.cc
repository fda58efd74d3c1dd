// Preloaded into the native program by a test: the first time a folder named
// TALLYROOT_SWAP_TRIGGER is opened, the folder TALLYROOT_SWAP_FOLDER is moved aside and a
// symbolic link to TALLYROOT_SWAP_TARGET takes its place. So a folder becomes a link at a
// chosen moment: after its parent was listed, before the walk goes in.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<bool> swapped{false};

void swapWhenTriggered(const char* path, int flags) {
  const char* trigger = std::getenv("TALLYROOT_SWAP_TRIGGER");
  const char* folder = std::getenv("TALLYROOT_SWAP_FOLDER");
  const char* target = std::getenv("TALLYROOT_SWAP_TARGET");
  if (trigger == nullptr || folder == nullptr || target == nullptr || !(flags & O_DIRECTORY))
    return;
  std::string name(path);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  if (name != trigger || swapped.exchange(true)) return;
  std::rename(folder, (std::string(folder) + ".aside").c_str());
  (void)::symlink(target, folder);
}

template <typename Open>
Open next(const char* name) {
  return reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
}

int modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, int) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int mode = modeOf(flags, arguments);
  va_end(arguments);
  swapWhenTriggered(path, flags);
  return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int mode = modeOf(flags, arguments);
  va_end(arguments);
  swapWhenTriggered(path, flags);
  return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int mode = modeOf(flags, arguments);
  va_end(arguments);
  swapWhenTriggered(path, flags);
  return next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int mode = modeOf(flags, arguments);
  va_end(arguments);
  swapWhenTriggered(path, flags);
  return next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

}  // extern "C"
