// @file GameGS: the battle screen.
//
// [SECTION] Index
// [SECTION] Instance, scene and set-up
// [SECTION] Level loading
// [SECTION] Frame and touch modes
// [SECTION] Taps: places, towers, heroes, skills
// [SECTION] Tower menus' actions
// [SECTION] Heroes and skill buttons
// [SECTION] Waves and the early-start bonus
// [SECTION] Units and objects
// [SECTION] Pause, shop, speed
// [SECTION] End of the battle and restart
#include "scene/GameGS.h"

#include "battle/Bullet.h"
#include "battle/Decoration.h"
#include "battle/Hero.h"
#include "battle/MachineUnit.h"
#include "battle/SkillParams.h"
#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "battle/UnitActiveSkill.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "platform/AdsPlugin.h"
#include "progress/LevelFile.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/BattleDialogs.h"
#include "scene/HeroIcon.h"
#include "scene/HudCommon.h"
#include "scene/LevelStatisticLayer.h"
#include "scene/ScoresNode.h"
#include "scene/ShootsEffects.h"
#include "scene/SurvivalResult.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"
#include "scene/boxmenu/BoxMenu.h"
#include "scene/hud/BattleFeedback.h"
#include "scene/hud/BattleKeys.h"
#include "scene/hud/WaveCall.h"
#include "scene/tutorial/GiftsLayer.h"
#include "scene/tutorial/TutorialManager.h"
#include "scene/tutorial/UnitInfo.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {
// Set by the constructor and cleared by the destructor only while it still names that same screen.
// It is a plain pointer and keeps nothing alive, so whoever needs the screen for longer must hold
// a reference, as restartLevel() does.
GameGS* g_instance = nullptr;
// Distance from the first contact, in screen units, above which a touch becomes a drag. The
// comparison is strict, so a finger that moved exactly 12 still taps.
constexpr float kTapSlop = 12;
// Measured in map units, after toMap(), so the reach on the screen grows with the map scale. A
// unit exactly 50 away is not hit.
constexpr float kObjectHitRadius = 50;
// A point far off the map where no tower place is expected. Passing it to
// markTowerPlaceOnLocation() closes the menus and drops the selection.
const eng::Vec2 kNowhere{-10000, -10000};

// Rounds each coordinate to the nearest whole number for the event log: (10.6, 3.2) gives "11,3".
std::string pointText(const eng::Vec2& p)
{
  return std::to_string(static_cast<int>(std::lround(p.x))) + "," +
         std::to_string(static_cast<int>(std::lround(p.y)));
}
} // namespace

// [SECTION] Instance, scene and set-up ---------------------------------------------------------------

GameGS::GameGS()
{
  // The objects layer is a child of the main layer, so towers, units and decorations scroll and
  // scale together with the map picture. toMap() depends on this nesting.
  _mainLayer = eng::Node::create();
  _mainLayer->setName("mainlayer");
  _objectsLayer = eng::Node::create();
  _objectsLayer->setName("objects");
  _mainLayer->addChild(_objectsLayer, 1);
  // The newest screen takes the registration at once. During a restart, getInstance() therefore
  // gives the new screen while the old one is still alive.
  g_instance = this;
  setName("gamelayer");
  _board.setView(this);
  _board.setEventsOwner(this);
}

GameGS::~GameGS()
{
  // A restart builds the next screen before this one goes: only the current instance unregisters.
  if (g_instance == this) {
    g_instance = nullptr;
    // The effect registries hold the finished battle's nodes by unit address; a restart has cleared
    // them already and the next battle must keep its own.
    ShootsEffectsClear();
  }
  // The board is a member and outlives this body; without a view it can no longer call into a
  // screen that is being destroyed.
  _board.setView(nullptr);
  // createHeroMenu() registered these listeners under the address of this screen, and they capture
  // it. A hero still held elsewhere would otherwise call into a destroyed object.
  for (auto& [hero, icon] : _heroIcons)
    hero->removeSkillListener(reinterpret_cast<std::uintptr_t>(this));
  if (_keyListener)
    eng::EventDispatcher::getInstance().removeEventListener(_keyListener.get());
  if (_touchListener)
    eng::EventDispatcher::getInstance().removeEventListener(_touchListener.get());
}

GameGS* GameGS::getInstance()
{
  return g_instance;
}

// Builds the screen and its scene but loads no level. The score node is a child of the scene and
// not of the layer, which is why restartLevel() has to remove it and make a new one itself. The
// result is null when init() fails.
eng::IntrusivePtr<SmartScene> GameGS::createScene()
{
  auto layer = eng::make<GameGS>();
  if (!layer->init())
    return nullptr;
  auto scene = SmartScene::create(layer);
  scene->setName("gameScene");
  auto scores = ScoresNode::create();
  const eng::Size win = eng::Director::getInstance().getVisibleSize();
  scores->setPosition({0, win.height});
  scene->addChild(scores, 9);
  layer->setScoresNode(scores);
  return scene;
}

// Builds the map layer, the listeners, the buttons and the menus, then loads the scene description
// over them. The description comes last because it can only change nodes that already exist. Taps
// and the menu stay off until startGame() and onFlyOverFinished() turn them on.
bool GameGS::init()
{
  if (!LayerExt::init())
    return false;
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const eng::Size mapSize = strToSize(Config::shared().get("levelMapSize", "1024x768"));
  const float sx = mapSize.width > 0 ? win.width / mapSize.width : 1;
  const float sy = mapSize.height > 0 ? win.height / mapSize.height : 1;
  _mainLayer->setAnchorPoint({0, 0});
  _mainLayer->setPosition({0, 0});
  // The larger of the two ratios makes the map cover the window in both directions, and what
  // sticks out is reached by scrolling. A 1024x768 map in a 1920x1080 window has ratios 1.875 and
  // 1.406; at 1.875 it is 1440 high, which leaves 360 to scroll.
  _mainLayer->setScale(std::max(sx, sy));
  _mainLayer->setContentSize(mapSize);
  addChild(_mainLayer, 0);

  _touchListener = eng::EventListenerTouchAllAtOnce::create();
  _touchListener->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
    handleTouchesBegan(t);
  };
  _touchListener->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
    handleTouchesMoved(t);
  };
  _touchListener->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
    handleTouchesEnded(t);
  };
  // A cancelled touch must also leave _touches. A stale record would keep the count above one, and
  // handleTouchesMoved() would then refuse to scroll.
  _touchListener->onTouchesCancelled = _touchListener->onTouchesEnded;
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_touchListener, this);
  _keyListener = eng::EventListenerKeyboard::create();
  _keyListener->onKeyReleased = [this](eng::KeyCode key, eng::Event*) { onKeyReleased(key); };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_keyListener, this);

  _interface = eng::Node::create();
  _interface->setName("interface");
  addChild(_interface, 9);

  const std::string f = hud::folder();
  _menu = eng::Menu::create();
  _menu->setName("menu");
  _menu->setPosition({0, 0});
  // Stays off during the opening camera flight; onFlyOverFinished() turns it on.
  _menu->setEnabled(false);
  _interface->addChild(_menu, 99);

  _shopButton =
      mlMenuItem::create(f + hud::pictures::kShopButton, [this](eng::Ref* s) { menuShop(s, true); });
  _shopButton->setName("shop");
  _shopButton->setPosition({win.width - 60, win.height - 50});
  _pauseButton = mlMenuItem::create(f + hud::pictures::kPause, [this](eng::Ref* s) { menuPause(s); });
  _pauseButton->setName("pause");
  _pauseButton->setPosition({win.width - 150, win.height - 50});
  auto& skills = SkillParams::shared();
  _desantButton = MenuItemCooldown::create(
      f + hud::pictures::kDesantReady, f + hud::pictures::kDesant, skills.getCooldown("desant", 0),
      [this](eng::Ref* s) { menuSkill(s, Skill::desant); }, f + hud::pictures::kDesantFull);
  _desantButton->setName("desant");
  _desantButton->setPosition({70, 70});
  _desantButton->setAnimationOnFull("airstike_animation1");
  _desantButton->setSound("##sound_button##");
  _airstrikeButton = MenuItemCooldown::create(
      f + hud::pictures::kAirstrikeReady, f + hud::pictures::kAirstrike, skills.getCooldown("airplane", 0),
      [this](eng::Ref* s) { menuSkill(s, Skill::airstrike); }, f + hud::pictures::kAirstrikeFull);
  _airstrikeButton->setName("bomb");
  _airstrikeButton->setPosition({180, 70});
  _airstrikeButton->setAnimationOnFull("airstike_animation2");
  _airstrikeButton->setSound("##sound_button##");
  // Both cooldown buttons are held here, so that no time counts before the player has control.
  // onFlyOverFinished() starts them with run().
  _desantButton->stop();
  _airstrikeButton->stop();
  for (eng::MenuItem* item :
       {static_cast<eng::MenuItem*>(_shopButton.get()), static_cast<eng::MenuItem*>(_pauseButton.get()),
        static_cast<eng::MenuItem*>(_desantButton.get()),
        static_cast<eng::MenuItem*>(_airstrikeButton.get())})
    _menu->addChild(eng::IntrusivePtr<eng::Node>(item));

  _menuCreateTower = MenuCreateTower::create(this);
  _menuTower = MenuTower::create(this);
  _menuDig = MenuDig::create(this);
  for (eng::Node* m : {static_cast<eng::Node*>(_menuCreateTower.get()),
                       static_cast<eng::Node*>(_menuTower.get()), static_cast<eng::Node*>(_menuDig.get())}) {
    _interface->addChild(eng::IntrusivePtr<eng::Node>(m), 999999);
    m->setGlobalZOrder(99999);
    m->setPosition({0, 0});
    m->setVisible(false);
  }

  createBoxMenu();

  if (Config::shared().get<bool>("useRateSpeedButton", false)) {
    _rateNormalButton = mlMenuItem::create(f + hud::pictures::kSpeedNormal,
                                           [this](eng::Ref* s) { menuFastModeEnabled(s, false); });
    _rateNormalButton->setName("ratenormal");
    _rateFastButton = mlMenuItem::create(f + hud::pictures::kSpeedFast,
                                         [this](eng::Ref* s) { menuFastModeEnabled(s, true); });
    _rateFastButton->setName("ratefast");
    // Both speed buttons share one spot and take turns being visible. The fast one shows first,
    // and menuFastModeEnabled() swaps them.
    _rateNormalButton->setPosition({win.width - 240, win.height - 50});
    _rateFastButton->setPosition({win.width - 240, win.height - 50});
    _rateNormalButton->setVisible(false);
    _menu->addChild(_rateNormalButton);
    _menu->addChild(_rateFastButton);
  }

  {
    // The description may move every button above and add its own parts and events.
    xmlLoader::DirectoryGuard guard(this);
    NodeExt::load("ini/gamescene", "scene.xml");
  }
  // Runs after the load, so that an "oncreate" event defined in the description is already known.
  runEvent("oncreate");
  return true;
}

