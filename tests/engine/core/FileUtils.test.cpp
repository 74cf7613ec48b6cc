// @file Search order with overlays and language folders, the lookup cache, and safe writes.
#include "EngineTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace eng;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public enginetest::EngineTest {
protected:
  fs::path dir;
  void SetUp() override
  {
    EngineTest::SetUp();
    dir = fs::temp_directory_path() /
          ("bg_fileutils_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    std::ofstream(p) << content;
  }
  std::string read(const std::string& name) { return FileUtils::getInstance().getStringFromFile(name); }
};

} // namespace

TEST_F(FileUtilsTest, OverlaysThenRootEachTriedThroughEverySearchPathInOrder)
{
  auto& fu = FileUtils::getInstance();
  fu.setResourceRoot((dir / "res").string());
  fu.setOverlayFolders({(dir / "mod1").string(), (dir / "mod2").string()});
  fu.setSearchPaths({"game/en/", "game/", "en/", ""});

  // Each row: files present (relative to dir) -> which one "ini/a.xml" resolves to.
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  };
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
    for (const auto& p : c.present)
      put(p, p);
    fu.purgeCachedEntries();
    EXPECT_EQ(read("ini/a.xml"), c.expected);
    EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), (dir / c.expected).string());
  }
  EXPECT_EQ(fu.fullPathForFilename("ini/missing.xml"), "");
  EXPECT_FALSE(fu.isFileExist("ini/missing.xml"));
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
  fu.setSearchPaths({"de/", ""});
  EXPECT_EQ(read("t.txt"), "de");
  // A file written after a failed lookup is found (misses are not cached).
  EXPECT_EQ(fu.fullPathForFilename("late.txt"), "");
  put("late.txt", "x");
  EXPECT_EQ(read("late.txt"), "x");
}

// Answers are kept while nothing changes on their way, misses too; every kind of change behind the game's
// back (files and folders made, removed, renamed, replaced, links retargeted) is seen by the next lookup,
// and a cached answer that still holds stays the answer, as it did when every lookup asked the system.
TEST_F(FileUtilsTest, EveryChangeOnALookupsWayIsSeenByTheNextLookup)
{
  auto& fu = FileUtils::getInstance();
  struct Case {
    const char* what;
    std::vector<std::string> before; // files present (relative to dir)
    std::function<void(const fs::path&)> change;
    std::string expected; // what "ini/a.xml" resolves to afterwards (relative to dir), "" for nothing
  };
  const std::vector<Case> cases = {
      {"removed", {"res/ini/a.xml"}, [](const fs::path& d) { fs::remove(d / "res/ini/a.xml"); }, ""},
      {"made in its folder",
       {"res/ini/b.xml"},
       [](const fs::path& d) { std::ofstream(d / "res/ini/a.xml") << "x"; },
       "res/ini/a.xml"},
      {"made with its folders",
       {"res/other.xml"},
       [](const fs::path& d) {
         fs::create_directories(d / "res/en/ini");
         std::ofstream(d / "res/en/ini/a.xml") << "x";
       },
       "res/en/ini/a.xml"},
      {"its folder renamed",
       {"res/ini/a.xml"},
       [](const fs::path& d) { fs::rename(d / "res/ini", d / "res/ini_old"); },
       ""},
      {"its folder renamed and another made in its place",
       {"res/ini/b.xml"},
       [](const fs::path& d) {
         fs::rename(d / "res/ini", d / "res/ini_old");
         fs::create_directories(d / "res/ini");
         std::ofstream(d / "res/ini/a.xml") << "x";
       },
       "res/ini/a.xml"},
      {"the resource folder renamed",
       {"res/ini/a.xml"},
       [](const fs::path& d) { fs::rename(d / "res", d / "r2"); },
       ""},
      {"replaced by a folder",
       {"res/ini/a.xml"},
       [](const fs::path& d) {
         fs::remove(d / "res/ini/a.xml");
         fs::create_directories(d / "res/ini/a.xml");
       },
       ""},
      {"a better place filled: the found one still holds",
       {"res/ini/a.xml"},
       [](const fs::path& d) {
         fs::create_directories(d / "res/en/ini");
         std::ofstream(d / "res/en/ini/a.xml") << "x";
       },
       "res/ini/a.xml"},
      {"an overlay made",
       {"res/ini/b.xml"},
       [](const fs::path& d) {
         fs::create_directories(d / "mod/ini");
         std::ofstream(d / "mod/ini/a.xml") << "x";
       },
       "mod/ini/a.xml"},
      {"behind a linked folder, its target emptied",
       {"target/a.xml"},
       [](const fs::path& d) { fs::remove(d / "target/a.xml"); },
       ""},
      {"a linked file, its target removed",
       {"elsewhere.xml"},
       [](const fs::path& d) { fs::remove(d / "elsewhere.xml"); },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "res");
    fs::create_directories(dir / "mod"); // an overlay folder that is there, as a player's would be
    for (const auto& p : c.before)
      put(p, p);
    if (c.before.front() == "target/a.xml")
      fs::create_directory_symlink(dir / "target", dir / "res/ini");
    if (c.before.front() == "elsewhere.xml") {
      fs::create_directories(dir / "res/ini");
      fs::create_symlink(dir / "elsewhere.xml", dir / "res/ini/a.xml");
    }
    fu.setResourceRoot((dir / "res").string());
    fu.setOverlayFolders({(dir / "mod").string()});
    fu.setSearchPaths({"en/", ""});
    const std::string first = fu.fullPathForFilename("ini/a.xml");
    EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), first) << "asked twice, the same answer";
    const bool existed = fu.isFileExist("ini/a.xml");
    c.change(dir);
    const std::string expected = c.expected.empty() ? std::string() : (dir / c.expected).string();
    EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), expected) << "found before: " << existed;
    EXPECT_EQ(fu.isFileExist("ini/a.xml"), !expected.empty());
    // Absolute paths are kept and dropped the same way.
    if (!first.empty() && expected.empty()) {
      EXPECT_FALSE(fu.isFileExist(first));
    }
  }
  fu.setOverlayFolders({});
}

