// @file HeroExp: heroes' experience, levels, skill slots and availability.
#pragma once

#include "foundation/Singlton.h"

#include <map>
#include <string>
#include <vector>

class HeroExp : public Singlton<HeroExp> {
public:
  static constexpr const char* kFile = "ini/herolevels.xml";
  static constexpr int kSkillSlots = 5;

  HeroExp() = default;
  /// Reads the hero file again (the creation hook does it once).
  void load();

  float getEXP(const std::string& name) const;
  void setEXP(const std::string& name, float exp, bool save);
  /// Level with its fraction towards the next one.
  float getLevel(float exp) const;
  int getMaxLevel() const { return static_cast<int>(_thresholds.size()); }
  float getHeroLevelExtValue(int i) const;
  /// 0 beyond the list (a missing price is no offer, which the hero room must check with hasCostLevelup).
  int getCostLevelup(int i) const;
  bool hasCostLevelup(int i) const { return i >= 0 && i < static_cast<int>(_levelPrice.size()); }
  float getExpOnLevelFinished(int i) const;
  bool isHeroAvailabled(const std::string& name) const;
  void heroBought(const std::string& name);
  void checkUnlockedHeroes();
  int getLevelForUnlockHero(const std::string& name) const;
  const std::vector<unsigned>& skills(const std::string& name);
  void setSkills(const std::string& name, const std::vector<unsigned>& levels);
  int skillPoints(const std::string& name);
  int getCostResurrection() const { return _resurrectionCost; }
  const std::vector<std::string>& getTestDriveHeroes() const { return _testDrive; }

protected:
  void onCreate() override { load(); }

private:
  std::vector<float> _thresholds;
  std::vector<float> _expOnLevelFinished;
  std::vector<int> _levelPrice;
  int _resurrectionCost = 0;
  std::map<std::string, int> _unlockAfter;
  std::map<std::string, std::vector<unsigned>> _skillCache;
  std::vector<std::string> _testDrive;
};
