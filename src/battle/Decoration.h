// @file Decoration: a scriptable map ornament (and a marker such as the heroes' "base_point").
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "framework/NodeExt.h"

class Decoration : public eng::Node, public NodeExt {
public:
  static eng::IntrusivePtr<Decoration> create() { return eng::make<Decoration>(); }

  eng::Node* as_node_pointer() override { return this; }
  /// The action runs when the decoration enters the scene (and again on each later entry).
  void setAction(const eng::IntrusivePtr<eng::Action>& action) { _action = action; }
  const eng::IntrusivePtr<eng::Action>& getAction() const { return _action; }
  void setActionText(const std::string& text) { _actionText = text; }
  const std::string& getActionText() const { return _actionText; }
  void setStartPosition(const eng::Vec2& p) { _startPosition = p; }
  const eng::Vec2& getStartPosition() const { return _startPosition; }

  void onEnter() override;

private:
  eng::IntrusivePtr<eng::Action> _action;
  std::string _actionText;
  eng::Vec2 _startPosition;
};
