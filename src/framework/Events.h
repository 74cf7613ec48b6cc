// @file The scripted events of description files: run/stop actions, run lists, set properties, create
// nodes, play sounds.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "framework/EventBase.h"

#include <string>

/// "action": runs ("run") or stops ("stop") a named action of the owner on the target.
class EventAction : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

protected:
  std::string _actionName;
  std::string _state;
};

/// "runaction": an EventAction preset to "run".
class EventRunAction : public EventAction {
public:
  EventRunAction() { _state = "run"; }
};

/// "stopaction": an EventAction preset to "stop".
class EventStopAction : public EventAction {
public:
  EventStopAction() { _state = "stop"; }
};

/// "stopallaction": stops every action of the target.
class EventStopAllAction : public EventBase {
public:
  void execute(NodeExt* owner) override;
  std::string getParam(const std::string& name) const override;
};

/// "runevent": runs another event list of the owner itself (not of the target).
class EventRunEvent : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _eventName;
};

/// "setproperty": applies one property to the target exactly as a description attribute would.
class EventSetProperty : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _property;
  std::string _value;
};

/// "createnode": adds a node (inline, built once; or from a file, built each time) to the target at
/// the owner's position plus an offset, z ordered by its height so that lower nodes are in front.
class EventCreateNode : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;
  void loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

private:
  int _additionalZOrder = 0;
  eng::Vec2 _offset;
  std::string _method;
  eng::IntrusivePtr<eng::Node> _node;
  std::string _path;
};

/// "playsound": plays an effect at once or after a delay; a looped one is stopped after its duration.
class EventPlaySound : public EventBase {
public:
  ~EventPlaySound() override;
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  void play();
  void stop(int soundId);

  std::string _sound;
  bool _looped = false;
  float _predelay = 0;
  float _duration = 0;
  float _panoram = 0;
  bool _playPending = false;
  int _soundId = -1;
};