// The sink is optional and without it the line is dropped. restartLevel() hands the same sink to
// the new screen, so one log spans restarts.
void GameGS::logEvent(const std::string& line)
{
  if (_eventLog)
    _eventLog(line);
}

// Forms the first part of the tutorial event names. The index is used as it stands, counted from
// zero, so the first level sends names such as "level0_startwave".
std::string GameGS::eventPrefix() const
{
  return "level" + std::to_string(const_cast<GameBoard&>(_board).getCurrentLevelIndex());
}

// The line is logged before the dispatch, so in the log an event stands ahead of whatever the
// tutorial does in answer to it.
void GameGS::sendTutorialEvent(const std::string& name)
{
  logEvent("tutorial " + name);
  TutorialManager::shared().dispatch(name);
}

TowerPlace* GameGS::getSelectedTowerPlaces()
{
  return _selectedPlace.get();
}

// Only stores the place. Unlike markTowerPlaceOnLocation() it calls neither selected() nor
// unselected() and leaves open menus alone.
void GameGS::setSelectedTowerPlaces(TowerPlace* place)
{
  _selectedPlace = place;
}

void GameGS::resetSelectedPlace()
{
  _selectedPlace = nullptr;
}

// Returns a copy whose pointers hold the places, so a caller can walk through it while
// eraseTowerPlace() changes the screen's own list.
std::vector<eng::IntrusivePtr<TowerPlace>> GameGS::getTowerPlaces()
{
  return _towerPlaces;
}

ScoresNode* GameGS::getScoresNode() const
{
  return _scoresNode.get();
}

void GameGS::setScoresNode(const eng::IntrusivePtr<ScoresNode>& node)
{
  _scoresNode = node;
}

// [SECTION] Level loading ----------------------------------------------------------------------------

void GameGS::loadLevel(int index, const LevelFile& level)
{
  logEvent("loadLevel " + std::to_string(index));
  // Picture files count from one and level indexes from zero: index 0 loads map1.jpg.
  const std::string image = "images/maps/map" + std::to_string(index + 1) + ".jpg";
  _mapSprite = ImageManager::shared().sprite(image);
  if (_mapSprite) {
    _mapSprite->setAnchorPoint({0, 0});
    _mainLayer->addChild(_mapSprite, -1);
    _mapSprite->setLocalZOrder(-99999);
    // The size of the picture replaces the configured map size. clampMainLayer() and
    // flyCameraAboveMap() take their scroll limits from it.
    _mainLayer->setContentSize(_mapSprite->getContentSize());
  } else {
    // Without a picture the level still plays on the configured map size.
    log_once("%s: missing map picture", image.c_str());
  }

  for (const LevelFile::Decoration& d : level.decorations) {
    const std::string& name = d.name;
    const std::string file = "ini/maps/animations/" + name + ".xml";
    pugi::xml_document doc;
    if (!eng::FileUtils::getInstance().isFileExist(file) || !xmlLoader::openDocument(file, doc)) {
      log_once("%s: decorations/%s: no description, decoration left out", file.c_str(), name.c_str());
      continue;
    }
    auto decoration = Decoration::create();
    {
      // A decoration is a plain node: a description that is a picture ("type") becomes its child, so
      // that the picture is not lost on a node that cannot show one.
      xmlLoader::DirectoryGuard guard(decoration.get());
      const pugi::xml_node element = doc.first_child();
      if (element.attribute("type")) {
        if (auto look = xmlLoader::load_node(element))
          decoration->addChild(look);
      } else {
        xmlLoader::load(decoration.get(), element);
      }
    }
    decoration->setName(name);
    decoration->setPosition(d.position);
    decoration->setStartPosition(d.position);
    // The level's value is brought into the range of int before it is used as a drawing order, so
    // an extreme number cannot overflow.
    const int z = eng::clampToInt(static_cast<double>(d.z));
    const std::string& action = d.action;
    decoration->setActionText(action);
    if (!action.empty())
      if (auto a = xmlLoader::load_action(action))
        decoration->setAction(a);
    // addObject() sets the drawing order from the height on the map. A level z of 0 means "keep
    // that order", and any other value replaces it afterwards; set earlier, it would be
    // overwritten.
    addObject(decoration.get(), 0);
    if (z != 0)
      decoration->setLocalZOrder(z);
  }
  // Read before the board starts, because createIconForWave() passes this value to every icon it
  // makes.
  _waveCooldown = level.waveCooldown(_board.getGameMode());
  updateWaveCounter();

  pugi::xml_document gameParams;
  if (eng::FileUtils::getInstance().isFileExist("ini/gameparams.xml") &&
      xmlLoader::openDocument("ini/gameparams.xml", gameParams))
    for (const pugi::xml_node p : gameParams.document_element().children())
      if (std::string(p.attribute("name").as_string()) == "max_score_for_start_wave")
        _maxScoreForStartWave = p.attribute("value").as_int(0);

  _board.startGame();
  if (_scoresNode)
    _scoresNode->setVisibleSurvivalScore(_board.getGameMode() == GameMode::survival);
  // The content size may have changed above, so the present scroll position is brought back inside
  // the new limits.
  clampMainLayer();
}

// Opens the battle to touches and frames. Before this call update() returns at once, drags are
// ignored and tapAt() refuses every tap, so a level can be loaded without play going on.
void GameGS::startGame()
{
  logEvent("startGame");
  AudioEngine::shared().playEffect(kSoundGameStart);
  _enabled = true;
  _gameStarted = true;
  scheduleUpdate();
  AudioEngine::shared().playMusic(kMusicGamePeace, true);
}

// [SECTION] Frame and touch modes --------------------------------------------------------------------

void GameGS::update(float dt)
{
  if (!_gameStarted)
    return;
  // The board moves first and the touch mode changes after it, so a mode requested by something
  // that happened in this step takes effect in the same frame.
  _board.update(dt);
  applyTouchMode();
}

// Touch modes change here and nowhere else in the frame. Handlers only file a request, so when
// several arrive between two frames the last one counts, and a tap handled in between still sees
// the old mode.
void GameGS::applyTouchMode()
{
  if (_requestedTouchMode == _currentTouchMode)
    return;
  // The old mode is kept because the clean-up depends on it: only a return from HeroCommand to
  // Normal also releases the selected hero.
  const TouchMode from = _currentTouchMode;
  _currentTouchMode = _requestedTouchMode;
  logEvent(std::string("touchMode ") + std::to_string(static_cast<int>(_currentTouchMode)));
  if (_currentTouchMode == TouchMode::Normal) {
    resetSkillButtons();
    if (from == TouchMode::HeroCommand)
      selectHero(nullptr);
  }
  updateTouchListeners();
}

