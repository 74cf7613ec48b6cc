// @file Search order with overlays and language folders, the lookup cache, and safe writes.
#include "EngineTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks how the shared file helper turns a name into a path, when it remembers an answer, and how
// it reads and writes whole files. Each test works in its own temporary folder: put creates files
// there, and the helper is pointed at it through the resource root, overlays, search paths and
// writable path. Many checks change the disk after a first lookup, because a kept answer and a
// fresh one differ only then.
class FileUtilsTest : public enginetest::EngineTest {
protected:
  fs::path dir;
  void SetUp() override
  {
    EngineTest::SetUp();
    // The test's name is part of the folder name, so tests of this fixture do not meet in one
    // folder.
    dir = fs::temp_directory_path() /
          ("bg_fileutils_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an interrupted earlier run may have left under the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  void put(const std::string& relative, const std::string& content)
  {
    const fs::path p = dir / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the next lookup.
    std::ofstream(p) << content;
  }
  std::string read(const std::string& name) { return FileUtils::getInstance().getStringFromFile(name); }
};

} // namespace

TEST_F(FileUtilsTest, OverlaysThenRootEachTriedThroughEverySearchPathInOrder)
{
  auto& fu = FileUtils::getInstance();
  fu.setResourceRoot((dir / "res").string());
  // The overlays come before the resource root, and the first one listed wins.
  fu.setOverlayFolders({(dir / "mod1").string(), (dir / "mod2").string()});
  fu.setSearchPaths({"game/en/", "game/", "en/", ""});

  // Each row: files present (relative to dir) -> which one "ini/a.xml" resolves to.
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  };
  // Each row's winner outranks the other file in it. The last two show that the folder counts more
  // than the search path: mod2 wins through the last path over the root's first path, and mod1
  // does the same to mod2.
  const std::vector<Case> cases = {
      {{"res/ini/a.xml"}, "res/ini/a.xml"},
      {{"res/ini/a.xml", "res/en/ini/a.xml"}, "res/en/ini/a.xml"},
      {{"res/en/ini/a.xml", "res/game/ini/a.xml"}, "res/game/ini/a.xml"},
      {{"res/game/ini/a.xml", "res/game/en/ini/a.xml"}, "res/game/en/ini/a.xml"},
      {{"res/game/en/ini/a.xml", "mod2/ini/a.xml"}, "mod2/ini/a.xml"},
      {{"mod2/game/en/ini/a.xml", "mod1/ini/a.xml"}, "mod1/ini/a.xml"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    // Each file contains its own relative path, so reading it tells which one was chosen.
    for (const auto& p : c.present)
      put(p, p);
    // Each row asks for the same name, so without this the previous row's path would be returned.
    fu.purgeCachedEntries();
    EXPECT_EQ(read("ini/a.xml"), c.expected);
    EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), (dir / c.expected).string());
  }
  EXPECT_EQ(fu.fullPathForFilename("ini/missing.xml"), "");
  EXPECT_FALSE(fu.isFileExist("ini/missing.xml"));
  // Uses the file that the last row left in place.
  const std::string absolute = (dir / "mod1/ini/a.xml").string();
  EXPECT_EQ(fu.fullPathForFilename(absolute), absolute) << "absolute paths pass through";
}

TEST_F(FileUtilsTest, ChangingSearchPathsClearsTheCache)
{
  auto& fu = FileUtils::getInstance();
  fu.setResourceRoot(dir.string());
  put("en/t.txt", "en");
  put("de/t.txt", "de");
  fu.setSearchPaths({"en/", ""});
  EXPECT_EQ(read("t.txt"), "en");
  // The same name was just found under en/; a surviving entry would still give that file.
  fu.setSearchPaths({"de/", ""});
  EXPECT_EQ(read("t.txt"), "de");
  // A file written after a failed lookup is found (misses are not cached).
  EXPECT_EQ(fu.fullPathForFilename("late.txt"), "");
  put("late.txt", "x");
  EXPECT_EQ(read("late.txt"), "x");
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndCreateFolders)
{
  auto& fu = FileUtils::getInstance();
  fu.setWritablePath((dir / "user").string());
  // The path is set without a slash at the end and returned with one, so file names can be
  // appended directly.
  EXPECT_EQ(fu.getWritablePath(), (dir / "user").string() + "/");
  const std::string target = fu.getWritablePath() + "deep/store.xml";
  EXPECT_TRUE(fu.writeStringToFile("first version", target));
  // Shorter than the first version, so a write that failed to replace the file would leave the old
  // tail behind.
  EXPECT_TRUE(fu.writeStringToFile("2", target));
  EXPECT_EQ(read(target), "2");
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  // Installed just before the write that must fail, so the lines it holds come from there on.
  enginetest::LogCapture log;
  EXPECT_FALSE(fu.writeStringToFile("x", (dir / "user").string())) << "a folder cannot be replaced by a file";
  EXPECT_TRUE(fs::is_directory(dir / "user"));
  EXPECT_FALSE(log.lines.empty());
  // Starts as true, so the call has to clear it for the check below to pass.
  bool found = true;
  EXPECT_EQ(fu.getStringFromFile("nope.txt", &found), "");
  EXPECT_FALSE(found);
}

