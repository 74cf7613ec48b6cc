// @file RouleteLayer: the wheel built from its description, the weighted draw, the spin with its ticks,
// the congratulation and the activator node.
#include "campaign/rewards/RouleteLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "platform/AdsPlugin.h"
#include "progress/ScoreCounter.h"
#include "scene/DialogLayer.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// Turns a wheel of awards for tickets and hands over the award drawn. Loading the description
// fills the sectors, after which buildWheel() places their icons; spin() draws a sector, takes the
// tickets and turns the wheel to it. stop() then shows a congratulation, whose button leads to
// getAward(), where the award is paid and the progress saved. _spinning covers the turning wheel
// and _pending the time from the draw to the payment, and together they keep a second spin out. A
// separate node watches the ticket count and opens the wheel when it enters the stage.
constexpr int kSpinTag = 0x5e17;

SmartScene* runningSmartScene()
{
  return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
}

/// A layer of its own (congratulation, "not enough") loaded with the roulette answering its buttons.
eng::IntrusivePtr<LayerExt> loadOwnLayer(NodeExt* owner, const std::string& file, const macros::Map& values)
{
  xmlLoader::DirectoryGuard guard(owner);
  auto layer = eng::dynamic_pointer_cast<LayerExt>(xmlLoader::load_node(file, values));
  if (!layer)
    eng::log("%s: expected a layer with the node extension (type \"layerext\")", file.c_str());
  return layer;
}

void closeLayer(const eng::IntrusivePtr<LayerExt>& layer)
{
  if (!layer)
    return;
  // A layer with an "onexit" event is left to that event to take it away; direct removal is for
  // layers without one.
  if (layer->runEvent("onexit"))
    return;
  layer->removeFromParent();
}

} // namespace

bool RouleteLayer::open(const std::string&)
{
  SmartScene* scene = runningSmartScene();
  if (!scene)
    return false;
  auto layer = create();
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

eng::IntrusivePtr<RouleteLayer> RouleteLayer::create()
{
  auto layer = eng::make<RouleteLayer>();
  if (!layer->init())
    return nullptr;
  return layer;
}

bool RouleteLayer::init()
{
  if (!LayerExt::init())
    return false;
  if (!eng::FileUtils::getInstance().isFileExist(kDescription)) {
    eng::log("%s: missing; the roulette is not shown", kDescription);
    return false;
  }
  setName("roulete");
  NodeExt::load(kDescription);
  setDisapparanceOnBackButton();
  // Has to follow the load, since both the wheel node and the sectors come from the description.
  buildWheel();
  runEvent("onenter");
  return true;
}

bool RouleteLayer::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog") {
    // The description and the configuration must both say yes; either one alone leaves the plain
    // message in use.
    _useDialog = strTo<bool>(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return LayerExt::setProperty(name, value);
}

bool RouleteLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag == "paramcollection") {
    // The description's "usedialog" is a parameter of the layer.
    const bool handled = LayerExt::loadXmlEntity(tag, element);
    // Read after the base class has handled the element, so that its parameters can be found.
    // Without the parameter _useDialog stays as it was.
    const std::string value = getParamCollection().get("usedialog", "");
    if (!value.empty())
      setProperty("usedialog", value);
    return handled;
  }
  if (tag != "wheel")
    return LayerExt::loadXmlEntity(tag, element);
  _radius = element.attribute("radius").as_float(0);
  // A second wheel element replaces the earlier sectors instead of adding to them.
  _sectors.clear();
  for (pugi::xml_node award : element.child("awards").children()) {
    if (award.type() != pugi::node_element)
      continue;
    const std::string type = award.attribute("type").as_string();
    auto object = Factory::shared().build<Award>(type);
    if (!object) {
      // A sector without a known award would be drawn and pay nothing: it is left out.
      log_once("%s: wheel/awards/%s: unknown award type \"%s\"; the sector is left out", kDescription,
               award.name(), type.c_str());
      continue;
    }
    object->load(award);
    _sectors.push_back({object, award.attribute("probability").as_int(0)});
  }
  return true;
}

