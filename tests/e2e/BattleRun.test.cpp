// @file Whole battles through the real binary: automatic victories on the early levels, a seeded replay
// diffed line by line with its stored event log, the same report twice, and a coarse screenshot check.
//
// Stored expectations live in tests/fixtures/scene/e2e; BG_UPDATE_EXPECTED=1 writes them anew after an
// intended change of content or rules (then read the diff before committing it).
#include "engine/sdl/SdlImageDecoder.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kExpected = fs::path(BG_FIXTURES_DIR) / "scene" / "e2e";
constexpr const char* kStep = "--fixed-dt 0.0166667";

using testsupport::ProcessRun;

std::string binary()
{
  // A binary built elsewhere (a release tree) may stand in for this build's.
  const char* other = std::getenv("BG_E2E_BINARY");
  return other && *other ? other : BG_BINARY;
}

fs::path scratch(const std::string& name)
{
  return testsupport::scratchFolder("brassguard-e2e", name);
}

/// Runs the binary on a fresh progress store; `env` is prefixed to the command.
ProcessRun run(const std::string& args, const fs::path& dir, const std::string& env = "")
{
  return testsupport::runShell(env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + binary() +
                               "' --userdata '" + (dir / "userdata").string() + "' " + args + " 2>&1");
}

std::string readFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

/// The value of a JSON field of the report as text ("" when absent).
std::string field(const std::string& json, const std::string& name)
{
  const std::string key = "\"" + name + "\": ";
  const auto at = json.find(key);
  if (at == std::string::npos)
    return {};
  const auto end = json.find_first_of(",\n}", at + key.size());
  return json.substr(at + key.size(), end - at - key.size());
}

bool updating()
{
  const char* v = std::getenv("BG_UPDATE_EXPECTED");
  return v && std::string(v) == "1";
}

} // namespace

TEST(BattleRun, AutomaticPlayerWinsTheEarlyLevels)
{
  for (int level : {0, 1}) {
    const fs::path dir = scratch("win" + std::to_string(level));
    const ProcessRun r =
        run("--headless --null-video --battle " + std::to_string(level) + " --autoplay " + kStep +
                " --seed 7 --max-seconds 900 --report '" + (dir / "r.json").string() + "'",
            dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string report = readFile(dir / "r.json");
    EXPECT_EQ(field(report, "level"), std::to_string(level));
    EXPECT_EQ(field(report, "finished"), "true") << report;
    EXPECT_EQ(field(report, "victory"), "true") << report;
    EXPECT_NE(field(report, "stars"), "0") << report;
    EXPECT_GT(std::stod(field(report, "gameSeconds")), 30) << report;
  }
}

TEST(BattleRun, LaterLevelsRunUntilTheirLimit)
{
  const fs::path dir = scratch("later");
  const ProcessRun r = run("--headless --null-video --battle 6 --autoplay " + std::string(kStep) +
                               " --seed 3 --max-seconds 120 --report /dev/stdout",
                           dir);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(field(r.output, "level"), "6") << "the report can go to standard output";
  const double seconds = std::stod(field(r.output, "gameSeconds"));
  if (field(r.output, "finished") == "false") {
    EXPECT_NEAR(seconds, 120, 1) << "cut at the limit of game time";
  }
}

TEST(BattleRun, ABadLevelIsRefusedWithAReason)
{
  const ProcessRun r = run("--null-video --battle 999 --autoplay", scratch("bad"));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("no such level"), std::string::npos) << r.output;
}

TEST(BattleRun, SeededReplayMatchesTheStoredEventLog)
{
  const fs::path dir = scratch("replay");
  const fs::path log = dir / "events.txt";
  const std::string args = "--headless --null-video --battle 0 --autoplay " + std::string(kStep) +
                           " --seed 7 --max-seconds 90 --report '" + (dir / "r1.json").string() + "'";
  const ProcessRun first = run(args, dir, "BG_BATTLE_EVENT_LOG='" + log.string() + "'");
  ASSERT_EQ(first.status, 0) << first.output;
  const std::string actual = readFile(log);
  ASSERT_FALSE(actual.empty());
  const fs::path stored = kExpected / "level0_seed7_events.txt";
  if (updating())
    std::ofstream(stored, std::ios::binary) << actual;
  const std::vector<std::string> want = lines(readFile(stored)), got = lines(actual);
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1 << " of " << stored;
  EXPECT_EQ(got.size(), want.size()) << stored;

  // The same seed again: the same report, byte for byte.
  fs::remove_all(dir / "userdata");
  const std::string again =
      args.substr(0, args.find("--report")) + "--report '" + (dir / "r2.json").string() + "'";
  ASSERT_EQ(run(again, dir).status, 0);
  EXPECT_EQ(readFile(dir / "r1.json"), readFile(dir / "r2.json"));
}

TEST(BattleRun, ScreenshotAfterTwentySecondsLooksLikeTheStoredOne)
{
  const fs::path dir = scratch("shot");
  const fs::path shot = dir / "shot.png";
  const ProcessRun r =
      run("--headless --battle 0 --autoplay " + std::string(kStep) +
              " --seed 7 --max-seconds 21 --screenshot-at 20 --screenshot '" + shot.string() + "'",
          dir);
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path stored = kExpected / "level0_20s.png";
  if (updating())
    fs::copy_file(shot, stored, fs::copy_options::overwrite_existing);
  eng::sdl::SdlImageDecoder decoder;
  eng::ImageData a, b;
  ASSERT_TRUE(decoder.decodeFile(shot.string(), a));
  ASSERT_TRUE(decoder.decodeFile(stored.string(), b));
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  // Coarse: 16x9 blocks of average colour. Creeps a few pixels away are fine; a missing map, HUD or
  // tower row is not.
  constexpr int kCols = 16, kRows = 9;
  int badBlocks = 0;
  double total = 0;
  for (int by = 0; by < kRows; ++by)
    for (int bx = 0; bx < kCols; ++bx) {
      double sa[3] = {}, sb[3] = {};
      int n = 0;
      for (int y = by * a.height / kRows; y < (by + 1) * a.height / kRows; y += 2)
        for (int x = bx * a.width / kCols; x < (bx + 1) * a.width / kCols; x += 2, ++n)
          for (int c = 0; c < 3; ++c) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                   static_cast<std::size_t>(x)) *
                                      4 +
                                  static_cast<std::size_t>(c);
            sa[c] += a.pixels[i];
            sb[c] += b.pixels[i];
          }
      double d = 0;
      for (int c = 0; c < 3; ++c)
        d += std::abs(sa[c] - sb[c]) / std::max(1, n);
      d /= 3;
      total += d;
      badBlocks += d > 40;
    }
  EXPECT_LT(total / (kCols * kRows), 8) << "the picture as a whole differs";
  EXPECT_LE(badBlocks, 6) << "too many regions differ";
}
