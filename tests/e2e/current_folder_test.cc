// A run started in a current folder that no longer exists: relative arguments name nothing,
// and are never resolved against some other folder such as the root.
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_setup.h"
#include "sandbox.h"

namespace e2e {
namespace {

class CurrentFolderTest : public Sandbox {
 protected:
  // Runs the program inside the sandbox folder "gone", removed right before the start.
  RunResult runInRemovedFolder(const std::vector<std::string>& arguments) {
    makeFolder("gone");
    std::vector<std::string> argv{nativeProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string gone = hostPath("gone");
    return runPrepared(argv, gone, [gone] {
      if (::rmdir(gone.c_str()) != 0) ::_exit(126);
    });
  }
};

TEST_F(CurrentFolderTest, RelativeArgumentsAreNotFoundWhenTheCurrentFolderIsGone) {
  if (targetIsWindows()) GTEST_SKIP() << "a folder in use cannot be removed on Windows";
  writeFile("data/a.txt", "abc");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int exitCode;
  };
  const std::string data = hostPath("data");
  const Case cases[] = {
      // Against the root, this would name the system's own user table.
      {{"etc/passwd", "-checksum", "none"}, "file or folder 'etc/passwd' not found\n", 255},
      {{"../data", "-checksum", "none"}, "file or folder '../data' not found\n", 255},
      // Every relative argument is reported as given ("." would have been the whole root),
      // and nothing is walked, not even the absolute argument.
      {{"x", data, ".", "-checksum", "none"},
       "file or folder 'x' not found\nfile or folder '.' not found\n",
       255},
      // An absolute argument needs no current folder.
      {{data, "-checksum", "none"}, data + "/a.txt\n   -> length: 3\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const RunResult result = runInRemovedFolder(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
  }
}

}  // namespace
}  // namespace e2e
