// @file The content check's scratch folder: fresh and private, written without following links, removed
// with everything in it, also when the process is stopped by a signal.
#include "app/check/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tries check::ScratchFolder on the real file system: a private folder with a path of its own, no
// writing over existing names, out of the root or through links, and removal on request or by a
// signal. Outside holds files that must survive, and readAll shows whether they changed. The
// signal test puts the folder in a forked child, because the signal ends the process that owns it.
std::string readAll(const fs::path& p)
{
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A folder of the test's own outside the scratch folder, removed at the end.
struct Outside {
  // Empty when mkdtemp fails, so a test has to check it before building paths on it.
  fs::path dir;
  Outside()
  {
    char name[] = "/tmp/brassguard-outside-XXXXXX";
    dir = ::mkdtemp(name) ? fs::path(name) : fs::path();
  }
  ~Outside()
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST(ScratchFolder, IsNewAndPrivateEachTime)
{
  check::ScratchFolder a, b;
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a.path(), b.path());
  struct stat st {};
  // lstat does not follow links, so a link to a folder would fail the next check.
  ASSERT_EQ(::lstat(a.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(a.writeNewFile("standins/images/a.plist", "<plist/>"));
  EXPECT_EQ(readAll(fs::path(a.path()) / "standins/images/a.plist"), "<plist/>");
  EXPECT_FALSE(a.writeNewFile("standins/images/a.plist", "again")) << "an existing file is not reused";
  EXPECT_FALSE(a.writeNewFile("../escape.txt", "x"));
  // Copied first, so the check does not depend on what path() gives after remove().
  const std::string gone = a.path();
  a.remove();
  EXPECT_FALSE(fs::exists(gone));
}

TEST(ScratchFolder, PlantedLinksAreNeitherFollowedNorWrittenThrough)
{
  Outside outside;
  ASSERT_FALSE(outside.dir.empty());
  const fs::path victim = outside.dir / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_directories(outside.dir / "target");

  check::ScratchFolder scratch;
  ASSERT_TRUE(scratch.ok());
  const fs::path root = scratch.path();
  fs::create_directories(root / "standins");
  // One link takes the place of the file itself, the other that of a folder on the way to it; both
  // writes must be refused.
  fs::create_symlink(victim, root / "standins/file.plist");
  fs::create_symlink(outside.dir / "target", root / "linked");
  EXPECT_FALSE(scratch.writeNewFile("standins/file.plist", "overwritten"));
  EXPECT_FALSE(scratch.writeNewFile("linked/new.plist", "escaped"));
  EXPECT_EQ(readAll(victim), "precious");
  EXPECT_FALSE(fs::exists(outside.dir / "target/new.plist"));

  std::ofstream(outside.dir / "target/kept.txt") << "kept";
  scratch.remove();
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(readAll(victim), "precious") << "removal takes the link, not what it points at";
  EXPECT_TRUE(fs::exists(outside.dir / "target/kept.txt"));
}

TEST(ScratchFolder, ASignalThatStopsTheProcessRemovesTheFolder)
{
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    check::ScratchFolder scratch;
    scratch.writeNewFile("store/xmlfile_pugi.xml", "<root/>");
    scratch.writeNewFile("standins/a/b/c.plist", "<plist/>");
    // Sent only once both files are written, so a parent that has read the line can look for them
    // and send the signal without a race.
    const std::string line = scratch.path() + "\n";
    if (::write(pipeFds[1], line.data(), line.size()) < 0)
      ::_exit(3);
    for (;;)
      ::pause();
  }
  ::close(pipeFds[1]);
  std::string path;
  char c = 0;
  // If the child dies early, read returns 0 at the closed pipe and path stays empty.
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
    path += c;
  ::close(pipeFds[0]);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(fs::exists(fs::path(path) / "standins/a/b/c.plist"));
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the signal still stops the process";
  EXPECT_FALSE(fs::exists(path)) << path;
  std::error_code ec;
  fs::remove_all(path, ec);
}

} // namespace
