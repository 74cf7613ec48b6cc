// @file The content check's rule for texts that must fit a frame.
#pragma once

#include "app/ContentCheck.h"

#include <set>
#include <string>
#include <vector>

/// Every label of these description files that carries "fit": in each language of "lang/lang.xml" its text
/// must fit the frame at no less than half the size it was laid out at, or it cannot be read.
std::vector<ContentProblem> checkTextFit(const std::set<std::string>& files);
