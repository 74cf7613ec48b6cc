// @file The node tree of a scene as JSON, with a stable key order so that two dumps compare with diff.
#pragma once

#include "engine/core/Node.h"

#include <string>

/// For each node, depth first in draw order: type, name, path, visible, position (world), size, the drawn box
/// in world coordinates ([left, bottom, right, top]), z, actions, and for labels "text", for menu items
/// "callback" and "enabled", for progress bars "percent".
std::string dumpSceneJson(eng::Node* root);
