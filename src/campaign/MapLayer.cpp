// @file MapLayer: building the flags and paths from progress, the windows over the map, the drag with
// inertia and the after-battle steps.
#include "campaign/MapLayer.h"

#include "battle/mlTowersInfo.h"
#include "campaign/LaunchLevelLayer.h"
#include "campaign/LoadLevelScene.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/MouseHoverScroll.h"
#include "framework/ScreenOpeners.h"
#include "framework/ScrollMenu.h"
#include "framework/ScrollTouchInfo.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "platform/AdsPlugin.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/DialogLayer.h"
#include "scene/ScoreLayer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The dispatcher is built on first use, so it can be set or asked at any point of start-up without
// depending on the order in which globals are created.
MapLayer::TutorialDispatcher& tutorialDispatcher()
{
  static MapLayer::TutorialDispatcher dispatcher;
  return dispatcher;
}

// Shared by all maps of this run and not saved: a new map does not offer the gift again, a
// restarted game may.
int gDailyRewardOpened = 0;

const std::string kChooseName = "choose";

// The defaults for missing attributes mean "no condition": 0 stars is no price to unlock, and an
// afterlevel of -1 can never exceed the number of passed levels.
MapLayer::Location readLocation(const pugi::xml_node& element)
{
  MapLayer::Location l;
  l.pos = strToPoint(element.attribute("pos").as_string());
  l.posLock = strToPoint(element.attribute("poslock").as_string());
  l.controlA = strToPoint(element.attribute("controlA").as_string());
  l.controlB = strToPoint(element.attribute("controlB").as_string());
  l.survival = strTo<bool>(element.attribute("survival").as_string("no"));
  l.stars = element.attribute("stars").as_int(0);
  l.afterLevel = element.attribute("afterlevel").as_int(-1);
  l.unlockFrame = element.attribute("unlockframe").as_string();
  l.unlockText = element.attribute("unlocktext").as_string();
  return l;
}

// Cubic Bezier point: t = 0 gives a, t = 1 gives d, while b and c only pull the curve. The weights
// add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
eng::Vec2 bezier(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c, const eng::Vec2& d, float t)
{
  const float u = 1 - t;
  const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

// Horizontal change per unit of vertical change. A level stretch counts as 0 to avoid dividing by
// zero; the value only serves samplePath() to compare two neighbouring stretches.
float slope(const eng::Vec2& from, const eng::Vec2& to)
{
  const float dy = to.y - from.y;
  return dy == 0 ? 0.0f : (to.x - from.x) / dy;
}

float distance(const eng::Vec2& a, const eng::Vec2& b)
{
  return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

void MapLayer::setTutorialDispatcher(TutorialDispatcher dispatcher)
{
  tutorialDispatcher() = std::move(dispatcher);
}

void MapLayer::resetDailyRewardCount()
{
  gDailyRewardOpened = 0;
}

MapLayer::MapLayer() = default;

MapLayer::~MapLayer()
{
  // The listener's function holds a plain pointer to this layer, so it must be out of the
  // dispatcher before the layer is gone. _keys is null when init() stopped early.
  if (_keys)
    eng::EventDispatcher::getInstance().removeEventListener(_keys.get());
}

eng::IntrusivePtr<MapLayer> MapLayer::create()
{
  auto layer = eng::make<MapLayer>();
  if (!layer->init())
    return nullptr;
  return layer;
}

eng::IntrusivePtr<eng::Scene> MapLayer::scene()
{
  auto map = create();
  if (!map)
    return nullptr;
  auto scene = SmartScene::create(map);
  scene->setName("MapScene");
  // The currency bar stays in view over the map and every window pushed onto it.
  if (auto bar = ScoreLayer::create())
    scene->addChild(bar, ScoreLayer::kZOrder);
  return scene;
}

bool MapLayer::init()
{
  if (!LayerExt::init())
    return false;
  initBlockLayer("images/loading.png");
  // Set before the layout is loaded, so that the layout can already use the macro.
  refreshVideoMacro();

  NodeExt::load(kDirectory, kDescription);
  _mapNode = getChildByName("map");
  if (!_mapNode) {
    // The rest of the class uses _mapNode without checking it. An empty node of the screen's size
    // stands in for a missing picture, so flags, scrolling and fog still have a parent.
    eng::log("%s/%s: map: expected a child node \"map\" (the map picture)", kDirectory, kDescription);
    auto placeholder = eng::Node::create();
    placeholder->setName("map");
    placeholder->setContentSize(eng::Director::getInstance().getVisibleSize());
    addChild(placeholder);
    _mapNode = placeholder.get();
  }
  const float pictureHeight = _mapNode->getContentSize().height;
  // The picture is scaled to fill the screen's height: a picture 800 high on a screen 1000 high
  // gets 1.25. The width grows by the same factor, and what sticks out sideways is what the player
  // scrolls through.
  if (pictureHeight > 0)
    _mapNode->setScale(eng::Director::getInstance().getVisibleSize().height / pictureHeight);

  _locationsMenu = ScrollMenu::create();
  _locationsMenu->setName("locations");
  // The flags move with the picture; the menu itself must not scroll them a second time.
  _locationsMenu->setScrollEnabled(false);
  _mapNode->addChild(_locationsMenu, 1);
  _scroll = ScrollTouchInfo::create();
  if (!Config::shared().get<bool>("useHero", true))
    if (eng::Node* heroes = getNodeByPath(this, "menu/heroes"))
      heroes->setVisible(false);

  _useDialogs =
      getParamCollection().get<bool>("usedialog", false) && Config::shared().get<bool>("useDialogs", false);

  // The drag listener sits in front of the flags and lets their touches through: a drag that starts on a
  // flag still moves the map. The flag menu would swallow it from a listener behind it.
  auto dragArea = eng::Node::create();
  dragArea->setName("dragarea");
  addChild(dragArea, 5);
  _touchListener = eng::EventListenerTouchOneByOne::create();
  _touchListener->setSwallowTouches(false);
  _touchListener->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
    // The map takes no drag while another layer is on top of the scene's stack, and a second
    // finger is refused until the first one is lifted.
    SmartScene* scene = getSmartScene();
    const bool covered = scene && !scene->getStack().empty() && scene->getStack().back().get() != this;
    if (_touching || covered)
      return false;
    dragBegan(touch->getLocation());
    return true;
  };
  _touchListener->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { dragMoved(touch->getLocation()); };
  _touchListener->onTouchEnded = [this](eng::Touch*, eng::Event*) { dragEnded(); };
  _touchListener->onTouchCancelled = [this](eng::Touch*, eng::Event*) { dragEnded(); };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_touchListener, dragArea.get());

  // The back key leaves the map for the title, as the back button does; not the press that just closed a
  // window over the map, which reaches the map again once it is back on top.
  _keys = eng::EventListenerKeyboard::create();
  _keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
    SmartScene* scene = getSmartScene();
    const bool covered = scene && !scene->getStack().empty() && scene->getStack().back().get() != this;
    if (key == eng::KeyCode::Back && !covered &&
        eng::Director::getInstance().getTotalSteps() != _enteredAtStep)
      eng::Director::getInstance().popScene();
  };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_keys, this);

  // Must be known before activateLocations(), whose last step builds the fog.
  _fogEnabled = eng::FileUtils::getInstance().isFileExist(kFogFile);
  activateLocations();
  return true;
}

