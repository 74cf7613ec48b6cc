// @file HeroTestDriveLayer, HeroTestDriver: when the trial is offered, what "try" and "close" do, and how
// the trial hero is lent its strength for one battle without touching the stored hero.
#include "scene/herotrial/HeroTestDriveLayer.h"

#include "battle/GameBoard.h"
#include "battle/Hero.h"
#include "battle/WaveGenerator.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/HeroExp.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"
#include "scene/herotrial/HeroPictures.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

HeroTestDriver* g_driver = nullptr;

SmartScene* runningSmartScene()
{
  return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
}

bool heroOnBoard(const std::string& heroName)
{
  GameGS* screen = GameGS::getInstance();
  if (!screen)
    return false;
  const auto& heroes = screen->getGameBoard().getHeroes();
  return std::any_of(heroes.begin(), heroes.end(),
                     [&](const auto& h) { return h && h->getName() == heroName; });
}

} // namespace

HeroTestDriver* HeroTestDriver_getInstance()
{
  return g_driver;
}

// ---- the window ---------------------------------------------------------------------------------------

eng::IntrusivePtr<HeroTestDriveLayer> HeroTestDriveLayer::create(const std::string& heroName,
                                                                 bool restartOnClose)
{
  // The name comes from data (the level event or the trial queue): only real heroes get a window.
  if (HeroExp::heroNumber(heroName) == 0)
    return nullptr;
  auto layer = eng::make<HeroTestDriveLayer>();
  if (!layer->initTrial(heroName, restartOnClose))
    return nullptr;
  return layer;
}

bool HeroTestDriveLayer::initTrial(const std::string& heroName, bool restartOnClose)
{
  if (!LayerExt::init())
    return false;
  setName("hero_testdrive");
  initBlockLayer("images/loading.png");
  _heroName = heroName;
  _restartOnClose = restartOnClose;
  {
    const macros::Map before = macros::all();
    macros::set("heroname", heroName);
    NodeExt::load(kDescription);
    if (before.count("heroname"))
      macros::set("heroname", before.at("heroname"));
    else
      macros::erase("heroname");
  }
  if (auto* name = dynamic_cast<eng::Label*>(
          getNodeByPath(this, getParamCollection().get("pathto_name", "main/name"))))
    name->setString(Language::string("heroname_" + std::to_string(HeroExp::heroNumber(heroName))));
  const std::string path = getParamCollection().get("pathto_button_text", "menu/try/button/text");
  const std::string text = heroParams(heroName).get("try_text", "");
  if (!text.empty()) {
    if (auto* label = dynamic_cast<eng::Label*>(getNodeByPath(this, path)))
      label->setString(text);
    else
      log_once("%s: %s: expected a text node for the try button", kDescription, path.c_str());
  }
  Achievements::shared().logEvent("HeroTestDriveShow",
                                  {{"hero", heroName}, {"afterdefeat", boolToStr(restartOnClose)}});
  return true;
}

bool HeroTestDriveLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag != "params")
    return LayerExt::loadXmlEntity(tag, element);
  for (const pugi::xml_node hero : element.children()) {
    if (hero.type() != pugi::node_element)
      continue;
    xmlLoader::load_paramcollection(_heroParams[hero.name()], hero);
  }
  return true;
}

const ParamCollection& HeroTestDriveLayer::heroParams(const std::string& heroName) const
{
  static const ParamCollection none;
  const auto it = _heroParams.find(heroName);
  return it == _heroParams.end() ? none : it->second;
}

MenuCallback HeroTestDriveLayer::get_callback_by_description(const std::string& name)
{
  if (name == "try")
    return [this](eng::Ref*) { tryHero(); };
  if (name == "close")
    return [this](eng::Ref*) { close(false); };
  if (name == "close_track")
    return [this](eng::Ref*) { close(true); };
  return LayerExt::get_callback_by_description(name);
}

bool HeroTestDriveLayer::trialAllowed()
{
  GameGS* screen = GameGS::getInstance();
  // The battle's own rule for heroes: "useHero", "minLevelHero" and the level's "hero" exclusion.
  return screen && screen->getGameBoard().areHeroesAllowed();
}

bool HeroTestDriveLayer::canLaunch()
{
  return trialAllowed() && !HeroExp::shared().getHeroOnTestDrive().empty() && runningSmartScene();
}

bool HeroTestDriveLayer::didLaunched()
{
  if (!canLaunch())
    return false;
  HeroExp& exp = HeroExp::shared();
  const std::string hero = exp.getHeroOnTestDrive();
  SmartScene* scene = runningSmartScene();
  auto window = create(hero, true);
  if (!window)
    return false;
  // Dropped from the queue before it is marked as offered: marked, it would no longer be the front.
  exp.popHeroOnTestDrive();
  // Offered once: saved now, so that a game killed in the window does not offer it again.
  UserData::shared().write_string("HeroTestDriveCountLaunched" + hero, boolToStr(true));
  UserData::shared().save();
  scene->pushLayer(window, true);
  return true;
}

