// @file NodeExt: named actions, event lists, parameters and the loader hooks of scriptable nodes.
#include "framework/NodeExt.h"

#include "engine/core/Action.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/NodeHelpers.h"
#include "framework/FailedCasts.h"
#include "framework/xmlLoader.h"

// Keeps a node's named actions, event lists and parameters, fills them from XML and runs or hands
// them out by name. The load overloads narrow down from directory and file to a path, then to the
// document's first node, which goes to xmlLoader::load together with the owning node. loadActions
// and loadEvents fill the two maps that getAction and runEvent later search. The virtual hooks
// here decline by default, except that loadXmlEntity takes parameter collections.
NodeExt::NodeExt() = default;
NodeExt::~NodeExt() = default;

MenuCallback NodeExt::get_callback_by_description(const std::string&)
{
  return nullptr;
}

bool NodeExt::init()
{
  return true;
}

void NodeExt::load(const std::string& directory, const std::string& file)
{
  if (directory.empty()) {
    load(file);
    return;
  }
  // "ui" with "a.xml" gives "ui/a.xml"; "ui/" gets no second slash.
  load(directory.back() == '/' ? directory + file : directory + "/" + file);
}

void NodeExt::load(const std::string& path)
{
  if (path.empty())
    return;
  pugi::xml_document doc;
  if (!xmlLoader::openDocument(path, doc))
    return;
  // The document is a local and pugi nodes are only handles into it, so whatever must outlive this
  // call has to be copied out of the node.
  load(doc.first_child());
}

void NodeExt::load(const pugi::xml_node& root)
{
  if (!root)
    return;
  // The guard has to be a named local so that it lasts until the load below returns.
  xmlLoader::DirectoryGuard guard(this);
  xmlLoader::load(as_node_pointer(), root);
}

bool NodeExt::setProperty(int, const std::string&)
{
  return false;
}

bool NodeExt::setProperty(const std::string&, const std::string&)
{
  return false;
}

bool NodeExt::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  // An override that does not fall back to this version loses the reading of parameter
  // collections.
  if (tag == "paramcollection") {
    loadParams(element);
    return true;
  }
  return false;
}

void NodeExt::loadActions(const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children()) {
    // pugi also lists text and comments as children; only elements describe actions.
    if (child.type() != pugi::node_element)
      continue;
    const std::string name = child.attribute("name").as_string();
    auto action = xmlLoader::load_action(child);
    if (!action) {
      log_once("%s: name=[%s]: expected an action text in \"value\"", xmlLoader::elementPath(child).c_str(),
               name.c_str());
      // A failed description also drops an action stored earlier under this name, so getAction
      // answers null instead of the older one.
      _actions.erase(name);
      continue;
    }
    setAction(name, action);
  }
}

void NodeExt::loadEvents(const pugi::xml_node& element)
{
  for (pugi::xml_node list : element.children()) {
    if (list.type() != pugi::node_element)
      continue;
    const std::string name = macros::parse(list.attribute("name").as_string());
    // The lookup creates the list, so even an element without events makes hasEvent true. A
    // repeated name appends to the list already there.
    EventsList& events = _events[name];
    for (pugi::xml_node item : list.children()) {
      if (item.type() != pugi::node_element)
        continue;
      if (auto event = xmlLoader::load_event(item))
        events.push_back(event);
      else
        log_once("%s: unknown event [%s]", xmlLoader::elementPath(item).c_str(), item.name());
    }
  }
}

void NodeExt::loadParams(const pugi::xml_node& element)
{
  xmlLoader::load_paramcollection(_params, element);
}

bool NodeExt::runEvent(const std::string& name)
{
  const auto it = _events.find(name);
  if (it == _events.end())
    return false;
  // The answer is still true because the list exists; false is kept for unknown names.
  if (_runningEvents.count(name)) {
    log_once("event list [%s] runs itself again; the repeat is skipped", name.c_str());
    return true;
  }
  // Keep the owner alive: an event may remove (and so release) the node that runs the list.
  eng::Node* node = as_node_pointer();
  eng::IntrusivePtr<eng::Node> keep(node && node->referenceCount() > 0 ? node : nullptr);
  // Events may change _events while they run. The copy keeps the iteration steady, and additions
  // take effect on the next run.
  const EventsList copy = it->second;
  _runningEvents.insert(name);
  copy.execute(this);
  _runningEvents.erase(name);
  return true;
}

bool NodeExt::hasEvent(const std::string& name) const
{
  return _events.count(name) != 0;
}

const EventsList* NodeExt::getEventsList(const std::string& name) const
{
  const auto it = _events.find(name);
  // The pointer aims into the map: adding other names leaves it valid, removing this entry does
  // not.
  return it == _events.end() ? nullptr : &it->second;
}

void NodeExt::appendEvent(const std::string& listName, const EventPtr& event)
{
  if (event)
    _events[listName].push_back(event);
}

eng::IntrusivePtr<eng::Action> NodeExt::getAction(const std::string& name) const
{
  const auto it = _actions.find(name);
  return it == _actions.end() ? nullptr : it->second;
}

void NodeExt::setAction(const std::string& name, const eng::IntrusivePtr<eng::Action>& action)
{
  if (!action) {
    _actions.erase(name);
    return;
  }
  // The tag is written to the shared action object, so one object stored under two names keeps the
  // tag of the last.
  action->setTag(actionTagForName(name));
  _actions[name] = action;
}

int NodeExt::actionTagForName(const std::string& name)
{
  // FNV-1a folded into [2^30, 2^31): far from the small tags code uses and from "no tag" (-1).
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // The mask keeps 30 bits and the OR sets bit 30: a hash of 0 gives 0x40000000, 0xffffffff gives
  // 0x7fffffff, so the result is positive. Two names can still share a tag.
  return static_cast<int>((h & 0x3fffffffu) | 0x40000000u);
}

eng::Node* NodeExt::getChildByPath(const std::string& path)
{
  return getNodeByPath(as_node_pointer(), path);
}

eng::Node* NodeExt::getChildByPath(const std::vector<int>& tags)
{
  return getNodeByTagsPath(as_node_pointer(), tags);
}

NodeExt* toNodeExt(eng::Ref* object)
{
  // The loader asks this of every node it applies a description to, most of them plain sprites.
  return castRememberingFailures<NodeExt>(object);
}
