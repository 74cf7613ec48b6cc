// @file xmlLoader: builds and configures nodes from XML descriptions (properties, templates, children,
// scroll-menu items, named actions, events) and reads action texts.
#pragma once

#include "engine/core/Node.h"
#include "foundation/Macros.h"
#include "framework/EventBase.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace eng {
class Action;
}
class NodeExt;
class ParamCollection;

namespace xmlLoader {

/// The process-wide macro table, also reachable as xmlLoader::macros.
namespace macros = ::macros;

/// Property ids. Names not in the table get kUnknown; ids from kUserProperties up can be booked.
enum Property : int {
  kUnknown = 0,
  kType = 20,
  kPos = 21,
  kX = 22,
  kY = 23,
  kScale = 24,
  kRotation = 25,
  kStrech = 26,
  kSize = 27,
  kVisible = 28,
  kLocalZ = 29,
  kGlobalZ = 30,
  kCenter = 31,
  kTag = 32,
  kCascadeColor = 33,
  kCascadeOpacity = 34,
  kName = 35,
  kImage = 36,
  kBlending = 37,
  kOpacity = 38,
  kColor = 39,
  kAnimation = 40,
  kImageNormal = 41,
  kImageSelected = 42,
  kImageDisabled = 43,
  kText = 44,
  kFont = 45,
  kFontTTF = 47,
  kFontSize = 48,
  kTextWidth = 49,
  kTextAlign = 50,
  kEnableShadow = 51,
  kDisableShadow = 52,
  kEnableOutline = 53,
  kDisableOutline = 54,
  kEnableGlow = 55,
  kDisableGlow = 56,
  kMenuCallBack = 57,
  kEnabled = 58,
  kScaleEffect = 59,
  kSound = 60,
  kPath = 61,
  kTemplate = 62,
  kCols = 63,
  kAlignStartPos = 64,
  kGridSize = 65,
  kScissorRect = 66,
  kScissorEnabled = 67,
  kScrollEnabled = 68,
  kAllowScrollByX = 69,
  kAllowScrollByY = 70,
  kProgressType = 72,
  kPercent = 73,
  kMidPoint = 74,
  kBarChangeRate = 75,
  kUseBlur = 76,
  kFit = 77,
  kUserProperties = 100,
};

using NodePtr = eng::IntrusivePtr<eng::Node>;

// ---- descriptions ------------------------------------------------------------------------------
/// Applies the first element of the file to the node; a missing or unreadable file applies nothing.
void load(eng::Node* node, const std::string& path);
void load(eng::Node* node, const pugi::xml_node& element);
/// A new node from a description element; null when its type is unknown.
NodePtr load_node(const pugi::xml_node& element);
/// Builds the file's first element with the given macros set for the time of the load; earlier values
/// of those names are restored afterwards.
NodePtr load_node(const std::string& path, const macros::Map& temporaryMacros = macros::none);
NodePtr getorbuild_node(eng::Node* parent, const pugi::xml_node& element);
void load_children(eng::Node* parent, const pugi::xml_node& element);
void load_scrollmenu_items(eng::Node* menu, const pugi::xml_node& element);
void load_nonscissor_children(eng::Node* menu, const pugi::xml_node& element);

// ---- properties --------------------------------------------------------------------------------
void setProperty(eng::Node* node, const std::string& name, const std::string& rawValue);
/// The generic switch (the value is already expanded); false when it does not apply to the node.
bool setProperty(eng::Node* node, int property, const std::string& value);
int strToPropertyType(const std::string& name);
/// Books a new name; a name that already has an id keeps it (returns false).
bool bookProperty(const std::string& name, int id);

void load_paramcollection(ParamCollection& collection, const pugi::xml_node& element);
void load_paramcollection(ParamCollection& collection, const std::string& path);

// ---- callbacks ---------------------------------------------------------------------------------
void bookDirectory(NodeExt* node);
/// Removes the last occurrence of the node.
void unbookDirectory(NodeExt* node);
/// Books a node on the directory stack for the lifetime of the guard.
class DirectoryGuard {
public:
  explicit DirectoryGuard(NodeExt* node);
  ~DirectoryGuard();
  DirectoryGuard(const DirectoryGuard&) = delete;
  DirectoryGuard& operator=(const DirectoryGuard&) = delete;

private:
  NodeExt* _node;
};

// ---- actions and events ------------------------------------------------------------------------
/// Null for an unknown name, an empty group, or a finite wrapper around an endless action.
eng::IntrusivePtr<eng::Action> load_action(const std::string& text);
/// The element's "value" attribute.
eng::IntrusivePtr<eng::Action> load_action(const pugi::xml_node& element);
eng::IntrusivePtr<eng::Action> load_action_from_file(const std::string& path);
EventPtr load_event(const pugi::xml_node& element);

// ---- files -------------------------------------------------------------------------------------
/// Descriptions are applied recursively: deeper files are refused (no shipped one comes near).
inline constexpr std::size_t kMaxNesting = 256;
/// Finds and parses a resource file; reports "path: what went wrong" and returns false on failure,
/// also for a file nested deeper than kMaxNesting.
bool openDocument(const std::string& path, pugi::xml_document& doc);

/// What finds or builds a child node ("template", "path", "name", "type"), read in one pass over the
/// element's attributes; the first attribute of a name counts, as in a look-up by name.
struct ChildNodeAttributes {
  pugi::xml_attribute templ, path, name, type;
};
ChildNodeAttributes childNodeAttributes(const pugi::xml_node& element);
/// How deeply the elements under `root` nest (a root with no element children: 0), found without recursion.
std::size_t nestingDepth(const pugi::xml_node& root);
/// Element names from the root down to the element, joined by "/" (for log lines).
std::string elementPath(const pugi::xml_node& element);

} // namespace xmlLoader