bool MapLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag != "locations" && tag != "locations_survival")
    return LayerExt::loadXmlEntity(tag, element);
  // Each child element becomes one location in file order, and that order is its index everywhere
  // else: in saved keys, prices and flag names. Reordering the file would therefore attach saved
  // progress to other places.
  auto& list = tag == "locations" ? _locations : _survivalLocations;
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_element)
      list.push_back(readLocation(child));
  return true;
}

// ---- progress on the map ------------------------------------------------------------------------

const MapLayer::Location* MapLayer::location(int index) const
{
  const int count = static_cast<int>(_locations.size());
  if (index >= 0 && index < count)
    return &_locations[index];
  const int survival = index - count;
  if (survival >= 0 && survival < static_cast<int>(_survivalLocations.size()))
    return &_survivalLocations[survival];
  return nullptr;
}

// Has no upper limit: an index past both lists also counts as survival, so callers that need the
// data must still check location() for null.
bool MapLayer::isSurvivalIndex(int index) const
{
  return index >= static_cast<int>(_locations.size());
}

// A location is locked only if it has a star price, the game uses star unlocking, and cb_unlock()
// has not yet saved its "level_unlocked" key. An unknown index counts as open.
bool MapLayer::isLocked(int index) const
{
  const Location* l = location(index);
  if (!l || l->stars <= 0 || !Config::shared().get<bool>("useStarsForUnlock", false))
    return false;
  return !UserData::shared().get<bool>("level_unlocked" + toStr(index), false);
}

bool MapLayer::tutorial(const std::string& event) const
{
  // True only when a dispatcher is set and it took the event; callers read false as "nobody
  // reacted" and go on with their own fallback.
  const auto& dispatcher = tutorialDispatcher();
  return dispatcher && dispatcher(event);
}

