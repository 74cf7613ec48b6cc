// @file Lookups on a running scene as a player sees it: nodes by name path, menu items by callback name or
// caption, topmost first. Scripted play and scene dumps are built on them.
#pragma once

#include "engine/core/Menu.h"
#include "engine/core/Node.h"

#include <string>
#include <vector>

namespace lookup {

/// The node's class as the code names it ("GameGS", "eng::Sprite").
std::string typeName(const eng::Node& node);
/// The node's name, or its class when it has none (scenes made by a class of their own).
std::string nameOrType(const eng::Node& node);

/// The children a node draws, its clipped ones included (a scroll menu's items).
std::vector<eng::Node*> children(const eng::Node* node);

/// The node and every ancestor are visible, and the node is in a running scene.
bool isShown(const eng::Node* node);
/// Every node under `root` (itself first) in the order they are drawn: lower local z first, ties in order of
/// arrival, children with a negative z before their parent.
std::vector<eng::Node*> inDrawOrder(eng::Node* root);
/// "a/b/c" walks child names from `root`; "//a/b" is the first shown node named "a" anywhere under `root`
/// (in draw order) from which "b" leads on. Null when nothing matches.
eng::Node* nodeByPath(eng::Node* root, const std::string& path);
/// The names from `root` (excluded) down to `node`; an unnamed step reads "?".
std::string namePath(const eng::Node* node, const eng::Node* root);

/// A menu item a tap can reach: shown, enabled, in an enabled menu, with its centre on the screen.
bool isTappable(const eng::MenuItem* item);
/// The texts of the labels inside the item (its caption, after translation), joined by " ".
std::string caption(const eng::Node* item);
/// The topmost tappable item whose callback name is `name`; null when none.
eng::MenuItem* itemByCallback(eng::Node* root, const std::string& name);
/// The topmost tappable item whose caption, or one of its labels, reads `text`; null when none.
eng::MenuItem* itemByCaption(eng::Node* root, const std::string& text);
/// Every tappable item, bottom to top.
std::vector<eng::MenuItem*> tappableItems(eng::Node* root);
/// Where a finger lands on the item: its centre, in world (design) coordinates.
eng::Vec2 tapPoint(const eng::Node* node);

} // namespace lookup
