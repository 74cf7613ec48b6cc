// @file MenuItemCooldown: charging, cancel mark and full-charge flash of the battle's skill buttons.
#include "framework/MenuItemCooldown.h"

#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"

#include "foundation/Animations.h"
#include "foundation/ImageManager.h"

#include <cstdio>

namespace {

// Implements a button that recharges: a progress timer fills up while the item is disabled, then
// the item is enabled and flashes. init() builds the timer and keeps the whole charge as one
// action sequence in _action; run() starts a copy of it on the timer, and stop() cancels it and
// leaves the item disabled. The cancel mark is a separate sprite that showCancel() switches and
// both run() and stop() hide.
eng::IntrusivePtr<eng::Sprite> spriteNamed(const std::string& name)
{
  if (name.empty())
    return nullptr;
  return ImageManager::shared().sprite(name);
}

} // namespace

MenuItemCooldown::MenuItemCooldown() = default;
MenuItemCooldown::~MenuItemCooldown() = default;

eng::IntrusivePtr<MenuItemCooldown> MenuItemCooldown::create(const std::string& disabled,
                                                             const std::string& normal, float duration,
                                                             const MenuCallback& callback,
                                                             const std::string& cancel)
{
  auto item = eng::make<MenuItemCooldown>();
  if (!item->init(disabled, normal, duration, callback, cancel))
    return nullptr;
  return item;
}

// An empty normal name creates neither timer nor charge action; run() then just hides the cancel
// mark, and getPercentage() returns 0.
bool MenuItemCooldown::init(const std::string& disabled, const std::string& normal, float duration,
                            const MenuCallback& callback, const std::string& cancel)
{
  if (!mlMenuItem::init(normal, std::string(), disabled, std::string(), std::string(), callback))
    return false;
  _duration = duration;

  if (!normal.empty()) {
    // A picture that does not resolve leaves an empty fill; the button itself still works.
    auto fill = spriteNamed(normal);
    if (fill)
      fill->setOpacity(92);
    else
      log_once("MenuItemCooldown: picture '%s' not found: the cooldown fill stays empty", normal.c_str());
    _timer = eng::ProgressTimer::create(fill);
    if (!_timer)
      return false;
    _timer->setType(eng::ProgressTimer::Type::Bar);
    // Midpoint at the bottom edge and change along y only: the fill rises from the bottom.
    _timer->setMidpoint({0.5f, 0});
    _timer->setBarChangeRate({0, 1});
    _timer->setAnchorPoint({0, 0});
    _timer->setPercentage(0);
    // As a child of the disabled picture the fill is hidden together with it.
    if (eng::Node* d = getDisabledImage()) {
      d->addChild(_timer, 1);
      d->setOpacity(128);
    } else {
      // No disabled picture to carry the fill: it stands where that picture would.
      log_once("MenuItemCooldown: no disabled picture '%s': the fill is drawn on the item", disabled.c_str());
      // The timer's anchor is its lower left corner, so half its size is taken off the centre: an
      // 80x80 fill around (40, 40) is placed at (0, 0).
      const eng::Size& s = _timer->getContentSize();
      const eng::Vec2 c = imagesCenter();
      _timer->setPosition({c.x - s.width / 2, c.y - s.height / 2});
      addChild(_timer, 1);
    }
    // A raw pointer on purpose: the item owns _action, which owns these lambdas, so an owning
    // pointer here would form a cycle and the item would never be freed. onFull() comes after
    // setEnabled(true), so an override finds the item enabled.
    auto self = this;
    _action = eng::Sequence::createWith(eng::CallFunc::create([self] { self->setEnabled(false); }),
                                        eng::ProgressFromTo::create(duration, 0, 100),
                                        eng::CallFunc::create([self] { self->setEnabled(true); }),
                                        eng::CallFunc::create([self] { self->onFull(); }));
  }

  // An empty name keeps the picture of an earlier init().
  if (!cancel.empty())
    _cancelImage = cancel;
  if (!_cancelImage.empty() && getNormalImage()) {
    // On a repeated init() the old mark has to leave the item, or it would remain as a second
    // child.
    if (_cancelSprite)
      _cancelSprite->removeFromParent();
    _cancelSprite = spriteNamed(_cancelImage);
    if (_cancelSprite) {
      _cancelSprite->setAnchorPoint({0.5f, 0.5f});
      _cancelSprite->setPosition(imagesCenter());
      _cancelSprite->setCascadeColorEnabled(true);
      _cancelSprite->setCascadeOpacityEnabled(true);
      _cancelSprite->setVisible(false);
      addChild(_cancelSprite);
    }
  }
  return true;
}

