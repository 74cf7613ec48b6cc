// @file ShootsEffects: what a hit looks like — splash, laser, lightning, flames, ice, heal sparkle — turned
// from the shooter's effect description into sprites for the objects layer. Purely visual.
#pragma once

#include "engine/core/Sprite.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Unit;

/// A run of atlas frames a shot effect plays: prefix, a four-digit number from `first` to `last`, ".png".
struct EffectFrameSeries {
  const char* prefix;
  int first, last;
  std::vector<std::string> names() const;
};

/// What the shot effects show by name. The effects draw from these lists and the content check looks
/// every entry up, so a renamed frame cannot slip past it.
namespace shotEffects {
inline constexpr EffectFrameSeries kSplash{"splash1_", 1, 11};
inline constexpr EffectFrameSeries kLightning{"lighting", 1, 6};
inline constexpr EffectFrameSeries kElectroTank{"electro_tank_", 1, 4};
inline constexpr EffectFrameSeries kElectroMan{"electro_man_", 1, 4};
inline constexpr EffectFrameSeries kFire{"fire2_", 1, 10};
inline constexpr EffectFrameSeries kHealBlue{"hill_blue_", 1, 19};
inline constexpr EffectFrameSeries kHealRed{"hill_red", 1, 19};
inline constexpr const char* kIceBlock = "images/effects/ice_block.png";
/// The pieces of a breaking ice block, images/effects/ice<k>.png.
inline constexpr int kIcePieces = 3;
std::string icePiece(int k);

/// Every frame series above.
const std::vector<EffectFrameSeries>& frameSeries();
/// Every picture file above.
std::vector<std::string> pictureFiles();
/// Drops the animations, pictures and parsed descriptions the effects share (animations keep their frames
/// and pictures alive).
void forgetAnimations();
} // namespace shotEffects

/// Electric crackle on a shocked unit; fire and freezing follow their unit the same way.
class ShootsEffectsElectro : public eng::Sprite {
public:
  enum Size { tank = 0, man = 1 };
  ~ShootsEffectsElectro() override;
  static eng::IntrusivePtr<ShootsEffectsElectro> create(Unit* target, const eng::Vec2& offset, Size size,
                                                        float scale);
  bool init(Unit* target, const eng::Vec2& offset, Size size, float scale);
  virtual bool initWithAnimation(Size size);
  /// True when the effect must go.
  virtual bool checkClean() const;
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  Unit* getTarget() const { return _target.get(); }
  static std::set<Unit*>& units();

protected:
  /// Leaves the class's own registry (each class erases only its own).
  virtual void unregister();
  eng::IntrusivePtr<Unit> _target;
  eng::Vec2 _offset;
};

class ShootsEffectsFire : public ShootsEffectsElectro {
public:
  ~ShootsEffectsFire() override;
  static eng::IntrusivePtr<ShootsEffectsFire> create(Unit* target, const eng::Vec2& offset, float scale);
  bool initWithAnimation(Size size) override;
  bool checkClean() const override;
  void update(float dt) override;
  static std::set<Unit*>& units();

protected:
  void unregister() override;
};

class ShootsEffectsFreezing : public ShootsEffectsElectro {
public:
  ~ShootsEffectsFreezing() override;
  static eng::IntrusivePtr<ShootsEffectsFreezing> create(Unit* target, const eng::Vec2& offset, float scale,
                                                         int z, bool hideUnit, const eng::Vec2& center);
  bool initWithAnimation(Size size) override;
  bool checkClean() const override;
  void update(float dt) override;

protected:
  void unregister() override;

private:
  void restoreSkin();
  int _zOffset = 2;
  bool _hideUnit = true;
  bool _restored = false;
};

/// One ice patch of the ring around an ice shooter; the ring lives as long as the shooter keeps hitting.
class ShootsEffectsIce : public eng::Sprite {
public:
  ~ShootsEffectsIce() override;
  static eng::IntrusivePtr<ShootsEffectsIce> create(Unit* shooter, const eng::Vec2& point, float duration);
  bool init(Unit* shooter, const eng::Vec2& point, float duration);
  void setDuration(float duration);
  float getDuration() const { return _duration; }
  void update(float dt) override;
  /// Patch places on rings 30 apart around `center` (squashed to the map's perspective) that lie near a
  /// sea road or, failing that, an earth road of the running battle.
  static void computePoints(const eng::Vec2& center, std::vector<eng::Vec2>& points, float radius,
                            float maxDistance);
  /// The patches of each shooter's ring.
  static std::map<Unit*, std::vector<eng::IntrusivePtr<ShootsEffectsIce>>>& rings();

private:
  void leaveRing();
  Unit* _shooter = nullptr;
  float _duration = 0;
  float _elapsed = 0;
};

/// The effect nodes for one hit (possibly none); the caller adds them to the scene.
std::vector<eng::IntrusivePtr<eng::Node>> ShootsEffectsCreate(Unit* attacker, Unit* target,
                                                              const std::string& description);
/// Forgets every unit with an effect (between battles).
void ShootsEffectsClear();