void GameGS::updateTouchListeners()
{
  _skillTargeting = _currentTouchMode == TouchMode::Desant || _currentTouchMode == TouchMode::Airstrike ||
                    _currentTouchMode == TouchMode::HeroSkill;
}

// Takes the cancel mark off every skill button and forgets which one was aiming. The touch mode is
// not changed here, so a caller that ends the aiming must also request Normal, as menuSkill()
// does.
void GameGS::resetSkillButtons()
{
  for (MenuItemCooldown* b : {_desantButton.get(), _airstrikeButton.get()})
    if (b)
      b->showCancel(false);
  for (auto& [hero, buttons] : _heroSkillButtons)
    for (auto& b : buttons)
      b->showCancel(false);
  _activeSkillButton = nullptr;
}

// Undoes the scroll and the scale of the map. Distances and hit tests on the result are therefore
// in map units, whatever the size of the window.
eng::Vec2 GameGS::toMap(const eng::Vec2& screenPoint) const
{
  return _objectsLayer->convertToNodeSpace(screenPoint);
}

void GameGS::clampMainLayer()
{
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const eng::Size map = _mainLayer->getContentSize();
  // A map smaller than the window has no room to scroll: the lower limit must not pass the upper one.
  const float loX = std::min(0.f, win.width - map.width * _mainLayer->getScaleX());
  // The limit is zero or negative. A window 1080 high over a map 768 high at scale 1.875 gives
  // 1080 - 1440 = -360, so y may run from -360 (top of the map in view) to 0 (bottom in view).
  const float loY = std::min(0.f, win.height - map.height * _mainLayer->getScaleY());
  eng::Vec2 p = _mainLayer->getPosition();
  p.x = std::clamp(p.x, loX, 0.f);
  p.y = std::clamp(p.y, loY, 0.f);
  _mainLayer->setPosition(p);
}

// Remembers where the finger and the map were at the start. Drags are measured from these two
// points and not from step to step, so rounding and clamping do not add up while the finger moves.
void GameGS::handleTouchesBegan(const std::vector<eng::Touch*>& touches)
{
  for (eng::Touch* t : touches)
    _touches[t->getID()] = {t->getLocation(), _mainLayer->getPosition(), false};
}

void GameGS::handleTouchesMoved(const std::vector<eng::Touch*>& touches)
{
  if (!_enabled || _currentTouchMode == TouchMode::Disabled)
    return;
  for (eng::Touch* t : touches) {
    auto it = _touches.find(t->getID());
    if (it == _touches.end())
      continue;
    // Once set, the moved flag stays for the life of the touch: a finger that drags the map and
    // returns to its starting point does not tap when it lifts.
    const eng::Vec2 d = t->getLocation() - it->second.start;
    if (d.length() > kTapSlop)
      it->second.moved = true;
    // Scrolling needs exactly one finger on the screen. With two down the map stands still, but
    // each finger that travels is still marked as moved and will not tap.
    if (it->second.moved && _touches.size() == 1) {
      _mainLayer->setPosition(it->second.mainStart + d);
      clampMainLayer();
    }
  }
}

void GameGS::handleTouchesEnded(const std::vector<eng::Touch*>& touches)
{
  for (eng::Touch* t : touches) {
    auto it = _touches.find(t->getID());
    // Read before the erase below, which makes the iterator invalid.
    const bool moved = it != _touches.end() && it->second.moved;
    if (it != _touches.end())
      _touches.erase(it);
    if (!moved)
      tapAt(t->getLocation());
  }
}

// [SECTION] Taps: places, towers, heroes, skills -----------------------------------------------------

void GameGS::tapAt(const eng::Vec2& screenPoint)
{
  if (!_enabled || _gameFinished)
    return;
  // Everything from here on works in map coordinates. The aiming modes take the whole tap, so a
  // skill can be dropped on a tower or a place without opening its menu.
  const eng::Vec2 p = toMap(screenPoint);
  switch (_currentTouchMode) {
  case TouchMode::Disabled: return;
  case TouchMode::Desant:
  case TouchMode::Airstrike:
  case TouchMode::HeroSkill: runSkillAt(p); return;
  case TouchMode::Normal:
  case TouchMode::HeroCommand: break;
  }
  _clickHandled = false;
  // A tap on an open menu's item was taken by the menu itself; anything else closes the menus.
  const bool wasDigOpen = _menuDig->isOpen();
  // The order of the tests decides who gets the tap: first a tower place, then a tower or hero,
  // then the move order for a selected hero, and last the empty ground. A tap on a place during a
  // hero command therefore opens the place and does not move the hero.
  TowerPlace* place = getTowerPlaceInLocation(p);
  if (place) {
    _clickHandled = true;
    onClickByTowerPlace(place);
    return;
  }
  if (Unit* unit = findObjectAt(p)) {
    // A unit may decline, for example a dying hero or one that selectHero() refuses. The tap then
    // goes on as a tap on the ground.
    if (onClickByObject(unit)) {
      _clickHandled = true;
      return;
    }
  }
  (void)wasDigOpen;
  if (_currentTouchMode == TouchMode::HeroCommand && _currentHero) {
    logEvent("heroMove " + pointText(p));
    if (!_currentHero->moveTo(p))
      logEvent("heroMove refused");
    // The command ends after one order, whether or not the hero accepted it.
    requestTouchMode(TouchMode::Normal);
    return;
  }
  // No place was found at this point, so the call closes the menus and clears the selection.
  markTowerPlaceOnLocation(p);
}

// Asks every place whether the point hits it and keeps the nearest one that says yes. With equal
// distances the place added first stays. Null means that no place was hit.
TowerPlace* GameGS::getTowerPlaceInLocation(const eng::Vec2& point)
{
  TowerPlace* best = nullptr;
  float bestDistance = 0;
  for (auto& place : _towerPlaces) {
    float d = 0;
    if (place->checkClick(point, d) && (!best || d < bestDistance)) {
      best = place.get();
      bestDistance = d;
    }
  }
  return best;
}

void GameGS::markTowerPlaceOnLocation(const eng::Vec2& mapPoint)
{
  TowerPlace* place = getTowerPlaceInLocation(mapPoint);
  // Nothing was selected before: there is no previous place to tell.
  if (_selectedPlace && _selectedPlace.get() != place)
    _selectedPlace->unselected();
  hideMenus();
  _selectedPlace = place;
  if (place)
    place->selected();
}

// The first tap on a place selects it and opens a menu: the dig menu for an inactive place, the
// build menu for an active one. A second tap on the same place while its menu is open closes it
// again.
void GameGS::onClickByTowerPlace(TowerPlace* place)
{
  if (!place)
    return;
  // Must be worked out before markTowerPlaceOnLocation(), which closes the menus. Asked
  // afterwards, a second tap on the place would look like a first one.
  const bool same = _selectedPlace.get() == place && (_menuCreateTower->isOpen() || _menuDig->isOpen());
  markTowerPlaceOnLocation(place->getPosition());
  if (same) {
    hideMenus();
    _selectedPlace = nullptr;
    return;
  }
  AudioEngine::shared().playEffect(kSoundGameTowerPlaceSelect);
  sendTutorialEvent(eventPrefix() + "_selectplace");
  // Set once more because the call above searched by position; the place that was actually tapped
  // must be the selected one.
  _selectedPlace = place;
  // The tap that drops a bonus item on the map does not open the build menu as well.
  if (!place->getActive())
    _menuDig->setPlace(place);
  else if (!_boxMenu || !_boxMenu->isItemSelected())
    _menuCreateTower->setPlace(place);
}

// Finds the nearest tower or hero within kObjectHitRadius. Creeps are passed over, so a crowd
// around a tower does not take its taps.
Unit* GameGS::findObjectAt(const eng::Vec2& mapPoint) const
{
  Unit* best = nullptr;
  float bestDistance = kObjectHitRadius;
  for (const UnitPtr& u : _board.getUnits()) {
    if (u->getType() != UnitType::tower && u->getType() != UnitType::hero)
      continue;
    // A shot in flight carries its tower's type; only the tower standing on its place opens a menu.
    if (dynamic_cast<const Bullet*>(u.get()))
      continue;
    const float d = u->getPosition().distance(mapPoint);
    if (d < bestDistance) {
      best = u.get();
      bestDistance = d;
    }
  }
  return best;
}