void MapLayer::activateLocations()
{
  // The function runs again after a victory or an unlock, so the old dots and flags go first.
  // _pathDots is the only record of which of the map's children are dots.
  for (auto& dot : _pathDots)
    dot->removeFromParent();
  _pathDots.clear();
  _locationsMenu->removeAllItems();

  auto& store = UserData::shared();
  const int passed = store.level_getCountPassed();
  // The key contains the number of passed levels, so every new count has its own "already shown"
  // mark, and the path to a newly opened location is animated once.
  const std::string pathKey = "map_level_" + toStr(passed) + "_pathshowed";
  const int seen = store.get<int>(pathKey, 0);
  // Four seconds matches buildCurve(), whose dots start between 2 and 4 seconds; the new flag can
  // then wait for its path. Without a path to animate, half a second is enough.
  macros::set("flag_delay_appearance", (seen != 0 || passed == 0) ? "0.5" : "4.0");
  // Passed levels plus the next one get a flag: with 2 passed these are locations 0, 1 and 2, and
  // only the path to 2 can be animated. The fuel macro is set before createFlag() because that
  // loads the flag's layout.
  for (int i = 0; i < static_cast<int>(_locations.size()) && i <= passed; ++i) {
    macros::set("fuel_for_level", toStr(LevelParams::shared().getFuel(i, false)));
    if (auto flag = createFlag(i))
      _locationsMenu->addItem(flag);
    buildCurve(i, seen == 0 && i == passed);
    if (_locations[i].stars > 0)
      tutorial("unlocked_location");
  }
  // Erased before the survival flags are built, so the delay is defined only while the campaign
  // flags load.
  macros::erase("flag_delay_appearance");
  store.write(pathKey, 1);
  // Survival flags are built whatever the progress; cb_showChoose() checks afterLevel when one is
  // tapped.
  for (int j = 0; j < static_cast<int>(_survivalLocations.size()); ++j)
    if (auto flag = createFlag(static_cast<int>(_locations.size()) + j))
      _locationsMenu->addItem(flag);
  updateFogOfWar();
}

eng::IntrusivePtr<mlMenuItem> MapLayer::createFlag(int index)
{
  const Location* l = location(index);
  if (!l)
    return nullptr;
  auto& store = UserData::shared();
  const int passed = store.level_getCountPassed();
  const int starRecord = store.get<int>("levelstars_" + toStr(index), 0);
  // Records 0 to 3 select "flag_0" to "flag_3"; 4 and more select "flag_hard".
  const std::string image = "flag_" + (starRecord < 4 ? toStr(starRecord) : std::string("hard"));
  const bool locked = isLocked(index);

  std::string file;
  eng::Vec2 position = l->pos;
  // The order of the tests matters: survival comes first, since its indexes lie past the campaign
  // and could never be compared with `passed` in a useful way. The lock picture and its own
  // position are for a campaign location not yet passed.
  if (isSurvivalIndex(index)) {
    file = "ini/map/flag_survival.xml";
  } else if (index < passed) {
    file = "ini/map/flag.xml";
  } else if (locked) {
    file = "ini/map/flag_locked.xml";
    position = l->posLock;
  } else {
    file = "ini/map/flag2.xml";
  }
  // Players see numbers from 1, counted separately per list: with 10 campaign locations, index 4
  // shows 5 and index 12 shows 3.
  const int number = isSurvivalIndex(index) ? index - static_cast<int>(_locations.size()) + 1 : index + 1;
  auto node = xmlLoader::load_node(
      file, {{"flag_position", pointToStr(position)}, {"flag_image", image}, {"flag_number", toStr(number)}});
  auto flag = eng::dynamic_pointer_cast<mlMenuItem>(node);
  if (!flag) {
    // A file that does not exist is passed over silently; only one that exists, or loaded as
    // something other than a menu item, is logged. The caller then leaves this flag out.
    if (node || eng::FileUtils::getInstance().isFileExist(file))
      eng::log("%s: expected a menu item (type mlMenuItem) for the flag of location %d", file.c_str(), index);
    return nullptr;
  }
  flag->setName("flag" + toStr(index));
  flag->setPosition(position);
  // A drag that starts on a flag moves the map with the flag under the finger; it is no tap.
  if (locked)
    flag->setCallback([this, index](eng::Ref*) {
      if (!_dragged)
        cb_gamelock(index);
    });
  else
    flag->setCallback([this, index](eng::Ref*) {
      if (!_dragged)
        cb_showChoose(index);
    });

  const int stars = store.level_getScoresByIndex(index);
  // The key holds index and stars, so a better result plays its appearance once more: after
  // "map_level_appearance3_2", reaching 3 stars looks up "map_level_appearance3_3". The flag at
  // the edge of progress is not recorded and replays its appearance at every rebuild.
  const std::string appearanceKey = "map_level_appearance" + toStr(index) + "_" + toStr(stars);
  if (store.get<int>(appearanceKey, 0) == 0) {
    flag->runEvent("star" + toStr(stars) + "_show");
    if (index != passed)
      store.write(appearanceKey, 1);
  } else {
    flag->runEvent("star" + toStr(stars));
  }
  return flag;
}

