// @file LevelStatisticLayer: the statistics result window.
#include "scene/LevelStatisticLayer.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Language.h"
#include "foundation/Macros.h"
#include "framework/ScreenOpeners.h"
#include "framework/xmlLoader.h"
#include "platform/Leaderboard.h"
#include "progress/LevelParams.h"
#include "scene/GameGS.h"
#include "scene/HudCommon.h"
#include "scene/herotrial/HeroTestDriveLayer.h"

#include <algorithm>
#include <vector>

namespace {
// Builds the window that ends a battle in two steps: a default content made in code, then an
// optional description chosen by the result and loaded over it. The battle's numbers reach the
// description as macros that are set just for that load, and stars the description lacks are added
// afterwards. The ways out, restartGame and quitGame, hand over to BattleDialog except after a
// defeat, where a hero trial may take their place. _done marks that leaving has begun, so a
// repeated call goes to the base class.
std::string translated(const std::string& key, const std::string& fallback)
{
  const std::string text = Language::string(key);
  // A lookup that echoes the key counts as missing, just like an empty one.
  return text.empty() || text == key ? fallback : text;
}

/// The level's best score with this battle's counted in: the window opens before the score is stored.
int bestScore(int level, LevelStatisticLayer::Result result, const FinishLevelParams& params)
{
  // Outside survival the score is multiplied by the lives left: 100 points with 3 lives count as
  // 300. With no lives the product is 0, so a positive stored best stays.
  const int score =
      result == LevelStatisticLayer::Result::survival ? params.score : params.score * params.livesLeft;
  return std::max(Leaderboard::getScoreLevel(level), score);
}
} // namespace

std::string LevelStatisticLayer::descriptionFor(Result result)
{
  switch (result) {
  case Result::victory: return "ini/gamescene/victory2.xml";
  case Result::survival: return "ini/gamescene/neutral2.xml";
  case Result::defeat: break;
  }
  // Defeat leaves the switch to end here, which also gives a value outside the enum a description.
  return "ini/gamescene/defeat2.xml";
}

eng::IntrusivePtr<LevelStatisticLayer> LevelStatisticLayer::create(Result result, int gold, int tickets,
                                                                   int fuel, const FinishLevelParams& params)
{
  auto layer = eng::make<LevelStatisticLayer>();
  if (!layer->initStatistic(result, gold, tickets, fuel, params))
    return nullptr;
  return layer;
}

bool LevelStatisticLayer::initStatistic(Result result, int gold, int tickets, int fuel,
                                        const FinishLevelParams& params)
{
  if (!init())
    return false;
  _result = result;
  _withScoreLayer = true;
  setName(result == Result::victory ? "victory2" : result == Result::survival ? "neutral2" : "defeat2");

  GameGS* screen = GameGS::getInstance();
  const int index = screen ? screen->getGameBoard().getCurrentLevelIndex() : 0;
  // This count sizes every star loop below; with 0 no slot, macro or star is made.
  const int maxStars = std::max(0, LevelParams::shared().getMaxStars(index, false));
  std::vector<std::pair<std::string, std::string>> values = {
      {"awardgold", std::to_string(gold)},
      {"awardtickets", std::to_string(tickets)},
      {"costfuel", std::to_string(fuel)},
      {"waves_count", std::to_string(params.wavesFinished)},
      {"zombies_count", std::to_string(params.creepsKilled)},
      {"score_count", std::to_string(params.score)},
      {"best_score", std::to_string(bestScore(index, result, params))},
  };
  // With 2 of 3 stars earned, star1 and star2 get "yes" and star3 gets "no".
  for (int i = 1; i <= maxStars; ++i)
    values.emplace_back("star" + std::to_string(i) + "_visible", i <= params.stars ? "yes" : "no");

  const eng::Size win = eng::Director::getInstance().getWinSize();
  const float cx = win.width / 2;
  const float cy = win.height / 2;
  setTitle(result == Result::victory    ? translated("statistic_victory", "Victory!")
           : result == Result::survival ? translated("statistic_survival", "Survived")
                                        : translated("statistic_defeat", "Defeat"));
  const std::string f = hud::folder();
  // Star 2 is on the centre line and its neighbours are 90 to either side, so three stars sit at
  // -90, 0 and 90. Slots and lit stars share this function and therefore coincide.
  auto starPosition = [cx, cy](int i) { return eng::Vec2(cx + static_cast<float>(i - 2) * 90, cy + 60); };
  for (int i = 1; i <= maxStars; ++i) {
    auto slot = hud::sprite(f + hud::pictures::kStarOff);
    slot->setName("star_off" + std::to_string(i));
    slot->setPosition(starPosition(i));
    addChild(slot, 3);
  }
  auto line = [&](const std::string& name, const std::string& text, float y) {
    auto l = hud::label(text, 24);
    l->setName(name);
    l->setPosition({cx, y});
    addChild(l, 3);
  };
  line("waves", translated("statistic_waves", "Waves") + ": " + std::to_string(params.wavesFinished), cy + 5);
  line("zombies",
       translated("statistic_creeps", "Enemies destroyed") + ": " + std::to_string(params.creepsKilled),
       cy - 25);
  // Survival is about the score, so it takes the row that shows the award after a victory or
  // defeat, and adds the best score below.
  if (result == Result::survival) {
    line("score", translated("statistic_score", "Score") + ": " + std::to_string(params.score), cy - 55);
    line("best",
         translated("statistic_best", "Best") + ": " + std::to_string(bestScore(index, result, params)),
         cy - 85);
  } else
    line("award",
         "+" + std::to_string(gold) + " " + translated("statistic_gold", "gold") + "   +" +
             std::to_string(tickets) + " " + translated("statistic_tickets", "tickets"),
         cy - 55);
  addButton("restart", translated("statistic_restart", "Restart"), "restart");
  addButton("close", translated("statistic_close", "Continue"), "close");

  const std::string file = descriptionFor(result);
  if (eng::FileUtils::getInstance().isFileExist(file)) {
    // The window's macros stand only for its own description: later loads must not see them.
    const macros::Map before = macros::all();
    // Set after the copy above was taken, otherwise the old values could not be put back.
    for (const auto& [name, text] : values)
      macros::set(name, text);
    {
      // The inner block ends the guard as soon as the load is over, before the macros are
      // restored.
      xmlLoader::DirectoryGuard guard(this);
      xmlLoader::load(this, file);
    }
    // A name that existed before gets its old text back; one that did not is erased, so nothing of
    // this battle remains.
    for (const auto& [name, text] : values) {
      const auto it = before.find(name);
      if (it != before.end())
        macros::set(name, it->second);
      else
        macros::erase(name);
    }
  } else {
    eng::log("statistic: no description %s, the default window is shown", file.c_str());
  }
  // A description without its own lit stars gets them here, so the earned stars always show.
  for (int i = 1; i <= maxStars; ++i) {
    const std::string name = "star" + std::to_string(i);
    if (eng::Node* lit = getChildByName(name)) {
      // Over the empty slot, wherever the description put it in its list.
      lit->setLocalZOrder(4);
      continue;
    }
    auto star = hud::sprite(f + hud::pictures::kStar);
    star->setName(name);
    star->setPosition(starPosition(i));
    // Unearned stars are added too, but hidden, which leaves the empty slot in view.
    star->setVisible(i <= params.stars);
    addChild(star, 4);
  }
  return true;
}