// True means the tap is used up. With false, tapAt() goes on to the hero move or the empty ground.
bool GameGS::onClickByObject(Unit* unit)
{
  if (!unit)
    return false;
  if (unit->getType() == UnitType::tower) {
    hideMenus();
    _selectedPlace = nullptr;
    AudioEngine::shared().playEffect(kSoundGameTowerPlaceSelect);
    _menuTower->setUnit(unit);
    return true;
  }
  if (unit->getType() == UnitType::hero && !_board.isDying(unit)) {
    auto* hero = dynamic_cast<Hero*>(unit);
    // selectHero() can refuse before the first wave. The touch mode is requested only on success,
    // as HeroCommand without a hero would have nobody to send.
    if (hero && selectHero(hero)) {
      requestTouchMode(TouchMode::HeroCommand);
      return true;
    }
  }
  return false;
}

// Closes the three tower menus only. The bonus item menu is separate and itself causes this call
// through onClickBoxMenu() when it is tapped.
void GameGS::hideMenus()
{
  _menuCreateTower->close();
  _menuTower->close();
  _menuDig->close();
}

void GameGS::runSkillAt(const eng::Vec2& p)
{
  auto& skills = SkillParams::shared();
  // The mode in force and the button that started the aiming are taken together. The button gets
  // its cooldown at the end and, for a hero skill, also leads to the hero and the skill.
  const TouchMode mode = _currentTouchMode;
  MenuItemCooldown* button = _activeSkillButton;
  bool used = false;
  if (mode == TouchMode::Desant) {
    unsigned count = 1;
    float lifetime = 0;
    skills.get("desant", 0, count, lifetime);
    used = createActiveSkillUnit(_board, "desant", p, lifetime, count) != nullptr;
    if (used)
      sendTutorialEvent("usedesant");
  } else if (mode == TouchMode::Airstrike) {
    // A point near a sea route gets the water variant and every other point the land one. If that
    // variant has no parameters of its own, count and lifetime come from the common "airplane"
    // entry, while the unit is still created under the variant's name.
    const std::string name = _board.checkPointOnRoute(p, skills.getDistanceToRoad(), UnitLayer::sea)
                                 ? "airplane_water"
                                 : "airplane_earth";
    unsigned count = 1;
    float lifetime = 0;
    if (!skills.get(name, 0, count, lifetime))
      skills.get("airplane", 0, count, lifetime);
    used = createActiveSkillUnit(_board, name, p, lifetime, count) != nullptr;
    if (used)
      sendTutorialEvent("useairbomb");
  } else if (mode == TouchMode::HeroSkill && button) {
    const auto it = _skillOfButton.find(button);
    if (it != _skillOfButton.end()) {
      Hero* hero = it->second.first;
      const auto& list = hero->getActiveSkills();
      // The button stores an index and not the skill itself. The list can be shorter by now, so
      // the index is checked before use.
      if (it->second.second < list.size() && list[it->second.second]->startExecution(p)) {
        used = true;
        sendTutorialEvent("use" + list[it->second.second]->getName());
      }
    }
  }
  logEvent(std::string("skill ") + std::to_string(static_cast<int>(mode)) + " at " + pointText(p) +
           (used ? "" : " refused"));
  // The cooldown starts only when the skill really ran; a refused point costs the player nothing.
  if (used && button)
    button->run();
  // After a refusal the aiming stays on and the player can tap another point. Without a button
  // there is no cancel mark to tap, so the mode ends in either case.
  if (used || !button) {
    _activeSkillButton = nullptr;
    requestTouchMode(TouchMode::Normal);
  }
}

// Handles all skill buttons. The first tap starts the aiming and marks the button with a cancel
// sign, the tap on the map is taken by runSkillAt(), and a second tap on the same button gives up.
// Nothing happens before the battle starts or after it ends.
void GameGS::menuSkill(eng::Ref* sender, Skill skill)
{
  auto* button = dynamic_cast<MenuItemCooldown*>(sender);
  if (!_enabled || _gameFinished)
    return;
  // The same button again cancels the aiming.
  if (button && button == _activeSkillButton) {
    resetSkillButtons();
    requestTouchMode(TouchMode::Normal);
    return;
  }
  hideMenus();
  // Clears the mark of another skill that was still aiming, so that only one button shows the
  // cancel sign.
  resetSkillButtons();
  sendTutorialEvent("clickskillbutton");
  setTouchSkill(sender, skill);
  // A melee skill has already run inside setTouchSkill() and requested Normal, which leaves no
  // aiming to cancel and so no mark to show.
  if (_requestedTouchMode != TouchMode::Normal && button) {
    _activeSkillButton = button;
    button->showCancel(true);
  }
}

void GameGS::setTouchSkill(eng::Ref* sender, Skill skill)
{
  switch (skill) {
  case Skill::desant: requestTouchMode(TouchMode::Desant); break;
  case Skill::airstrike: requestTouchMode(TouchMode::Airstrike); break;
  case Skill::heroskill: {
    auto* button = dynamic_cast<MenuItemCooldown*>(sender);
    const auto it = _skillOfButton.find(button);
    if (it == _skillOfButton.end())
      return;
    Hero* hero = it->second.first;
    const auto& list = hero->getActiveSkills();
    // The list can have shrunk since the button was made.
    if (it->second.second >= list.size())
      return;
    UnitActiveSkill* s = list[it->second.second].get();
    // A melee skill needs no target point. It starts where the hero stands, and its cooldown
    // begins only if it started.
    if (s->isMelee()) {
      if (s->startExecution(hero->getPosition())) {
        button->run();
        sendTutorialEvent("usedesant");
        sendTutorialEvent("use" + s->getName());
      }
      requestTouchMode(TouchMode::Normal);
      return;
    }
    requestTouchMode(TouchMode::HeroSkill);
    break;
  }
  }
}

// [SECTION] Tower menus' actions ---------------------------------------------------------------------

void GameGS::buildTower(const std::string& name)
{
  // Building needs a selected place; without one the call does nothing.
  TowerPlace* place = _selectedPlace.get();
  if (!place)
    return;
  logEvent("buildTower " + name + " at " + pointText(place->getPosition()));
  hideMenus();
  // The board is given only the tower's name and not the place, so the selection is still set at
  // this point. A refusal is logged and nothing more is done here.
  if (!_board.createTower(name))
    logEvent("buildTower refused");
}

void GameGS::upgradeTower(Unit* tower)
{
  hideMenus();
  // Holds the tower for the whole method, since the caller passes a bare pointer and the board may
  // let go of the unit. The tower must not be null: its name is read on the next line.
  const UnitPtr keep(tower);
  logEvent("upgradeTower " + tower->getName() + " at " + pointText(tower->getPosition()));
  if (!_board.upgradeTower(keep))
    AudioEngine::shared().playEffect(kSoundGameTowerUpgradeCancel);
  else
    AudioEngine::shared().playEffect(kSoundGameTowerUpgrade);
  // Leaves the menu without a unit, so that it does not keep pointing at the tower from before the
  // upgrade.
  _menuTower->setUnit(nullptr);
}

void GameGS::sellTower(Unit* tower)
{
  hideMenus();
  // The board gives up the tower below. This reference keeps the object valid until the method
  // returns.
  const UnitPtr keep(tower);
  logEvent("sellTower " + tower->getName() + " at " + pointText(tower->getPosition()));
  _board.removeTower(keep);
  AudioEngine::shared().playEffect(kSoundGameTowerSelling);
  _menuTower->setUnit(nullptr);
}

// Pays in gears and needs at least the full dig cost: with 49 gears and a cost of 50 nothing
// happens. Afterwards the selection is dropped, so the next tap on the place counts as a first
// one.
void GameGS::digPlace(TowerPlace* place)
{
  if (!place)
    return;
  // The board would refuse a place the player cannot pay for; the menu checks first.
  if (ScoreCounter::shared().getMoney(Counter::gears) < mlTowersInfo::shared().getDigCost())
    return;
  logEvent("dig at " + pointText(place->getPosition()));
  _board.activateTowerPlace(place);
  _selectedPlace = nullptr;
}

void GameGS::excludeTower(const std::string& name)
{
  _menuCreateTower->excludeTower(name);
}

// [SECTION] Heroes and skill buttons -----------------------------------------------------------------