// Turns the curve from location index - 1 to index into a polyline, dense where it bends and
// sparse where it is straight. The control points are stored with the location the path starts
// from. Location 0 has no path leading to it and gives an empty list.
std::vector<eng::Vec2> MapLayer::samplePath(int index) const
{
  std::vector<eng::Vec2> points;
  if (index <= 0 || index >= static_cast<int>(_locations.size()))
    return points;
  const Location& from = _locations[index - 1];
  const eng::Vec2 a = from.pos, b = from.controlA, c = from.controlB, d = _locations[index].pos;
  // Bisects a gap while the curve still bends there; the depth cap only guards against odd data.
  std::function<void(float, const eng::Vec2&, float, const eng::Vec2&, int)> refine =
      [&](float t0, const eng::Vec2& p0, float t1, const eng::Vec2& p1, int depth) {
        const float tm = (t0 + t1) / 2;
        const eng::Vec2 pm = bezier(a, b, c, d, tm);
        // A gap is split only while its first half is at least 5 units long and the slopes of the
        // two halves differ by more than 0.2.
        if (depth < 16 && distance(p0, pm) >= 5.0f && std::fabs(slope(p0, pm) - slope(pm, p1)) > 0.2f) {
          refine(t0, p0, tm, pm, depth + 1);
          refine(tm, pm, t1, p1, depth + 1);
        } else {
          // Only the end of a gap is stored, since its start was stored by the gap before it; this
          // keeps joints from appearing twice.
          points.push_back(p1);
        }
      };
  // Starting from quarters matters for S-shaped paths: the middle of a symmetrical S lies on the
  // straight line between its ends, so a single test over the whole curve would see no bend.
  const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  points.push_back(a);
  for (int k = 0; k + 1 < 5; ++k)
    refine(ts[k], bezier(a, b, c, d, ts[k]), ts[k + 1], bezier(a, b, c, d, ts[k + 1]), 0);
  return points;
}

// Walks the polyline and sets a dot every `spacing` units of length, starting on its first point.
// The distance is carried across corners, so dots stay even however finely samplePath() cut the
// curve. An empty line or a spacing of 0 or less gives no dots.
std::vector<eng::Vec2> MapLayer::placeDots(const std::vector<eng::Vec2>& polyline, float spacing)
{
  std::vector<eng::Vec2> dots;
  if (polyline.empty() || spacing <= 0)
    return dots;
  dots.push_back(polyline.front());
  float carried = 0; // length walked since the last dot
  for (std::size_t k = 1; k < polyline.size(); ++k) {
    const eng::Vec2 p0 = polyline[k - 1], p1 = polyline[k];
    const float length = distance(p0, p1);
    // With spacing 10 and a first stretch of 25, dots fall at 10 and 20 and 5 is carried over, so
    // the next stretch gets its first dot at 5. The carry stays below the spacing, which keeps
    // `along` above 0; a stretch of length 0 thus never enters the loop and never divides by zero.
    float along = spacing - carried;
    while (along <= length) {
      const float t = along / length;
      dots.push_back({p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t});
      along += spacing;
    }
    carried = length - (along - spacing);
  }
  return dots;
}

void MapLayer::buildCurve(int index, bool animate)
{
  const int passed = UserData::shared().level_getCountPassed();
  if (index <= 0 || index > passed)
    return;
  const std::vector<eng::Vec2> dots = placeDots(samplePath(index), kDotSpacing);
  const std::size_t n = dots.size();
  for (std::size_t k = 0; k < n; ++k) {
    auto dot = eng::Sprite::create(kDotImage);
    // A missing dot picture still gives a sprite without a picture, so the code below needs no
    // null check.
    if (!dot)
      dot = eng::Sprite::create();
    dot->setPosition(dots[k]);
    _mapNode->addChild(dot);
    _pathDots.push_back(dot);
    if (animate) {
      dot->setScale(0);
      // Dots appear one after another over two seconds: of 40 dots the first starts at 2.0 s, the
      // one with k = 20 at 3.0 s and the last at 3.95 s.
      const float delay = 2.0f + 2.0f * static_cast<float>(k) / static_cast<float>(n);
      dot->runAction(eng::Sequence::createWith(eng::DelayTime::create(delay),
                                               eng::EaseBackOut::create(eng::ScaleTo::create(0.2f, 1.0f))));
    }
  }
}

void MapLayer::updateFogOfWar()
{
  if (!_fogEnabled)
    return;
  const int passed = UserData::shared().level_getCountPassed();
  const int n = std::min(passed + 1, static_cast<int>(_locations.size()));
  float fromX = 0;
  // The fog begins at the rightmost open location, not at the newest: for open locations at x =
  // 100, 400 and 250 it starts at 400. Taking the last one would cover a place already open.
  for (int i = 0; i < n; ++i)
    fromX = std::max(fromX, _locations[i].pos.x);
  // The unscaled width is right here, because the fog is a child of the picture and shares the
  // coordinates of the locations.
  const float toX = _mapNode->getContentSize().width;
  _mapNode->removeChildByName("fogOfWar");
  auto fog = xmlLoader::load_node(kFogFile, {{"from_x", toStr(fromX)}, {"to_x", toStr(toX)}});
  if (!fog)
    return;
  fog->setName("fogOfWar");
  _mapNode->addChild(fog);
}

// ---- windows ------------------------------------------------------------------------------------

