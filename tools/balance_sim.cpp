// @file Balance check for the shipped levels: plays one level headless with an automatic-player-like builder
// and prints the result. Build (from the repository, after the libraries are built in BUILD): g++ -std=c++20
// -O2 -Isrc -Itests/battle tools/balance_sim.cpp -o /tmp/balance_sim BUILD/libbg_battle.a
// BUILD/libbg_progress.a BUILD/libbg_framework.a BUILD/libbg_foundation.a BUILD/libbg_engine_core.a -lpugixml
// Run: /tmp/balance_sim LEVEL [normal|hard|survival] [SEED]; RESEARCH=n researches every tower to level n,
// HEROES=k adds the squad with skill slot 0 at level k-1.
#include "FakeBattleView.h"
#include "battle/GameBoard.h"
#include "battle/Hero.h"
#include "battle/SkillParams.h"
#include "battle/Unit.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/UserData.h"
#include "progress/Achievements.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

// Plays one level without a screen, stepping the board at 60 updates per simulated second while a
// simple builder spends the gears. The view stands in for the player's side: when a wave icon is
// raised it notes when the wave should be called, and the main loop resumes the wave generator at
// that time. The same loop makes a building decision every 1.5 seconds, then updates the board.
// Shared stores are reset and configured before the level loads, and the result is read back from
// the view at the end.
struct View : FakeBattleView {
  float now = 0, resumeAt = -1;
  bool first = true;
  void createIconForWave(const std::vector<eng::Vec2>& p, const WaveInfo& w, UnitLayer l,
                         const std::vector<std::string>& n, float delay) override
  {
    FakeBattleView::createIconForWave(p, w, l, n, delay);
    // The first wave is called at once, later ones after two fifths of their delay: an icon raised
    // at 100 with delay 25 resumes at 110.
    resumeAt = first ? now : now + delay / 2.5f;
    // Just the presence of the variable counts, so WTRACE=0 also turns the trace on; SKILLS and
    // TRACE work the same way.
    if (getenv("WTRACE"))
      printf("icon wave %d at %.1f delay %.1f lives %d gears %d\n", w.index, now, delay,
             ScoreCounter::shared().getMoney(2), ScoreCounter::shared().getMoney(0));
    first = false;
  }
};