MenuItemCooldown* GameGS::createSkillButton(const std::string& skillName, Hero* hero, float cooldown)
{
  const std::string f = hud::folder();
  // Three pictures per skill are found by name alone. A skill called "fire" needs
  // button_fire_1.png, button_fire_2.png and button_fire_3.png in the interface folder.
  auto button = MenuItemCooldown::create(
      f + "button_" + skillName + "_2.png", f + "button_" + skillName + "_1.png", cooldown,
      [this](eng::Ref* s) { menuSkill(s, Skill::heroskill); }, f + "button_" + skillName + "_3.png");
  if (!button)
    return nullptr;
  // Counted only after the button exists, so a failed one leaves no gap in the numbered names and
  // positions.
  ++_heroSkillButtonCount;
  const std::string n = std::to_string(_heroSkillButtonCount);
  button->setName("heroskill" + n);
  button->setSound("##sound_button##");
  button->setAnimationOnFull(skillName);
  const eng::Size win = eng::Director::getInstance().getWinSize();
  // The description may give each numbered button its own place. By default they line up from the
  // right edge, 70 apart: button 3 stands 210 from the edge.
  button->setPosition(getParamCollection().get<eng::Vec2>(
      "button_heroskill" + n, eng::Vec2{win.width - 70.f * static_cast<float>(_heroSkillButtonCount), 70.f}));
  // Loaded after the name, sound and position are set, so the override file can replace any of
  // them. The same file serves every hero skill button.
  if (eng::FileUtils::getInstance().isFileExist("ini/gamescene/heroskillbutton_override.xml"))
    xmlLoader::load(button.get(), "ini/gamescene/heroskillbutton_override.xml");
  button->stop();
  _menu->addChild(button);
  _heroSkillButtons[hero].push_back(button);
  return button.get();
}

// Gives every hero on the board an icon and skill buttons, and links each button to its skill. It
// may be called again when more heroes join. A hero with a fixed skill gets one button, and other
// heroes get one for each active skill.
void GameGS::createHeroMenu()
{
  const eng::Size win = eng::Director::getInstance().getWinSize();
  for (const UnitPtr& unit : _board.getHeroes()) {
    auto* hero = dynamic_cast<Hero*>(unit.get());
    // Heroes announced earlier keep their icon and buttons: a second call adds only the new ones.
    if (!hero || _heroIcons.count(hero))
      continue;
    auto icon = HeroIcon::create(hero->getName(), [this](eng::Ref* s) { menuHero(s); });
    if (!icon)
      continue;
    icon->setHero(hero);
    icon->setEnabled(true);
    // The name takes the number before the increase and the position uses the count after it,
    // hence the minus one below. From a count of 0 the first icon is "hero0" at x 300 and the next
    // "hero1" at x 390.
    const std::string i = std::to_string(_heroIconCount++);
    icon->setName("hero" + i);
    icon->setPosition(getParamCollection().get<eng::Vec2>(
        "button_hero" + i, eng::Vec2{300.f + 90.f * static_cast<float>(_heroIconCount - 1), 60.f}));
    _heroIcons[hero] = icon;
    _menu->addChild(icon);
    (void)win;

    auto& skills = SkillParams::shared();
    if (!hero->getSkill().empty()) {
      // A fixed skill has no active-skill object; its cooldown is the first entry of its table.
      createSkillButton(hero->getSkill(), hero, skills.getCooldown(hero->getSkill(), 0));
    } else {
      const auto& list = hero->getActiveSkills();
      for (std::size_t k = 0; k < list.size(); ++k) {
        MenuItemCooldown* b =
            createSkillButton(list[k]->getName(), hero, skills.getCooldown(list[k]->getName(), 0));
        // Keeps the hero and the index in the list, which is how runSkillAt() and setTouchSkill()
        // get from a tapped button back to its skill.
        if (b)
          _skillOfButton[b] = {hero, k};
      }
    }
    // While one skill of the hero runs, all of that hero's buttons are off. When it ends, only
    // those whose cooldown is complete come back on. The screen's address serves as the key by
    // which the destructor removes the listener.
    hero->addSkillListener(reinterpret_cast<std::uintptr_t>(this), [this, hero](bool started) {
      for (auto& b : _heroSkillButtons[hero]) {
        if (started)
          b->setEnabled(false);
        else if (b->getPercentage() >= 100)
          b->setEnabled(true);
      }
    });
  }
  runEvent("showheromenu");
  // Before the battle starts, the buttons wait for onFlyOverFinished(). Heroes that join a running
  // battle have missed that call, so their buttons are started here.
  if (_board.isGameStarted())
    for (auto& [hero, buttons] : _heroSkillButtons)
      for (auto& b : buttons)
        b->run();
}

void GameGS::menuHero(eng::Ref* sender)
{
  auto* icon = dynamic_cast<HeroIcon*>(sender);
  if (!icon || !icon->getHero() || !_enabled)
    return;
  // Tapping the icon of the hero already in command ends the command; another hero's icon switches.
  if (_currentTouchMode == TouchMode::HeroCommand && icon->getHero() == _currentHero) {
    requestTouchMode(TouchMode::Normal);
    return;
  }
  if (selectHero(icon->getHero()))
    requestTouchMode(TouchMode::HeroCommand);
}

// Makes the hero the one in command and moves the cancel mark from the old icon to the new. Null
// releases the present hero and is never refused. On false nothing has changed and the former hero
// stays in command.
bool GameGS::selectHero(Hero* hero)
{
  if (hero && Config::shared().get<bool>("blockHeroesBeforeFirstWave", false) && !_firstWaveStarted)
    return false;
  if (_currentHero && _heroIcons.count(_currentHero))
    _heroIcons[_currentHero]->showCancel(false);
  _currentHero = hero;
  if (hero && _heroIcons.count(hero))
    _heroIcons[hero]->showCancel(true);
  return true;
}

// [SECTION] Waves and the early-start bonus ----------------------------------------------------------

int GameGS::waveBonus(int maxScore, float elapsed, float duration)
{
  // A countdown of practically no length pays nothing, and the division below is never done with
  // zero.
  if (duration <= 0.001f)
    return 0;
  const float f = elapsed / duration;
  // The share of the countdown still left, held between 0 and 1. With a top score of 40, a start
  // after 5 of 20 seconds leaves 0.75 and pays 30; a start at the very end pays 0. Fractions are
  // cut off by the cast, not rounded.
  const float rest = f <= 0 ? 1.f : f >= 1 ? 0.f : 1.f - f;
  return static_cast<int>(static_cast<float>(maxScore) * rest);
}

void GameGS::createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                               const std::vector<std::string>& names, float delay)
{
  if (points.empty())
    return;
  logEvent("createIconForWave " + std::to_string(wave.index) + " at " + pointText(points.front()) +
           " delay " + floatToStr(delay));
  // Only the first point of the list gets an icon. Its callback leads to startWave() with the
  // elapsed time and the duration, from which the bonus is worked out.
  auto icon = WaveIcon::create(
      points.front(), delay, _waveCooldown,
      [this](WaveIcon* i, float elapsed, float d) { startWave(i, elapsed, d); }, layer);
  icon->setName("waveicon");
  icon->setMapLayer(_objectsLayer.get());
  waveicon::prepare(*icon, _menu.get(), names);
  // Recorded so that starting the wave through one icon can remove all of them together.
  _waveIcons.push_back(icon);
  _interface->addChild(icon, 100);
  // Only the first icon of a battle starts the camera flight, and the end of that flight gives the
  // player control. Later icons leave the camera where it is.
  if (_firstWaveIcon) {
    _firstWaveIcon = false;
    flyCameraAboveMap(points.front());
    sendTutorialEvent(eventPrefix() + "_enter");
    if (!_board.getHeroes().empty())
      sendTutorialEvent(eventPrefix() + "_hero");
  }
  sendTutorialEvent(eventPrefix() + "_waveicon");
}

void GameGS::flyCameraAboveMap(const eng::Vec2& point)
{
  const eng::Size win = eng::Director::getInstance().getVisibleSize();
  const eng::Size s = _mainLayer->getContentSize() * _mainLayer->getScaleY();
  // Shows the half of the map that holds the point. With a window 1080 high and a scaled map 1440
  // high, a point at scaled y 900 lies above 540, so the target is -360, the top of the map; a
  // point lower down gives 0.
  const float targetY = point.y * _mainLayer->getScaleY() > win.height * 0.5f ? win.height - s.height : 0;
  // The flight begins at the opposite end, so that it passes over the map: a target of -360 starts
  // from 0, and a target of 0 starts from -360. The limits to zero below keep a map smaller than
  // the window from moving up.
  const float startY = targetY >= 0 ? win.height - s.height : 0;
  _mainLayer->setPosition({0, std::min(0.f, startY)});
  // One second of rest and one and a half of movement, then control passes to the player. The menu
  // is off for these two and a half seconds.
  _mainLayer->runAction(eng::Sequence::createWith(
      eng::DelayTime::create(1.0f),
      eng::EaseInOut::create(eng::MoveTo::create(1.5f, {0, std::min(0.f, targetY)}), 2.0f),
      eng::CallFunc::create([this] { onFlyOverFinished(); })));
}