void MapLayer::pushWindow(const eng::IntrusivePtr<eng::Layer>& window)
{
  // Windows go onto the scene's stack, whose top entry the drag, key and edge-scroll checks
  // compare with this layer. Without a SmartScene the window becomes a child high above the map.
  if (SmartScene* scene = getSmartScene())
    scene->pushLayer(window, true);
  else
    addChild(window, 1001);
}

void MapLayer::openScreen(const std::string& screen, const std::string& argument)
{
  if (!ScreenOpeners::shared().open(screen, argument))
    eng::log("MapLayer: the screen \"%s\" is not available", screen.c_str());
}

void MapLayer::cb_showChoose(int index)
{
  // The buttons of the windows opened from here carry no index; cb_game(), cb_unlock() and the
  // level leaderboard read this field instead.
  _selectedLevel = index;
  const int passed = UserData::shared().level_getCountPassed();
  const Location* l = location(index);
  // With afterLevel 5 and 3 levels passed, the player gets the explanation window instead of a
  // launch window. If its layout is no layer, nothing opens, and the level does not start either.
  if (l && isSurvivalIndex(index) && l->afterLevel > passed) {
    auto node =
        xmlLoader::load_node("ini/map/level_locked.xml", {{"levelindex", toStr(index + 1)},
                                                          {"unlock_after_level", toStr(l->afterLevel)}});
    if (auto window = eng::dynamic_pointer_cast<eng::Layer>(node)) {
      if (auto* ext = dynamic_cast<LayerExt*>(window.get()))
        ext->setDisapparanceOnBackButton();
      pushWindow(window);
    }
    return;
  }
  eng::IntrusivePtr<LayerExt> window;
  const int version = Config::shared().get<int>("launchversion", 1);
  const bool survival = isSurvivalIndex(index);
  auto start = [this](GameMode mode) { cb_game(mode); };
  // The first launch window knows no survival mode: a survival flag starts its run without it.
  if (version == 1 && !survival)
    window = LaunchLevelLayer::create(index, start);
  else if (version == 2)
    window = LaunchLevelLayer2::create(index, survival, start);
  // No launch window fits this version and flag, or it could not be created: the battle starts
  // directly in the flag's own mode.
  if (!window) {
    cb_game(survival ? GameMode::survival : GameMode::normal);
    return;
  }
  window->setName(kChooseName);
  pushWindow(window);
  tutorial("map_onchoose");
}

void MapLayer::cb_gamelock(int index)
{
  _selectedLevel = index;
  const Location* l = location(index);
  if (!l)
    return;
  auto node = xmlLoader::load_node("ini/map/unlock.xml",
                                   {{"unlock_image", l->unlockFrame}, {"unlock_text", l->unlockText}});
  auto window = eng::dynamic_pointer_cast<LayerExt>(node);
  if (!window) {
    eng::log("ini/map/unlock.xml: expected a layer with the node extension (type LayerExt)");
    return;
  }
  window->setName("unlock");
  // Taps outside the window land on an invisible catcher instead of the map below.
  auto catcher = eng::MenuItemImage::create("images/square.png", "images/square.png");
  if (catcher) {
    catcher->setCascadeOpacityEnabled(true);
    catcher->setOpacity(0);
    catcher->setScale(9999);
    auto menu = eng::Menu::create();
    menu->addChild(catcher);
    window->addChild(menu, -9999);
  }
  const int needed = l->stars;
  const int have = ScoreCounter::shared().getMoney(Counter::stars);
  if (auto* frame = dynamic_cast<eng::Sprite*>(getNodeByPath(window.get(), "progress_frame"))) {
    eng::Rect rect = frame->getTextureRect();
    // The bar is cut, not squeezed: with 6 of 8 stars the visible part is 0.75 of its width. More
    // stars than needed stop at 1, and a price of 0 shows a full bar without a division.
    const float ratio =
        needed > 0 ? std::min(static_cast<float>(have) / static_cast<float>(needed), 1.0f) : 1.0f;
    rect.size.width *= ratio;
    frame->setTextureRect(rect);
  }
  if (auto* text = dynamic_cast<eng::Label*>(getNodeByPath(window.get(), "progress_text")))
    text->setString(toStr(have) + "/" + toStr(needed));
  // Both the active and the grey button get the price, since which of them is visible is decided
  // just below.
  for (const char* path : {"menu/unlock/normal/text", "menu/unlock_gray/normal/text"})
    if (auto* text = dynamic_cast<eng::Label*>(getNodeByPath(window.get(), path)))
      text->setString(toStr(needed));
  if (have < needed) {
    if (eng::Node* unlock = getNodeByPath(window.get(), "menu/unlock"))
      unlock->setVisible(false);
    if (eng::Node* gray = getNodeByPath(window.get(), "menu/unlock_gray"))
      gray->setVisible(true);
  }
  window->runEvent("onenter");
  // Set after the "onenter" event and before the window is pushed, so that the back button can
  // close it as soon as it is on top.
  window->setDisapparanceOnBackButton();
  pushWindow(window);
}