// A folder renamed between lookups takes its watch along: the folder made in its place, and what is
// written into it later, are still seen.
TEST_F(FileUtilsTest, AFolderMadeWhereARenamedOneWasIsWatchedAgain)
{
  auto& fu = FileUtils::getInstance();
  put("res/ini/b.xml", "b");
  fu.setResourceRoot((dir / "res").string());
  fu.setSearchPaths({""});
  EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), "");
  fs::rename(dir / "res/ini", dir / "res/ini_old");
  EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), "");
  fs::create_directories(dir / "res/ini");
  EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), "");
  std::ofstream(dir / "res/ini/a.xml") << "a";
  EXPECT_EQ(fu.fullPathForFilename("ini/a.xml"), (dir / "res/ini/a.xml").string());
  EXPECT_EQ(read("ini/a.xml"), "a");
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndCreateFolders)
{
  auto& fu = FileUtils::getInstance();
  fu.setWritablePath((dir / "user").string());
  EXPECT_EQ(fu.getWritablePath(), (dir / "user").string() + "/");
  const std::string target = fu.getWritablePath() + "deep/store.xml";
  EXPECT_TRUE(fu.writeStringToFile("first version", target));
  EXPECT_TRUE(fu.writeStringToFile("2", target));
  EXPECT_EQ(read(target), "2");
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  enginetest::LogCapture log;
  EXPECT_FALSE(fu.writeStringToFile("x", (dir / "user").string())) << "a folder cannot be replaced by a file";
  EXPECT_TRUE(fs::is_directory(dir / "user"));
  EXPECT_FALSE(log.lines.empty());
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
  for (std::size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>(i % 251);
  const std::vector<std::string> contents = {"", "a", std::string("\0b\0\r\n", 5), big};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string name = "file" + std::to_string(i) + ".bin";
    std::ofstream(dir / name, std::ios::binary) << contents[i];
    bool found = false;
    EXPECT_EQ(fu.getStringFromFile(name, &found), contents[i]) << name;
    EXPECT_TRUE(found) << name;
    const std::vector<std::uint8_t> data = fu.getDataFromFile(name, &found);
    EXPECT_EQ(std::string(data.begin(), data.end()), contents[i]) << name;
    EXPECT_TRUE(found) << name;
  }
}
