// @file SkillParams: "ini/skills.xml" (count, cooldown and lifetime per skill level, and how near a road
// skills may be aimed), and the creation of skill units on the board.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "foundation/Singlton.h"

#include <map>
#include <string>
#include <vector>

class Unit;
class GameBoard;

class SkillParams : public Singlton<SkillParams> {
  friend class Singlton<SkillParams>;

public:
  struct Params {
    std::vector<unsigned> count;
    std::vector<float> cooldown;
    std::vector<float> lifetime;
  };
  /// The most units one request may create: a bad count must not flood the board.
  static constexpr unsigned kMaxCount = 32;

  /// Reads the file (a path through the resource lookup); a missing file leaves no skills.
  void load(const std::string& path = "ini/skills.xml");
  void clear();

  float getDistanceToRoad() const { return _distanceToRoad; }
  void setDistanceToRoad(float d) { _distanceToRoad = d; }
  const std::map<std::string, Params>& getSkillParams() const { return _params; }
  std::map<std::string, Params>& getSkillParams() { return _params; }
  /// The entry at `level`, or the last one when the level is beyond the list; false when the skill has
  /// no entry at all.
  bool get(const std::string& name, std::size_t level, unsigned& count, float& lifetime) const;
  /// The cooldown at `level` (the last one beyond the list), 0 for an unknown skill.
  float getCooldown(const std::string& name, std::size_t level) const;

protected:
  void onCreate() override { load(); }

private:
  SkillParams() = default;
  float _distanceToRoad = 0;
  std::map<std::string, Params> _params;
};

/// Creates the skill's unit(s) at `point` on the board: only near a road of the unit's layer, several
/// scattered around the point. Answers the last unit created, or null.
eng::IntrusivePtr<Unit> createActiveSkillUnit(GameBoard& board, const std::string& name,
                                              const eng::Vec2& point, float lifetime, unsigned count);