// Unlocks the location chosen last. The checks run before anything is written, and the flags are
// rebuilt only after the unlock is saved, because createFlag() asks isLocked() again for each of
// them.
void MapLayer::cb_unlock()
{
  const Location* l = location(_selectedLevel);
  if (!l)
    return;
  // A second tap while the window closes finds the location open already and pays nothing.
  if (!isLocked(_selectedLevel))
    return;
  // The window's grey button stands for "cannot afford"; a stray call must not make the stars negative.
  if (ScoreCounter::shared().getMoney(Counter::stars) < l->stars) {
    eng::log("MapLayer: location %d needs %d stars; not enough to unlock", _selectedLevel, l->stars);
    return;
  }
  UserData::shared().write("level_unlocked" + toStr(_selectedLevel), true);
  ScoreCounter::shared().subMoney(Counter::stars, l->stars, true, "map:unlock");
  activateLocations();
  if (eng::Scene* scene = getScene()) {
    // A window that has an "onexit" event closes itself with it; one without the event is removed
    // at once.
    if (auto* window = toNodeExt(scene->getChildByName("unlock")); window && !window->runEvent("onexit"))
      window->as_node_pointer()->removeFromParent();
    if (auto* choose = toNodeExt(scene->getChildByName(kChooseName)))
      choose->runEvent("onexit");
  }
}

// Finds the launch window by the name cb_showChoose() gave it. It lets the window play its
// "onexit" event, and removes it directly if it has none or is no extended node.
void MapLayer::closeChooseWindow()
{
  eng::Scene* scene = getScene();
  eng::Node* window = scene ? scene->getChildByName(kChooseName) : nullptr;
  if (!window)
    return;
  NodeExt* ext = toNodeExt(window);
  if (!ext || !ext->runEvent("onexit"))
    window->removeFromParent();
}

// Every start of a battle from the map comes through here. It corrects the mode, checks the
// balance and then either offers a purchase or starts the level. This method only compares the
// price with the balance; it subtracts nothing itself.
void MapLayer::cb_game(GameMode mode)
{
  // A survival flag is never a campaign battle, whatever button started it.
  if (isSurvivalIndex(_selectedLevel))
    mode = GameMode::survival;
  else if (mode == GameMode::survival)
    mode = GameMode::normal;
  eng::Scene* scene = getScene();
  eng::Node* choose = scene ? scene->getChildByName(kChooseName) : nullptr;
  // Flags stay off while a launch window is being dealt with; each way out below must enable them
  // again.
  if (choose)
    _locationsMenu->setEnabled(false);
  const bool hard = mode == GameMode::hard;
  const int fuelPrice = LevelParams::shared().getFuel(_selectedLevel, hard);
  // A level that costs no fuel is paid in gold when it starts: the gold is checked here as well.
  const bool inGold = fuelPrice == 0;
  const int counter = inGold ? Counter::gold : Counter::fuel;
  const int price = inGold ? LevelParams::shared().getGold(_selectedLevel, hard) : fuelPrice;
  if (ScoreCounter::shared().getMoney(counter) < price) {
    const char* dialog = inGold ? "ini/dialogs/shop_gold.xml" : "ini/dialogs/nofuel.xml";
    const int tab = inGold ? 1 : 2;
    // If the dialog opens, the launch window stays beneath it and the player can try again after
    // buying. Otherwise the tutorial may react, then the shop is opened, and the launch window
    // closes.
    if (_useDialogs && DialogLayer::showForShop(dialog, 1, tab)) {
      _locationsMenu->setEnabled(true);
    } else {
      if (!tutorial("map_haventfuel"))
        openScreen("shop", inGold ? "1,1" : "1,2");
      _locationsMenu->setEnabled(true);
      closeChooseWindow();
    }
    return;
  }
  tutorial("map_rungame");
  runLevel(_selectedLevel, mode);
  // Removed directly, without its closing animation, since the loading scene already takes over.
  // The pointer was fetched before the launch and is used only if a window was there.
  if (choose)
    choose->removeFromParent();
  _locationsMenu->setEnabled(true);
}

void MapLayer::runLevel(int index, GameMode mode)
{
  // The limit covers both lists, as survival indexes follow the campaign ones. A loading scene
  // that could not be created leaves the player on the map.
  if (index < 0 || index >= static_cast<int>(_locations.size() + _survivalLocations.size()))
    return;
  if (auto loading = LoadLevelScene::create(index, mode))
    eng::Director::getInstance().pushScene(loading);
}

// ---- entering and after a battle ----------------------------------------------------------------

void MapLayer::refreshVideoMacro()
{
  // Macros hold text, so the state is a snapshot; it is taken again at each entry, and layouts
  // loaded afterwards see the newer value.
  macros::set("adsvideo_availabled", toStr(AdsPlugin::shared().isVideoAvailabled()));
}