// Does not disable the item itself; the first step of the sequence does.
void MenuItemCooldown::run()
{
  if (_cancelSprite)
    _cancelSprite->setVisible(false);
  _cancelShown = false;
  if (!_timer || !_action)
    return;
  // A charge already running is dropped first: two racing charges would enable the item early and
  // call onFull twice.
  _timer->stopAllActions();
  _timer->setPercentage(0);
  // _action stays an unused template; each charge runs its own clone with its own progress.
  _timer->runAction(_action->clone());
}

void MenuItemCooldown::stop()
{
  if (_cancelSprite)
    _cancelSprite->setVisible(false);
  _cancelShown = false;
  if (_timer) {
    // This also drops the sequence's remaining steps, so a cancelled charge can neither enable the
    // item nor call onFull() later.
    _timer->stopAllActions();
    _timer->setPercentage(0);
  }
  setEnabled(false);
}

void MenuItemCooldown::showCancel(bool show)
{
  _cancelShown = show;
  if (_cancelSprite)
    _cancelSprite->setVisible(show);
  updateNormalVisibility();
}

// Shows the normal picture from 100 percent on and hides it below, for example at 60. Without a
// timer there is no charge to judge by, so the picture is left as it is.
void MenuItemCooldown::updateNormalVisibility()
{
  if (!_timer)
    return;
  if (eng::Node* n = getNormalImage())
    n->setVisible(_timer->getPercentage() >= 100);
}

void MenuItemCooldown::setPercentage(float percent)
{
  if (_timer)
    _timer->setPercentage(percent);
}

float MenuItemCooldown::getPercentage() const
{
  return _timer ? _timer->getPercentage() : 0;
}

std::vector<std::string> MenuItemCooldown::fullAnimationFrames() const
{
  std::vector<std::string> frames;
  if (_animationOnFull.empty())
    return frames;
  // The name "fire" gives "buttoln_skills::button_fire_0001.png" up to 0017, or up to 0007 when
  // desertBuild is set.
  const int last = Config::shared().get<bool>("desertBuild") ? 7 : 17;
  for (int i = 1; i <= last; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    frames.push_back("buttoln_skills::button_" + _animationOnFull + "_" + number + ".png");
  }
  return frames;
}

// The flash is decoration: if the name, the normal picture, the first frame or the animation is
// missing, it is skipped and the button stays usable.
void MenuItemCooldown::onFull()
{
  const std::vector<std::string> frames = fullAnimationFrames();
  eng::Node* normal = getNormalImage();
  if (frames.empty() || !normal)
    return;
  eng::SpriteFrame* first = ImageManager::shared().spriteFrame(frames.front());
  if (!first)
    return;
  auto animation = createAnimation(frames, 0.5f);
  if (!animation)
    return;
  auto flash = eng::Sprite::createWithSpriteFrame(eng::IntrusivePtr<eng::SpriteFrame>(first));
  if (!flash)
    return;
  // RemoveSelf takes the sprite away after the last frame; otherwise each full charge would leave
  // another one on the normal picture.
  flash->runAction(eng::Sequence::createWith(eng::Animate::create(animation), eng::RemoveSelf::create()));
  const eng::Size& s = normal->getContentSize();
  // The centre moved by 1.5 units right and down: on an 80x80 picture this is (41.5, 38.5).
  flash->setPosition({s.width / 2 + 1.5f, s.height / 2 - 1.5f});
  normal->addChild(flash, 99);
}

// The three timer names return true even without a timer, so they do not reach the base class. For
// "radialtype", any value other than "radial" selects the bar.
bool MenuItemCooldown::setProperty(const std::string& name, const std::string& value)
{
  if (name == "radialtype") {
    if (_timer)
      _timer->setType(value == "radial" ? eng::ProgressTimer::Type::Radial : eng::ProgressTimer::Type::Bar);
    return true;
  }
  if (name == "midpoint") {
    if (_timer)
      _timer->setMidpoint(strToPoint(value));
    return true;
  }
  if (name == "barchangerate") {
    if (_timer)
      _timer->setBarChangeRate(strToPoint(value));
    return true;
  }
  return mlMenuItem::setProperty(name, value);
}

// The cancel mark is a child of the item, not of the normal picture, and gets its own scale action
// here.
void MenuItemCooldown::runScaleEffect(float scale, float duration)
{
  mlMenuItem::runScaleEffect(scale, duration);
  if (!_cancelSprite)
    return;
  // Stopping by tag ends a scale action still running from the last call, so two do not compete
  // for the scale, and spares the mark's other actions.
  _cancelSprite->stopActionByTag(kScaleActionTag);
  auto action = eng::EaseIn::create(eng::ScaleTo::create(duration, scale), 2.0f);
  action->setTag(kScaleActionTag);
  _cancelSprite->runAction(action);
}