bool HeroTestDriveLayer::open(const std::string& heroName)
{
  if (!trialAllowed()) {
    log_once("herotestsrive %s: this level takes no heroes; no trial", heroName.c_str());
    return false;
  }
  if (heroOnBoard(heroName) || HeroTestDriver_getInstance()) {
    log_once("herotestsrive %s: the hero is already in the battle; no trial", heroName.c_str());
    return false;
  }
  SmartScene* scene = runningSmartScene();
  if (!scene)
    return false;
  auto window = create(heroName, false);
  if (!window)
    return false;
  scene->pushLayer(window, true);
  return true;
}

void HeroTestDriveLayer::onLevelStatisticLayerDidShowed()
{
  if (HeroTestDriver* driver = HeroTestDriver_getInstance())
    driver->onLevelFinished();
}

void HeroTestDriveLayer::tryHero()
{
  if (_done)
    return;
  _done = true;
  // Removing the window may drop its last owner; it has to live to the end of this call.
  eng::IntrusivePtr<HeroTestDriveLayer> keep(this);
  removeFromParent();
  auto driver = HeroTestDriver::create(_heroName);
  if (!driver)
    return;
  driver->setHero();
  if (_restartOnClose)
    restartLevel();
  else
    createHeroesNow();
  driver->restoreHero();
  GameGS* screen = GameGS::getInstance();
  if (screen)
    screen->addChild(driver);
  const float rate = heroParams(_heroName).get<float>("creeps_rate", 1.0f);
  WaveGenerator& waves = WaveGenerator::shared();
  waves.setUnitsRate(waves.getUnitsRate() * rate);
}

void HeroTestDriveLayer::close(bool track)
{
  if (_done)
    return;
  _done = true;
  eng::IntrusivePtr<HeroTestDriveLayer> keep(this);
  removeFromParent();
  if (_restartOnClose)
    restartLevel();
  if (track)
    Achievements::shared().logEvent("HeroTestDriveClose", {{"hero", _heroName}});
}

void HeroTestDriveLayer::restartLevel()
{
  // The restart charges fuel, or gold for a level without a fuel price, and saves: both are given back.
  ScoreCounter& score = ScoreCounter::shared();
  const int gold = score.getMoney(Counter::gold);
  const int fuel = score.getMoney(Counter::fuel);
  GameGS::restartLevel();
  score.setMoney(Counter::gold, gold, true);
  score.setMoney(Counter::fuel, fuel, true);
  UserData::shared().save();
}

void HeroTestDriveLayer::createHeroesNow()
{
  // The board's next heroes are the trial hero alone: only it is built, announced and given an icon.
  if (GameGS* screen = GameGS::getInstance())
    screen->getGameBoard().createHeroes();
}

// ---- the driver ---------------------------------------------------------------------------------------

eng::IntrusivePtr<HeroTestDriver> HeroTestDriver::create(const std::string& heroName)
{
  auto driver = eng::make<HeroTestDriver>();
  if (!driver->initDriver(heroName))
    return nullptr;
  return driver;
}

bool HeroTestDriver::initDriver(const std::string& heroName)
{
  if (HeroExp::heroNumber(heroName) == 0)
    return false;
  _heroName = heroName;
  setName("herotestdriver");
  // A trial ends the one before it (there is at most one driver).
  if (g_driver)
    g_driver->onLevelFinished();
  g_driver = this;
  return true;
}

HeroTestDriver::~HeroTestDriver()
{
  // A restart builds the next battle before this one goes: only the current driver ends the trial.
  if (g_driver == this) {
    g_driver = nullptr;
    HeroExp::shared().endTrial();
  }
}

void HeroTestDriver::setHero()
{
  const int n = HeroExp::heroNumber(_heroName);
  if (GameGS* screen = GameGS::getInstance())
    screen->getGameBoard().heroesOnLevel() = {n - 1};
  HeroExp& exp = HeroExp::shared();
  _savedExp = exp.getEXP(_heroName);
  const int last = exp.getMaxLevel() - 1;
  _trialExp =
      last >= 0 ? exp.getHeroLevelExtValue(std::min(HeroTestDriveLayer::kTrialThreshold, last)) : 0.0f;
  const int level = static_cast<int>(exp.getLevel(_trialExp));
  exp.beginTrial(_heroName, _trialExp, exp.skillsForLevel(level, heroSkillSlotMaximum(_heroName)));
  // The trial hero may be one whose pictures the loading scene did not prepare.
  loadHeroPictures(n);
}

void HeroTestDriver::restoreHero()
{
  if (GameGS* screen = GameGS::getInstance())
    screen->getGameBoard().heroesOnLevel().clear();
  HeroExp::shared().endTrialBoost();
  UserData::shared().save();
}

void HeroTestDriver::onLevelFinished()
{
  eng::IntrusivePtr<HeroTestDriver> keep(this);
  if (g_driver == this) {
    g_driver = nullptr;
    HeroExp::shared().endTrial();
  }
  removeFromParent();
}
