// @file BattleSession: the battle entry of the command line.
#include "app/BattleSession.h"

#include "battle/GameBoard.h"
#include "battle/Unit.h"
#include "battle/WaveGenerator.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "framework/SmartScene.h"
#include "progress/LevelFile.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"
#include "scene/WaveIcon.h"

#include "foundation/ImageManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

// Runs one battle on the GameGS screen and keeps its figures for a JSON report.
// BattleSession::start checks the options, builds the screen, hands its scene to the director and
// loads the level; onFrame then plays or taps waves, and capture copies the board's and counters'
// values into mutable fields, so that finished and reportJson still answer once the screen is
// gone. GameGS::getInstance may return null, so the screen is tested before it is used. The event
// log's callback holds the raw file handle, so it must come off the screen before the file is
// closed.
BattleSession::~BattleSession()
{
  if (GameGS* screen = GameGS::getInstance())
    screen->setEventLog(nullptr);
  if (_eventLog)
    std::fclose(_eventLog);
}

namespace {
/// Stands in for the level-loading screen when the battle starts from the command line: every atlas of
/// the battle's picture folders, overlays first.
void preloadBattleAtlases()
{
  namespace fs = std::filesystem;
  auto& files = eng::FileUtils::getInstance();
  std::vector<std::string> roots = files.getOverlayFolders();
  roots.push_back(files.getResourceRoot());
  for (const char* folder :
       {"images/creeps", "images/towers", "images/heroes", "images/units", "images/effects"}) {
    // With an error code passed in, a folder that is absent or unreadable is skipped instead of
    // throwing out of the start-up.
    std::error_code ec;
    for (const std::string& root : roots) {
      const fs::path dir = fs::path(root) / folder;
      if (!fs::is_directory(dir, ec))
        continue;
      // Directory iteration has no defined order, so the names are gathered and sorted first: the
      // atlases of a folder then load in the same order on every machine. The names stay relative
      // to the root, as in "images/creeps/a.plist".
      std::vector<std::string> plists;
      for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".plist")
          plists.push_back(std::string(folder) + "/" + entry.path().filename().string());
      std::sort(plists.begin(), plists.end());
      for (const std::string& plist : plists)
        ImageManager::shared().load_plist(plist);
    }
  }
}
} // namespace

std::unique_ptr<BattleSession> BattleSession::start(const CommandLine& options, std::string& error,
                                                    bool replace)
{
  if (!options.battle) {
    error = "no battle level given";
    return nullptr;
  }
  const int level = *options.battle;
  const std::string file = levelFileName(level);
  if (level < 0 || !eng::FileUtils::getInstance().isFileExist(file)) {
    error = "no such level: " + std::to_string(level) + " (" + file + " not found)";
    return nullptr;
  }
  // reportJson puts the mode between quotes without escaping it, so only these three plain words
  // may get past here.
  if (options.mode != "normal" && options.mode != "hard" && options.mode != "survival") {
    error = "unknown mode: " + options.mode + " (expected normal, hard or survival)";
    return nullptr;
  }
  std::unique_ptr<BattleSession> session(new BattleSession());
  session->_options = options;
  session->_level = level;
  session->_mode = options.mode;

  // From here to the loaded level nothing writes into the resource folders.
  const eng::FileUtils::SteadyResources steadyResources;
  preloadBattleAtlases();
  auto scene = GameGS::createScene();
  GameGS* screen = GameGS::getInstance();
  if (!scene || !screen) {
    error = "the battle screen could not be built";
    return nullptr;
  }
  // The log is attached before loadLevel, so that lines sent while the level loads are written
  // too. Mode "w" empties the file at each start. A file that cannot be opened leaves the battle
  // running without a log.
  if (const char* path = std::getenv(kEventLogVariable); path && *path) {
    session->_eventLog = std::fopen(path, "w");
    if (session->_eventLog) {
      std::FILE* out = session->_eventLog;
      screen->setEventLog([out](const std::string& line) {
        // The screen is looked up again for each line rather than captured, and the time reads
        // 0.000 when there is none.
        const GameGS* s = GameGS::getInstance();
        const double t = s ? const_cast<GameGS*>(s)->getGameBoard().getGameTime() : 0;
        std::fprintf(out, "%.3f %s\n", t, line.c_str());
      });
    }
  }
  // Replacing needs a running scene; without one, a replace request falls through to the other two
  // cases. A scene that is running or still pending gets the battle pushed over it, and only an
  // idle director is started with it.
  auto& director = eng::Director::getInstance();
  if (replace && director.getRunningScene())
    director.replaceScene(scene);
  else if (director.getRunningScene() || director.hasPendingScenes())
    director.pushScene(scene);
  else
    director.runWithScene(scene);
  screen->getGameBoard().loadLevel(level, strToGameMode(options.mode));

  if (options.endlessLives)
    ScoreCounter::shared().setMoney(Counter::lives, 99999, false);
  if (options.speed > 0)
    director.getScheduler().setTimeScale(options.speed);
  if (options.autoplay) {
    session->_autoPlayer = eng::make<AutoPlayer>();
    // A fixed seed was applied at start-up; reseeding from the clock would break replays.
    session->_autoPlayer->init(false, true, options.speed, options.endlessLives, -1,
                               !options.seed.has_value());
    session->_autoPlayer->setGameMode(strToGameMode(options.mode));
  }
  // Takes the first figures at once, so a report asked for before any frame has run already
  // describes the loaded level.
  session->capture();
  return session;
}

