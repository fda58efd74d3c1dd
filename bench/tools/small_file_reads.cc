// How long reading every file of a tree whole takes, file by file with open, read and close,
// against batches of files whose opens, reads and closes go to the kernel together through
// io_uring. It answers whether batching the system calls of small files would pay before the
// digests are built around it: both ways do the same work in the kernel (look up the name,
// make and free an open file, copy the pages) and differ only in the entries into it.
//
//   small_file_reads <folder> [files per batch, default 16] [runs, default 5]
//
// Run it on a tree in the page cache; it prints the median of each way.
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargestFile = 256 * 1024;  // as the digests read small files whole

struct Folder {
  std::string path;
  std::vector<std::pair<std::string, std::size_t>> files;  // name, length
};

// The folders under `path` in a sorted walk, each with its regular files up to kLargestFile.
void collect(const std::string& path, std::vector<Folder>& folders) {
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return;
  Folder folder{path, {}};
  std::vector<std::string> subfolders;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (lstat((path + "/" + name).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) subfolders.push_back(path + "/" + name);
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kLargestFile)
      folder.files.emplace_back(name, static_cast<std::size_t>(info.st_size));
  }
  closedir(listing);
  std::sort(folder.files.begin(), folder.files.end());
  std::sort(subfolders.begin(), subfolders.end());
  folders.push_back(std::move(folder));
  for (const std::string& subfolder : subfolders) collect(subfolder, folders);
}

// Each file asks for one byte more than its length, as the digests do to see that it ends.
std::size_t readOneByOne(const std::vector<Folder>& folders, unsigned char* buffer) {
  std::size_t bytes = 0;
  for (const Folder& folder : folders) {
    const int folderFd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto& [name, length] : folder.files) {
      const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) continue;
      const ssize_t got = read(fd, buffer, length + 1);
      if (got > 0) bytes += static_cast<std::size_t>(got);
      close(fd);
    }
    close(folderFd);
  }
  return bytes;
}

// Each file is opened into a slot of the ring's own file table, read and closed in one chain;
// a batch's chains are handed over with one call. Hard links keep a chain going when a read
// comes up short, as every read here does by its spare byte.
std::size_t readInBatches(const std::vector<Folder>& folders, unsigned batch, io_uring& ring,
                          unsigned char* buffers) {
  constexpr std::uint64_t kReadTag = 1;
  std::size_t bytes = 0;
  for (const Folder& folder : folders) {
    const int folderFd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t first = 0; first < folder.files.size(); first += batch) {
      const unsigned count =
          static_cast<unsigned>(std::min<std::size_t>(batch, folder.files.size() - first));
      for (unsigned slot = 0; slot < count; ++slot) {
        const auto& [name, length] = folder.files[first + slot];
        io_uring_sqe* open = io_uring_get_sqe(&ring);
        io_uring_prep_openat_direct(open, folderFd, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK,
                                    0, slot);
        open->flags |= IOSQE_IO_HARDLINK;
        io_uring_sqe* read = io_uring_get_sqe(&ring);
        io_uring_prep_read(read, static_cast<int>(slot), buffers + slot * (kLargestFile + 1),
                           static_cast<unsigned>(length + 1), 0);
        read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
        read->user_data = kReadTag;
        io_uring_prep_close_direct(io_uring_get_sqe(&ring), slot);
      }
      io_uring_submit_and_wait(&ring, 3 * count);
      unsigned head;
      unsigned seen = 0;
      io_uring_cqe* completion;
      io_uring_for_each_cqe(&ring, head, completion) {
        if (completion->user_data == kReadTag && completion->res > 0)
          bytes += static_cast<std::size_t>(completion->res);
        ++seen;
      }
      io_uring_cq_advance(&ring, seen);
    }
    close(folderFd);
  }
  return bytes;
}

template <typename Run>
double secondsOf(Run run, std::size_t& bytes) {
  const auto start = std::chrono::steady_clock::now();
  bytes = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [files per batch] [runs]\n", argv[0]);
    return 2;
  }
  const unsigned batch = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 16;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  if (batch == 0 || batch > 256 || runs <= 0) return 2;
  std::vector<Folder> folders;
  collect(argv[1], folders);
  std::size_t files = 0;
  for (const Folder& folder : folders) files += folder.files.size();

  io_uring ring;
  if (const int error = io_uring_queue_init(4 * batch, &ring, 0); error != 0) {
    std::fprintf(stderr, "io_uring is not available here: %s\n", std::strerror(-error));
    return 1;
  }
  std::vector<int> noFiles(batch, -1);
  if (io_uring_register_files(&ring, noFiles.data(), batch) != 0) {
    std::fprintf(stderr, "io_uring cannot hold files of its own here\n");
    return 1;
  }
  std::vector<unsigned char> buffers(batch * (kLargestFile + 1));

  std::vector<double> oneByOne, batched;
  std::size_t bytesOneByOne = 0, bytesBatched = 0;
  for (int run = 0; run < runs; ++run) {  // in turn, so that both meet the same machine
    oneByOne.push_back(
        secondsOf([&] { return readOneByOne(folders, buffers.data()); }, bytesOneByOne));
    batched.push_back(secondsOf([&] { return readInBatches(folders, batch, ring, buffers.data()); },
                                bytesBatched));
  }
  io_uring_queue_exit(&ring);
  std::printf("%zu files in %zu folders, %zu bytes\n", files, folders.size(), bytesOneByOne);
  std::printf("open, read, close one by one:  %.3f s (median of %d)\n", median(oneByOne), runs);
  std::printf("io_uring, %3u files a batch:   %.3f s (median of %d)\n", batch, median(batched),
              runs);
  if (bytesBatched != bytesOneByOne) {
    std::fprintf(stderr, "the two ways read different bytes: %zu and %zu\n", bytesOneByOne,
                 bytesBatched);
    return 1;
  }
  return 0;
}
