// @file BestScoresLayer: the table of best scores kept in the progress store, standing in on the desktop for
// the platform's leaderboards (the "leaderboard" screen of the map, the survival list and the result window).
#pragma once

#include "framework/LayerExt.h"

#include <string>
#include <vector>

class BestScoresLayer : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/survival/scores.xml";
  static constexpr const char* kRowFile = "ini/survival/score_row.xml";
  static constexpr float kRowStep = 44;

  struct Row {
    int level = 0;
    std::string caption;
    int score = 0;
    bool selected = false;
  };

  /// The screen opener "leaderboard": the argument is a level index, or empty for the whole table.
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<BestScoresLayer> create(int selectedLevel);
  bool init(int selectedLevel);

  /// The survival levels in list order, then the selected level when it is none of them.
  static std::vector<Row> rowsFor(int selectedLevel);
  const std::vector<Row>& getRows() const { return _rows; }

private:
  std::vector<Row> _rows;
};
