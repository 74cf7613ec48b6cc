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

  /// n for a name "hero" + n with 1 <= n <= "heroesCount"; 0 for anything else (logged once).
  static int heroNumber(const std::string& name);

  // --- the trial queue --------------------------------------------------------------------------
  /// The first "testdrive" hero, in file order, that the player does not have, that was never offered
  /// after a defeat ("HeroTestDriveCountLaunched" + name) and that was not popped in this run; empty
  /// when there is none.
  std::string getHeroOnTestDrive() const;
  /// Drops the front of the queue for the rest of this run.
  void popHeroOnTestDrive();

  // --- a trial battle -----------------------------------------------------------------------------
  /// While heroes are built for a trial, `name` reads as having `exp` and `skills`; nothing is stored.
  void beginTrial(const std::string& name, float exp, const std::vector<unsigned>& skills);
  /// The trial hero reads its stored experience and skills again, but still earns nothing.
  void endTrialBoost();
  /// The trial is over: the hero earns experience again.
  void endTrial();
  bool isTrialHero(const std::string& name) const { return !_trialHero.empty() && name == _trialHero; }
  /// The skill levels that `level` points buy, spread one point at a time over the slots from the
  /// first, never above a slot's maximum.
  std::vector<unsigned> skillsForLevel(int level, const std::vector<unsigned>& slotMaximum) const;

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
  std::vector<std::string> _testDrivePopped;
  std::string _trialHero;
  bool _trialBoost = false;
  float _trialExp = 0;
  std::vector<unsigned> _trialSkills;
};
