// @file SlotMachineLayer: the machine read from its description, stakes, the spin of the reels and the pay.
#include "campaign/rewards/SlotMachineLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/ClippingNode.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/NodeHelpers.h"
#include "framework/AudioEngine.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Indices count from zero, so with the built-in three reels the description has to provide reel_0,
// reel_1 and reel_2 under slotmachine/clip.
std::string reelPath(int index)
{
  return "slotmachine/clip/reel_" + std::to_string(index);
}

void openGoldShop()
{
  if (!ScreenOpeners::shared().open("shop", "1,1"))
    eng::log("slotmachine: the shop is not available");
}

} // namespace

// Needs a SmartScene to be running. With another kind of scene, or none, the cast gives null and
// nothing is created. A layer whose init fails is not pushed either.
bool SlotMachineLayer::open(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto layer = create();
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

eng::IntrusivePtr<SlotMachineLayer> SlotMachineLayer::create()
{
  auto layer = eng::make<SlotMachineLayer>();
  if (!layer->init())
    return nullptr;
  return layer;
}

bool SlotMachineLayer::init()
{
  if (!LayerExt::init())
    return false;
  if (!eng::FileUtils::getInstance().isFileExist(kDescription)) {
    eng::log("%s: missing; the slot machine is not shown", kDescription);
    return false;
  }
  setName("slotmachine");
  // The load comes before buildMachine, which sizes its vectors from _reelCount and looks the reel
  // nodes up by path. The reward label is found by path too, and stays null if the description has
  // none.
  NodeExt::load(kDescription);
  setDisapparanceOnBackButton();
  buildMachine();
  _rewardLabel = dynamic_cast<eng::Label*>(getNodeByPath(this, "reward/value"));
  runEvent("show");
  return true;
}

bool SlotMachineLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag != "slotmachine")
    return LayerExt::loadXmlEntity(tag, element);
  // An attribute the description leaves out keeps the built-in value; one that would stop the machine
  // (no reels, no symbols, no speed) is refused.
  auto readInt = [&element](const char* name, int& field, int low, int high) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a)
      return;
    const int value = a.as_int(field);
    if (value < low || value > high) {
      log_once("%s: slotmachine@%s: expected %d to %d, got %d; %d is kept", kDescription, name, low, high,
               value, field);
      return;
    }
    field = value;
  };
  auto readFloat = [&element](const char* name, float& field) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a)
      return;
    const float value = a.as_float(field);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with 0 and negative numbers.
    if (!(value > 0) || !std::isfinite(value)) {
      log_once("%s: slotmachine@%s: expected a number above 0, got \"%s\"; %g is kept", kDescription, name,
               a.as_string(), static_cast<double>(field));
      return;
    }
    field = value;
  };
  const float heightBefore = _sectionHeight;
  const int countBefore = _sectionCount;
  readInt("reel_count", _reelCount, 1, kMaxReels);
  readFloat("section_height", _sectionHeight);
  readInt("section_count", _sectionCount, 1, 1000);
  readFloat("velocity", _velocity);
  readInt("seven_id", _sevenId, -1000000, 1000000);
  // The length is derived, so it has to follow its two factors. For example, 100 high and 5
  // sections give 500 in place of the built-in 360.
  if (_sectionHeight != heightBefore || _sectionCount != countBefore)
    _reelLength = _sectionHeight * static_cast<float>(_sectionCount);
  // A missing combinations element yields an empty range. A value listed twice keeps the later
  // multiplier, and one without a multiplier counts as 0.
  for (pugi::xml_node c : element.child("combinations").children()) {
    if (c.type() != pugi::node_element)
      continue;
    _combinations[c.attribute("value").as_string()] = c.attribute("multiplier").as_int(0);
  }
  return true;
}

// Every reel starts on symbol 1, whose rest offset is 0. The three vectors must have one entry per
// reel before buildReel runs, because it indexes them.
void SlotMachineLayer::buildMachine()
{
  _symbols.assign(static_cast<std::size_t>(_reelCount), 1);
  _travel.assign(static_cast<std::size_t>(_reelCount), 0);
  _drivers.assign(static_cast<std::size_t>(_reelCount), nullptr);
  for (int i = 0; i < _reelCount; ++i)
    buildReel(i);
}

