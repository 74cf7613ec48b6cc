// @file HeroRoomRules: level purchases, skill points, the squad and video experience.
#include "campaign/heroes/HeroRoomRules.h"

#include "battle/Hero.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "progress/Achievements.h"
#include "progress/HeroExp.h"
#include "progress/ScoreCounter.h"

#include <algorithm>
#include <numeric>

namespace heroroom {

namespace {

// Decides what may be done to a hero and carries it out: buying a level, spending or resetting
// skill points, joining the squad and earning experience from a video. Every rule takes the hero
// by name and works on the shared HeroExp, UserData and ScoreCounter objects. A whole level n runs
// from threshold n - 1, or 0 for level 0, up to threshold n, and the price, the video amount and
// the bar all rest on that. VideoRequest keeps one pending hero between the asking and the answer,
// then pays through payVideo.
int wholeLevel(const std::string& name)
{
  return static_cast<int>(HeroExp::shared().getLevel(HeroExp::shared().getEXP(name)));
}

int giftsLeft()
{
  return std::max(0, UserData::shared().get<int>("heropoints_gift", 0));
}

} // namespace

std::string heroName(int number)
{
  return "hero" + std::to_string(number);
}

std::optional<int> levelPrice(const std::string& name)
{
  HeroExp& exp = HeroExp::shared();
  const int level = wholeLevel(name);
  // At the maximum level there is no next threshold to move to: nothing is sold, not even for a gift.
  if (level >= exp.getMaxLevel())
    return std::nullopt;
  // Tested before the price list, so while a gift is left the answer is 0 even for a level the
  // list has no price for.
  if (giftsLeft() > 0)
    return 0;
  // A missing price is no offer: a level must never become free because the price list is short.
  if (!exp.hasCostLevelup(level))
    return std::nullopt;
  // A negative price counts as 0, so a purchase can never add gold.
  return std::max(0, exp.getCostLevelup(level));
}

Purchase buyLevel(const std::string& name)
{
  HeroExp& exp = HeroExp::shared();
  if (HeroExp::heroNumber(name) == 0 || !exp.isHeroAvailabled(name))
    return Purchase::notAvailable;
  const std::optional<int> price = levelPrice(name);
  if (!price)
    return Purchase::notOffered;
  ScoreCounter& score = ScoreCounter::shared();
  if (score.getMoney(Counter::gold) < *price)
    return Purchase::shortOfGold;
  // Only a gift makes a price 0 use up a gift; a level that really costs nothing leaves the gifts alone.
  const bool usesGift = giftsLeft() > 0;
  // Read before the experience changes, because the threshold, the payment and the log all refer
  // to the old level. From level 2 the hero is set to threshold 2 and the log says 3.
  const int level = wholeLevel(name);
  // The experience is set to the threshold, not increased by a level's width: with thresholds 100
  // and 200, a hero at 150 goes to 200, and the 50 already earned is not carried over.
  exp.setEXP(name, exp.getHeroLevelExtValue(level), false);
  if (*price > 0)
    score.subMoney(Counter::gold, *price, true, "heroroom:" + name);
  // While a gift is left the price is 0, so a purchase uses either gold or a gift, not both.
  if (usesGift)
    UserData::shared().write("heropoints_gift", giftsLeft() - 1);
  UserData::shared().save();
  Achievements::shared().logEvent("HeroBuyLevel", {{"hero", name}, {"level", std::to_string(level + 1)}});
  return Purchase::bought;
}

// With threshold 0 at 100 and threshold 1 at 300, a level 1 hero gets 0.1 * (300 - 100) = 20.
// Thresholds that do not rise give 0 instead of taking experience away.
float videoExperience(const std::string& name)
{
  HeroExp& exp = HeroExp::shared();
  const int level = wholeLevel(name);
  if (level >= exp.getMaxLevel())
    return 0;
  const float lower = level == 0 ? 0.0f : exp.getHeroLevelExtValue(level - 1);
  return std::max(0.0f, 0.1f * (exp.getHeroLevelExtValue(level) - lower));
}

float payVideo(const std::string& name)
{
  if (HeroExp::heroNumber(name) == 0)
    return 0;
  // Worked out when the video is paid, not when it was asked for, so a level bought in between
  // changes the amount.
  const float amount = videoExperience(name);
  if (amount <= 0)
    return 0;
  HeroExp& exp = HeroExp::shared();
  exp.setEXP(name, exp.getEXP(name) + amount, true);
  return amount;
}

// With thresholds 100 and 300 and 150 experience, the level is 1, have is 50, need is 200 and
// fraction is 0.25.
ExpBar expBar(const std::string& name)
{
  HeroExp& exp = HeroExp::shared();
  ExpBar bar;
  const float have = exp.getEXP(name);
  bar.level = wholeLevel(name);
  bar.maxLevel = bar.level >= exp.getMaxLevel();
  const float lower = bar.level == 0 ? 0.0f : exp.getHeroLevelExtValue(bar.level - 1);
  if (bar.maxLevel) {
    // No next level: a full bar, never a division by a zero width.
    bar.have = bar.need = 0;
    bar.fraction = 1;
    return bar;
  }
  const float upper = exp.getHeroLevelExtValue(bar.level);
  bar.have = std::max(0.0f, have - lower);
  bar.need = std::max(0.0f, upper - lower);
  // Two equal thresholds leave a need of 0; the bar is then shown full and the division is
  // skipped.
  bar.fraction = bar.need > 0 ? std::clamp(bar.have / bar.need, 0.0f, 1.0f) : 1.0f;
  return bar;
}

std::vector<unsigned> slotMaximum(const std::string& name)
{
  return heroSkillSlotMaximum(name);
}

bool upgradeSkill(const std::string& name, int slot)
{
  HeroExp& exp = HeroExp::shared();
  if (HeroExp::heroNumber(name) == 0 || !exp.isHeroAvailabled(name))
    return false;
  if (slot < 0 || slot >= HeroExp::kSkillSlots || exp.skillPoints(name) <= 0)
    return false;
  std::vector<unsigned> levels = exp.skills(name);
  // The stored list may be shorter than the number of slots; the padding with zeros makes
  // levels[s] valid for each slot accepted above.
  levels.resize(HeroExp::kSkillSlots, 0u);
  const std::vector<unsigned> highest = slotMaximum(name);
  const auto s = static_cast<std::size_t>(slot);
  // A slot without an entry in the maximum list cannot be raised.
  if (s >= highest.size() || levels[s] >= highest[s])
    return false;
  ++levels[s];
  exp.setSkills(name, levels);
  UserData::shared().save();
  return true;
}

bool resetSkills(const std::string& name)
{
  HeroExp& exp = HeroExp::shared();
  if (HeroExp::heroNumber(name) == 0)
    return false;
  const std::vector<unsigned>& levels = exp.skills(name);
  // A sum of 0 means nothing was spent, so the store is neither written nor flushed.
  if (std::accumulate(levels.begin(), levels.end(), 0u) == 0)
    return false;
  exp.setSkills(name, std::vector<unsigned>(HeroExp::kSkillSlots, 0u));
  UserData::shared().save();
  return true;
}

int squadSlot(const std::string& argument)
{
  // Fewer than four digits keep stoi within range, and the test for empty is needed because all_of
  // is true for an empty string. With a limit of 3, "2" gives 2, while "3", "1234" and "x" give
  // -1.
  const bool digits =
      !argument.empty() && argument.size() < 4 &&
      std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int slot = digits ? std::stoi(argument) : -1;
  return slot >= 0 && slot < Config::shared().get<int>("heroesCountSelectMax", 0) ? slot : -1;
}

bool inSquad(const std::string& name)
{
  const int n = HeroExp::heroNumber(name);
  if (n == 0)
    return false;
  const std::vector<unsigned> squad = UserData::shared().hero_getSelected();
  // Hero names count from 1 and the squad from 0: "hero3" is looked up as 2.
  return std::find(squad.begin(), squad.end(), static_cast<unsigned>(n - 1)) != squad.end();
}

bool squadIn(const std::string& name)
{
  const int n = HeroExp::heroNumber(name);
  // The test for 0 also keeps n - 1 from wrapping round to a huge unsigned index.
  if (n == 0 || !HeroExp::shared().isHeroAvailabled(name))
    return false;
  UserData::shared().hero_select(static_cast<unsigned>(n - 1));
  UserData::shared().save();
  return true;
}

bool squadOut(const std::string& name)
{
  const int n = HeroExp::heroNumber(name);
  if (n == 0)
    return false;
  UserData::shared().hero_unselect(static_cast<unsigned>(n - 1));
  UserData::shared().save();
  return true;
}

bool isNew(int number)
{
  const std::string name = heroName(number);
  // The stored flag means "already seen", so a hero whose flag is not true yet counts as new.
  return HeroExp::shared().isHeroAvailabled(name) &&
         !strToBool(UserData::shared().get_string("newlabelhs" + std::to_string(number)));
}

void clearNew(int number)
{
  UserData::shared().write_string("newlabelhs" + std::to_string(number), boolToStr(true));
}

} // namespace heroroom