void GameGS::onFlyOverFinished()
{
  // The battle can end during the flight. Going on would turn the menu back on after
  // onFinishGame() had turned it off.
  if (_gameFinished)
    return;
  requestTouchMode(TouchMode::Normal);
  _menu->setEnabled(true);
  if (_boxMenu)
    _boxMenu->setEnabled(true);
  _desantButton->run();
  _airstrikeButton->run();
  for (auto& [hero, buttons] : _heroSkillButtons)
    for (auto& b : buttons)
      b->run();
  logEvent("flyOverFinished");
}

void GameGS::startWave(WaveIcon* icon, float elapsed, float duration)
{
  // Two icons, the countdown and a tap can all reach here in one frame: the wave starts once.
  if (_waveIcons.empty() || _gameFinished)
    return;
  const int bonus = waveBonus(_maxScoreForStartWave, elapsed, duration);
  logEvent("startWave bonus " + std::to_string(bonus));
  if (bonus > 0) {
    ScoreCounter::shared().addMoney(Counter::gears, bonus, false);
    // Read while the icon is still in place, since removeIconsForWave() takes it away further
    // down. Without an icon the bonus appears at the origin.
    const eng::Vec2 at = icon ? icon->getPosition() : eng::Vec2{};
    auto node = xmlLoader::load_node("ini/gamescene/gearforwave.xml",
                                     {{"scores", std::to_string(bonus)}, {"position", pointToStr(at)}});
    // Without the description a plain label does the same job: it rises by 60 in 1.2 seconds and
    // removes itself.
    if (!node) {
      auto label = hud::label("+" + std::to_string(bonus), 32, {255, 220, 90});
      label->setPosition(at);
      label->runAction(
          eng::Sequence::createWith(eng::MoveBy::create(1.2f, {0, 60}), eng::RemoveSelf::create()));
      node = label;
    }
    _interface->addChild(node, 101);
    if (auto* ext = toNodeExt(node.get()))
      ext->runEvent("run");
  }
  WaveGenerator::shared().resume();
  removeIconsForWave();
  AudioEngine::shared().playMusic(kMusicGameBattle, true);
  sendTutorialEvent(eventPrefix() + "_startwave");
  // Lifts the block that selectHero() applies under blockHeroesBeforeFirstWave.
  _firstWaveStarted = true;
}

void GameGS::removeIconsForWave()
{
  // The list is emptied before any icon goes, so a second startWave() finds it empty and stops.
  // The copy holds the icons during the loop, including the one whose callback may be running.
  const auto icons = _waveIcons;
  _waveIcons.clear();
  for (auto& icon : icons)
    icon->removeFromParent();
}

void GameGS::onStartWave(const WaveInfo& wave)
{
  logEvent("onStartWave " + std::to_string(wave.index));
  // Lets onWaveFinished() write its line once more for the new wave.
  _waveFinishedLogged = false;
  sendTutorialEvent(eventPrefix() + "_startwave" + std::to_string(wave.index));
  // The note leaves the battle running (it goes by itself): the first wave is no moment to stop play.
  if (wave.index == 0)
    if (auto gifts = GiftsLayer::create())
      if (auto* scene = dynamic_cast<SmartScene*>(getParent()))
        scene->pushLayer(gifts, false);
  // A level whose waves made no icon never flies the camera over: open the battle for the player here.
  if (_firstWaveIcon) {
    _firstWaveIcon = false;
    onFlyOverFinished();
  }
  if (_board.getGameMode() == GameMode::survival) {
    // Survival has no fixed number of waves to show progress against here, so each start brings up
    // an alert with the wave number. If the alert cannot be built, the wave simply starts without
    // it.
    auto alert = xmlLoader::load_node(
        "ini/new_wave_alert.xml", {{"wave_number", std::to_string(WaveGenerator::shared().getWaveIndex())}});
    if (alert)
      addChild(alert, 50);
  }
  updateWaveCounter();
}

void GameGS::onWaveFinished()
{
  // The board repeats this every frame until the next wave: the log keeps the first.
  if (!_waveFinishedLogged)
    logEvent("onWaveFinished");
  _waveFinishedLogged = true;
  // Outside the check above on purpose: an icon added after the first call must become active as
  // well.
  for (auto& icon : _waveIcons)
    icon->setActive(true);
}

void GameGS::updateWaveCounter()
{
  if (_scoresNode)
    _scoresNode->updateWaves();
}

void GameGS::updateSurvivalScore(int score)
{
  // Only survival shows this score; counting it on a hidden label would lay out text every frame.
  if (_scoresNode && _board.getGameMode() == GameMode::survival)
    _scoresNode->updateSurvivalScore(score);
}

// [SECTION] Units and objects ------------------------------------------------------------------------

eng::IntrusivePtr<TowerPlace> GameGS::addTowerPlace(const TowerPlaseDef& def)
{
  // A definition that falls on a place already there returns that place, so two places never
  // compete for the same tap. A null result means the new place could not be created.
  if (TowerPlace* existing = getTowerPlaceInLocation(def.position))
    return eng::IntrusivePtr<TowerPlace>(existing);
  auto place = TowerPlace::create(def);
  if (!place)
    return nullptr;
  _towerPlaces.push_back(place);
  addObject(place.get(), 0);
  return place;
}

void GameGS::eraseTowerPlace(TowerPlace* place)
{
  const auto it =
      std::find_if(_towerPlaces.begin(), _towerPlaces.end(), [&](auto& p) { return p.get() == place; });
  if (it != _towerPlaces.end()) {
    // Taking the place out of the layer and out of the list could drop the last reference, so this
    // one keeps it alive until both are done.
    const eng::IntrusivePtr<TowerPlace> keep = *it;
    _objectsLayer->removeChild(place);
    _towerPlaces.erase(it);
    // Cleared before the call below, which would otherwise call unselected() on a place that has
    // just been removed.
    _selectedPlace = nullptr;
  }
  markTowerPlaceOnLocation(kNowhere);
}

// Compares the name first and then the type, as other objects on the layer may carry the same
// name. The result holds its decorations, so the caller can remove them from the map while going
// through it.
std::vector<eng::IntrusivePtr<Decoration>> GameGS::getDecorations(const std::string& name)
{
  std::vector<eng::IntrusivePtr<Decoration>> out;
  for (const auto& child : _objectsLayer->getChildren())
    if (child->getName() == name)
      if (auto* d = dynamic_cast<Decoration*>(child.get()))
        out.emplace_back(d);
  return out;
}

void GameGS::onCreateUnit(Unit* unit)
{
  if (!unit)
    return;
  logEvent("onCreateUnit " + unit->getName() + " at " + pointText(unit->getPosition()));
  battlefeedback::onCreateUnit(*this, unit);
  if (unit->getType() == UnitType::tower)
    sendTutorialEvent(eventPrefix() + "_buildtower");
  if (unit->getType() == UnitType::creep)
    showUnitInfo(unit->getName());
}

// Shows the information icon the first time a kind of creep appears. The flag is kept in the user
// data under the creep's name, so the same kind stays quiet in later battles too.
void GameGS::showUnitInfo(const std::string& creep)
{
  auto& store = UserData::shared();
  const std::string flag = "showunitinfo_" + creep;
  if (strTo<bool>(store.get_string(flag, "no")))
    return;
  auto icon = UnitInfo::create(creep);
  // Not built: not shown and not marked, so it is tried again next time.
  if (!icon)
    return;
  store.write_string(flag, boolToStr(true));
  store.save();
  // Icons stand in a column down the left edge, five deep so that the lowest stays clear of the squad
  // and air-strike buttons, then in the next column; a tapped icon's place goes to the next new kind.
  constexpr float kStep = 90.f;
  constexpr int kPerColumn = 5;
  const eng::Vec2 first = icon->getPosition();
  // A spot counts as taken when another information icon lies less than 1 unit from it. The new
  // icon joins the interface only at the end and so cannot block itself.
  const auto taken = [&](const eng::Vec2& at) {
    for (const auto& child : _interface->getChildren())
      if (child->getName() == "unitinfo" && child->getPosition().distance(at) < 1.f)
        return true;
    return false;
  };
  eng::Vec2 place = first;
  // Counts down the column and then moves right. Slot 0 gives an offset of (0, -90) and slot 3
  // gives (0, -360); slot 4 makes 5 / 5 = 1 and 5 % 5 = 0, so it opens the next column at (90, 0).
  for (int slot = 0; taken(place); ++slot)
    place = first + eng::Vec2{kStep * static_cast<float>((slot + 1) / kPerColumn),
                              -kStep * static_cast<float>((slot + 1) % kPerColumn)};
  icon->setPosition(place);
  icon->setName("unitinfo");
  _interface->addChild(icon, 102);
}

