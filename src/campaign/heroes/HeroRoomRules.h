// @file HeroRoomRules: what the hero screens may do to a hero (buy a level, spend and reset skill points,
// join or leave the squad, experience for a video), shared by the hero room, the one-window screen and
// the squad panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace heroroom {

/// "hero" + n for a 1-based number.
std::string heroName(int number);

/// The gold price of the next level: 0 while a gift is left, none at the maximum level or when the hero
/// file has no price for that level.
std::optional<int> levelPrice(const std::string& name);

enum class Purchase { bought, shortOfGold, notOffered, notAvailable };
/// Buys the next level: the experience becomes the start of that level, gold is paid (or a gift used)
/// and the store is flushed. Nothing changes unless it answers `bought`.
Purchase buyLevel(const std::string& name);

/// What one video adds: a tenth of the width of the hero's current level; 0 at the maximum level.
float videoExperience(const std::string& name);
/// Pays videoExperience to the hero and flushes; the amount paid.
float payVideo(const std::string& name);

/// The experience bar: progress within the current level, a full bar at the maximum level.
struct ExpBar {
  float have = 0;
  float need = 0;
  float fraction = 1;
  int level = 0;
  bool maxLevel = true;
};
ExpBar expBar(const std::string& name);

/// The highest level each slot can reach.
std::vector<unsigned> slotMaximum(const std::string& name);
/// One point into the slot: false when no point is left, the slot is at its maximum, the slot does not
/// exist or the hero is not available.
bool upgradeSkill(const std::string& name, int slot);
/// Every slot back to 0 (the points come back); false when nothing was spent.
bool resetSkills(const std::string& name);

/// The squad slot (0-based) a screen's argument names; -1 for anything that is not a slot of the squad.
int squadSlot(const std::string& argument);

/// The squad, by hero name (0-based in the store). False for a hero the player does not have.
bool inSquad(const std::string& name);
bool squadIn(const std::string& name);
bool squadOut(const std::string& name);

/// The stored "new" marker of a hero ("newlabelhs" + n): shown until the hero's card was opened once.
bool isNew(int number);
void clearNew(int number);

} // namespace heroroom

#include <cstdint>
#include <functional>

namespace heroroom {

/// The one video for hero experience that may be pending. The hero is fixed when the video is asked
/// for, and is paid once when the answer comes, whether or not the asking screen is still open.
class VideoRequest {
public:
  static VideoRequest& shared();
  /// False (nothing asked) while another video is pending, or when the hero would gain nothing.
  bool ask(const std::string& hero, std::uintptr_t owner, std::function<void(float paid)> done);
  /// The owner is going away: the payment still happens, the owner is not called.
  void forgetOwner(std::uintptr_t owner);
  bool isPending() const { return !_hero.empty(); }
  const std::string& pendingHero() const { return _hero; }
  /// The video's answer (the advertising facade calls it).
  void onResult(bool rewarded);
  /// Forgets a pending video without paying it.
  void clear()
  {
    _hero.clear();
    _owner = 0;
    _done = nullptr;
  }

private:
  std::string _hero;
  std::uintptr_t _owner = 0;
  std::function<void(float)> _done;
};

} // namespace heroroom
