// @file The command line, parsed with CLI11; errors become one line and exit status 2.
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace {

// Reads a width, one separator character and a height: "1366x768" gives 1366, 'x' and 768. The %c
// does not skip blanks, so "800 x600" is refused. Both sides must lie within 64 to 16384, ends
// included, and w and h are written only when the whole text is accepted.
bool parseWindowSize(const std::string& text, int& w, int& h)
{
  int a = 0, b = 0;
  char x = 0;
  if (std::sscanf(text.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 64 || b < 64 ||
      a > 16384 || b > 16384)
    return false;
  w = a;
  h = b;
  return true;
}

} // namespace

// Binds each option to a variable, lets CLI11 fill them, then checks the combinations it was not
// told about. Options whose absence matters go through locals and are copied only when given. An
// exit code is set only when the program should stop, for help, the version or an error; otherwise
// the caller gets the filled options.
ParseResult parseCommandLine(int argc, const char* const* argv)
{
  ParseResult result;
  CommandLine& o = result.options;
  CLI::App app{"Brassguard: a clockwork tower-defence game.", "brassguard"};
  app.set_help_flag(); // our own --help prints the text without CLI11's exit path
  std::string window, mode = "normal";
  bool headless = false, nullVideo = false;
  int battle = -1;
  double fixedDt = 0, maxSeconds = 0, screenshotAt = 0;
  long frames = 0;
  unsigned seed = 0;

  app.add_flag("--help,-h", o.help, "Print this help and exit");
  app.add_flag("--version", o.version, "Print the version and exit");
  app.add_option("--resources", o.resources, "Resource folder")->type_name("DIR");
  app.add_option("--overlay", o.overlays, "Folder searched before the resources (repeatable)")
      ->type_name("DIR");
  app.add_option("--userdata", o.userData, "Writable folder for the progress store")->type_name("DIR");
  app.add_option("--lang", o.lang, "Language id (en, de, ...)")->type_name("ID");
  app.add_flag("--headless", headless, "No window: draw into an off-screen picture");
  app.add_flag("--null-video", nullVideo, "No drawing at all (fastest simulation)");
  app.add_option("--window", window, "Window size")->type_name("WxH");
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
  auto* battleOpt = app.add_option("--battle", battle, "Start straight in the battle of level index N")
                        ->type_name("N")
                        ->check(CLI::NonNegativeNumber);
  // The exclusion works in both directions, so the order of --campaign and --battle on the command
  // line does not matter.
  auto* campaignOpt =
      app.add_flag("--campaign", o.campaign, "Play the campaign's levels in order (with --autoplay)")
          ->excludes(battleOpt);
  // The match is case-sensitive. BattleSession::start tests the same three words itself, so a new
  // mode has to be added in both places.
  auto* modeOpt = app.add_option("--mode", mode, "Battle mode")
                      ->type_name("normal|hard|survival")
                      ->check(CLI::IsMember({"normal", "hard", "survival"}));
  app.add_flag("--autoplay", o.autoplay, "The automatic player builds, upgrades and calls waves");
  app.add_flag("--call-waves", o.callWaves, "Tap each wave icon as soon as it is shown");
  app.add_flag("--endless-lives", o.endlessLives, "Lives never run out");
  // The range includes its ends and leaves out 0, so a multiplier given here always passes the
  // "speed > 0" test in BattleSession::start.
  app.add_option("--speed", o.speed, "Battle speed multiplier")->type_name("X")->check(CLI::Range(0.01, 1000.0));
  auto* fixedOpt = app.add_option("--fixed-dt", fixedDt, "Simulated seconds per frame")
                       ->type_name("S")
                       ->check(CLI::Range(0.0001, 1.0));
  auto* seedOpt = app.add_option("--seed", seed, "Random seed")->type_name("N");
  auto* maxOpt =
      app.add_option("--max-seconds", maxSeconds, "Stop after S seconds of game time")->type_name("S")->check(
          CLI::PositiveNumber);
  auto* framesOpt =
      app.add_option("--frames", frames, "Stop after N frames")->type_name("N")->check(CLI::PositiveNumber);
  app.add_option("--report", o.report, "Write the battle result as JSON")->type_name("FILE");
  auto* shotOpt = app.add_option("--screenshot", o.screenshot, "Write a PNG of a frame")->type_name("FILE");
  app.add_option("--screenshot-at", screenshotAt, "Game second of the screenshot")
      ->type_name("S")
      ->check(CLI::NonNegativeNumber)
      ->needs(shotOpt);
  app.add_flag("--check-content", o.checkContent, "Check every shipped description and exit");
  app.add_option("--script", o.script, "Play timed input and expectations from a script")->type_name("FILE");
  app.add_option("--record", o.record, "Write the input of this game as a script")->type_name("FILE");
  app.add_option("--dump-scene", o.dumpScene, "Write the running scene's node tree as JSON at the end")
      ->type_name("FILE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    result.exitCode = 2;
    std::string what = e.what();
    // Keeps the first line alone, so the output stays a single line.
    if (auto nl = what.find('\n'); nl != std::string::npos)
      what.resize(nl);
    result.output = "brassguard: " + what + " (see --help)";
    return result;
  }

  // Help is answered before the version and the checks below, so "--campaign --help" prints the
  // text rather than asking for --autoplay. A parse error still comes first: "--help --speed 0" is
  // refused.
  if (o.help) {
    result.exitCode = 0;
    result.output = app.help();
    return result;
  }
  if (o.version) {
    result.exitCode = 0;
    result.output = std::string("brassguard ") + BG_VERSION;
    return result;
  }
  if (!window.empty() && !parseWindowSize(window, o.windowWidth, o.windowHeight)) {
    result.exitCode = 2;
    result.output = "brassguard: --window expects WxH, for example 1366x768 (got '" + window + "')";
    return result;
  }
  // The count is tested because the variable holds "normal" even when --mode was not given.
  if (modeOpt->count() > 0 && battleOpt->count() == 0 && campaignOpt->count() == 0) {
    result.exitCode = 2;
    result.output = "brassguard: --mode requires --battle or --campaign (see --help)";
    return result;
  }
  if (o.campaign && !o.autoplay) {
    result.exitCode = 2;
    result.output = "brassguard: --campaign is played by the automatic player: add --autoplay";
    return result;
  }
  // No drawing at all outranks the off-screen picture when both flags are given; a window is the
  // choice when neither is.
  o.video = nullVideo ? VideoMode::Null : headless ? VideoMode::Headless : VideoMode::Window;
  // Presence is judged by the count, not by the value: "--battle 0" is a real level, while without
  // the option the field stays empty.
  if (battleOpt->count() > 0)
    o.battle = battle;
  o.mode = mode;
  if (fixedOpt->count() > 0)
    o.fixedDt = fixedDt;
  // BattleSession::start reseeds the automatic player only when no seed is present, so an explicit
  // "--seed 0" must arrive as a value and not be taken for none.
  if (seedOpt->count() > 0)
    o.seed = seed;
  if (maxOpt->count() > 0)
    o.maxSeconds = maxSeconds;
  if (framesOpt->count() > 0)
    o.frames = frames;
  // The option is found by its name here, so renaming it above means changing this text too; CLI11
  // throws for an unknown name, and this call is outside the try block.
  if (app.get_option("--screenshot-at")->count() > 0)
    o.screenshotAt = screenshotAt;
  return result;
}
