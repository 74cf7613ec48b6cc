// @file The scripted events of description files.
#include "framework/Events.h"

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "framework/AudioEngine.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"

#include <algorithm>
#include <cmath>

// ---- EventAction -------------------------------------------------------------------------------

void EventAction::setParam(const std::string& name, const std::string& value)
{
  if (name == "action")
    _actionName = value;
  else if (name == "state")
    _state = value;
  else
    EventBase::setParam(name, value);
}

// Answers only for its own two names; "target" and "targettags" can be set through setParam but
// read back as empty here.
std::string EventAction::getParam(const std::string& name) const
{
  if (name == "action")
    return _actionName;
  if (name == "state")
    return _state;
  return {};
}

// The action is looked up on the owner but run or stopped on the target, which may be another
// node. A state other than "run" or "stop" does nothing.
void EventAction::execute(NodeExt* owner)
{
  if (!owner)
    return;
  auto action = owner->getAction(_actionName);
  eng::Node* target = getTarget(owner);
  if (!action || !target)
    return;
  if (_state == "run") {
    // The owner's action serves as a template and is never run itself. Each run gets its own
    // clone, so the same action can be running on several targets, or several times on one,
    // without sharing progress.
    auto copy = action->clone();
    if (!copy)
      return;
    // The stop branch finds the running clone by the template's tag, so the clone must carry the
    // same one; otherwise "stop" would have nothing to match.
    copy->setTag(action->getTag());
    target->runAction(copy);
  } else if (_state == "stop") {
    target->stopActionByTag(action->getTag());
  }
}

// ---- EventStopAllAction ------------------------------------------------------------------------

void EventStopAllAction::execute(NodeExt* owner)
{
  if (eng::Node* target = getTarget(owner))
    target->stopAllActions();
}

std::string EventStopAllAction::getParam(const std::string&) const
{
  return {};
}

// ---- EventRunEvent -----------------------------------------------------------------------------

void EventRunEvent::setParam(const std::string& name, const std::string& value)
{
  if (name == "event")
    _eventName = value;
  else
    EventBase::setParam(name, value);
}

std::string EventRunEvent::getParam(const std::string& name) const
{
  return name == "event" ? _eventName : std::string();
}

void EventRunEvent::execute(NodeExt* owner)
{
  if (owner)
    owner->runEvent(_eventName);
}

// ---- EventSetProperty --------------------------------------------------------------------------

void EventSetProperty::setParam(const std::string& name, const std::string& value)
{
  if (name == "property")
    _property = value;
  else if (name == "value")
    _value = value;
  else
    EventBase::setParam(name, value);
}

std::string EventSetProperty::getParam(const std::string& name) const
{
  if (name == "property")
    return _property;
  if (name == "value")
    return _value;
  return {};
}

void EventSetProperty::execute(NodeExt* owner)
{
  eng::Node* target = getTarget(owner);
  // Exactly as a description attribute, including the first offer to the node's own handler.
  if (target && !_property.empty())
    xmlLoader::setProperty(target, _property, _value);
}

// ---- EventCreateNode ---------------------------------------------------------------------------

void EventCreateNode::setParam(const std::string& name, const std::string& value)
{
  if (name == "additionalzorder")
    _additionalZOrder = strToInt(value);
  else if (name == "posinfo_offset")
    _offset = strToPoint(value);
  else if (name == "posinfo_method")
    _method = value; // one placement method exists: the owner's position plus the offset
  else
    EventBase::setParam(name, value);
}

std::string EventCreateNode::getParam(const std::string& name) const
{
  if (name == "additionalzorder")
    return toStr(_additionalZOrder);
  if (name == "posinfo_offset")
    return toStr(_offset);
  if (name == "posinfo_method")
    return _method;
  return {};
}

// An inline node is built here, while the description is read, whereas for a file only the
// macro-expanded path is kept and loading waits for execute. If both are given, execute uses the
// inline node.
void EventCreateNode::loadXmlEntity(const std::string& name, const pugi::xml_node& element)
{
  if (name == "node")
    _node = xmlLoader::load_node(element);
  else if (name == "path")
    _path = macros::parse(element.attribute("file").as_string());
}