int main(int argc, char** argv)
{
  int level = atoi(argv[1]);
  // Any other word, or none, plays normal.
  GameMode mode = argc > 2 && std::string(argv[2]) == "hard"       ? GameMode::hard
                  : argc > 2 && std::string(argv[2]) == "survival" ? GameMode::survival
                                                                   : GameMode::normal;
  unsigned seed = argc > 3 ? atoi(argv[3]) : 1;
  // The store gets its own folder before the first use of UserData, and is cleared below, so a run
  // neither touches a player's progress nor inherits an earlier run's.
  UserData::setDefaultFolder((std::filesystem::temp_directory_path() / "balance_sim_store").string());
  auto& files = eng::FileUtils::getInstance();
  // Resources are found relative to the current folder, so the tool must be started from the
  // repository root.
  files.setResourceRoot((std::filesystem::current_path() / "resources").string());
  files.setSearchPaths({""});
  // The builder draws its towers from rand(), so adding or removing a draw changes the outcome of
  // a given seed.
  std::srand(seed);
  UserData::shared().clear();
  ScoreCounter::shared().reset();
  // A fixed time keeps the real clock from making two runs differ.
  WallClock::set(1700000000);
  Config::shared().set("useHero", "no");
  Config::shared().set("useFuel", "no");
  Config::shared().set("isometricValue", "1.25");
  Config::shared().set("levelMapSize", "1024x768");
  Config::shared().set("towerparameter_maxvalue", "10");
  GameBoard::setDesignScale(1);
  WaveGenerator::shared().clear();
  LevelParams::shared().load();
  int research = getenv("RESEARCH") ? atoi(getenv("RESEARCH")) : 0;
  if (research)
    for (const char* n : {"mortar", "gatling", "flamer", "frost", "tesla"})
      UserData::shared().tower_upgradeLevel(n, research);
  mlTowersInfo::shared().load();
  View view;
  if (getenv("HEROES")) {
    Config::shared().set("useHero", "yes");
    Config::shared().set("minLevelHero", "2");
    Config::shared().set("heroesCount", "3");
    Config::shared().set("heroesCountSelectMin", "1");
    Config::shared().set("heroesCountSelectMax", "3");
    UserData::shared().hero_writeArray({0, 1, 2});
    // Copies the base point from the map file into the view's decorations, which has to happen
    // before the level is loaded.
    pugi::xml_document d;
    d.load_file(("resources/ini/maps/map" + std::to_string(level) + ".xml").c_str());
    auto b = d.first_child().child("decorations").child("base_point");
    auto dec = Decoration::create();
    dec->setName("base_point");
    dec->setPosition({b.attribute("x").as_float(), b.attribute("y").as_float()});
    view.decorations.push_back(dec);
    installHeroCreator(
        [] {
          return std::vector<unsigned>{0, 1, 2};
        },
        [](const std::string&) {
          // The hero's name is ignored: with HEROES=3 each of them gets levels 2, 1, 1, 1, 1.
          return std::vector<unsigned>{atoi(getenv("HEROES")) - 1, 1, 1, 1, 1};
        });
  }
  // Declared after the view it points to, so it is destroyed first.
  auto board = std::make_unique<GameBoard>();
  board->setView(&view);
  board->loadLevel(level, mode);
  board->startGame();
  pugi::xml_document lvl;
  lvl.load_file(("resources/ini/maps/map" + std::to_string(level) + ".xml").c_str());
  pugi::xml_node bp = lvl.first_child().child("decorations").child("base_point");
  // Distances for tower places are measured from here, and the skills are dropped here; a missing
  // node reads as 0,0.
  eng::Vec2 base{bp.attribute("x").as_float(), bp.attribute("y").as_float()};
  if (getenv("HEROES"))
    for (auto& h : board->getHeroes())
      printf("hero %s at %.0f,%.0f hp %.0f radius %.0f skills %zu\n", h->getName().c_str(),
             h->getPosition().x, h->getPosition().y, h->getCurrentHealth(), h->getRadius(),
             h->getSkills().size());
  std::vector<std::string> names;
  mlTowersInfo::shared().fetch(names);
  std::string last, beforeLast;
  const float dt = 1.f / 60;
  float step = 0;
  int built = 0;
  // The cap of 1500 simulated seconds ends a run that never finishes, after about 90000 steps.
  for (float t = 0; t < 1500 && !board->isGameFinished(); t += dt) {
    // Set before the update below, because icons raised during it are timed from this value.
    view.now = t;
    if (view.resumeAt >= 0 && t >= view.resumeAt) {
      // Cleared before the call, so a new icon raised inside resume() would keep its own time.
      view.resumeAt = -1;
      WaveGenerator::shared().resume();
    }
    step += dt;
    if (step >= 1.5f) {
      step = 0;
      int gears = ScoreCounter::shared().getMoney(0);
      // Until the board counts as started, each decision adds half the current gears: 100 becomes
      // 150, then 225.
      if (!board->isGameStarted())
        ScoreCounter::shared().addMoney(0, gears / 2, false);
      std::vector<TowerPlace*> freePlaces;
      for (auto& p : view.places)
        freePlaces.push_back(p.get());
      // Upgrades begin once every place is taken. One random tower below level 5 is tried per
      // decision, and if it costs too much the gears are saved until the next one.
      if (freePlaces.empty()) {
        std::vector<UnitPtr> towers;
        for (auto& u : board->getUnits())
          if (u->getType() == UnitType::tower && u->getLevel() < 5)
            towers.push_back(u);
        if (!towers.empty()) {
          UnitPtr t = towers[rand() % towers.size()];
          if (mlTowersInfo::shared().getCost(t->getName(), t->getLevel() + 1) <=
              ScoreCounter::shared().getMoney(0))
            board->upgradeTower(t);
        }
      }
      if (!freePlaces.empty()) {
        std::string name;
        // Avoids the last two towers built, for variety. With two names or fewer the check is
        // dropped, as the loop might otherwise never end.
        do {
          name = names[rand() % names.size()];
        } while (names.size() > 2 && (name == last || name == beforeLast));
        if (mlTowersInfo::shared().getCost(name, 1) <= ScoreCounter::shared().getMoney(0)) {
          // A starting value only: the loop below replaces it with the place nearest the base, and
          // the first one wins a tie. The draw still advances the random sequence.
          TowerPlace* p = freePlaces[rand() % freePlaces.size()];
          float best = 1e9;
          for (TowerPlace* q : freePlaces) {
            float d = (q->getPosition() - base).length();
            if (d < best) {
              best = d;
              p = q;
            }
          }
          // createTower() is given just a name, so the place has to be selected on the view first.
          view.selected = p;
          board->createTower(name);
          ++built;
          beforeLast = last;
          last = name;
        }
      }
    }
    // The window is one step wide because the summed time seldom equals 30 exactly.
    if (getenv("SKILLS") && std::abs(t - 30.f) < dt / 2) {
      for (const char* n : {"desant", "airplane_earth", "bonus_bomb", "bonus_clock", "bonus_magnet"}) {
        // Names that begin with "bonus" are board items; the others go through the active skill
        // factory.
        UnitPtr u = std::string(n).rfind("bonus", 0) == 0 ? board->createBonusItem(base, n)
                                                          : createActiveSkillUnit(*board, n, base, 0, 1);
        printf("skill %s -> %s\n", n, u ? "created" : "none");
      }
      printf("units on board %zu\n", board->getUnits().size());
    }
    // Counts what is on the board 15 seconds after the skills were used.
    if (getenv("SKILLS") && std::abs(t - 45.f) < dt / 2) {
      int d = 0, o = 0;
      for (auto& u : board->getUnits()) {
        if (u->getType() == UnitType::desant)
          ++d;
        if (u->getType() == UnitType::other)
          ++o;
      }
      printf("t=45 desants %d others %d\n", d, o);
    }
    board->update(dt);
    // Creeps are listed about every two simulated seconds, towers about every twenty.
    if (getenv("TRACE") && int(t * 60) % 120 == 0) {
      for (auto& u : board->getUnits()) {
        if (u->getType() == UnitType::creep)
          printf("t=%.0f %s at %.0f,%.0f hp %.0f state %d\n", t, u->getName().c_str(), u->getPosition().x,
                 u->getPosition().y, u->getCurrentHealth(), (int)u->current_state_id());
        else if (u->getType() == UnitType::tower && int(t) % 20 == 0)
          printf("t=%.0f tower %s at %.0f,%.0f targets %zu\n", t, u->getName().c_str(), u->getPosition().x,
                 u->getPosition().y, 0ul);
      }
    }
  }
  // Null when the time cap ended the run, in which case the figures taken from it print as -1.
  auto* f = view.finished;
  printf("level %d %s seed %u: finished %d lives %d/%d stars %d waves %d killed %d spent %d gears %d built "
         "%d starts %d\n",
         level, mode == GameMode::hard ? "hard" : "normal", seed, board->isGameFinished(),
         f ? f->livesLeft : -1, f ? f->startLives : -1, f ? f->stars : -1, f ? f->wavesFinished : -1,
         f ? f->creepsKilled : -1, f ? f->spentOnTowers : -1, ScoreCounter::shared().getMoney(0), built,
         view.count("onStartWave"));
  return 0;
}
