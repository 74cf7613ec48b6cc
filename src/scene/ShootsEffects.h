// @file ShootsEffects: what a hit looks like — splash, laser, lightning, flames, ice, heal sparkle — turned
// from the shooter's effect description into sprites for the objects layer. Purely visual.
#pragma once

#include "engine/core/Sprite.h"

#include <set>
#include <string>
#include <vector>

class Unit;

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

/// The effect nodes for one hit (possibly none); the caller adds them to the scene.
std::vector<eng::IntrusivePtr<eng::Node>> ShootsEffectsCreate(Unit* attacker, Unit* target,
                                                              const std::string& description);
/// Forgets every unit with an effect (between battles).
void ShootsEffectsClear();
