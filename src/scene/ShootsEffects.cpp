// @file ShootsEffects: hit visuals.
#include "scene/ShootsEffects.h"

#include "battle/Unit.h"
#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Easing.h"
#include "engine/core/TextureCache.h"
#include "foundation/Animations.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/ImageManager.h"
#include "foundation/ParamCollection.h"
#include "scene/GameGS.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_map>

// Turns a hit into nodes that play by themselves and leave the scene when done.
// ShootsEffectsCreate() parses the shooter's description, picks a builder by type and returns what
// was built. Splash, laser, healing and lightning end after a fixed time, crackle, flames and
// freezing follow their unit until checkClean() says stop, and ice patches count down a duration
// that new hits renew. Static registries keyed by unit prevent a second crackle or flame and find
// an existing ice ring; ShootsEffectsClear() empties them. Animations, textures and parsed
// descriptions sit in shared caches that forgetAnimations() drops.
std::vector<std::string> EffectFrameSeries::names() const
{
  // Frame numbers are written with four digits ("splash1_0001.png").
  std::vector<std::string> out;
  // Both ends are included, so 1 to 11 gives eleven names, and a last below first gives an empty
  // list.
  for (int n = first; n <= last; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    out.push_back(std::string(prefix) + number + ".png");
  }
  return out;
}

namespace shotEffects {

std::string icePiece(int k)
{
  return "images/effects/ice" + std::to_string(k) + ".png";
}

const std::vector<EffectFrameSeries>& frameSeries()
{
  // Nothing ties this list to the constants in the header, so a new series has to be added here by
  // hand as well.
  static const std::vector<EffectFrameSeries> all = {kSplash, kLightning, kElectroTank, kElectroMan,
                                                     kFire,   kHealBlue,  kHealRed};
  return all;
}

std::vector<std::string> pictureFiles()
{
  std::vector<std::string> files = {kIceBlock};
  // Pieces count from 1, the same range ShootsEffectsIce::init() draws from.
  for (int k = 1; k <= kIcePieces; ++k)
    files.push_back(icePiece(k));
  return files;
}

} // namespace shotEffects

