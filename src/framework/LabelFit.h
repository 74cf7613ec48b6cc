// @file LabelFit: texts that must stay inside a frame (a button, a panel, a card) shrink to it, evenly, and
// never grow past the size they were laid out at. Descriptions ask for it with "fit"="WxH".
#pragma once

#include "engine/core/Types.h"
#include "foundation/Strech.h"

#include <string>

namespace eng {
class Node;
}

/// The smaller of `designScale` and the scale at which `content` fits `frame` (a frame side of 0 or less
/// does not bound). `designScale` itself for an empty content.
float fitScale(eng::Size content, eng::Size frame, float designScale);

/// The rule a description's "fit" gives: fit `frame` evenly, at most `designScale`.
Strech fitRule(eng::Size frame, float designScale);

/// Shrinks the node evenly so that its content fits `frame` (in its parent's units), never above
/// `designScale`. A text label keeps the rule and applies it again when its text changes.
void fitToFrame(eng::Node* node, eng::Size frame, float designScale = 1);
void fitToWidth(eng::Node* node, float width, float designScale = 1);

/// The value of "fit": "WxH", or just "W" for a width only. A size of 0 × 0 when it cannot be read.
eng::Size strToFitFrame(const std::string& text);
