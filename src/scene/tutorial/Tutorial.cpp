// @file Tutorial: one hint layer and its own properties.
#include "scene/tutorial/Tutorial.h"

#include "engine/core/Director.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "progress/ScoreCounter.h"
#include "scene/tutorial/TutorialManager.h"

namespace {
// Before every listener bound to a node and every other fixed one.
constexpr int kTapListenerPriority = -1000;
} // namespace

void Tutorial::bookProperties()
{
  static const bool booked = [] {
    const std::pair<const char*, int> names[] = {
        {"autopos", kAutoPos},
        {"parent", kParent},
        {"asblockinglayer", kAsBlockingLayer},
        {"closebytap", kCloseByTap},
        {"counttapforclose", kCountTapForClose},
        {"nexttutorial", kNextTutorial},
        {"shopgift", kShopGift},
        {"setlevelsscore", kSetLevelsScore},
        {"selecthero", kSelectHero},
        {"resetheroskills", kResetHeroSkills},
        {"herominlevel", kHeroMinLevel},
    };
    for (const auto& [name, id] : names)
      xmlLoader::bookProperty(name, id);
    return true;
  }();
  (void)booked;
}

Tutorial::Tutorial() = default;

Tutorial::~Tutorial()
{
  if (_tapListener)
    eng::EventDispatcher::getInstance().removeEventListener(_tapListener.get());
}

eng::IntrusivePtr<Tutorial> Tutorial::create(const std::string& file)
{
  auto layer = eng::make<Tutorial>();
  layer->init(file);
  return layer;
}

bool Tutorial::init()
{
  bookProperties();
  return LayerExt::init();
}

bool Tutorial::init(const std::string& file)
{
  init();
  setName("tutorial");
  xmlLoader::DirectoryGuard guard(this);
  xmlLoader::load(this, file);
  return true;
}

void Tutorial::enter()
{
  runEvent("onenter");
}

void Tutorial::exit()
{
  runEvent("onexit");
}

MenuCallback Tutorial::get_callback_by_description(const std::string& name)
{
  if (name == "confirm_tutorial_yes")
    return [this](eng::Ref* sender) { cb_confirmTutorial(sender, true); };
  if (name == "confirm_tutorial_no")
    return [this](eng::Ref* sender) { cb_confirmTutorial(sender, false); };
  return nullptr;
}

void Tutorial::cb_confirmTutorial(eng::Ref*, bool yes)
{
  const eng::IntrusivePtr<Tutorial> keep(this);
  UserData::shared().write_string("usetutorial", boolToStr(yes));
  // The player's "no" must survive a kill of the game.
  UserData::shared().save();
  TutorialManager::shared().close(this);
}

bool Tutorial::setProperty(int id, const std::string& value)
{
  eng::Scene* running = eng::Director::getInstance().getRunningScene();
  auto find = [running](const std::string& path) -> eng::Node* {
    return running ? getNodeByPath(running, path) : nullptr;
  };
  switch (id) {
  case xmlLoader::kPos:
    // Only here "pos" adds to where the layer stands: after "autopos" it is an offset from the anchor.
    setPosition(getPosition() + strToPoint(value));
    return true;
  case kAutoPos:
    if (eng::Node* node = find(value)) {
      setPosition(getPosition() + node->getPosition());
    } else {
      const eng::Size s = eng::Director::getInstance().getDesignResolutionSize();
      setPosition({s.width / 2, s.height / 2});
    }
    return true;
  case kParent: {
    const eng::IntrusivePtr<Tutorial> keep(this);
    removeFromParent();
    if (eng::Node* node = find(value))
      node->addChild(keep, 1000);
    else
      log_once("tutorial: parent [%s] not found; the hint stays detached", value.c_str());
    return true;
  }
  case kAsBlockingLayer: {
    if (!strTo<bool>(value))
      return true;
    const eng::IntrusivePtr<Tutorial> keep(this);
    // "parent" may have come first: a layer with two parents would corrupt the tree.
    removeFromParent();
    if (auto* scene = dynamic_cast<SmartScene*>(running))
      scene->pushLayer(keep, true);
    else
      log_once("tutorial: no extended scene to block; the hint stays detached");
    return true;
  }
  case kCloseByTap: listenTaps(strTo<bool>(value)); return true;
  case kCountTapForClose:
    _tapsToClose = strTo<int>(value);
    listenTaps(_tapsToClose != 0);
    return true;
  case kNextTutorial: _nextTutorial = value; return true;
  case kShopGift:
    UserData::shared().write_string("shopgift", value);
    UserData::shared().save();
    return true;
  case kSetLevelsScore:
    ScoreCounter::shared().setMoney(Counter::gears, strTo<int>(value), false);
    return true;
  case kSelectHero:
    UserData::shared().hero_select(static_cast<unsigned>(std::max(0, strTo<int>(value))));
    UserData::shared().save();
    return true;
  case kResetHeroSkills:
    HeroExp::shared().setSkills("hero" + std::to_string(strTo<int>(value) + 1),
                                std::vector<unsigned>(HeroExp::kSkillSlots, 0));
    UserData::shared().save();
    return true;
  case kHeroMinLevel: {
    const auto selected = UserData::shared().hero_getSelected();
    // Without a chosen hero there is nobody to raise.
    if (selected.empty())
      return true;
    const std::string hero = "hero" + std::to_string(selected.front() + 1);
    auto& exp = HeroExp::shared();
    const float wanted = exp.getHeroLevelExtValue(strTo<int>(value)) + 1.0f;
    exp.setEXP(hero, std::max(exp.getEXP(hero), wanted), true);
    return true;
  }
  default: return LayerExt::setProperty(id, value);
  }
}

void Tutorial::listenTaps(bool on)
{
  auto& dispatcher = eng::EventDispatcher::getInstance();
  if (!on) {
    if (_tapListener)
      dispatcher.removeEventListener(_tapListener.get());
    _tapListener = nullptr;
    return;
  }
  // One listener only, whichever of the two properties asked first.
  if (_tapListener)
    return;
  // Every finished touch counts, a tap on a button too: buttons swallow their touches, so a listener that
  // waits for what nobody swallowed would keep "any tap closes it" hints open over the windows the player
  // opens. Hence ahead of everyone and never swallowing: the tap still does what it does below the hint.
  _tapListener = eng::EventListenerTouchOneByOne::create();
  _tapListener->setSwallowTouches(false);
  _tapListener->onTouchBegan = [this](eng::Touch*, eng::Event*) { return isRunning(); };
  _tapListener->onTouchEnded = [this](eng::Touch*, eng::Event*) { onTapFinished(); };
  _tapListener->onTouchCancelled = _tapListener->onTouchEnded;
  dispatcher.addEventListenerWithFixedPriority(_tapListener, kTapListenerPriority);
}

void Tutorial::onTapFinished()
{
  if (_closed || _tapsToClose <= 0 || !isRunning())
    return;
  // The close removes the layer: it must outlive its own handler.
  const eng::IntrusivePtr<Tutorial> keep(this);
  --_tapsToClose;
  if (_tapsToClose <= 0)
    TutorialManager::shared().close(this);
}