void SlotMachineLayer::buildReel(int index)
{
  eng::Node* reel = getNodeByPath(this, reelPath(index));
  // The reel's entry in _drivers stays null here, which is why the other methods test the driver
  // before using it. The reel still takes part in the draw and in the pay.
  if (!reel) {
    eng::log("%s: %s: expected the reel's node", kDescription, reelPath(index).c_str());
    return;
  }
  // A reel given a size in its description shows only that window of its strips.
  eng::Node* holder = reel;
  const eng::Size size = reel->getContentSize();
  if (size.width > 0 && size.height > 0) {
    // The rectangle is centred on the reel's origin: a size of 100 by 120 clips from (-50, -60).
    // placeStrips finds the strips through the name "window", or directly under the reel when
    // there is none.
    auto window =
        eng::ClippingNode::create(eng::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
    window->setName("window");
    reel->addChild(window);
    holder = window.get();
  }
  for (const char* name : {"0", "1"}) {
    auto strip = eng::Node::create();
    strip->setName(name);
    if (auto symbols = xmlLoader::load_node(kReelFile))
      strip->addChild(symbols);
    holder->addChild(strip);
  }
  // The driver draws nothing. It only carries a position for the spin action to animate, so its
  // offset can run far past the reel's length while the strips are wrapped separately. The reel
  // owns it, and _drivers holds a plain pointer.
  auto driver = eng::Node::create();
  driver->setName("driver");
  driver->setVisible(false);
  reel->addChild(driver);
  _drivers[static_cast<std::size_t>(index)] = driver.get();
  driver->setPosition({0, restOffset(_symbols[static_cast<std::size_t>(index)])});
  placeStrips(index, driver->getPosition().y);
}

float SlotMachineLayer::restOffset(int symbol) const
{
  // Symbol 1 shows at the start, and each section the strips move down brings the next symbol up.
  const int shift = ((symbol - 1) % _sectionCount + _sectionCount) % _sectionCount;
  return -static_cast<float>(shift) * _sectionHeight;
}

void SlotMachineLayer::placeStrips(int reel, float offset)
{
  eng::Node* node = getNodeByPath(this, reelPath(reel));
  if (!node)
    return;
  if (eng::Node* window = node->getChildByName("window"))
    node = window;
  // Wrapped into (-length, 0]: however far a frame moved, the two strips always cover the window.
  float y = std::fmod(offset, _reelLength);
  if (y > 0)
    y -= _reelLength;
  if (eng::Node* first = node->getChildByName("0"))
    first->setPosition({first->getPosition().x, y});
  if (eng::Node* second = node->getChildByName("1"))
    second->setPosition({second->getPosition().x, y + _reelLength});
}

// Extra entries are ignored, and reels beyond the end of a shorter list keep their symbols.
void SlotMachineLayer::setSymbols(const std::vector<int>& symbols)
{
  for (std::size_t i = 0; i < _symbols.size() && i < symbols.size(); ++i) {
    _symbols[i] = symbols[i];
    if (_drivers[i])
      _drivers[i]->setPosition({0, restOffset(symbols[i])});
    placeStrips(static_cast<int>(i), restOffset(symbols[i]));
  }
}

// Takes the symbols by value because it sorts them. Sorting puts equal symbols side by side, so
// comparing neighbours is enough: 2, 0, 2 becomes 0, 2, 2 and is caught by the last pair test. A
// combination absent from the table pays 0.
int SlotMachineLayer::multiplierOf(std::vector<int> symbols, int sevenId,
                                   const std::map<std::string, int>& combinations)
{
  std::sort(symbols.begin(), symbols.end());
  if (symbols.size() > 3)
    symbols.resize(3);
  auto get = [&combinations](const char* name) {
    const auto it = combinations.find(name);
    return it != combinations.end() ? it->second : 0;
  };
  if (symbols.size() == 3 && symbols[0] == symbols[1] && symbols[1] == symbols[2])
    return get(symbols[0] == sevenId ? "777" : "xxx");
  if (symbols.size() >= 2 && symbols[0] == symbols[1])
    return get(symbols[0] == sevenId ? "77x" : "xx");
  if (symbols.size() == 3 && symbols[1] == symbols[2])
    return get(symbols[1] == sevenId ? "77x" : "xx");
  return 0;
}

// Only checks that the gold is there; spin is what takes it. A later choice replaces an earlier
// one.
void SlotMachineLayer::setStake(int stake)
{
  if (_spinning || stake <= 0)
    return;
  if (ScoreCounter::shared().getMoney(Counter::gold) < stake) {
    openGoldShop();
    return;
  }
  _stakeChosen = true;
  _stake = stake;
  runEvent("unpressbuttons");
  runEvent("onstake" + std::to_string(stake));
}

void SlotMachineLayer::generateCombination()
{
  _travel.clear();
  // Each travel is a number of sections, from 20 up to 38 + _sectionCount, so 20 to 41 with 3
  // sections. This draw alone decides the result, and the animation merely shows it.
  for (int i = 0; i < _reelCount; ++i)
    _travel.push_back(std::rand() % 20 + std::rand() % _sectionCount + 20);
  // Ascending order makes the reels stop from first to last, and lets spin treat the last reel's
  // duration as the longest.
  std::sort(_travel.begin(), _travel.end());
}

// Settles the outcome at once, then animates towards it: each driver runs its own action, update
// copies the drivers to the strips, and a delayed call to stop fixes the symbols and pays. A spin
// uses up the choice of stake, so the next one needs setStake again.
bool SlotMachineLayer::spin()
{
  if (!_stakeChosen || _spinning)
    return false;
  // The gold may have gone since the stake was chosen (the shop is a tap away).
  if (ScoreCounter::shared().getMoney(Counter::gold) < _stake) {
    _stakeChosen = false;
    runEvent("unpressbuttons");
    openGoldShop();
    return false;
  }
  if (_rewardLabel)
    _rewardLabel->setString("");
  ScoreCounter::shared().subMoney(Counter::gold, _stake, true, "slotmachine");
  _spinning = true;
  _stakeChosen = false;
  runEvent("unpressbuttons");
  scheduleUpdate();
  generateCombination();

  float lastDuration = 0;
  for (int i = 0; i < _reelCount; ++i) {
    // With the built-in sizes, a travel of 25 is 25 * 360 / 3 = 3000 units, which at a velocity of
    // 500 takes 6 seconds. A travel of 20 is 2400 units, and 4.8 is cut to 4.
    const float dy = static_cast<float>(_travel[static_cast<std::size_t>(i)]) * _reelLength /
                     static_cast<float>(_sectionCount);
    // Whole seconds as the machine always had them, but never 0: a reel must be seen to turn.
    const float duration = std::max(1.0f, std::fabs(std::trunc(dy / _velocity)));
    eng::IntrusivePtr<eng::FiniteTimeAction> action;
    if (eng::FileUtils::getInstance().isFileExist(kSpinAction)) {
      // The macros are shared, so the previous values of duration and dy are kept here and put
      // back after the load, or erased if there were none.
      const macros::Map before = macros::all();
      macros::set("duration", toStr(duration));
      macros::set("dy", toStr(-dy));
      action =
          eng::dynamic_pointer_cast<eng::FiniteTimeAction>(xmlLoader::load_action_from_file(kSpinAction));
      for (const char* name : {"duration", "dy"}) {
        const auto it = before.find(name);
        if (it != before.end())
          macros::set(name, it->second);
        else
          macros::erase(name);
      }
    }
    // The delay before stop is computed from duration, so an action of another length would not
    // end together with it. The plain MoveBy covers the same distance in the expected time.
    if (!action || std::fabs(action->getDuration() - duration) > 0.001f) {
      log_once("%s: expected a timed action of ##duration## seconds; the reels move by themselves",
               kSpinAction);
      action = eng::MoveBy::create(duration, {0, -dy});
    }
    if (eng::Node* driver = _drivers[static_cast<std::size_t>(i)]) {
      driver->stopAllActions();
      // Starting from the rest offset keeps the driver in step with the symbol shown, since the
      // travel is counted from there.
      driver->setPosition({0, restOffset(_symbols[static_cast<std::size_t>(i)])});
      driver->runAction(action);
    }
    lastDuration = duration;
  }
  // By now lastDuration belongs to the reel with the longest travel, so stop comes when the
  // slowest reel is due to finish.
  runAction(eng::Sequence::createWith(eng::DelayTime::create(lastDuration), eng::CallFunc::create([this] {
                                        AudioEngine::shared().playEffect(kSoundTada);
                                        stop();
                                      })));
  // Roughly one tick for every two sections of the last reel, spread evenly over its spin. A
  // travel of 41 from symbol 1 gives 20 ticks, and over 9 seconds that is one every 0.45. The
  // check below also keeps the division from meeting 0.
  const int m = (_travel.back() - _symbols.back()) / 2;
  if (m > 0) {
    auto tick = eng::Sequence::createWith(
        eng::DelayTime::create(lastDuration / static_cast<float>(m)),
        eng::CallFunc::create([] { AudioEngine::shared().playEffect(kSoundGameWaveIcon); }));
    runAction(eng::Repeat::create(tick, static_cast<unsigned>(m)));
  }
  runEvent("onspin");
  return true;
}

void SlotMachineLayer::update(float)
{
  if (!_spinning)
    return;
  for (int i = 0; i < _reelCount; ++i)
    if (eng::Node* driver = _drivers[static_cast<std::size_t>(i)])
      placeStrips(i, driver->getPosition().y);
}

void SlotMachineLayer::stop()
{
  if (!_spinning)
    return;
  for (int i = 0; i < _reelCount; ++i) {
    auto& symbol = _symbols[static_cast<std::size_t>(i)];
    // Matches where the driver ends: from symbol 1, a travel of 25 gives 26 % 3 = 2, whose offset
    // is -120, and -3000 wrapped by 360 is -120 as well.
    symbol = (symbol + _travel[static_cast<std::size_t>(i)]) % _sectionCount;
    // The easing may end a hair off a section: the reels rest exactly on their symbols.
    if (eng::Node* driver = _drivers[static_cast<std::size_t>(i)]) {
      driver->stopAllActions();
      driver->setPosition({0, restOffset(symbol)});
    }
    placeStrips(i, restOffset(symbol));
  }
  // Has to follow the loop, because the pay is worked out from the symbols just stored.
  payResult();
  unscheduleUpdate();
  _spinning = false;
  runEvent("onstop");
}

void SlotMachineLayer::payResult()
{
  // Only a finished spin pays, and the stake it took is the one multiplied.
  _lastWin = multiplierOf(_symbols, _sevenId, _combinations) * _stake;
  if (_rewardLabel)
    _rewardLabel->setString(std::to_string(_lastWin));
  if (_lastWin > 0)
    ScoreCounter::shared().addMoney(Counter::gold, _lastWin, true);
  _stake = 0;
}

MenuCallback SlotMachineLayer::get_callback_by_description(const std::string& name)
{
  if (name == "spin")
    return [this](eng::Ref*) { spin(); };
  // A win is paid when the reels stop; "get" has nothing left to pay.
  if (name == "get")
    return [](eng::Ref*) {};
  if (name == "close")
    return [this](eng::Ref*) { disappearance(); };
  // The amount is part of the name, so "stake50" chooses 50. A bare "stake" is too short and goes
  // to the base class.
  if (name.size() > 5 && name.compare(0, 5, "stake") == 0) {
    const int stake = strTo<int>(name.substr(5));
    return [this, stake](eng::Ref*) { setStake(stake); };
  }
  return LayerExt::get_callback_by_description(name);
}

void SlotMachineLayer::disappearance()
{
  // Closing is refused during a spin, because the stake is already taken and the call to stop that
  // pays it runs as an action on this layer.
  if (_spinning)
    return;
  // When the "hide" event is handled, leaving is left to it; otherwise the layer removes itself,
  // by an action if running and directly if not.
  if (runEvent("hide"))
    return;
  if (isRunning())
    runAction(eng::RemoveSelf::create(true));
  else if (getParent())
    removeFromParent();
}
