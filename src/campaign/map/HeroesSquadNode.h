// @file HeroesSquadNode: the squad panel of the launch windows — the chosen heroes with their experience,
// empty slots, a way into the hero room for each slot and a video for experience.
#pragma once

#include "engine/core/Node.h"
#include "framework/NodeExt.h"

#include <string>

class HeroesSquadNode : public eng::Node, public NodeExt {
public:
  /// The factory's creator ("heroessquad").
  static eng::IntrusivePtr<HeroesSquadNode> create();
  ~HeroesSquadNode() override;
  eng::Node* as_node_pointer() override { return this; }
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// The hero in a squad slot (0-based), or empty.
  static std::string heroInSlot(int slot);
  /// Opens the hero room with the slot active; false when no hero room is available.
  bool changeHero(int slot);
  /// The video for the slot's hero; without a hero the player is told to choose one first.
  bool watchVideo(int slot);
  void refresh();

private:
  bool _listening = false;
};
