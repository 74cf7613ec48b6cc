// @file SurvivalResult: the survival run's score and best score on the result window.
#include "scene/SurvivalResult.h"

#include "engine/core/Director.h"
#include "foundation/Language.h"
#include "platform/Leaderboard.h"
#include "scene/HudCommon.h"

#include <algorithm>

namespace {
// A missing translation comes back as an empty text or as the key itself, and both give way to the
// fallback.
std::string translated(const std::string& key, const std::string& fallback)
{
  const std::string text = Language::string(key);
  return text.empty() || text == key ? fallback : text;
}
} // namespace

std::string survivalResultText(int level, int score)
{
  // With a stored best of 300, a score of 450 reads "Score: 450   Best: 450", while a score of 200
  // still shows "Best: 300".
  const int best = std::max(Leaderboard::getScoreLevel(level), score);
  return translated("statistic_score", "Score") + ": " + std::to_string(score) + "   " +
         translated("statistic_best", "Best") + ": " + std::to_string(best);
}

void addSurvivalResultLine(eng::Node* window, int level, int score)
{
  // Without a window nothing is built, so callers may pass null.
  if (!window)
    return;
  const eng::Size win = eng::Director::getInstance().getWinSize();
  auto line = hud::label(survivalResultText(level, score), 20);
  line->setName("bestscore");
  line->setPosition({win.width / 2, win.height / 2 - 64});
  window->addChild(line, 3);
}