void BattleSession::capture() const
{
  GameGS* screen = GameGS::getInstance();
  if (!screen)
    return;
  // A negative index means that no level is loaded; returning here keeps the earlier figures
  // instead of overwriting them with an empty board's.
  GameBoard& board = screen->getGameBoard();
  if (board.getCurrentLevelIndex() < 0)
    return;
  _params = board.getFinishParams();
  _finished = board.isGameFinished();
  _gameSeconds = board.getGameTime();
  _gears = ScoreCounter::shared().getMoney(Counter::gears);
  // During play the lives come from the live counter. Once the battle has ended, the board's own
  // finish value stands, and reportJson judges victory by it.
  if (!_finished)
    _params.livesLeft = ScoreCounter::shared().getMoney(Counter::lives);
}

bool BattleSession::finished() const
{
  capture();
  return _finished;
}

void BattleSession::onFrame(long, double)
{
  GameGS* screen = GameGS::getInstance();
  if (!screen || screen->getGameBoard().isGameFinished()) {
    capture();
    return;
  }
  GameBoard& board = screen->getGameBoard();
  const auto& icons = screen->getWaveIcons();
  AutoPlayer::WaveButton wave;
  // Only the front icon is offered, so at most one wave is tapped per frame. The lambda holds its
  // own counted reference, which keeps the icon alive through the click even if the screen drops
  // it from the list.
  if (!icons.empty() && icons.front()->isVisible()) {
    eng::IntrusivePtr<WaveIcon> icon = icons.front();
    wave.present = true;
    wave.elapsed = icon->getElapsedSinceShown();
    wave.delay = icon->getDelay();
    wave.press = [icon] { icon->on_click(nullptr); };
  }
  // The automatic player takes precedence: with both autoplay and callWaves set, it alone decides
  // when to press the icon.
  if (_autoPlayer) {
    // The automatic player plays only once the player could: after the fly-over.
    if (screen->getTouchMode() != TouchMode::Disabled)
      _autoPlayer->playStep(board, wave);
  } else if (_options.callWaves && wave.present) {
    wave.press();
  }
  // Topped up after the step, and before capture, so the report sees the refilled number.
  if (_options.endlessLives && ScoreCounter::shared().getMoney(Counter::lives) < 99999)
    ScoreCounter::shared().setMoney(Counter::lives, 99999, false);
  capture();
}

std::string BattleSession::reportJson(long frames) const
{
  capture();
  // An unfinished battle is never a victory, however many lives remain; its stars are reported as
  // 0 as well.
  const bool victory = _finished && _params.livesLeft > 0;
  std::ostringstream o;
  o.imbue(std::locale::classic());
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", _gameSeconds);
  // CampaignRun depends on this exact layout: it looks for the text "victory": true, spacing
  // included, and cuts the entry at the last line break followed by a closing brace to append its
  // own fields.
  o << "{\n"
    << "  \"level\": " << _level << ",\n"
    << "  \"mode\": \"" << _mode << "\",\n"
    << "  \"finished\": " << (_finished ? "true" : "false") << ",\n"
    << "  \"victory\": " << (victory ? "true" : "false") << ",\n"
    << "  \"stars\": " << (_finished ? _params.stars : 0) << ",\n"
    << "  \"livesLeft\": " << std::max(0, _params.livesLeft) << ",\n"
    << "  \"startLives\": " << _params.startLives << ",\n"
    << "  \"score\": " << _params.score << ",\n"
    << "  \"spentOnTowers\": " << _params.spentOnTowers << ",\n"
    << "  \"wavesFinished\": " << _params.wavesFinished << ",\n"
    << "  \"creepsKilled\": " << _params.creepsKilled << ",\n"
    << "  \"gears\": " << _gears << ",\n"
    << "  \"gameSeconds\": " << seconds << ",\n"
    << "  \"frames\": " << frames << "\n"
    << "}\n";
  return o.str();
}

bool writeReportFile(const std::string& path, const std::string& text)
{
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out)
    return false;
  // Buffered data may fail to reach the disk only at fclose, so its result counts too. It is
  // called first in the expression, which closes the file even after a short write.
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

bool BattleSession::writeReport(long frames)
{
  return _options.report.empty() || writeReportFile(_options.report, reportJson(frames));
}
