// @file NodeExt: the mix-in that makes a node scriptable (named actions, event lists, parameters, loader
// hooks).
#pragma once

#include "engine/core/Ref.h"
#include "foundation/ParamCollection.h"
#include "framework/EventBase.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
namespace eng {
class Node;
class Action;
} // namespace eng

/// What a menu item calls when it is activated; empty means "no callback".
using MenuCallback = std::function<void(eng::Ref* sender)>;

/// Mix-in for a node class: `class Foo : public eng::Sprite, public NodeExt`. The class returns itself
/// from as_node_pointer(). The loader hands it the attributes, child elements and callback names that
/// the generic code does not know.
class NodeExt {
public:
  NodeExt();
  NodeExt(const NodeExt&) = delete;
  NodeExt& operator=(const NodeExt&) = delete;

  virtual eng::Node* as_node_pointer() = 0;
  /// Answers a callback name written in a description; empty when the name is not ours.
  virtual MenuCallback get_callback_by_description(const std::string& name);
  virtual ~NodeExt();
  virtual bool init();
  virtual void load(const std::string& directory, const std::string& file);
  virtual void load(const std::string& path);
  virtual void load(const pugi::xml_node& root);
  /// First offer of a property by id, before the loader's generic switch; true takes it.
  virtual bool setProperty(int intproperty, const std::string& value);
  /// Last offer of a property the generic switch did not take; the raw attribute name and value.
  virtual bool setProperty(const std::string& name, const std::string& value);
  /// A child element the loader does not know; the base reads "paramcollection".
  virtual bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element);

  void loadActions(const pugi::xml_node& element);
  void loadEvents(const pugi::xml_node& element);
  void loadParams(const pugi::xml_node& element);

  /// Executes the named list on this node; false (and nothing done) when there is none.
  bool runEvent(const std::string& name);
  bool hasEvent(const std::string& name) const;
  /// The list of that name, or null.
  const EventsList* getEventsList(const std::string& name) const;
  void appendEvent(const std::string& listName, const EventPtr& event);

  /// The stored action itself (run a copy of it), or null.
  eng::IntrusivePtr<eng::Action> getAction(const std::string& name) const;
  /// Stores an action under a name and gives it that name's tag (see actionTagForName).
  void setAction(const std::string& name, const eng::IntrusivePtr<eng::Action>& action);
  /// The tag a named action runs under: its own per name, so that "stop" cannot end an unrelated
  /// untagged action running on the same node.
  static int actionTagForName(const std::string& name);

  eng::Node* getChildByPath(const std::string& path);
  eng::Node* getChildByPath(const std::vector<int>& tags);

  ParamCollection& getParamCollection() { return _params; }
  const ParamCollection& getParamCollection() const { return _params; }

protected:
  std::map<std::string, EventsList> _events;
  std::map<std::string, eng::IntrusivePtr<eng::Action>> _actions;

private:
  ParamCollection _params;
  // Lists being executed right now: a list that runs itself again is skipped, not recursed into.
  std::set<std::string> _runningEvents;
};

/// Dynamic cast from any node (or Ref) to the mix-in; null when the object has none.
NodeExt* toNodeExt(eng::Ref* object);
