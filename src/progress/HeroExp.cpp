// @file HeroExp: the hero file, levels from experience, skill slots and unlocking.
#include "progress/HeroExp.h"

#include "foundation/Config.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "progress/Achievements.h"
#include "progress/XmlResource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Combines the rules of the hero file with each hero's progress in UserData. load() fills the
// thresholds, prices, unlock rules and trial queue, while experience, purchases and skill levels
// live in the store under keys that contain the hero's name. A hero's level is derived from
// experience by getLevel, and skillPoints sets that level against the skill levels already bought.
// A trial battle passes through beginTrial, endTrialBoost and endTrial, which change what getEXP,
// skills and setEXP do for that one hero. load() reads the thresholds before the heroes, since
// setEXP needs them to count levels.
void HeroExp::load()
{
  _thresholds.clear();
  _expOnLevelFinished.clear();
  _levelPrice.clear();
  _unlockAfter.clear();
  _skillCache.clear();
  _testDrive.clear();
  _testDrivePopped.clear();
  // A trial must end before the heroes are read: setEXP ignores a trial hero, so its starting
  // experience would be skipped.
  endTrial();
  _resurrectionCost = 0;
  pugi::xml_document doc;
  if (!loadXmlResource(kFile, doc))
    return;
  const pugi::xml_node root = doc.first_child();
  _resurrectionCost = root.attribute("resurrectioncost").as_int(0);
  for (const pugi::xml_node n : root.child("exp").children())
    _thresholds.push_back(attrFloat(n.attribute("exp"), 0));
  for (const pugi::xml_node n : root.child("levels").children())
    _expOnLevelFinished.push_back(attrFloat(n.attribute("exp"), 0));
  for (const pugi::xml_node n : root.child("upgradecost").children())
    _levelPrice.push_back(static_cast<int>(attrFloat(n.attribute("exp"), 0)));
  for (const pugi::xml_node n : root.child("heroesparams").children()) {
    const std::string name = n.attribute("name").as_string();
    // Presence is tested, not the value: a hero without the attribute gets no entry and is never
    // unlocked by progress, while "0" unlocks it at the first check.
    if (const pugi::xml_attribute after = n.attribute("availabledafterlevel"))
      _unlockAfter[name] = static_cast<int>(after.as_uint(0));
    const float exp = attrFloat(n.attribute("exp"), 0);
    // The file's experience is a minimum. It raises a hero that has less and never takes away what
    // the player has earned.
    if (exp > getEXP(name))
      setEXP(name, exp, true);
  }
  for (const pugi::xml_node n : root.child("testdrive").children())
    _testDrive.push_back(n.attribute("name").as_string());
}

float HeroExp::getEXP(const std::string& name) const
{
  if (_trialBoost && isTrialHero(name))
    return _trialExp;
  return strTo<float>(UserData::shared().get_string("hero_exp" + name, "0"));
}

void HeroExp::setEXP(const std::string& name, float exp, bool save)
{
  // A trial hero's experience is borrowed for one battle: it is never written and earns nothing.
  if (isTrialHero(name)) {
    log_once("HeroExp: %s is on a trial battle; its experience stays as stored", name.c_str());
    return;
  }
  // Must be read before the new experience is written below, since getEXP takes it from the store.
  const int oldLevel = static_cast<int>(getLevel(getEXP(name)));
  const int newLevel = std::min(static_cast<int>(getLevel(exp)), getMaxLevel() - 1);
  auto& store = UserData::shared();
  // Counts each level passed on the way, not just the last. With thresholds 100, 300, 600 and
  // experience going from 50 to 350, levels 1 and 2 are counted. If experience drops, the loop
  // does not run and only the new value is written.
  for (int level = oldLevel + 1; level <= newLevel; ++level) {
    const std::string key = "herolevel_" + std::to_string(level) + name;
    // The stored flag makes each level count once per hero, even if experience falls and the level
    // is reached again.
    if (!strToBool(store.get_string(key))) {
      Achievements::shared().increase(key, 1);
      store.write_string(key, boolToStr(true));
    }
  }
  store.write_string("hero_exp" + name, floatToStr(exp));
  if (save)
    store.save();
}

// The whole part is the number of thresholds reached, the rest is the share of the way to the
// next. With thresholds 100 and 300, experience 200 gives 1 + (200 - 100) / 200 = 1.5. From the
// last threshold on, the result is the plain count, which also keeps the index below in range.
float HeroExp::getLevel(float exp) const
{
  const int count = getMaxLevel();
  int level = 0;
  while (level < count && _thresholds[level] <= exp)
    ++level;
  if (level == count)
    return static_cast<float>(level);
  const float lower = level == 0 ? 0.0f : _thresholds[level - 1];
  const float width = _thresholds[level] - lower;
  const float fraction = width != 0 ? (exp - lower) / width : 0.0f;
  return static_cast<float>(level) + fraction;
}

float HeroExp::getHeroLevelExtValue(int i) const
{
  return i >= 0 && i < getMaxLevel() ? _thresholds[i] : 0.0f;
}

int HeroExp::getCostLevelup(int i) const
{
  return hasCostLevelup(i) ? _levelPrice[i] : 0;
}

float HeroExp::getExpOnLevelFinished(int i) const
{
  return i >= 0 && i < static_cast<int>(_expOnLevelFinished.size()) ? _expOnLevelFinished[i] : 0.0f;
}

bool HeroExp::isHeroAvailabled(const std::string& name) const
{
  return strToBool(UserData::shared().get_string("hero_bought" + name));
}

