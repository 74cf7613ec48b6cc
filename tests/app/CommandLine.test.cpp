// @file The command line contract: flags, their values, and the one-line refusals.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Hands argument lists to parseCommandLine and checks the ParseResult: exitCode -1 lets the
// program go on with options, 0 stops it after the help or version text, and 2 is a refusal with
// its reason in output. parse puts a program name in front, because the parser takes a whole argv.
ParseResult parse(std::initializer_list<const char*> args)
{
  std::vector<const char*> argv{"brassguard"};
  argv.insert(argv.end(), args);
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(CommandLine, BattleRunFlags)
{
  auto r = parse({"--headless", "--null-video", "--battle", "3", "--mode", "hard", "--autoplay", "--fixed-dt",
                  "0.0166667", "--seed", "7", "--report", "r.json", "--overlay", "a", "--overlay", "b"});
  ASSERT_EQ(r.exitCode, -1) << r.output;
  const auto& o = r.options;
  // --headless and --null-video both set the video mode; given in this order they end as Null.
  EXPECT_EQ(o.video, VideoMode::Null);
  ASSERT_TRUE(o.battle.has_value());
  EXPECT_EQ(*o.battle, 3);
  EXPECT_EQ(o.mode, "hard");
  EXPECT_TRUE(o.autoplay);
  ASSERT_TRUE(o.fixedDt.has_value());
  EXPECT_NEAR(*o.fixedDt, 0.0166667, 1e-9);
  EXPECT_EQ(o.seed.value_or(0), 7u);
  EXPECT_EQ(o.report, "r.json");
  // A repeated --overlay adds to the list and keeps the order given.
  EXPECT_EQ(o.overlays, (std::vector<std::string>{"a", "b"}));
}

TEST(CommandLine, DefaultsAndWindowSize)
{
  auto r = parse({});
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.options.video, VideoMode::Window);
  EXPECT_EQ(r.options.windowWidth, 1366);
  EXPECT_EQ(r.options.windowHeight, 768);
  EXPECT_FALSE(r.options.battle.has_value());

  r = parse({"--window", "800x600", "--headless"});
  EXPECT_EQ(r.options.windowWidth, 800);
  EXPECT_EQ(r.options.windowHeight, 600);
  EXPECT_EQ(r.options.video, VideoMode::Headless);
}

TEST(CommandLine, RefusalsAreOneLineWithStatusTwo)
{
  // Where a flag needs a companion, the case for a bad value includes it: "easy" comes with a
  // valid --battle, so only the mode can be at fault.
  const std::vector<std::vector<const char*>> bad = {
      {"--no-such-flag"},      {"--window", "big"},        {"--mode", "hard"}, // --mode needs --battle
      {"--battle", "x"},       {"--battle", "1", "--mode", "easy"},           {"--speed", "0"},
      {"--screenshot-at", "1"}, {"--fixed-dt", "-1"},
      {"--campaign"}, // the automatic player plays it
      {"--campaign", "--autoplay", "--battle", "1"},
  };
  for (const auto& args : bad) {
    // Built by hand, since parse takes an initializer_list and that cannot be made from a vector.
    std::vector<const char*> argv{"brassguard"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(r.exitCode, 2) << args[0];
    // The parsed text has no line end at all; the newline appears only when the program prints it.
    EXPECT_EQ(r.output.find('\n'), std::string::npos) << r.output;
    EXPECT_EQ(r.output.rfind("brassguard: ", 0), 0u) << r.output;
  }
}

TEST(CommandLine, HelpAndVersionStopWithZero)
{
  auto help = parse({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--battle"), std::string::npos);
  auto version = parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("brassguard ", 0), 0u);
}
