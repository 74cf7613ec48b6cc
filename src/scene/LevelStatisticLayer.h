// @file LevelStatisticLayer: the statistics result window (victory, survival or defeat) with rewards.
#pragma once

#include "battle/FinishLevelParams.h"
#include "scene/BattleDialogs.h"

#include <string>

class LevelStatisticLayer : public BattleDialog {
public:
  enum class Result { defeat = 0, victory = 1, survival = 2 };

  /// The value of the battle screen's "levelstatistic_type" that picks this window.
  static constexpr const char* kTypeName = "LevelStatisticLayer";
  /// The description of each result.
  static std::string descriptionFor(Result result);

  static eng::IntrusivePtr<LevelStatisticLayer> create(Result result, int gold, int tickets, int fuel,
                                                       const FinishLevelParams& params);
  bool initStatistic(Result result, int gold, int tickets, int fuel, const FinishLevelParams& params);
  MenuCallback get_callback_by_description(const std::string& name) override;
  Result getResult() const { return _result; }
  /// Tells a running hero trial, half a second after the window shows, that its battle is over.
  void onEnter() override;
  /// After a defeat both ways out offer the hero trial first; when it opens, nothing else happens.
  void restartGame() override;
  void quitGame() override;

private:
  Result _result = Result::victory;
};