namespace {

/// The looks draw from their own generator: what the screen shows must not change the battle's own
/// random sequence, or a battle would play differently with and without its pictures.
float uniform(float lo, float hi)
{
  // The fixed seed gives the same sequence in each run of the program, and all the effects here
  // draw from it in turn.
  static std::minstd_rand generator(1);
  return std::uniform_real_distribution<float>(lo, hi)(generator);
}

struct KeptTexture {
  std::uint64_t version = 0;
  eng::IntrusivePtr<eng::Texture> texture;
};

std::unordered_map<std::string, KeptTexture>& keptTextures()
{
  // Allocated and not deleted, so no texture is released by static destruction at program exit,
  // when the engine's own objects may already be gone.
  static auto* kept = new std::unordered_map<std::string, KeptTexture>();
  return *kept;
}

/// Pictures by name, kept while the atlas table is unchanged and the texture cache still holds them:
/// every hit of an ice or a healing tower asks for its pictures again, and each ask looked at the
/// picture's file on disk.
eng::IntrusivePtr<eng::Texture> effectTexture(const std::string& name)
{
  auto* kept = &keptTextures();
  auto& images = ImageManager::shared();
  const auto it = kept->find(name);
  // The version check comes first because it is cheap. The second check compares objects, so a
  // texture that was dropped from the cache and loaded again under the same path is not mistaken
  // for the kept one.
  if (it != kept->end() && it->second.version == images.frameTableVersion() &&
      eng::TextureCache::getInstance().getTextureForKey(it->second.texture->getPath()) == it->second.texture)
    return it->second.texture;
  auto texture = images.texture(name);
  if (!texture) {
    // An entry that failed the checks above must not outlive a failed reload.
    kept->erase(name);
    return nullptr;
  }
  // A full map is emptied whole instead of evicting single entries; textures in use survive
  // through the references their sprites hold.
  if (kept->size() >= 256)
    kept->clear();
  (*kept)[name] = KeptTexture{images.frameTableVersion(), texture};
  return texture;
}

/// One animation per series and duration, shared by every effect that shows it: a long battle shows
/// thousands of splashes, and building the frame names and the animation for each was most of a splash.
/// Kept only when every name is an atlas frame, and dropped when any name gives another frame (an atlas
/// unloaded or replaced).
struct SeriesAnimation {
  const char* prefix = nullptr;
  int first = 0, last = 0;
  float duration = 0;
  std::uint64_t checkedAt = 0; // the frame table's version when the names were last looked up
  // The frame addresses serve only for comparison with a fresh lookup and are not read through.
  std::vector<std::pair<std::string, const eng::SpriteFrame*>> frames;
  eng::IntrusivePtr<eng::Animation> animation;
};

std::vector<SeriesAnimation>& seriesAnimations()
{
  static auto* cache = new std::vector<SeriesAnimation>();
  return *cache;
}

// A matching entry ends in one of three ways: the table version is unchanged and it is returned at
// once; the version moved but each name still gives the same frame, so it is stamped anew and
// returned; or a frame differs and the entry is erased and rebuilt below.
eng::IntrusivePtr<eng::Animation> seriesAnimation(const EffectFrameSeries& series, float duration)
{
  auto* cache = &seriesAnimations();
  auto& images = ImageManager::shared();
  for (auto it = cache->begin(); it != cache->end(); ++it) {
    // The prefix is compared by address, not by text. Equal text at another address would merely
    // create a second entry.
    if (it->prefix != series.prefix || it->first != series.first || it->last != series.last ||
        it->duration != duration)
      continue;
    if (it->checkedAt == images.frameTableVersion())
      return it->animation;
    const bool valid = std::all_of(it->frames.begin(), it->frames.end(), [&images](const auto& f) {
      return images.spriteFrame(f.first) == f.second;
    });
    if (valid) {
      it->checkedAt = images.frameTableVersion();
      return it->animation;
    }
    cache->erase(it);
    // The erase has invalidated the iterator, and there is at most one entry per key, so the
    // search must end here.
    break;
  }
  const std::vector<std::string> names = series.names();
  auto animation = createAnimation(names, duration);
  if (!animation)
    return nullptr;
  // The version is read before the lookups below, so if one of them changes the table, the next
  // call merely checks the names again.
  SeriesAnimation entry{series.prefix, series.first, series.last, duration, images.frameTableVersion(), {},
                        animation};
  for (const auto& name : names) {
    const eng::SpriteFrame* frame = images.spriteFrame(name);
    // A name that is no atlas frame could not be checked later, so this animation is used once and
    // not kept.
    if (!frame)
      return animation;
    entry.frames.emplace_back(name, frame);
  }
  cache->push_back(std::move(entry));
  return animation;
}

/// Frames by their bare names: the atlases also answer without their "atlas::" prefix.
eng::IntrusivePtr<eng::Action> frames(const EffectFrameSeries& series, float duration, bool forever)
{
  auto animation = seriesAnimation(series, duration);
  if (!animation)
    return nullptr;
  // The animation is shared, but the action carries the playing progress and so is made new for
  // each node.
  auto animate = eng::Animate::create(animation);
  if (forever)
    return eng::RepeatForever::create(animate);
  // A single pass ends by taking the node out of the scene, so the caller needs no timer of its
  // own.
  return eng::Sequence::createWith(animate, eng::RemoveSelf::create());
}

eng::Vec2 pointParam(const Unit* unit, const std::string& key)
{
  const std::string text = unit->getParamCollection().get(key, "");
  return text.empty() ? eng::Vec2{} : strToPoint(text);
}

float floatParam(const Unit* unit, const std::string& key, float def)
{
  const std::string text = unit->getParamCollection().get(key, "");
  return text.empty() ? def : strToFloat(text);
}

bool alive(const Unit* unit)
{
  // Stricter than the checkClean() methods, which do not ask whether the unit is running.
  return unit && unit->isRunning() && unit->getParent() && unit->getCurrentHealth() > 0;
}

} // namespace

