// @file SurvivalResult: the line of the survival result window with the run's score and the level's best.
#pragma once

#include "engine/core/Node.h"

#include <string>

/// "Score: N   Best: M" for a survival run of `level`; the best counts this run in, since the window opens
/// before the score is stored.
std::string survivalResultText(int level, int score);
/// Adds that line (node "bestscore") under the window's award.
void addSurvivalResultLine(eng::Node* window, int level, int score);