void MapLayer::onEnter()
{
  LayerExt::onEnter();
  // Remembers the step of this entry, so the key listener can tell a back press that closed a
  // window in this same step from a new one.
  _enteredAtStep = eng::Director::getInstance().getTotalSteps();
  scheduleUpdate();
  // Every entry, also the one after a launch window or any other window closed, brings the flags back.
  _locationsMenu->setEnabled(true);
  MouseHoverScroll::shared().enable();
  refreshVideoMacro();
  // A window over the map closing is no new visit: the music goes on, no tutorial greeting, no daily gift.
  const bool backFromWindow = _exitedForWindow;
  _exitedForWindow = false;
  if (backFromWindow)
    return;
  AudioEngine::shared().playMusic(kMusicMap, true);
  // 1 stands for a defeat and 2 for a victory, as afterBattle() treats them; 0 means no battle has
  // ended since the last visit.
  const int result = UserData::shared().get<int>("lastgameresult", 0);
  if (result == 2)
    activateLocations();
  // The greeting is queued before the after-battle action. Both run as actions and not inside
  // onEnter(), when the layer is still being entered.
  runAction(eng::CallFunc::create([this] { tutorial("map_onenter"); }));
  if (result == 1 || result == 2)
    runAction(eng::CallFunc::create([this, result] { afterBattle(result); }));
  else if (UserData::shared().get<int>("level_passed", 0) > 1)
    showDailyReward();
}

void MapLayer::onExit()
{
  SmartScene* scene = getSmartScene();
  // If another layer is on top of the stack, the map is leaving only because of that window. When
  // a whole scene such as the battle replaces it, the map itself is still on top, and the next
  // entry counts as a real visit.
  _exitedForWindow = scene && !scene->getStack().empty() && scene->getStack().back().get() != this;
  unscheduleUpdate();
  MouseHoverScroll::shared().disable();
  LayerExt::onExit();
}

// Offers at most a few follow-ups to a battle and falls back to the daily gift when no tutorial
// took one. The result is cleared at the end, or the next visit would repeat these steps.
void MapLayer::afterBattle(int result)
{
  auto& store = UserData::shared();
  bool taken = false;
  if (result == 1) {
    int loseCounter = store.get<int>("lose_counter", 0) + 1;
    taken = tutorial("map_afterlose");
    // The event name carries the count of defeats in a row, such as "map_losenumber3" for the
    // third. A tutorial that takes it starts the count anew; otherwise the count grows until one
    // does or a battle is won.
    if (loseCounter > 0 && tutorial("map_losenumber" + toStr(loseCounter))) {
      taken = true;
      loseCounter = 0;
    }
    store.write("lose_counter", loseCounter);
  } else if (result == 2) {
    // Defeats in a row: a victory ends the row.
    store.write("lose_counter", 0);
    std::vector<std::string> towers;
    mlTowersInfo::shared().fetch(towers);
    bool offered = false;
    if (!towers.empty()) {
      // Looks at the first tower only: with upgrade level 1, the next is 2, and the laboratory is
      // suggested if the gold covers it. At level 2 the next would be 3, which is past the limit
      // tested here.
      const int next = store.tower_upgradeLevel(towers.front()) + 1;
      const int cost = mlTowersInfo::shared().getCostLab(towers.front(), next);
      if (ScoreCounter::shared().getMoney(Counter::gold) >= cost && next <= 2)
        offered = tutorial("map_afterwin");
    }
    // The hero room is tried only when the laboratory was not offered, so one victory leads to one
    // of the two at most.
    taken = offered || tutorial("map_showheroroom");
  }
  store.write("lastgameresult", 0);
  if (!taken)
    showDailyReward();
}

void MapLayer::showDailyReward()
{
  if (!Config::shared().get<bool>("useDailyReward", false) || gDailyRewardOpened != 0)
    return;
  // Whether today's gift is collected is the daily-reward window's own knowledge: it refuses to open then.
  if (!ScreenOpeners::shared().has("dailyrewardinstant"))
    return;
  // Counted before the delay, so a second call during the wait does not schedule a second window.
  ++gDailyRewardOpened;
  runAction(eng::Sequence::createWith(eng::DelayTime::create(0.25f),
                                      eng::CallFunc::create([this] { openScreen("dailyrewardinstant"); })));
}

// ---- scrolling ----------------------------------------------------------------------------------

eng::Vec2 MapLayer::clampMapPosition(const eng::Vec2& position) const
{
  const eng::Size visible = eng::Director::getInstance().getVisibleSize();
  const eng::Size picture = _mapNode->getContentSize();
  const float minX = std::min(0.0f, visible.width - picture.width * _mapNode->getScaleX());
  const float minY = std::min(0.0f, visible.height - picture.height * _mapNode->getScaleY());
  return {std::clamp(position.x, minX, 0.0f), std::clamp(position.y, minY, 0.0f)};
}

void MapLayer::dragBegan(const eng::Vec2& location)
{
  _scroll->begin(_mapNode, location, 0);
  _previousDrag = location;
  _touching = true;
  // Reset when a finger goes down and not when it is lifted: the flag's callback runs at the end
  // of the same touch and still has to see whether the map was dragged.
  _dragged = false;
}