// --- electric, fire, freezing -----------------------------------------------------------------------

std::set<Unit*>& ShootsEffectsElectro::units()
{
  // The pointers serve as bare keys. Each effect holds a reference to its target, so a unit's
  // address cannot be reused while its effect exists.
  static std::set<Unit*> registry;
  return registry;
}

ShootsEffectsElectro::~ShootsEffectsElectro() = default;

eng::IntrusivePtr<ShootsEffectsElectro> ShootsEffectsElectro::create(Unit* target, const eng::Vec2& offset,
                                                                     Size size, float scale)
{
  if (!target || units().count(target))
    return nullptr;
  auto e = eng::make<ShootsEffectsElectro>();
  // The unit is registered only after init() succeeds; otherwise a failed effect would block later
  // ones for that unit.
  if (!e->init(target, offset, size, scale))
    return nullptr;
  units().insert(target);
  return e;
}

bool ShootsEffectsElectro::init(Unit* target, const eng::Vec2& offset, Size size, float scale)
{
  if (!target)
    return false;
  _target = target;
  _offset = offset;
  setPosition(target->getPosition() + offset);
  // Both calls are virtual, so flames and freezing run their own end rule and picture through this
  // shared init(). A unit on which the effect is already over gets no node.
  if (checkClean() || !initWithAnimation(size))
    return false;
  setLocalZOrder(9999);
  setScale(scale);
  return true;
}

bool ShootsEffectsElectro::initWithAnimation(Size size)
{
  auto a = frames(size == tank ? shotEffects::kElectroTank : shotEffects::kElectroMan, 0.1f, true);
  if (!a)
    return false;
  runAction(a);
  return true;
}

bool ShootsEffectsElectro::checkClean() const
{
  if (!_target || !_target->getParent() || _target->getCurrentHealth() <= 0)
    return true;
  const mlEffect& e = _target->getEffect();
  // The crackle ends when the unit's resistance goes above 1.01 or the remaining electric total is
  // practically zero.
  return e.electroResist > 1.01f || e.electroTotal <= 0.001f;
}

void ShootsEffectsElectro::onEnter()
{
  eng::Sprite::onEnter();
  scheduleUpdate();
}

void ShootsEffectsElectro::onExit()
{
  // The registry entry goes with the node's removal, not with its later destruction.
  eng::Sprite::onExit();
  // While the node still has a parent and the effect is not over, the entry stays, so create()
  // gives no second crackle for the unit.
  if (!getParent() || checkClean())
    unregister();
}

void ShootsEffectsElectro::unregister()
{
  // Erasing a missing key does nothing, so update() and onExit() may both get here for the same
  // effect.
  units().erase(_target.get());
}

void ShootsEffectsElectro::update(float)
{
  if (checkClean()) {
    unregister();
    // The parent may hold the last reference; without this one the node could be destroyed while
    // its own method is still running.
    eng::IntrusivePtr<ShootsEffectsElectro> keep(this);
    removeFromParent();
    return;
  }
  setPosition(_target->getPosition() + _offset);
}

std::set<Unit*>& ShootsEffectsFire::units()
{
  // Separate from the crackle's registry, so one unit can show both crackle and flames.
  static std::set<Unit*> registry;
  return registry;
}

ShootsEffectsFire::~ShootsEffectsFire() = default;

eng::IntrusivePtr<ShootsEffectsFire> ShootsEffectsFire::create(Unit* target, const eng::Vec2& offset,
                                                               float scale)
{
  if (!target || units().count(target))
    return nullptr;
  auto e = eng::make<ShootsEffectsFire>();
  // The size is a mere filler here, since the flames' initWithAnimation() ignores it.
  if (!e->init(target, offset, man, scale))
    return nullptr;
  units().insert(target);
  return e;
}