bool RouleteLayer::iconOf(const Award& award, bool congratulation, std::string& file, macros::Map& values)
{
  const std::string prefix = congratulation ? "ini/roulete/congratulation_" : "ini/roulete/";
  // The casts below rely on type() matching the concrete class. A new award class needs a number
  // of its own and a case here, or its sector gets no icon.
  switch (award.type()) {
  case 0: {
    const auto& score = static_cast<const AwardScore&>(award);
    file = prefix + "award_crystals.xml";
    values = {{"score", score.getScoreName()}, {"count", toStr(score.getCount())}};
    return true;
  }
  case 1:
    file = prefix + "award_towerpoint.xml";
    values = {{"towername", static_cast<const AwardTowerUpgrade&>(award).getTowerName()}};
    return true;
  case 2:
    file = prefix + "award_heropoint.xml";
    values = {{"points", toStr(static_cast<const AwardHeroPoint&>(award).getPoints())}};
    return true;
  case 3: {
    const auto& bonus = static_cast<const AwardBonus&>(award);
    file = prefix + "award_bonus.xml";
    // The gift pictures are named by the daily gift's type codes: bonus items 1..5 are 7..11.
    const int picture =
        bonus.getBonusIndex() >= 1 && bonus.getBonusIndex() <= 5 ? 6 + bonus.getBonusIndex() : 12;
    // Bonus 3 gets picture 6 + 3 = 9, and an index outside 1 to 5 gets 12.
    values = {{"bonus", toStr(bonus.getBonusIndex())},
              {"count", toStr(bonus.getCount())},
              {"gift_type", toStr(picture)}};
    return true;
  }
  default: return false;
  }
}

void RouleteLayer::buildWheel()
{
  _wheel = getChildByName("wheel");
  if (!_wheel) {
    eng::log("%s: expected a node \"wheel\"", kDescription);
    return;
  }
  const unsigned n = static_cast<unsigned>(_sectors.size());
  std::vector<eng::Vec2> points;
  computePointsByRadius(points, n, _radius, -90);
  for (unsigned i = 0; i < n; ++i) {
    std::string file;
    macros::Map values;
    // A sector without an icon keeps its number and its place on the circle, so stopAngle() still
    // fits the sectors after it.
    if (!iconOf(*_sectors[i].award, false, file, values))
      continue;
    auto icon = xmlLoader::load_node(file, values);
    if (!icon)
      continue;
    icon->setName("sector" + std::to_string(i));
    icon->setPosition(points[i]);
    // Each icon is turned by minus its share of the circle: with 8 sectors, icon 2 gets -90
    // degrees.
    icon->setRotation(-360.0f / static_cast<float>(n) * static_cast<float>(i));
    _wheel->addChild(icon);
  }
}

int RouleteLayer::drawSector(const std::vector<Sector>& sectors)
{
  // Each sector enters the pool as often as its weight: weights 3, 1 and 0 give 0, 0, 0, 1, so
  // sector 0 comes up about three times in four and sector 2 never. A sector whose award has been
  // paid holds null and is skipped.
  std::vector<int> pool;
  for (std::size_t s = 0; s < sectors.size(); ++s)
    if (sectors[s].award)
      for (int k = 0; k < sectors[s].probability; ++k)
        pool.push_back(static_cast<int>(s));
  if (pool.empty())
    return -1;
  return pool[static_cast<std::size_t>(std::rand()) % pool.size()];
}

std::vector<float> RouleteLayer::tickWaits(float duration)
{
  std::vector<float> waits;
  // A span of 3 seconds gives 3 * 4 - 2 = 10 ticks; below 0.75 seconds there are none.
  const int n = static_cast<int>(std::trunc(duration * 180.0f / 45.0f - 2.0f));
  if (n <= 0)
    return waits;
  // A single tick (h = 0) has no middle: it waits the whole span.
  const int h = n / 2;
  // k runs through zero, so the waits are long at both ends and short in the middle, like a wheel
  // that speeds up and slows down. For 10 ticks in 3 seconds h is 5: the first wait is 0.3 * 1.9 =
  // 0.57 seconds, the shortest 0.3 * 0.5 = 0.15 and the last, with k = 4, about 0.37.
  for (int k = -h; k <= n - h - 1; ++k) {
    const float x = h > 0 ? static_cast<float>(std::abs(k)) / static_cast<float>(h) : 0.0f;
    waits.push_back(duration / static_cast<float>(n) * (0.5f + 1.4f * x * x * x));
  }
  return waits;
}

float RouleteLayer::stopAngle(int sector) const
{
  // At least 1, so that an empty wheel does not divide by zero. Sector 3 of 8 stops at 135
  // degrees.
  const std::size_t n = std::max<std::size_t>(_sectors.size(), 1);
  return 360.0f / static_cast<float>(n) * static_cast<float>(sector);
}

