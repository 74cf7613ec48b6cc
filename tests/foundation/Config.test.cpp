// @file Config: reading the configuration file, platform overrides, defaults and bad files.
#include "foundation/Config.h"
#include "foundation/LogOnce.h"

#include "TestSupport.h"
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>

namespace {

class ConfigFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_once_clear();
    auto& f = eng::FileUtils::getInstance();
    f.reset();
    f.setResourceRoot(dir.path());
    f.setSearchPaths({""});
  }
  void TearDown() override { eng::FileUtils::getInstance().reset(); }
  test::ScratchDir dir;
};

} // namespace

TEST_F(ConfigFile, ReadsKeysThenPlatformOverrides)
{
  dir.write("ini/config.xml", R"(<config>
      <useFuel>no</useFuel>
      <speedRate>3</speedRate>
      <isometricValue>0.75</isometricValue>
      <empty/>
      <platforms><android><speedRate>4</speedRate></android><ios><useFuel>yes</useFuel></ios></platforms>
    </config>)");
  Config c;
  ASSERT_TRUE(c.load());
  // The ios block says yes, but only the android block's values are applied here, so the general
  // no stays.
  EXPECT_FALSE(c.get<bool>("useFuel"));
  EXPECT_EQ(c.get<int>("speedRate"), 4) << "the platform's value replaces the general one";
  EXPECT_FLOAT_EQ(c.get<float>("isometricValue"), 0.75f);
  EXPECT_FLOAT_EQ(c.isometricValue(), 0.75f);
  EXPECT_TRUE(c.isExist("empty"));
  EXPECT_EQ(c.get("empty"), "");
  EXPECT_EQ(c.get("absent"), "");
  c.setDefaultValue("useFuel", "yes");
  c.setDefaultValue("useads", "yes");
  EXPECT_EQ(c.get("useFuel"), "no") << "a value from the file is never replaced by a default";
  EXPECT_EQ(c.get("useads"), "yes");
}

TEST_F(ConfigFile, MissingOrBrokenFilesAreLoggedOnceAndLeaveDefaults)
{
  struct Case {
    const char* name;
    const char* content; // null: no file
    const char* logged;
  };
  const Case cases[] = {
      {"missing", nullptr, "ini/config.xml: /: file not found"},
      {"not XML", "this is { not xml", "ini/config.xml: /: expected an XML document"},
      {"empty", "", "ini/config.xml: /: expected an XML document"},
  };
  for (const auto& c : cases) {
    // The last two cases expect the same message: without this the third would count 0 instead of
    // 1.
    log_once_clear();
    std::filesystem::remove_all(dir.file("ini"));
    if (c.content)
      dir.write("ini/config.xml", c.content);
    // The file was changed behind FileUtils' back; what it remembers of the previous case must go
    // before the next lookup.
    eng::FileUtils::getInstance().purgeCachedEntries();
    test::LogCapture log;
    Config config;
    EXPECT_FALSE(config.load()) << c.name;
    EXPECT_FALSE(config.load()) << c.name;
    config.setDefaultValue("speedRate", "2");
    EXPECT_EQ(config.get<int>("speedRate"), 2) << c.name;
    EXPECT_EQ(log.count(c.logged), 1) << c.name;
  }
}

TEST_F(ConfigFile, IsometricValueNotAboveZeroReadsAsOne)
{
  for (const char* value : {"", "0", "-2", "abc"}) {
    Config c;
    // The empty string stands for a key that was never set.
    if (*value)
      c.set("isometricValue", value);
    EXPECT_FLOAT_EQ(c.isometricValue(), 1) << value;
  }
}
