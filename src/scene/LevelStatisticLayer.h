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

private:
  Result _result = Result::victory;
};