void GameGS::onDeathUnit(Unit* unit)
{
  if (!unit)
    return;
  logEvent("onDeathUnit " + unit->getName() + " at " + pointText(unit->getPosition()));
  battlefeedback::onDeathUnit(*this, unit);
  if (unit->getType() == UnitType::creep && _board.getGameMode() == GameMode::survival) {
    const int score = GameBoard::getScoreForUnit(unit);
    auto node = xmlLoader::load_node("ini/gamescene/scorefly.xml", {{"score", std::to_string(score)}});
    if (auto* ext = toNodeExt(node.get())) {
      // The order matters: addObject() sets the drawing order from the node's height, so the value
      // that lifts the score above the dead unit has to follow it.
      addObject(node.get(), 0);
      node->setLocalZOrder(unit->getLocalZOrder() + 100);
      node->setPosition(unit->getPosition());
      ext->runEvent("run");
    }
  }
  if (auto* hero = dynamic_cast<Hero*>(unit)) {
    if (hero == _currentHero) {
      // The mode returns to Normal only if a hero command was in force or requested, so aiming
      // with the squad or the air strike goes on when the hero falls.
      selectHero(nullptr);
      if (_requestedTouchMode == TouchMode::HeroCommand || _currentTouchMode == TouchMode::HeroCommand)
        requestTouchMode(TouchMode::Normal);
    }
    for (auto& b : _heroSkillButtons[hero]) {
      // A dead hero's buttons stop. If one of them was aiming, the aiming ends too, as nobody is
      // left to carry out the skill.
      b->stop();
      if (b.get() == _activeSkillButton) {
        _activeSkillButton = nullptr;
        requestTouchMode(TouchMode::Normal);
      }
    }
  }
}

// The counterpart to onDeathUnit(): a hero who comes back gets the stopped buttons running again.
// For other units nothing happens.
void GameGS::onDeathCanceled(Unit* unit)
{
  if (auto* hero = dynamic_cast<Hero*>(unit))
    for (auto& b : _heroSkillButtons[hero])
      b->run();
}

// Puts a node on the map layer, or only re-sorts it when it is there already. The drawing order is
// the negative height: a node at y 100 gets -100 and is drawn over one at y 300 with -300, so
// nearer things cover farther ones. The second argument is ignored.
void GameGS::addObject(eng::Node* node, int)
{
  if (!node)
    return;
  // Removing the node from another parent could drop its last reference; this one carries it over
  // to the new parent.
  const eng::IntrusivePtr<eng::Node> keep(node);
  if (node->getParent() && node->getParent() != _objectsLayer.get())
    node->removeFromParent();
  if (!node->getParent())
    _objectsLayer->addChild(keep, -static_cast<int>(node->getPositionY()));
  else
    node->setLocalZOrder(-static_cast<int>(node->getPositionY()));
}

// Only direct children of the objects layer are removed. A node that sits elsewhere, or nowhere,
// is left untouched.
void GameGS::removeObject(eng::Node* node)
{
  if (node && node->getParent() == _objectsLayer.get())
    _objectsLayer->removeChild(node);
}

void GameGS::createEffect(Unit* attacker, Unit* target, const std::string& name)
{
  // A missing attacker or target draws nothing.
  if (!attacker || !target)
    return;
  for (const auto& node : ShootsEffectsCreate(attacker, target, name)) {
    // Read first, because addObject() replaces the order with one taken from the height.
    const int z = node->getLocalZOrder();
    addObject(node.get(), 0);
    // An effect that chose its own drawing order keeps it.
    if (z != 0)
      node->setLocalZOrder(z);
  }
}

void GameGS::createExplosion(const eng::Vec2& point)
{
  battlefeedback::explosion(*this, point);
}

void GameGS::createCloud(const eng::Vec2& point)
{
  battlefeedback::cloud(*this, point);
}

void GameGS::createAddMoneyNode(int amount, const eng::Vec2& point)
{
  battlefeedback::floatingPrice(*this, amount, point);
}

// The same floating number as for income, with the sign turned: an expense of 50 is passed on as
// -50.
void GameGS::createSubMoneyNode(int amount, const eng::Vec2& point)
{
  battlefeedback::floatingPrice(*this, -amount, point);
}

// Both the swing and the length grow with p. The 15 moves add up to zero on each axis, so the
// layer ends where it began. With p = 2 the base step is 4 and each move takes 0.1 seconds, 1.5 in
// all. The whole screen shakes, buttons included.
void GameGS::shake(float p)
{
  const float d = 2 * p, t = 0.05f * p;
  const eng::Vec2 moves[15] = {{0, d},         {0, -2 * d},     {0, d},      {-0.5f * d, 0}, {d, 0},
                               {-0.5f * d, 0}, {0, 2 * d},      {0, -4 * d}, {0, 2 * d},     {-0.75f * d, 0},
                               {1.5f * d, 0},  {-0.75f * d, 0}, {0, -2 * d}, {0, 4 * d},     {0, -2 * d}};
  std::vector<eng::FiniteActionPtr> steps;
  for (const eng::Vec2& m : moves)
    steps.emplace_back(eng::MoveBy::create(t, m));
  runAction(eng::Sequence::create(steps));
}

// [SECTION] Pause, shop, speed -----------------------------------------------------------------------

void GameGS::onKeyReleased(eng::KeyCode key)
{
  // Between the end of the battle and its result window the back key opens nothing; nor does the press
  // that just closed the pause window, which reaches this screen too once it is back.
  if (key == eng::KeyCode::Back && !_gameFinished &&
      eng::Director::getInstance().getTotalSteps() != _enteredAtStep)
    menuPause(nullptr);
  else if (eng::Director::getInstance().getTotalSteps() != _enteredAtStep)
    battlekeys::handle(*this, key);
}

MenuCallback GameGS::get_callback_by_description(const std::string& name)
{
  // Any name that begins with "shop:" opens the shop and is passed on whole, prefix included. The
  // lambda keeps its own copy, as the callback runs long after this call has returned.
  if (name.rfind("shop:", 0) == 0)
    return [name](eng::Ref*) {
      if (!ScreenOpeners::shared().open("shop", name))
        eng::log("shop: not available");
    };
  return LayerExt::get_callback_by_description(name);
}

