// @file Scene-graph helpers: nodes by path or tags, hit tests, and route actions.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Node.h"

#include <string>
#include <vector>

/// Walks a "/"-separated path of child names from `root`: ".." is the parent, "." and empty pieces
/// after the first stay, a leading "/" starts at the scene holding `root` (or the running scene).
/// Null as soon as a step finds nothing.
eng::Node* getNodeByPath(eng::Node* root, const std::string& path);
/// Walks down by child tags; null when a tag is missing.
eng::Node* getNodeByTagsPath(eng::Node* root, const std::vector<int>& tags);
/// False when the node or an ancestor is invisible; else whether the point (parent's space) lies
/// strictly inside the node's bounding box.
bool checkPointInNode(const eng::Node* node, eng::Vec2 point);
/// Moves through the points at `speed` (one move-to per point after the first). Fewer than two
/// points, or a speed not above 0, give an empty sequence.
eng::IntrusivePtr<eng::FiniteTimeAction> createRouteAction(const std::vector<eng::Vec2>& points, float speed);