#include "platform/AdsPlugin.h"

namespace heroroom {

VideoRequest& VideoRequest::shared()
{
  // The one instance stays at the same address, which serves as its key for the video observer.
  static VideoRequest instance;
  return instance;
}

bool VideoRequest::ask(const std::string& hero, std::uintptr_t owner, std::function<void(float)> done)
{
  if (isPending() || HeroExp::heroNumber(hero) == 0 || videoExperience(hero) <= 0)
    return false;
  // The hero, owner and callback are stored and the observer is added before the video starts, so
  // an answer given during showVideo already finds them.
  _hero = hero;
  _owner = owner;
  _done = std::move(done);
  const auto key = static_cast<ObServer<void(bool)>::Key>(reinterpret_cast<std::uintptr_t>(this));
  AdsPlugin::shared().observerVideoResult.add(key, [this](bool rewarded) { onResult(rewarded); });
  AdsPlugin::shared().showVideo(key);
  return true;
}

void VideoRequest::forgetOwner(std::uintptr_t owner)
{
  // Only the owner that asked can drop the callback. _hero stays, so the request is still pending
  // and will be paid.
  if (_owner == owner) {
    _owner = 0;
    _done = nullptr;
  }
}

void VideoRequest::onResult(bool rewarded)
{
  if (!isPending())
    return;
  // Taken before paying, so that a second answer to the same video finds nothing to pay.
  const std::string hero = std::move(_hero);
  // A moved-from string has no guaranteed content; clearing it makes isPending false for certain.
  _hero.clear();
  auto done = std::move(_done);
  _done = nullptr;
  _owner = 0;
  AdsPlugin::shared().observerVideoResult.remove(
      static_cast<ObServer<void(bool)>::Key>(reinterpret_cast<std::uintptr_t>(this)));
  const float paid = rewarded ? payVideo(hero) : 0.0f;
  // Called last, when the request is already empty, so the callback may ask for the next video. It
  // gets 0 when nothing was paid.
  if (done)
    done(paid);
}

} // namespace heroroom
