// @file EventBase: the small scripted commands that event lists of extended nodes run, and the list itself.
#pragma once

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
namespace eng {
class Node;
}
class NodeExt;

/// One command of an event list. Created by name through the Factory; parameters arrive as text.
class EventBase : public eng::Ref {
public:
  ~EventBase() override;

  /// The Factory's object of that name when it is an event, else null.
  static eng::IntrusivePtr<EventBase> create(const std::string& typeName);

  virtual void execute(NodeExt* owner) = 0;
  /// Takes "target" and "targettags" here; derived events take their own names first.
  virtual void setParam(const std::string& name, const std::string& value);
  virtual std::string getParam(const std::string& name) const = 0;
  /// Child elements of the event's description; the base ignores them.
  virtual void loadXmlEntity(const std::string& name, const pugi::xml_node& element);
  /// The node the event acts on: by tags, else by path, else the owner's own node.
  virtual eng::Node* getTarget(NodeExt* owner) const;
  virtual const std::vector<int>& getTagsToTarget() const;
  virtual void setTagsToTarget(const std::vector<int>& tags);
  virtual const std::string& getPathToTarget() const;
  virtual void setPathToTarget(const std::string& path);

private:
  std::vector<int> _targetTags;
  std::string _targetPath;
};

using EventPtr = eng::IntrusivePtr<EventBase>;

/// An ordered list of events, executed in order.
class EventsList {
public:
  /// Runs over a copy of the list and keeps the owner's node alive, so that an event may destroy its
  /// owner or append to this very list without the loop walking freed memory.
  void execute(NodeExt* owner) const;

  void push_back(const EventPtr& event) { _events.push_back(event); }
  std::size_t size() const { return _events.size(); }
  bool empty() const { return _events.empty(); }
  const EventPtr& operator[](std::size_t i) const { return _events[i]; }
  std::vector<EventPtr>::const_iterator begin() const { return _events.begin(); }
  std::vector<EventPtr>::const_iterator end() const { return _events.end(); }

private:
  std::vector<EventPtr> _events;
};