bool ShootsEffectsFire::initWithAnimation(Size)
{
  auto a = frames(shotEffects::kFire, 0.5f, true);
  if (!a)
    return false;
  // Anchored at the bottom middle, so the flames rise from the offset point.
  setAnchorPoint({0.5f, 0});
  runAction(a);
  return true;
}

bool ShootsEffectsFire::checkClean() const
{
  if (!_target || !_target->getParent() || _target->getCurrentHealth() <= 0)
    return true;
  const mlEffect& e = _target->getEffect();
  return e.fireResist > 1.01f || e.fireTotal <= 0.001f;
}

void ShootsEffectsFire::unregister()
{
  units().erase(_target.get());
}

void ShootsEffectsFire::update(float dt)
{
  // Replaces the fixed 9999 from init() and is repeated each frame because the unit's own order
  // may change. It runs before the base update, which may remove the node.
  if (_target)
    setLocalZOrder(_target->getLocalZOrder() - 2);
  ShootsEffectsElectro::update(dt);
}

ShootsEffectsFreezing::~ShootsEffectsFreezing()
{
  // Covers an effect that is destroyed without passing through unregister(); otherwise its unit
  // could stay hidden.
  restoreSkin();
}

eng::IntrusivePtr<ShootsEffectsFreezing> ShootsEffectsFreezing::create(Unit* target, const eng::Vec2& offset,
                                                                       float scale, int z, bool hideUnit,
                                                                       const eng::Vec2& center)
{
  auto e = eng::make<ShootsEffectsFreezing>();
  // These fields and the anchor are set before init() because its parameters do not carry them.
  e->_zOffset = z;
  e->_hideUnit = hideUnit;
  e->setAnchorPoint(center);
  if (!e->init(target, offset, man, scale))
    return nullptr;
  // The skin is hidden only once init() has succeeded, which also proves that target is not null.
  if (hideUnit)
    if (eng::Node* skin = target->getChildByName("skin"))
      skin->setVisible(false);
  if (eng::Node* ice = target->getChildByName("freezing_skin"))
    ice->setVisible(true);
  return e;
}

bool ShootsEffectsFreezing::initWithAnimation(Size)
{
  auto texture = effectTexture(shotEffects::kIceBlock);
  if (!texture)
    return false;
  setTexture(texture);
  return true;
}

bool ShootsEffectsFreezing::checkClean() const
{
  if (!_target || !_target->getParent() || _target->getCurrentHealth() <= 0)
    return true;
  const mlEffect& e = _target->getEffect();
  // The block goes when the slowdown time has run out, or when the velocity rate is practically
  // zero.
  return e.velocityRate < 0.001f || e.velocityMoveTimeLeft <= 0.001f;
}

void ShootsEffectsFreezing::unregister()
{
  // Freezing keeps no registry, so the hook that update() and onExit() call gives the unit its
  // look back instead.
  restoreSkin();
}

void ShootsEffectsFreezing::restoreSkin()
{
  // Works once per effect. update(), onExit() and the destructor can all reach it, and a late
  // second call would undo the look set by a newer freezing.
  if (_restored || !_target)
    return;
  _restored = true;
  if (eng::Node* ice = _target->getChildByName("freezing_skin"))
    ice->setVisible(false);
  if (_hideUnit)
    if (eng::Node* skin = _target->getChildByName("skin"))
      skin->setVisible(true);
}

void ShootsEffectsFreezing::update(float dt)
{
  if (_target)
    setLocalZOrder(_target->getLocalZOrder() + _zOffset);
  ShootsEffectsElectro::update(dt);
}

// --- one-shot effects -------------------------------------------------------------------------------