void HeroExp::heroBought(const std::string& name)
{
  // Keeps "heroes_open" from counting the same hero twice.
  if (isHeroAvailabled(name))
    return;
  UserData::shared().write_string("hero_bought" + name, boolToStr(true));
  Achievements::shared().increase("heroes_open", 1);
}

void HeroExp::checkUnlockedHeroes()
{
  const int passed = UserData::shared().level_getCountPassed();
  for (const auto& [name, after] : _unlockAfter)
    if (passed >= after && !isHeroAvailabled(name))
      heroBought(name);
}

int HeroExp::getLevelForUnlockHero(const std::string& name) const
{
  const auto it = _unlockAfter.find(name);
  // 0 also stands for a hero with no unlock rule, so the result alone does not tell the two apart.
  return it == _unlockAfter.end() ? 0 : it->second;
}

const std::vector<unsigned>& HeroExp::skills(const std::string& name)
{
  if (_trialBoost && isTrialHero(name))
    return _trialSkills;
  // After the first read the cache answers. A change written to the store by other means than
  // setSkills stays unseen until load() clears it.
  auto it = _skillCache.find(name);
  if (it != _skillCache.end())
    return it->second;
  std::vector<unsigned> levels;
  const auto& store = UserData::shared();
  bool any = false;
  for (int slot = 0; slot < kSkillSlots; ++slot) {
    const std::string text = store.get_string("hero_points" + name + std::to_string(slot));
    any = any || !text.empty();
    levels.push_back(text.empty() ? 0u : static_cast<unsigned>(std::max(0, strTo<int>(text))));
  }
  if (!any)
    levels.assign(kSkillSlots, 0u);
  return _skillCache[name] = levels;
}

void HeroExp::setSkills(const std::string& name, const std::vector<unsigned>& levels)
{
  // Replacing the cached entry makes skills() return the new levels at once; the keys written
  // below are those it reads after a reload.
  _skillCache[name] = levels;
  for (std::size_t slot = 0; slot < levels.size(); ++slot)
    UserData::shared().write_string("hero_points" + name + std::to_string(slot),
                                    std::to_string(levels[slot]));
}

// Whole levels minus levels bought: at level 4.5 with skills 2, 1, 0, 0, 0 one point is free. The
// result is negative if experience was lowered below what has been spent.
int HeroExp::skillPoints(const std::string& name)
{
  int used = 0;
  for (const unsigned level : skills(name))
    used += static_cast<int>(level);
  return static_cast<int>(getLevel(getEXP(name))) - used;
}

int HeroExp::heroNumber(const std::string& name)
{
  static const std::string kPrefix = "hero";
  // At most six digits are let through, so std::stoi below can neither overflow nor meet a
  // character it cannot read.
  const bool digits = name.size() > kPrefix.size() && name.size() <= kPrefix.size() + 6 &&
                      name.compare(0, kPrefix.size(), kPrefix) == 0 &&
                      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), name.end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  const int n = digits ? std::stoi(name.substr(kPrefix.size())) : 0;
  if (n < 1 || n > Config::shared().get<int>("heroesCount", 0)) {
    log_once("hero name '%s': expected \"hero\" and a number from 1 to heroesCount (%d)", name.c_str(),
             Config::shared().get<int>("heroesCount", 0));
    return 0;
  }
  return n;
}

std::string HeroExp::getHeroOnTestDrive() const
{
  const auto& store = UserData::shared();
  for (const std::string& name : _testDrive) {
    if (std::find(_testDrivePopped.begin(), _testDrivePopped.end(), name) != _testDrivePopped.end())
      continue;
    if (isHeroAvailabled(name) || strToBool(store.get_string("HeroTestDriveCountLaunched" + name)))
      continue;
    if (heroNumber(name) == 0)
      continue;
    return name;
  }
  return std::string();
}

void HeroExp::popHeroOnTestDrive()
{
  const std::string front = getHeroOnTestDrive();
  if (!front.empty())
    _testDrivePopped.push_back(front);
}

void HeroExp::beginTrial(const std::string& name, float exp, const std::vector<unsigned>& skills)
{
  _trialHero = name;
  _trialExp = exp;
  _trialSkills = skills;
  _trialSkills.resize(kSkillSlots, 0u);
  _trialBoost = true;
}

void HeroExp::endTrialBoost()
{
  // _trialHero is kept on purpose: setEXP goes on refusing this hero until endTrial clears the
  // name.
  _trialBoost = false;
}

void HeroExp::endTrial()
{
  _trialBoost = false;
  _trialHero.clear();
  _trialSkills.clear();
}

std::vector<unsigned> HeroExp::skillsForLevel(int level, const std::vector<unsigned>& slotMaximum) const
{
  std::vector<unsigned> levels(kSkillSlots, 0u);
  int points = std::max(level, 0);
  // A round that places nothing means every slot is full, and ends the loop with points left over.
  // Level 7 with maxima 3, 3, 1 goes 1,1,1 then 2,2,1 then 3,3,1; level 9 ends the same with 2
  // points unspent.
  bool placed = true;
  while (points > 0 && placed) {
    placed = false;
    for (std::size_t slot = 0; slot < levels.size() && points > 0; ++slot) {
      const unsigned cap = slot < slotMaximum.size() ? slotMaximum[slot] : 0u;
      if (levels[slot] < cap) {
        ++levels[slot];
        --points;
        placed = true;
      }
    }
  }
  return levels;
}