void MapLayer::dragMoved(const eng::Vec2& location)
{
  if (!_touching)
    return;
  // The shift is measured from where the finger went down and added to where the map was then. The
  // clamped part of a drag thus never adds up, and the map stays under the finger when it comes
  // back.
  const eng::Vec2 shift = location - _scroll->touchLocation;
  // Small trembling below the threshold still counts as a tap on a flag, though the map already
  // follows it.
  if (std::hypot(shift.x, shift.y) > ScrollMenu::kScrollThreshold)
    _dragged = true;
  _mapNode->setPosition(clampMapPosition(_scroll->nodePosition + shift));
  // The fling follows the last step of the finger, not the whole way since it went down.
  _lastDrag = location - _previousDrag;
  _previousDrag = location;
}

void MapLayer::dragEnded()
{
  _touching = false;
  _scroll->end();
  // Only a fifth of the finger's speed goes into the glide, and update() takes over from here.
  _velocity = _velocity * 0.2f;
}

void MapLayer::update(float dt)
{
  if (_touching) {
    // Smooths the finger's speed over frames: from rest, a step of 8 gives 6, and a following
    // frame without movement gives 1.5. Clearing _lastDrag is what makes a finger held still lose
    // its speed, so lifting it then causes no fling.
    _velocity = _lastDrag * 0.75f + _velocity * 0.25f;
    _lastDrag = {};
    return;
  }
  // After release the speed drops by 5 percent per frame: a release speed of 2 moves the map 1.9,
  // then 1.805, and about 38 units altogether. Below 0.01 the map is left alone.
  _velocity = _velocity * 0.95f;
  if (std::hypot(_velocity.x, _velocity.y) > 0.01f)
    _mapNode->setPosition(clampMapPosition(_mapNode->getPosition() + _velocity));
  edgeScroll(dt);
}

void MapLayer::edgeScroll(float dt)
{
  // In a window the pointer resting near an edge moves the map; never under a window over the map.
  SmartScene* scene = getSmartScene();
  if (scene && !scene->getStack().empty() && scene->getStack().back().get() != this)
    return;
  MouseHoverScroll& hover = MouseHoverScroll::shared();
  const eng::Vec2 direction = hover.getDirection();
  if (direction.x == 0 && direction.y == 0)
    return;
  // Multiplied by the frame time, so this movement has the same speed at any frame rate; the clamp
  // stops it at the picture's edge.
  _mapNode->setPosition(clampMapPosition(_mapNode->getPosition() + direction * (hover.getVelocity() * dt)));
}

// ---- callbacks ----------------------------------------------------------------------------------

MenuCallback MapLayer::get_callback_by_description(const std::string& name)
{
  auto screen = [this](const std::string& screenName, const std::string& tutorialEvent,
                       const std::string& argument = std::string()) -> MenuCallback {
    // The strings are captured by value because the callback outlives this call. The tutorial
    // hears of the tap before the screen opens.
    return [this, screenName, tutorialEvent, argument](eng::Ref*) {
      if (!tutorialEvent.empty())
        tutorial(tutorialEvent);
      openScreen(screenName, argument);
    };
  };
  if (name == "back")
    return [](eng::Ref*) { eng::Director::getInstance().popScene(); };
  if (name == "laboratory")
    return screen(Config::shared().get<int>("labversion", 1) > 1 ? "laboratory2" : "laboratory",
                  "map_openlab");
  if (name == "laboratory2")
    return screen("laboratory2", "map_openlab");
  if (name == "itemshop")
    return screen("itemshop", "map_openitemshop");
  if (name == "shop")
    return screen("shop", "map_openshop", "1,1");
  if (name == "heroes")
    return screen("heroes", "map_openheroes");
  if (name == "heroes2")
    return screen("heroes2", "map_openheroes");
  if (name == "pushgame_normalmode")
    return [this](eng::Ref*) { cb_game(GameMode::normal); };
  if (name == "pushgame_hardmode")
    return [this](eng::Ref*) { cb_game(GameMode::hard); };
  if (name == "pushgame_survivalmode")
    return [this](eng::Ref*) { cb_game(GameMode::survival); };
  if (name == "unlock")
    return [this](eng::Ref*) { cb_unlock(); };
  if (name == "leaderboard")
    return screen("leaderboard", "");
  if (name == "leaderboard_level")
    return [this](eng::Ref*) { openScreen("leaderboard", toStr(_selectedLevel)); };
  if (name == "roulete" || name == "daily_reward" || name == "slotmachine" || name == "survival" ||
      name == "settings")
    return screen(name, "");
  // The whole name, prefix included, is passed as the argument here, while "video:" is cut off
  // below: "video:gold" opens the screen "video" with "gold".
  if (name.rfind("shop:", 0) == 0)
    return screen("shop", "", name);
  if (name.rfind("video:", 0) == 0)
    return screen("video", "", name.substr(6));
  return LayerExt::get_callback_by_description(name);
}