namespace {

eng::IntrusivePtr<eng::Node> splash(const eng::Vec2& at)
{
  const float iso = Config::shared().get<float>("isometricValue", 1.f);
  auto s = eng::Sprite::create();
  // The spread is 25 to each side and 12 divided by the isometric value up and down: a value of 2
  // gives 6. Zero or less counts as 1, which avoids dividing by zero.
  s->setPosition({at.x + uniform(-1, 1) * 25, at.y + uniform(-1, 1) * 12 / (iso > 0 ? iso : 1)});
  auto a = frames(shotEffects::kSplash, 0.5f, false);
  if (!a)
    return nullptr;
  s->runAction(a);
  return s;
}

eng::IntrusivePtr<eng::Node> laser(Unit* attacker, Unit* target, const ParamCollection& pc)
{
  const unsigned angle = attacker->getMover().getCurrentAngle();
  // Picks the muzzle offset for the facing: 135, 225 and 315 read "position1" to "position3", and
  // any other angle reads "position0".
  const int i = angle == 135 ? 1 : angle == 225 ? 2 : angle == 315 ? 3 : 0;
  const std::string offsetText = pc.get("position" + std::to_string(i), "");
  const eng::Vec2 start =
      attacker->getPosition() + (offsetText.empty() ? eng::Vec2{} : strToPoint(offsetText));
  // Aims 20 above the target's position.
  const eng::Vec2 d = target->getPosition() + eng::Vec2{0, 20} - start;
  auto line = ImageManager::shared().sprite("images/square.png");
  if (!line)
    return nullptr;
  auto node = eng::Node::create();
  line->setAnchorPoint({0, 0.5f});
  line->setPosition(start);
  line->setRotation(getDirectionByVector(d));
  // The length is used as the scale itself, which takes the picture as one unit wide. A distance
  // of 300 with a width of 1.5 gives scales of 300 and 3.
  line->setScale(d.length(), 2 * strToFloat(pc.get("width", "1")));
  line->setColor(strToColor3B(pc.get("color", "FF0000")));
  line->setOpacity(0);
  line->runAction(eng::Sequence::createWith(eng::FadeTo::create(0.1f, 192), eng::FadeTo::create(0.1f, 64)));
  node->addChild(line);
  // The 0.2 seconds equal the two fades of the line, and removing the holder takes the line with
  // it.
  node->runAction(eng::Sequence::createWith(eng::DelayTime::create(0.2f), eng::RemoveSelf::create()));
  return node;
}

eng::IntrusivePtr<eng::Node> healing(Unit* target, const ParamCollection& pc)
{
  auto s = eng::Sprite::create();
  const std::string image = pc.get("image", "");
  if (!image.empty())
    if (auto texture = effectTexture(image))
      s->setTexture(texture);
  const std::string animation = pc.get("animation", "");
  if (animation == "blue" || animation == "red") {
    // Uses the animation directly and not frames(), because the rise below decides when this node
    // is removed.
    auto a = seriesAnimation(animation == "blue" ? shotEffects::kHealBlue : shotEffects::kHealRed, 1.0f);
    if (a)
      s->runAction(eng::Animate::create(a));
    s->setAnchorPoint({0.5f, 0});
  }
  s->setPosition(target->getPosition());
  s->setOpacity(0);
  s->runAction(eng::Sequence::createWith(eng::EaseInOut::create(eng::MoveBy::create(1.0f, {0, 20}), 1.0f),
                                         eng::RemoveSelf::create()));
  // The fades add up to 0.2 + 0.6 + 0.2 = 1 second, the length of the rise that ends in removal.
  // Changing one means changing the other.
  s->runAction(eng::Sequence::createWith(eng::FadeIn::create(0.2f), eng::DelayTime::create(0.6f),
                                         eng::FadeOut::create(0.2f)));
  s->setLocalZOrder(999);
  return s;
}

/// A bolt from the shooter to the target for half a second, following both.
class Lightning : public eng::Sprite {
public:
  // Both units must be non-null; ShootsEffectsCreate() checks that before it gets here.
  bool init(Unit* attacker, Unit* target, const eng::Vec2& sourceOffset)
  {
    _attacker = attacker;
    _target = target;
    _sourceOffset = sourceOffset;
    setAnchorPoint({0, 0.5f});
    auto a = frames(shotEffects::kLightning, 0.1f, true);
    if (!a)
      return false;
    runAction(a);
    _targetOffset = pointParam(target, "head");
    const std::string r = target->getParamCollection().get("random_bullet", "");
    if (!r.empty()) {
      const eng::Vec2 R = strToPoint(r);
      // The text gives the full size of the scatter area: 20 by 10 moves the end by up to 10
      // sideways and 5 up or down. It is drawn once, so the bolt does not jitter while it follows.
      _targetOffset += eng::Vec2{uniform(-1, 1) * R.x * 0.5f, uniform(-1, 1) * R.y * 0.5f};
    }
    setLocalZOrder(9999);
    // Places the bolt at once instead of leaving it at the origin until the first update().
    follow();
    return true;
  }
  void onEnter() override
  {
    eng::Sprite::onEnter();
    scheduleUpdate();
  }
  void update(float dt) override
  {
    _timeLeft -= dt;
    // The target must still be alive, while the attacker only has to be set: the reference held
    // here keeps its position readable even after it has left the battle.
    if (_timeLeft > 0 && alive(_target.get()) && _attacker) {
      follow();
      return;
    }
    eng::IntrusivePtr<Lightning> keep(this);
    removeFromParent();
  }

private:
  void follow()
  {
    const eng::Vec2 start = _attacker->getPosition() + _sourceOffset;
    const eng::Vec2 d = _target->getPosition() + _targetOffset - start;
    setPosition(start);
    setRotation(getDirectionByVector(d));
    const float w = getContentSize().width;
    // Guards the division while no frame has given the sprite a size. A distance of 240 with a
    // frame 120 wide gives a scale of 2.
    if (w > 0)
      setScaleX(d.length() / w);
  }
  eng::IntrusivePtr<Unit> _attacker, _target;
  eng::Vec2 _sourceOffset, _targetOffset;
  float _timeLeft = 0.5f;
};

} // namespace