TEST_F(FileUtilsTest, ReadsWholeFilesOfEverySize)
{
  auto& fu = FileUtils::getInstance();
  fu.setResourceRoot(dir.string());
  // Empty, one byte, binary with zero bytes, and larger than any read block.
  std::string big(300000, 'x');
  // Every seventh byte gets a value from 0 to 250 that depends on its position, so a lost or
  // swapped block shows. Zero bytes occur too, for example at 0 and at 1757 = 7 * 251.
  for (std::size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>(i % 251);
  // The length is given because a string built from the bare literal would end at its first zero
  // byte.
  const std::vector<std::string> contents = {"", "a", std::string("\0b\0\r\n", 5), big};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string name = "file" + std::to_string(i) + ".bin";
    // Binary mode keeps the line-end bytes from being translated on platforms that do so.
    std::ofstream(dir / name, std::ios::binary) << contents[i];
    // The flag tells an empty file from a missing one, as both give an empty string.
    bool found = false;
    EXPECT_EQ(fu.getStringFromFile(name, &found), contents[i]) << name;
    EXPECT_TRUE(found) << name;
    const std::vector<std::uint8_t> data = fu.getDataFromFile(name, &found);
    EXPECT_EQ(std::string(data.begin(), data.end()), contents[i]) << name;
    EXPECT_TRUE(found) << name;
  }
}

// While the resource folders are declared steady, answers are kept whether found or not, so the disk is not
// asked again; the player's folder is always asked, and the kept answers go with the outermost scope.
TEST_F(FileUtilsTest, SteadyResourcesKeepAnswersUntilTheLastScopeEnds)
{
  auto& fu = FileUtils::getInstance();
  fu.setResourceRoot((dir / "res").string());
  // The player's folder lies inside the resource root, so it must be told apart by its path
  // although it is under a steady folder.
  fu.setWritablePath((dir / "res" / "player").string());
  fu.setSearchPaths({"en/", ""});
  put("res/ini/gone.xml", "g");
  put("res/player/save.xml", "s");
  const std::string gone = (dir / "res" / "ini" / "gone.xml").string();
  const std::string save = (dir / "res" / "player" / "save.xml").string();
  const std::string late = (dir / "res" / "ini" / "late.xml").string();
  {
    const FileUtils::SteadyResources outer;
    EXPECT_EQ(fu.fullPathForFilename("ini/gone.xml"), gone);
    // Asked by full path as well as by name, since both kinds of answer have to be kept.
    EXPECT_EQ(fu.fullPathForFilename(gone), gone);
    EXPECT_EQ(fu.fullPathForFilename("ini/late.xml"), "");
    EXPECT_EQ(fu.fullPathForFilename(late), "");
    EXPECT_TRUE(fu.isFileExist(save));
    // From here the disk contradicts the answers given so far: two files are gone and one is new.
    fs::remove(gone);
    fs::remove(save);
    put("res/ini/late.xml", "l");
    {
      // The end of a nested scope must not drop the answers; they belong to the outermost one.
      const FileUtils::SteadyResources inner;
      EXPECT_EQ(fu.fullPathForFilename("ini/gone.xml"), gone) << "kept, not asked again";
      EXPECT_EQ(fu.fullPathForFilename(gone), gone) << "kept, not asked again";
      EXPECT_EQ(fu.fullPathForFilename("ini/late.xml"), "") << "a miss is kept too";
      EXPECT_EQ(fu.fullPathForFilename(late), "") << "a miss is kept too";
    }
    EXPECT_EQ(fu.fullPathForFilename("ini/gone.xml"), gone) << "the outer scope still holds";
    EXPECT_FALSE(fu.isFileExist(save)) << "the player's folder is always asked";
  }
  // With the last scope gone the disk is asked again, so the hits turn into misses and the misses
  // into hits.
  EXPECT_EQ(fu.fullPathForFilename("ini/gone.xml"), "");
  EXPECT_EQ(fu.fullPathForFilename(gone), "");
  EXPECT_EQ(fu.fullPathForFilename("ini/late.xml"), late);
  EXPECT_EQ(fu.fullPathForFilename(late), late);

  // A folder found missing is not looked into again while the scope lives; its files are found afterwards.
  {
    const FileUtils::SteadyResources scope;
    EXPECT_EQ(fu.fullPathForFilename("new/a.xml"), "");
    // A different name from the one just asked for, so it is the missing folder that is remembered
    // here, not the file.
    put("res/new/b.xml", "b");
    EXPECT_EQ(fu.fullPathForFilename("new/b.xml"), "") << "the folder was known to be missing";
  }
  EXPECT_EQ(fu.fullPathForFilename("new/b.xml"), (dir / "res" / "new" / "b.xml").string());

  // Settings changed inside a scope drop what it kept: the same name may now mean another file.
  put("res/en/ini/late.xml", "en");
  {
    const FileUtils::SteadyResources scope;
    // The file under en/ exists by now and would come first, but the path found for this name
    // earlier is still kept.
    EXPECT_EQ(fu.fullPathForFilename("ini/late.xml"), late);
    // The paths are the same as before; setting them is enough to drop the kept answers, and the
    // next lookup finds the file under en/.
    fu.setSearchPaths({"en/", ""});
    EXPECT_EQ(fu.fullPathForFilename("ini/late.xml"), (dir / "res" / "en" / "ini" / "late.xml").string());
  }
}
