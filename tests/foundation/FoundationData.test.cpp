// @file The foundation's reset: the shared store follows the default folder, and the configuration, the
// language packs and the macros are those of the resources set after the reset.
#include "TestSupport.h"

#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/FoundationData.h"
#include "foundation/Language.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"

#include <gtest/gtest.h>

namespace {

class FoundationDataTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto& files = eng::FileUtils::getInstance();
    files.reset();
    files.setWritablePath(first.path());
  }
  void TearDown() override
  {
    UserData::setDefaultFolder(std::string());
    eng::FileUtils::getInstance().reset();
    resetFoundationData();
  }
  test::ScratchDir first, second;
};

} // namespace

// A store made for an earlier folder (another test's, an earlier content check's) was written on by the
// next user, who had set its own folder: the shared store kept the folder it was made with.
TEST_F(FoundationDataTest, TheSharedStoreFollowsTheDefaultFolderSetBeforeTheReset)
{
  UserData::setDefaultFolder(first.path());
  resetFoundationData();
  UserData::shared().write_string("owner", "first");
  ASSERT_TRUE(UserData::shared().save());

  UserData::setDefaultFolder(second.path());
  resetFoundationData();
  EXPECT_EQ(UserData::shared().folder(), second.path() + "/");
  EXPECT_EQ(UserData::shared().get_string("owner"), "") << "nothing of the earlier store is seen";
  UserData::shared().write_string("owner", "second");
  ASSERT_TRUE(UserData::shared().save());

  EXPECT_EQ(UserData(first.path()).get_string("owner"), "first") << "the earlier folder is not written on";
  EXPECT_EQ(UserData(second.path()).get_string("owner"), "second");
}

TEST_F(FoundationDataTest, ConfigurationLanguageAndMacrosAreThoseOfTheResourcesSetAfterTheReset)
{
  first.write("ini/config.xml", "<config><probe>first</probe></config>");
  second.write("ini/config.xml", "<config><probe>second</probe></config>");
  auto& files = eng::FileUtils::getInstance();
  for (const auto* dir : {&first, &second}) {
    SCOPED_TRACE(dir->path());
    files.setResourceRoot(dir->path());
    resetFoundationData();
    EXPECT_FALSE(macros::isExist("probe")) << "macros of the run before are gone";
    EXPECT_EQ(Config::shared().get("probe"), dir == &first ? "first" : "second");
    EXPECT_FALSE(Language::shared().hasPack("de")) << "no list here: no packs";
    macros::set("probe", "left behind");
    Language::shared().addPack("de", std::make_shared<Language::Pack>());
    Language::setLanguageOverride("de");
  }
}