// --- ice ring ------------------------------------------------------------------------------------------

std::map<Unit*, std::vector<eng::IntrusivePtr<ShootsEffectsIce>>>& ShootsEffectsIce::rings()
{
  // The lists own their patches, while the shooter is a plain key that the patches do not read
  // through either.
  static std::map<Unit*, std::vector<eng::IntrusivePtr<ShootsEffectsIce>>> registry;
  return registry;
}

ShootsEffectsIce::~ShootsEffectsIce() = default;

eng::IntrusivePtr<ShootsEffectsIce> ShootsEffectsIce::create(Unit* shooter, const eng::Vec2& point,
                                                             float duration)
{
  auto patch = eng::make<ShootsEffectsIce>();
  if (!patch->init(shooter, point, duration))
    return nullptr;
  return patch;
}

bool ShootsEffectsIce::init(Unit* shooter, const eng::Vec2& point, float duration)
{
  // A draw of 2.4 gives piece 3. The min() catches a draw that rounds up to the upper bound
  // itself, which would ask for a fourth piece.
  const int k = std::min(shotEffects::kIcePieces, 1 + static_cast<int>(uniform(0, shotEffects::kIcePieces)));
  // A missing picture does not fail the patch; it still runs its time and leaves the ring.
  if (auto texture = effectTexture(shotEffects::icePiece(k)))
    setTexture(texture);
  _shooter = shooter;
  setLocalZOrder(-9999);
  setPosition(point);
  setOpacity(0);
  runAction(eng::FadeTo::create(0.2f, 200));
  setDuration(duration);
  scheduleUpdate();
  return true;
}

void ShootsEffectsIce::setDuration(float duration)
{
  // Also restarts the clock, so a repeated hit gives the patch its whole duration again without a
  // new fade-in.
  _duration = duration;
  _elapsed = 0;
}

