// @file UnitInfo: the new-enemy icon; a tap opens the creep's info page and the icon goes away.
#pragma once

#include "engine/core/Menu.h"
#include "framework/NodeExt.h"

#include <string>

class Tutorial;

class UnitInfo : public eng::Menu, public NodeExt {
public:
  static constexpr const char* kFolder = "ini/tutorial/units/";

  /// The info page of a creep kind: kFolder + name + ".xml".
  static std::string infoFileFor(const std::string& creepName);
  /// Null when the creep kind has no info page or the icon could not be built.
  static eng::IntrusivePtr<UnitInfo> create(const std::string& creepName);
  bool init(const std::string& creepName);
  using NodeExt::init;
  eng::Node* as_node_pointer() override { return this; }

  MenuCallback get_callback_by_description(const std::string& name) override;
  /// Opens the page (not through the manager: no counts, no conditions) and removes the icon.
  void cb_click(eng::Ref* sender);
  const std::string& getInfoFile() const { return _infoFile; }
  /// The page opened by the last tap, if it is still alive.
  Tutorial* getPage() const { return _page.get(); }

private:
  std::string _infoFile;
  eng::IntrusivePtr<Tutorial> _page;
};