bool RouleteLayer::spin()
{
  // _pending outlasts _spinning: until the award is collected, a new draw would overwrite
  // _selected and the first award would be lost.
  if (_spinning || _pending)
    return false;
  if (ScoreCounter::shared().getMoney(Counter::tickets) < kSpinPrice) {
    if (_useDialog)
      showNotEnoughtDialog();
    else
      showNotEnoughtMessage();
    return false;
  }
  // Drawn before the tickets are taken: a wheel with nothing left to win charges nothing.
  const int selected = drawSector(_sectors);
  if (selected < 0) {
    log_once("%s: no sector with an award and a weight above 0; the wheel does not turn", kDescription);
    return false;
  }
  ScoreCounter::shared().subMoney(Counter::tickets, kSpinPrice, true, "roulete");
  _selected = selected;
  _spinning = true;
  _pending = true;

  const float angle = stopAngle(_selected);
  eng::IntrusivePtr<eng::Action> action;
  if (eng::FileUtils::getInstance().isFileExist(kSpinAction)) {
    // The three macros serve this one action file. The copy lets earlier values under the same
    // names return afterwards, and names that had none are erased.
    const macros::Map before = macros::all();
    // Passed in whole degrees: with 7 sectors, sector 1 lies at 51.43 and is given as 51.
    macros::set("angle", toStr(static_cast<int>(std::lround(angle))));
    // The extra turn runs at 180 degrees a second, so 135 degrees take 0.75 seconds.
    macros::set("angleTime", toStr(angle / 180.0f));
    macros::set("loopTime", toStr(kLoopTime));
    action = xmlLoader::load_action_from_file(kSpinAction);
    for (const char* name : {"angle", "angleTime", "loopTime"}) {
      const auto it = before.find(name);
      if (it != before.end())
        macros::set(name, it->second);
      else
        macros::erase(name);
    }
  }
  auto finite = eng::dynamic_pointer_cast<eng::FiniteTimeAction>(action);
  if (!finite) {
    eng::log("%s: missing or not a timed action; the wheel turns by itself", kSpinAction);
    // Four whole turns plus the stop angle, at the same pace for the extra part as the macros
    // give: sector 3 of 8 turns 1575 degrees in kLoopTime + 0.75 seconds.
    finite = eng::RotateBy::create(kLoopTime + angle / 180.0f, 1440.0f + angle);
  }
  const float duration = finite->getDuration();
  if (_wheel) {
    // Every spin starts from sector 0's rest, so that the description's turn lands on the drawn sector.
    _wheel->stopActionByTag(kSpinTag);
    _wheel->setRotation(0);
    finite->setTag(kSpinTag);
    _wheel->runAction(finite);
  }
  // The end of the spin is timed on the layer and not on the wheel, so the spin finishes and the
  // award follows even when the description has no wheel node.
  runAction(eng::Sequence::createWith(eng::DelayTime::create(duration), eng::CallFunc::create([this] {
                                        AudioEngine::shared().playEffect(kSoundTada);
                                        stop();
                                      })));
  std::vector<eng::FiniteActionPtr> ticks;
  for (float wait : tickWaits(duration)) {
    ticks.push_back(eng::DelayTime::create(wait));
    ticks.push_back(eng::CallFunc::create([] { AudioEngine::shared().playEffect(kSoundRouletteTick); }));
  }
  if (!ticks.empty())
    runAction(eng::Sequence::create(std::move(ticks)));
  runEvent("onspin");
  return true;
}

void RouleteLayer::stop()
{
  if (!_spinning)
    return;
  _spinning = false;
  runEvent("onstop");
  showCongratulationMessage();
}

void RouleteLayer::showCongratulationMessage()
{
  if (_selected < 0 || !_sectors[static_cast<std::size_t>(_selected)].award)
    return;
  std::string icon;
  macros::Map values;
  iconOf(*_sectors[static_cast<std::size_t>(_selected)].award, true, icon, values);
  values["path_to_award_icon"] = icon;
  _congratulation = loadOwnLayer(this, kCongratulation, values);
  SmartScene* scene = getSmartScene() ? getSmartScene() : runningSmartScene();
  if (!_congratulation || !scene) {
    // Without its window the award is still the player's.
    getAward();
    return;
  }
  _congratulation->setName("congratulation");
  scene->pushLayer(_congratulation, true);
  _congratulation->runEvent("onenter");
}