MenuCallback LevelStatisticLayer::get_callback_by_description(const std::string& name)
{
  if (name == "close")
    return [this](eng::Ref*) { quitGame(); };
  if (name == "leaderboard_level")
    return [](eng::Ref*) {
      // The level is looked up at the tap, not when the window is built, and falls back to 0
      // without a battle screen.
      GameGS* screen = GameGS::getInstance();
      const int index = screen ? screen->getGameBoard().getCurrentLevelIndex() : 0;
      if (!ScreenOpeners::shared().open("leaderboard", std::to_string(index)))
        eng::log("leaderboard: not available");
    };
  return BattleDialog::get_callback_by_description(name);
}

void LevelStatisticLayer::onEnter()
{
  BattleDialog::onEnter();
  scheduleOnce([](float) { HeroTestDriveLayer::onLevelStatisticLayerDidShowed(); }, 0.5f, "herotrial");
}

void LevelStatisticLayer::restartGame()
{
  // Only the first exit from a defeat with an affordable restart goes past this point; the base
  // class handles the rest, including a price that cannot be paid.
  if (_done || _result != Result::defeat || !restartPrice().affordable()) {
    BattleDialog::restartGame();
    return;
  }
  _done = true;
  _buttons->setEnabled(false);
  // Closing may drop the last outside reference to the window, so this one holds it until the
  // method returns.
  eng::IntrusivePtr<LevelStatisticLayer> keep(this);
  closeSelf();
  // A launched trial replaces the restart; without one the level starts again here.
  if (!HeroTestDriveLayer::didLaunched())
    GameGS::restartLevel();
}

void LevelStatisticLayer::quitGame()
{
  // Unlike a restart, quitting has no price to check, but asks beforehand whether a trial can
  // launch at all.
  if (_done || _result != Result::defeat || !HeroTestDriveLayer::canLaunch()) {
    BattleDialog::quitGame();
    return;
  }
  // Needed because members are still used after closeSelf when no trial has launched.
  eng::IntrusivePtr<LevelStatisticLayer> keep(this);
  _done = true;
  _buttons->setEnabled(false);
  closeSelf();
  // _done stays set here, so a later call cannot begin this path again.
  if (HeroTestDriveLayer::didLaunched())
    return;
  // No trial: the window's own way out, as without one.
  _done = false;
  // Called with _done cleared, since this method had set it for the trial's sake.
  BattleDialog::quitGame();
}
