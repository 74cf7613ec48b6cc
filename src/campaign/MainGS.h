// @file MainGS: the title screen with the main menu; preloads the title's pictures and opens the map.
#pragma once

#include "framework/LayerExt.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Menu;
}

// The layer first collects picture paths from its layout, then preloads them with the menu off,
// and opens the map only after a finished preload. Three flags keep these steps from overlapping.
class MainGS : public LayerExt {
public:
  static constexpr const char* kDirectory = "ini/maings";
  static constexpr const char* kDescription = "mainlayer.xml";
  static constexpr int kLoaderTag = 999;

  MainGS();
  ~MainGS() override;
  /// The scene "TitleScene" holding a new title layer.
  static eng::IntrusivePtr<eng::Scene> scene();
  static eng::IntrusivePtr<MainGS> create();
  static MainGS* getInstance();
  bool init() override;

  // Calls `done` after the load, never from inside this call when there is nothing to load; an
  // empty function is accepted and skipped.
  void loadResources(std::function<void()> done);
  bool isLoadedResources() const { return _resourcesLoaded; }
  void pushGame(eng::Ref* sender);

  void onEnter() override;
  void disappearance() override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;

  eng::Menu* getMainMenu() const { return _mainMenu; }
  const std::vector<std::string>& getTextures() const { return _textures; }
  const std::vector<std::pair<std::string, std::string>>& getAtlases() const { return _atlases; }

private:
  void onResourcesDidLoaded(bool enableMenu = true);
  void onResourcesDidLoaded_runMap();
  void setMenuEnabled(bool on);

  // Belongs to the layer's children; null when the layout has no menu of that name.
  eng::Menu* _mainMenu = nullptr;
  std::vector<std::string> _textures;
  std::vector<std::pair<std::string, std::string>> _atlases;
  bool _resourcesLoaded = false;
  bool _loading = false;
  // Set once a map is pushed and cleared in onEnter(), so one visit to the title pushes at most
  // one map.
  bool _mapPending = false;
  // Callbacks of the load in progress, emptied before they are called.
  std::vector<std::function<void()>> _waiting;
};
