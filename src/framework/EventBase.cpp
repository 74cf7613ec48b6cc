// @file EventBase: target lookup and common parameters of scripted events; EventsList.
#include "framework/EventBase.h"

#include "engine/core/Node.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/NodeHelpers.h"
#include "framework/Factory.h"
#include "framework/NodeExt.h"

EventBase::~EventBase() = default;

eng::IntrusivePtr<EventBase> EventBase::create(const std::string& typeName)
{
  return Factory::shared().build<EventBase>(typeName);
}

void EventBase::setParam(const std::string& name, const std::string& value)
{
  if (name == "target") {
    _targetPath = value;
  } else if (name == "targettags") {
    // Tags accumulate over calls, unlike the path, which is replaced: "1,2" followed by "3" leaves
    // 1, 2, 3. setTagsToTarget replaces the whole list.
    for (const auto& piece : split(value, ','))
      _targetTags.push_back(strToInt(piece));
  }
}

void EventBase::loadXmlEntity(const std::string&, const pugi::xml_node&) {}

eng::Node* EventBase::getTarget(NodeExt* owner) const
{
  eng::Node* node = owner ? owner->as_node_pointer() : nullptr;
  if (!node)
    return nullptr;
  // Once tags are set the path is not consulted, even if the tag lookup finds nothing.
  if (!_targetTags.empty())
    return getNodeByTagsPath(node, _targetTags);
  if (!_targetPath.empty())
    return getNodeByPath(node, _targetPath);
  return node;
}

const std::vector<int>& EventBase::getTagsToTarget() const
{
  return _targetTags;
}

void EventBase::setTagsToTarget(const std::vector<int>& tags)
{
  _targetTags = tags;
}

const std::string& EventBase::getPathToTarget() const
{
  return _targetPath;
}

void EventBase::setPathToTarget(const std::string& path)
{
  _targetPath = path;
}

void EventsList::execute(NodeExt* owner) const
{
  eng::Node* node = owner ? owner->as_node_pointer() : nullptr;
  // A node whose count is still zero is not wrapped, because dropping this pointer would take the
  // count from 1 back to 0 and release a node nobody had retained.
  eng::IntrusivePtr<eng::Node> keepOwner(node && node->referenceCount() > 0 ? node : nullptr);
  // The copied pointers also hold the events themselves. An event appended during the run is first
  // executed on the next call.
  const std::vector<EventPtr> events = _events;
  for (const EventPtr& event : events)
    if (event)
      event->execute(owner);
}
