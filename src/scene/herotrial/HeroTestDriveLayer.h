// @file HeroTestDriveLayer, HeroTestDriver: the hero trial — a window that offers one battle with a strong
// hero, and the driver that lends the hero its trial strength and keeps the stored hero as it was.
#pragma once

#include "engine/core/Node.h"
#include "foundation/ParamCollection.h"
#include "framework/LayerExt.h"

#include <map>
#include <string>

class HeroTestDriveLayer : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/gamescene/hero_testdrive.xml";
  /// The threshold whose experience the trial hero gets (clamped to the last one).
  static constexpr int kTrialThreshold = 14;

  /// Null (logged) for a name that is not "hero" + a number from 1 to "heroesCount".
  static eng::IntrusivePtr<HeroTestDriveLayer> create(const std::string& heroName, bool restartOnClose);
  bool initTrial(const std::string& heroName, bool restartOnClose);
  MenuCallback get_callback_by_description(const std::string& name) override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;

  /// After a lost battle: opens the window for the front of the trial queue; true when it was shown.
  static bool didLaunched();
  /// True when didLaunched would open the window now.
  static bool canLaunch();
  /// The screen opener "herotrial" (the scripted level event): the hero joins the running battle.
  static bool open(const std::string& heroName);
  /// The statistics window has been shown: a running trial ends.
  static void onLevelStatisticLayerDidShowed();
  /// True when the running battle's level takes heroes and a trial can be offered on it.
  static bool trialAllowed();

  void tryHero();
  void close(bool track);
  /// Restarts the level without charging fuel or gold for it.
  static void restartLevel();
  /// The trial hero enters the running battle.
  static void createHeroesNow();

  const std::string& getHeroName() const { return _heroName; }
  bool getRestartOnClose() const { return _restartOnClose; }
  const ParamCollection& heroParams(const std::string& heroName) const;

private:
  std::string _heroName;
  bool _restartOnClose = false;
  bool _done = false;
  std::map<std::string, ParamCollection> _heroParams;
};

class HeroTestDriver : public eng::Node {
public:
  static eng::IntrusivePtr<HeroTestDriver> create(const std::string& heroName);
  ~HeroTestDriver() override;
  bool initDriver(const std::string& heroName);

  /// The battle's next heroes become the trial hero, which reads as having its trial strength.
  void setHero();
  /// Right after the trial hero was built: the stored hero shows again, but earns nothing in this battle.
  void restoreHero();
  /// The battle is over (its statistics were shown): the driver leaves, the trial ends.
  void onLevelFinished();

  const std::string& getHeroName() const { return _heroName; }
  float getSavedExp() const { return _savedExp; }
  float getTrialExp() const { return _trialExp; }

private:
  std::string _heroName;
  float _savedExp = 0;
  float _trialExp = 0;
};

/// The one driver that exists, or null.
HeroTestDriver* HeroTestDriver_getInstance();