void EventCreateNode::execute(NodeExt* owner)
{
  eng::Node* target = getTarget(owner);
  eng::Node* ownerNode = owner ? owner->as_node_pointer() : nullptr;
  if (!target || !ownerNode)
    return;
  // Copied into a local so that a node loaded from the file is not stored in _node; each execution
  // then loads a fresh one.
  eng::IntrusivePtr<eng::Node> node = _node;
  if (!node && !_path.empty()) {
    // Callback names inside the file resolve against the owner, as they would in its description.
    xmlLoader::DirectoryGuard guard(owner);
    node = xmlLoader::load_node(_path, macros::none);
  }
  // The inline node is one shared object. While it still hangs in the scene from an earlier run,
  // this run is skipped, since a node can have only one parent; after its removal it can be added
  // again.
  if (!node || node->getParent())
    return;
  node->setPosition(ownerNode->getPosition() + _offset);
  // Uses the node's y after placement, so the offset counts too. With an additional order of 10,
  // an owner at y 290 and an offset of 10 give 10 - 300 = -290, while a node at y 100 gets -90 and
  // is drawn in front.
  const float z = static_cast<float>(_additionalZOrder) - node->getPositionY();
  // Converting NaN or an out-of-range float to int is undefined behaviour. Non-finite values
  // therefore become 0, and the rest are clamped to two billion either way, which still fits a
  // 32-bit int.
  node->setLocalZOrder(std::isfinite(z) ? static_cast<int>(std::clamp(z, -2.0e9f, 2.0e9f)) : 0);
  target->addChild(node, node->getLocalZOrder());
}

// ---- EventPlaySound ----------------------------------------------------------------------------

namespace {
eng::Scheduler& scheduler()
{
  return eng::Director::getInstance().getScheduler();
}
} // namespace

// Pending timers hold the event, so it cannot die with one outstanding; nothing to unschedule here.
EventPlaySound::~EventPlaySound() = default;

void EventPlaySound::setParam(const std::string& name, const std::string& value)
{
  if (name == "sound")
    _sound = value; // expanded when read, and again by the sound wrapper
  else if (name == "looped")
    _looped = strToBool(value);
  else if (name == "predelay")
    _predelay = strToFloat(value);
  else if (name == "duration")
    _duration = strToFloat(value);
  else if (name == "panoram")
    _panoram = strToFloat(value);
  else
    EventBase::setParam(name, value);
}

std::string EventPlaySound::getParam(const std::string& name) const
{
  if (name == "sound")
    return _sound;
  if (name == "looped")
    return toStr(_looped);
  if (name == "predelay")
    return toStr(_predelay);
  if (name == "duration")
    return toStr(_duration);
  if (name == "panoram")
    return toStr(_panoram);
  return {};
}

// The owner is not used, so the sound also plays without one. While a delayed play is pending,
// further calls are dropped rather than queued: with a predelay of 0.5, calls at 0 and 0.3 give
// one sound, at 0.5.
void EventPlaySound::execute(NodeExt*)
{
  if (_predelay <= 0) {
    play();
    return;
  }
  if (_playPending)
    return;
  _playPending = true;
  // The timer holds the event: a list that drops it while the sound is pending must not free it.
  eng::IntrusivePtr<EventPlaySound> self(this);
  scheduler().schedule(
      [self](float) {
        // Reset before play, so that the next execute can schedule a new delayed sound.
        self->_playPending = false;
        self->play();
      },
      this, "playsound_predelay", 0, 0, _predelay, false);
}

void EventPlaySound::play()
{
  const int id = AudioEngine::shared().playEffect(_sound, _looped, _panoram);
  _soundId = id;
  // Only a looped sound needs a stop timer; one that is not looped ends by itself, and its
  // duration is ignored. An id of -1 means nothing was played, so there is nothing to stop.
  if (_looped && id != -1) {
    eng::IntrusivePtr<EventPlaySound> self(this);
    // The id is captured by value because _soundId is overwritten by the next play. It is also
    // part of the timer key, so overlapping loops with ids 7 and 8 get separate timers,
    // "playsound_stop7" and "playsound_stop8", and each ends its own sound. A negative duration
    // counts as 0.
    scheduler().schedule([self, id](float) { self->stop(id); }, this, "playsound_stop" + std::to_string(id),
                         0, 0, std::max(_duration, 0.f), false);
  }
}

void EventPlaySound::stop(int soundId)
{
  AudioEngine::shared().stopEffect(soundId);
}
