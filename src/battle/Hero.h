// @file Hero: the player's unit that walks the roads to an ordered point, fights there, regenerates while
// it stands, revives after dying, and carries active skills.
#pragma once

#include "battle/TripleRoute.h"
#include "battle/UnitActiveSkill.h"
#include "battle/UnitDesant.h"

class GameBoard;

class Hero : public UnitDesant {
public:
  using SkillListener = std::function<void(bool started)>;

  Hero();
  /// "ini/units/hero/hero" + (index + 1) + ".xml" style files; null when the file cannot be read.
  static eng::IntrusivePtr<Hero> create(const std::string& directory, const std::string& fileName);

  void update(float dt) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using UnitDesant::setProperty;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  void on_die() override;
  void on_die_finish() override;
  void stop_update(float dt) override;
  void die_update(float dt) override;

  virtual void loadXmlActiveSkills(const pugi::xml_node& element);
  virtual void loadXmlActiveSkill(const pugi::xml_node& element);
  virtual void applyExtraRegenaration(float dt);
  virtual const std::string& getSkill() const { return _skill; }

  /// Walks the roads to the point; false (nothing changed) when no road or change of roads reaches it.
  bool moveTo(const eng::Vec2& target);
  /// Keeps the skill variants of the hero's current slot levels and applies the rate parameters.
  void initSkills(const std::vector<unsigned>& slotLevels);
  void skillExecution(bool started);
  void addSkillListener(std::uint64_t key, SkillListener l) { _skillListeners[key] = std::move(l); }
  void removeSkillListener(std::uint64_t key) { _skillListeners.erase(key); }
  void lockSkillNotification() { ++_skillLock; }
  void unlockSkillNotification() { _skillLock = _skillLock > 0 ? _skillLock - 1 : 0; }
  const std::vector<eng::IntrusivePtr<UnitActiveSkill>>& getActiveSkills() const { return _activeSkills; }
  void removeActiveSkill(UnitActiveSkill* skill);

  float getRegeneration() const { return _regeneration; }
  float getReviveTimer() const { return _reviveTimer; }

  // Path finding, exposed for tests.
  std::vector<eng::Vec2> findOneRoute(const eng::Vec2& target) const;
  std::vector<eng::Vec2> findTwoRoute(const eng::Vec2& target) const;
  void finalizateRoute(const eng::Vec2& target, std::vector<eng::Vec2>& path) const;
  static void checkRoute(const TripleRoute& route, const eng::Vec2& from, const eng::Vec2& to,
                         std::vector<eng::Vec2>& out, bool wide);

private:
  const std::vector<TripleRoute>& routes() const;

  float _regeneration = 0;
  float _extraRegenerationValue = 0;
  float _extraRegenerationTime = 0;
  std::string _skill;
  std::vector<eng::IntrusivePtr<UnitActiveSkill>> _activeSkills;
  std::vector<eng::IntrusivePtr<UnitActiveSkill>> _activeSkillsAtUpdate; // empty between updates
  bool _updatingActiveSkills = false;
  float _reviveTimer = 0;
  std::map<std::uint64_t, SkillListener> _skillListeners;
  int _skillLock = 0;
};

/// The skill-slot levels of a hero by its name (the hero experience store).
using SlotLevels = std::function<std::vector<unsigned>(const std::string& heroName)>;

/// Builds the battle's heroes at the base point nearest the first earth road (the board's creator hook).
void createHeroes(GameBoard& board, const std::vector<unsigned>& heroIndices, const SlotLevels& slotLevels);
/// Null (logged) when "ini/units/hero/hero<index+1>.xml" cannot be built.
eng::IntrusivePtr<Hero> createHero(GameBoard& board, unsigned index, const eng::Vec2& position,
                                   const SlotLevels& slotLevels);
/// The highest level each of the five skill slots of "ini/units/hero/<heroName>.xml" offers (0 for a slot
/// the description does not level); all 0 when the file cannot be read.
std::vector<unsigned> heroSkillSlotMaximum(const std::string& heroName);
/// Installs createHeroes as the board's hero creator, with the squad and skill levels from these sources.
void installHeroCreator(std::function<std::vector<unsigned>()> selectedHeroes, SlotLevels slotLevels);