void ShootsEffectsIce::update(float dt)
{
  _elapsed += dt;
  // Leaves the opacity to the 0.2 second fade-in started by init().
  if (_elapsed <= 0.2f)
    return;
  const float rest = _duration - _elapsed;
  // Fades over the last second: with 0.5 left the opacity is 100. The max() matters on the final
  // update, where the rest is negative and must not be converted to an unsigned byte.
  setOpacity(rest <= 1.0f ? static_cast<std::uint8_t>(std::max(0.f, rest) * 200) : 200);
  if (_elapsed > _duration) {
    // leaveRing() drops the registry's reference and removeFromParent() the parent's, so this one
    // keeps the patch alive until the method returns.
    eng::IntrusivePtr<ShootsEffectsIce> keep(this);
    unscheduleUpdate();
    leaveRing();
    removeFromParent();
  }
}

void ShootsEffectsIce::leaveRing()
{
  // The registry may have been cleared between battles: a missing entry is no fault.
  auto& all = rings();
  const auto it = all.find(_shooter);
  if (it == all.end())
    return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; }),
             list.end());
  // An empty list must not stay: ShootsEffectsCreate() would take it for a live ring, renew
  // nothing and lay no new patches.
  if (list.empty())
    all.erase(it);
}

void ShootsEffectsIce::computePoints(const eng::Vec2& center, std::vector<eng::Vec2>& points, float radius,
                                     float maxDistance)
{
  GameGS* screen = GameGS::getInstance();
  constexpr float kPi = 3.14159265358979f;
  for (float r = uniform(0, 30); r < radius; r += 30) {
    // One point per 30 units of circumference: a radius of 45 gives 282 / 30, so 9 points. Very
    // small circles yield one or none and are skipped.
    const int n = static_cast<int>(2 * kPi * r / 30);
    if (n <= 1)
      continue;
    std::vector<eng::Vec2> circle;
    // Turns the circle by a random part of one step, up to 40 degrees for 9 points, so that
    // neighbouring rings do not line up.
    computePointsByRadius(circle, static_cast<unsigned>(n), r, static_cast<float>(360 / n) * uniform(0, 1));
    for (const auto& p : circle) {
      const eng::Vec2 q{center.x + p.x, center.y + p.y * 0.5f};
      // Without a running battle screen there is no board to ask, and the result stays empty.
      if (!screen)
        continue;
      const GameBoard& board = screen->getGameBoard();
      if (board.checkPointOnRoute(q, maxDistance, UnitLayer::sea) ||
          board.checkPointOnRoute(q, maxDistance, UnitLayer::earth))
        points.push_back(q);
    }
  }
}

namespace {

enum class EffectType { none, bullet, laser, lighting, fire, medic, ice, freezing };

/// A tower's "effect_on_shoot" text (the same at every shot) as parsed, with its type read once.
struct ParsedEffect {
  ParamCollection params;
  EffectType type = EffectType::none;
};

EffectType effectType(const std::string& name)
{
  static const std::pair<const char*, EffectType> kTypes[] = {
      {"bullet", EffectType::bullet},    {"laser", EffectType::laser}, {"lighting", EffectType::lighting},
      {"fire", EffectType::fire},        {"medic", EffectType::medic}, {"ice", EffectType::ice},
      {"freezing", EffectType::freezing}};
  for (const auto& [text, type] : kTypes)
    if (name == text)
      return type;
  // An unknown or missing type becomes none, for which ShootsEffectsCreate() returns an empty
  // list.
  return EffectType::none;
}

std::unordered_map<std::string, ParsedEffect>& parsedEffects()
{
  static auto* parsed = new std::unordered_map<std::string, ParsedEffect>();
  return *parsed;
}

// The returned reference points into the map. Adding entries leaves it valid, but clearing the map
// does not, so it must not be kept across another call or across forgetAnimations().
const ParsedEffect& effectParams(const std::string& description)
{
  auto* parsed = &parsedEffects();
  const auto it = parsed->find(description);
  if (it != parsed->end())
    return it->second;
  if (parsed->size() >= 256)
    parsed->clear();
  ParsedEffect effect{ParamCollection(description), EffectType::none};
  effect.type = effectType(effect.params.get("type", ""));
  return parsed->emplace(description, std::move(effect)).first->second;
}

} // namespace