// Makes "shake" a property that descriptions and actions can set on this screen; its value is the
// strength for shake(). All other names go to the base class.
bool GameGS::setProperty(const std::string& name, const std::string& value)
{
  if (name == "shake") {
    shake(strToFloat(value));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void GameGS::menuPause(eng::Ref*)
{
  if (_gameFinished || !getParent())
    return;
  auto* scene = dynamic_cast<SmartScene*>(getParent());
  // More than one layer in the stack means a window is already open over the battle, and a second
  // pause window must not be put on top.
  if (!scene || scene->getStack().size() > 1)
    return;
  AudioEngine::shared().pauseAllEffects();
  auto layer = GamePauseLayer::create();
  if (!layer)
    return;
  logEvent("pause");
  scene->pushLayer(layer, true);
  if (Config::shared().get<bool>("showAdInPause", false)) {
    AdsPlugin::shared().cacheInterstitial();
    // The battle layer is paused under the window: the delay belongs to the window.
    layer->scheduleOnce([](float) { AdsPlugin::shared().showInterstitialBanner(); }, 0.5f, "ad");
  }
}

void GameGS::menuShop(eng::Ref*, bool fromButton)
{
  AudioEngine::shared().pauseAllEffects();
  sendTutorialEvent("level_openshop");
  if (!ScreenOpeners::shared().open("shop", fromButton ? "battle" : "battle2")) {
    // When the shop opens, the sounds return with onEnter(). When it does not, this screen never
    // left, so they have to be resumed here.
    AudioEngine::shared().resumeAllEffects();
    eng::log("shop: not available");
  }
}

void GameGS::menuFastModeEnabled(eng::Ref*, bool on)
{
  _fastMode = on;
  if (_rateFastButton)
    _rateFastButton->setVisible(!on);
  if (_rateNormalButton)
    _rateNormalButton->setVisible(on);
  // The time scale belongs to the one scheduler of the application and not to this screen. That is
  // why onExit() sets it back to 1 and onEnter() applies it again.
  eng::Director::getInstance().getScheduler().setTimeScale(on ? Config::shared().get<float>("speedRate", 2.f)
                                                              : 1.f);
  logEvent(std::string("fastMode ") + (on ? "on" : "off"));
}

void GameGS::onEnter()
{
  LayerExt::onEnter();
  // Remembered for onKeyReleased(), which ignores keys that arrive in the same step in which the
  // screen came back.
  _enteredAtStep = eng::Director::getInstance().getTotalSteps();
  if (_keyListener)
    _keyListener->setEnabled(true);
  AudioEngine::shared().playMusic(_board.isGameStarted() ? kMusicGameBattle : kMusicGamePeace, true);
  AudioEngine::shared().resumeAllEffects();
  for (const auto& child : _objectsLayer->getChildren())
    if (eng::Node* fire = child->getChildByName("fire"))
      fire->setVisible(true);
  // The configured speed comes back after a dialog, not a fixed 2.
  if (_fastMode)
    eng::Director::getInstance().getScheduler().setTimeScale(Config::shared().get<float>("speedRate", 2.f));
}

// Undoes what onEnter() sets up: keys off, "fire" children hidden, normal speed. The _fastMode
// flag itself stays as it is, since onEnter() reads it to bring the chosen speed back.
void GameGS::onExit()
{
  if (_keyListener)
    _keyListener->setEnabled(false);
  for (const auto& child : _objectsLayer->getChildren())
    if (eng::Node* fire = child->getChildByName("fire"))
      fire->setVisible(false);
  if (_fastMode)
    eng::Director::getInstance().getScheduler().setTimeScale(1.f);
  LayerExt::onExit();
}

void GameGS::onClickBoxMenu()
{
  hideMenus();
}

void GameGS::createBoxMenu()
{
  // The bonus item menu is optional: without it the member stays null, and each use elsewhere
  // checks for that first.
  _boxMenu = BoxMenu::create("ini/gamescene/boxmenu.xml");
  if (!_boxMenu)
    return;
  _boxMenu->setEnabled(false);
  _boxMenu->setOnClick([this] { onClickBoxMenu(); });
  // The menu reports a drop in screen coordinates, and the board needs map coordinates. The answer
  // tells the menu whether the item was really placed; before the start and after the end of the
  // battle it is no.
  _boxMenu->setPlacer([this](const eng::Vec2& screenPoint, const std::string& name) {
    if (!_enabled || _gameFinished)
      return false;
    const bool placed = _board.createBonusItem(toMap(screenPoint), name) != nullptr;
    logEvent("bonusItem " + name + " at " + pointText(toMap(screenPoint)) + (placed ? "" : " refused"));
    return placed;
  });
  addChild(_boxMenu, 10);
}

// [SECTION] End of the battle and restart ------------------------------------------------------------

void GameGS::onFinishGame(FinishLevelParams* params)
{
  if (_gameFinished)
    return;
  // Set before anything else, as it is the common stop sign: taps, wave starts, pausing, item
  // drops and the end of the camera flight all check it. The Disabled mode requested below takes
  // effect only with the next frame.
  _gameFinished = true;
  // Missing parameters count as a defeat, and so does a battle that ended with no lives left.
  const bool victory = params && params->livesLeft > 0;
  logEvent(std::string("onFinishGame ") + (victory ? "victory" : "defeat"));
  hideMenus();
  // The wave icons are menus of their own: the Disabled mode does not reach them.
  removeIconsForWave();
  requestTouchMode(TouchMode::Disabled);
  _menu->setEnabled(false);
  if (_boxMenu) {
    _boxMenu->close();
    _boxMenu->setEnabled(false);
  }
  AudioEngine::shared().playEffect(victory ? kSoundGameFinishSuccess : kSoundGameFinishFailed);
  UserData::shared().write("lastgameresult", std::string(victory ? "2" : "1"));
  if (victory)
    UserData::shared().write("gamewincounter", UserData::shared().get<int>("gamewincounter", 0) + 1);
  // The last moments play on for a second before the window opens. Only the pointer is captured,
  // so the parameters must stay valid until then.
  scheduleOnce([this, params](float) { openStatisticWindow(params); }, 1.0f, "statistic");
}

void GameGS::openStatisticWindow(FinishLevelParams* params)
{
  unscheduleUpdate();
  _gameStarted = false;
  const bool survival = _board.getGameMode() == GameMode::survival;
  // A survival battle is never shown as a victory, whatever lives are left; it has its own result
  // in the window below.
  const bool victory = !survival && params && params->livesLeft > 0;
  const int index = _board.getCurrentLevelIndex();
  const bool hard = _board.getGameMode() == GameMode::hard;
  const int stars = params ? params->stars : 0;
  int gold = LevelParams::shared().getAwardGold(index, stars, hard);
  // Survival pays the one-star award of the level once for every finished wave: an award of 10 and
  // 7 waves make 70. Without parameters it pays nothing.
  if (survival)
    gold = LevelParams::shared().getAwardGold(index, 1, false) * (params ? params->wavesFinished : 0);
  logEvent("openStatisticWindow gold " + std::to_string(gold));
  auto* scene = dynamic_cast<SmartScene*>(getParent());
  eng::IntrusivePtr<BattleDialog> window;
  // The scene's parameters choose the window. Any value other than the type name of
  // LevelStatisticLayer, and also a missing one, leads to VictoryMenu.
  if (getParamCollection().get("levelstatistic_type", "") == LevelStatisticLayer::kTypeName) {
    using Result = LevelStatisticLayer::Result;
    const Result result = survival ? Result::survival : victory ? Result::victory : Result::defeat;
    const int tickets = victory ? LevelParams::shared().getTickets(index, hard) : 0;
    window = LevelStatisticLayer::create(result, gold, tickets, LevelParams::shared().getFuel(index, hard),
                                         params ? *params : FinishLevelParams());
  } else {
    // Stars are passed on only for a victory, so a lost battle shows none even if the parameters
    // carry some.
    window = VictoryMenu::create(victory, gold, victory ? stars : 0);
    if (survival)
      addSurvivalResultLine(window.get(), index, params ? params->score : 0);
  }
  if (scene && window) {
    scene->pushLayer(window, true);
    if (Config::shared().get<bool>("useads", false)) {
      AdsPlugin::shared().cacheInterstitial();
      window->scheduleOnce([](float) { AdsPlugin::shared().showInterstitialBanner(); }, 0.5f, "ad");
    }
  }
  AudioEngine::shared().stopMusic();
  AudioEngine::shared().playEffect(victory ? kMusicVictory : kMusicDefeat);
}

// Takes the battle apart but leaves the screen itself standing. Effects go first, because their
// registries use unit addresses and the units are released further down. The tower menu lets go of
// its unit before the board is cleared, and the places leave their parent before the list is
// emptied.
void GameGS::clearBattle()
{
  ShootsEffectsClear();
  unscheduleUpdate();
  _gameStarted = false;
  hideMenus();
  _menuTower->setUnit(nullptr);
  removeIconsForWave();
  for (auto& p : _towerPlaces)
    p->removeFromParent();
  _towerPlaces.clear();
  _selectedPlace = nullptr;
  _board.clear();
  _objectsLayer->removeAllChildren();
  if (_mapSprite)
    _mapSprite->removeFromParent();
}

// Replaces the running screen with a fresh one in the same scene, on the same level and mode. What
// the new screen needs from the old one is read first; then the old battle is cleared and the new
// layer takes its place.
void GameGS::restartLevel()
{
  GameGS* old = getInstance();
  if (!old)
    return;
  auto* scene = dynamic_cast<SmartScene*>(old->getParent());
  if (!scene)
    return;
  const int index = old->_board.getCurrentLevelIndex();
  const GameMode mode = old->_board.getGameMode();
  const auto log = old->_eventLog;
  // resetMainLayer() can drop the scene's reference to the old screen, but its board is still read
  // for the heroes afterwards.
  eng::IntrusivePtr<GameGS> keepOld(old);
  // The old board's waves go before the new level is read: the generator appends.
  old->clearBattle();
  // The score node hangs on the scene, so it would stay behind next to the new one when the layers
  // change.
  if (old->_scoresNode)
    old->_scoresNode->removeFromParent();

  auto layer = eng::make<GameGS>();
  if (!layer->init())
    return;
  layer->setEventLog(log);
  auto scores = ScoresNode::create();
  scores->setPosition({0, eng::Director::getInstance().getVisibleSize().height});
  scene->addChild(scores, 9);
  layer->setScoresNode(scores);
  scene->resetMainLayer(layer);
  // The old battle may have run in fast mode, while the new screen starts with its speed buttons
  // in the normal state.
  eng::Director::getInstance().getScheduler().setTimeScale(1.f);
  layer->logEvent("restart");
  // The heroes chosen for the next battle (a hero trial) go with the level into the new board.
  layer->_board.heroesOnLevel() = old->_board.heroesOnLevel();
  layer->_board.loadLevel(index, mode);
}