void RouleteLayer::getAward()
{
  if (!_pending || _selected < 0)
    return;
  // Cleared before the award is paid, so a second tap on the button pays nothing more.
  _pending = false;
  Sector& sector = _sectors[static_cast<std::size_t>(_selected)];
  if (sector.award) {
    sector.award->get();
    // An emptied sector takes no further part in drawSector(), so an award is won once at most
    // while this layer lives.
    sector.award = nullptr;
  }
  UserData::shared().save();
  runEvent("onrecv");
  runEvent("onexit");
  // The member is emptied before the layer is closed, so whatever its exit event sets off finds no
  // congratulation to close again. The local pointer keeps the layer alive until then.
  auto congratulation = _congratulation;
  _congratulation = nullptr;
  closeLayer(congratulation);
  if (Config::shared().get<bool>("useads", false))
    AdsPlugin::shared().showVideo();
}

void RouleteLayer::showNotEnoughtDialog()
{
  // When showForShop() answers false, the player still gets the plain message.
  if (!DialogLayer::showForShop(kDialog, 1, 2))
    showNotEnoughtMessage();
}

void RouleteLayer::showNotEnoughtMessage()
{
  // While the message is on display, a further tap must not stack a second one. A message that was
  // removed has no parent and is loaded anew.
  if (_notEnough && _notEnough->getParent())
    return;
  _notEnough = loadOwnLayer(this, kNotEnough, macros::none);
  SmartScene* scene = getSmartScene() ? getSmartScene() : runningSmartScene();
  if (!_notEnough || !scene)
    return;
  _notEnough->setName("noenought");
  scene->pushLayer(_notEnough, true);
  _notEnough->runEvent("onenter");
}

void RouleteLayer::closeNotEnought()
{
  auto layer = _notEnough;
  _notEnough = nullptr;
  closeLayer(layer);
}

MenuCallback RouleteLayer::get_callback_by_description(const std::string& name)
{
  if (name == "spin")
    return [this](eng::Ref*) { spin(); };
  if (name == "get")
    return [this](eng::Ref*) { getAward(); };
  if (name == "not_enought_ok")
    return [this](eng::Ref*) { closeNotEnought(); };
  if (name == "close")
    return [this](eng::Ref*) { disappearance(); };
  return LayerExt::get_callback_by_description(name);
}

void RouleteLayer::disappearance()
{
  // Leaving now would take the layer's timed action with it, and the tickets would be spent
  // without an award.
  if (_spinning)
    return;
  if (runEvent("onexit"))
    return;
  if (isRunning())
    runAction(eng::RemoveSelf::create(true));
  else if (getParent())
    removeFromParent();
}

// ---- the activator --------------------------------------------------------------------------------

RouleteActivatorNode::RouleteActivatorNode() = default;

RouleteActivatorNode::~RouleteActivatorNode()
{
  // The observer's callback captures this, so it has to be removed before the node is gone.
  ScoreCounter::shared().observer(Counter::tickets).remove(static_cast<std::int64_t>(uniqueId()));
}

bool RouleteActivatorNode::init()
{
  if (!NodeExt::init())
    return false;
  // The starting count is kept so that the first change can be judged as a rise or a fall.
  _lastCount = ScoreCounter::shared().getMoney(Counter::tickets);
  // Already enough at creation: the roulette is offered once.
  _pending = _lastCount >= RouleteLayer::kSpinPrice;
  ScoreCounter::shared()
      .observer(Counter::tickets)
      .add(static_cast<std::int64_t>(uniqueId()), [this](int count) { onChangeTicketsCount(count); });
  return true;
}

// A change only sets a flag; the wheel opens when the node next enters the stage. Going from 4 to
// 5 tickets sets it, going from 10 to 5 does not.
void RouleteActivatorNode::onChangeTicketsCount(int count)
{
  // Only a rise to 5 or more: the roulette's own spin lowers the count and must not open it again.
  if (count > _lastCount && count >= RouleteLayer::kSpinPrice)
    _pending = true;
  _lastCount = count;
}

void RouleteActivatorNode::onEnter()
{
  eng::Node::onEnter();
  // Run as an action, so the layer is pushed on a later step and not while the scene is still
  // entering its nodes.
  runAction(eng::CallFunc::create([this] {
    if (!_pending)
      return;
    // Cleared before opening, so coming back to the scene does not offer the wheel again until the
    // tickets rise.
    _pending = false;
    auto layer = RouleteLayer::create();
    if (SmartScene* scene = runningSmartScene(); scene && layer)
      scene->pushLayer(layer, true);
  }));
}