std::vector<eng::IntrusivePtr<eng::Node>> ShootsEffectsCreate(Unit* attacker, Unit* target,
                                                              const std::string& description)
{
  std::vector<eng::IntrusivePtr<eng::Node>> out;
  if (!attacker || !target || description.empty())
    return out;
  const ParsedEffect& parsed = effectParams(description);
  const ParamCollection& pc = parsed.params;
  // Builders return null when a picture is missing or the effect is refused, and such results are
  // dropped here.
  auto push = [&out](eng::IntrusivePtr<eng::Node> n) {
    if (n)
      out.push_back(std::move(n));
  };
  switch (parsed.type) {
  case EffectType::none: break;
  case EffectType::bullet: push(splash(target->getPosition())); break;
  case EffectType::laser: push(laser(attacker, target, pc)); break;
  case EffectType::lighting: {
    const std::string key = "offset" + std::to_string(attacker->getMover().getCurrentAngle());
    // An offset for the exact angle, such as "offset135", wins over the general "offset".
    const std::string text = pc.isExist(key) ? pc.get(key) : pc.get("offset", "");
    auto bolt = eng::make<Lightning>();
    // A bolt that fails to build does not stop the crackle below.
    if (bolt->init(attacker, target, text.empty() ? eng::Vec2{} : strToPoint(text)))
      push(bolt);
    // A unit that already shows a crackle (or flames, below) gets no second one: its anchor texts are not
    // read again.
    if (ShootsEffectsElectro::units().count(target))
      break;
    const bool big = target->getParamCollection().get("electro_size", "") == "big";
    push(ShootsEffectsElectro::create(target, pointParam(target, "electro_pos"),
                                      big ? ShootsEffectsElectro::tank : ShootsEffectsElectro::man,
                                      floatParam(target, "electro_scale", 1)));
    break;
  }
  case EffectType::fire:
    if (!ShootsEffectsFire::units().count(target))
      push(ShootsEffectsFire::create(target, pointParam(target, "fire_pos"),
                                     floatParam(target, "fire_scale", 1)));
    break;
  case EffectType::medic: push(healing(target, pc)); break;
  case EffectType::ice: {
    const float duration = attacker->getEffect().velocityTime;
    auto& rings = ShootsEffectsIce::rings();
    const auto it = rings.find(attacker);
    // A shooter with a ring gets its patches renewed and no new nodes, since those were handed out
    // when the ring was laid.
    if (it != rings.end()) {
      for (const auto& patch : it->second)
        patch->setDuration(duration);
    } else {
      std::vector<eng::Vec2> points;
      ShootsEffectsIce::computePoints(attacker->getPosition(), points, attacker->getRadius(), 20.0f);
      for (const auto& point : points)
        if (auto patch = ShootsEffectsIce::create(attacker, point, duration)) {
          // The same patch goes into the registry, for renewal, and into the result, for the
          // caller to add to the scene.
          rings[attacker].push_back(patch);
          push(patch);
        }
    }
    break;
  }
  case EffectType::freezing: {
    const std::string center = pc.get("center", "");
    push(ShootsEffectsFreezing::create(target, pointParam(target, "freezing_pos"),
                                       floatParam(target, "freezing_scale", 1), strToInt(pc.get("z", "2")),
                                       strToBool(pc.get("hideunit", "yes")),
                                       center.empty() ? eng::Vec2{0.5f, 0} : strToPoint(center)));
    break;
  }
  }
  return out;
}

void ShootsEffectsClear()
{
  // Only the bookkeeping is emptied; nodes still in a scene are not removed here. Left-over keys
  // could match the address of a unit in the next battle and deny it an effect.
  ShootsEffectsElectro::units().clear();
  ShootsEffectsFire::units().clear();
  ShootsEffectsIce::rings().clear();
}

void shotEffects::forgetAnimations()
{
  // Effects still playing keep their own references to animations and textures, and the caches
  // fill again on the next request.
  seriesAnimations().clear();
  keptTextures().clear();
  parsedEffects().clear();
}
