// @file MainGS: title creation, picture preloading, the menu's callbacks and the way to the map.
#include "campaign/MainGS.h"

#include "battle/mlTowersInfo.h"
#include "campaign/MapLayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"
#include "framework/AudioEngine.h"
#include "framework/LayerLoader.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "platform/AdsPlugin.h"

#include <pugixml.hpp>

namespace {

// Not an owner: the constructor points it at the newest title and the destructor clears it, so it
// is null when no title exists.
MainGS* gInstance = nullptr;

/// Screens of the platform services that the title names; a missing one answers "not available".
void openPlatformScreen(const std::string& screen)
{
  // The opener's answer is the only failure signal, so a screen nobody registered ends in a log
  // line and the title simply stays as it is.
  if (!ScreenOpeners::shared().open(screen))
    eng::log("MainGS: the screen \"%s\" is not available", screen.c_str());
}

} // namespace

MainGS::MainGS()
{
  gInstance = this;
}

MainGS::~MainGS()
{
  // A new title may be built before the old one is destroyed. The old one must then leave the
  // pointer alone, or getInstance() would lose the title that replaced it.
  if (gInstance == this)
    gInstance = nullptr;
}

MainGS* MainGS::getInstance()
{
  return gInstance;
}

eng::IntrusivePtr<MainGS> MainGS::create()
{
  auto layer = eng::make<MainGS>();
  if (!layer->init())
    return nullptr;
  return layer;
}

eng::IntrusivePtr<eng::Scene> MainGS::scene()
{
  auto layer = create();
  if (!layer)
    return nullptr;
  auto scene = SmartScene::create(layer);
  scene->setName("TitleScene");
  // The agreement opens a moment after the scene starts running actions, not while it is being
  // built. The opener is looked up when the delay ends, so without a registered "useragreement"
  // nothing happens and nothing is logged.
  scene->runAction(eng::Sequence::createWith(eng::DelayTime::create(0.1f), eng::CallFunc::create([] {
                                               if (ScreenOpeners::shared().has("useragreement"))
                                                 ScreenOpeners::shared().open("useragreement");
                                             })));
  return scene;
}

bool MainGS::init()
{
  if (!LayerExt::init())
    return false;
  // The result is dropped on purpose: the call only makes sure the shared tower table exists
  // before the game needs it.
  mlTowersInfo::shared();
  // The atlas reads its picture from its own metadata; its frames are also known as "logo::frame".
  ImageManager::shared().load_plist("images/logo.plist");
  // Everything below depends on this load: it creates the child "mainmenu" and, through
  // loadXmlEntity(), fills the lists that loadResources() reads.
  NodeExt::load(kDirectory, kDescription);
  _mainMenu = dynamic_cast<eng::Menu*>(getChildByName("mainmenu"));
  // The menu stays off until onResourcesDidLoaded() turns it on. If the layout has no "mainmenu",
  // the cast gave null and this does nothing.
  setMenuEnabled(false);
  runEvent("oncreate");
  runEvent(Config::shared().get<bool>("hideMainLogo", false) ? "showTitle" : "showLogo");
  loadResources([this] { onResourcesDidLoaded(); });
  if (!Config::shared().get<bool>("useMoreButton", false))
    runEvent("hidemore");
  if (eng::Node* promo = getChildByName("menupromo"))
    promo->setVisible(false);
  setDisapparanceOnBackButton();
  return true;
}

bool MainGS::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  // Called back by NodeExt::load() in init(). Only "resources" is handled here; any other tag must
  // reach the base class or its content would be dropped.
  if (tag != "resources")
    return LayerExt::loadXmlEntity(tag, element);
  const std::string file = std::string(kDirectory) + "/" + kDescription;
  for (pugi::xml_node texture : element.child("textures").children()) {
    const std::string path = texture.attribute("path").as_string();
    if (path.empty())
      eng::log("%s: %s: expected the attribute \"path\"", file.c_str(),
               xmlLoader::elementPath(texture).c_str());
    else
      _textures.push_back(path);
  }
  for (pugi::xml_node atlas : element.child("atlases").children()) {
    // An atlas without a path is logged and skipped, while one without a name is kept with an
    // empty name.
    const std::string path = atlas.attribute("path").as_string();
    if (path.empty())
      eng::log("%s: %s: expected the attribute \"path\"", file.c_str(),
               xmlLoader::elementPath(atlas).c_str());
    else
      _atlases.emplace_back(path, atlas.attribute("name").as_string());
  }
  return true;
}

void MainGS::setMenuEnabled(bool on)
{
  if (_mainMenu)
    _mainMenu->setEnabled(on);
}

void MainGS::loadResources(std::function<void()> done)
{
  // Several requests while one load runs wait for that load instead of starting another.
  _waiting.push_back(std::move(done));
  if (_loading)
    return;
  _loading = true;
  // Runs once per load. The flag and the list are reset before the callbacks run, so a callback
  // may call loadResources() again and start a fresh load instead of queueing behind a finished
  // one. Callbacks run in the order they were requested.
  auto finish = [this] {
    _loading = false;
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& callback : waiting)
      if (callback)
        callback();
  };
  if (_textures.empty() && _atlases.empty()) {
    // With nothing to load, the callbacks still run from an action and not inside this call, so
    // init() has returned its work before the menu is enabled.
    runAction(eng::CallFunc::create(finish));
    return;
  }
  auto loader = LayerLoader::create(_textures, finish);
  loader->addPlists(_atlases);
  loader->setVisible(false);
  // At most one loader hangs under this tag; a leftover from an earlier load goes before the new
  // one is added.
  removeChildByTag(kLoaderTag);
  addChild(loader, 999, kLoaderTag);
  loader->start();
  loader->loadCurrentTexture();
}

// Ends a preload. The layout events play the first time only, guarded by _resourcesLoaded, while
// the menu switch and the loader's removal happen on every call.
void MainGS::onResourcesDidLoaded(bool enableMenu)
{
  if (enableMenu)
    setMenuEnabled(true);
  removeChildByTag(kLoaderTag);
  if (!_resourcesLoaded) {
    if (!Config::shared().get<bool>("hideMoreButton", false))
      runEvent("resourcesloaded2");
    runEvent("resourcesloaded");
  }
  _resourcesLoaded = true;
}

void MainGS::pushGame(eng::Ref*)
{
  // Ignores a tap while the menu is off or a map is already on its way, so a double tap cannot
  // push two maps.
  if ((_mainMenu && !_mainMenu->isEnabled()) || _mapPending)
    return;
  setMenuEnabled(false);
  if (_resourcesLoaded)
    onResourcesDidLoaded_runMap();
  else
    loadResources([this] { onResourcesDidLoaded_runMap(); });
}

void MainGS::onResourcesDidLoaded_runMap()
{
  AdsPlugin::shared().cacheVideo();
  AdsPlugin::shared().cacheInterstitial();
  // The menu stays off on the way to the map; it comes back when the title is entered again.
  onResourcesDidLoaded(false);
  // Checked again because several queued requests can arrive here from one finished load; the
  // first pushes the map and the rest stop.
  if (_mapPending)
    return;
  if (auto map = MapLayer::scene()) {
    _mapPending = true;
    eng::Director::getInstance().pushScene(map);
  }
}

void MainGS::onEnter()
{
  LayerExt::onEnter();
  // Entering the title means the map is gone, so a new one may be pushed. On the first entry the
  // pictures may still be loading, and then the menu is left for onResourcesDidLoaded() to enable.
  _mapPending = false;
  if (_resourcesLoaded)
    setMenuEnabled(true);
  AudioEngine::shared().playMusic(kMusicMainMenu, true);
}

void MainGS::disappearance()
{
  // With "useCustomBackGame" the platform plugin handles leaving; otherwise the director ends the
  // game. The menu's "exit" item does not read this setting.
  if (Config::shared().get<bool>("useCustomBackGame", false))
    AdsPlugin::shared().exitApp();
  else
    eng::Director::getInstance().end();
}

MenuCallback MainGS::get_callback_by_description(const std::string& name)
{
  // Only this callback captures the layer, as it needs the title's state; the others go to shared
  // services and keep no pointer to it.
  if (name == "pushGame")
    return [this](eng::Ref* sender) { pushGame(sender); };
  if (name == "settings")
    return [](eng::Ref*) { openPlatformScreen("settings"); };
  if (name == "exit")
    return [](eng::Ref*) { eng::Director::getInstance().end(); };
  if (name == "cb_watchvideo")
    return [](eng::Ref*) { AdsPlugin::shared().showVideo(); };
  if (name == "cb_gift")
    return [](eng::Ref*) { openPlatformScreen("gift"); };
  if (name == "about" || name == "cb_warnage")
    return [](eng::Ref*) { openPlatformScreen("about"); };
  if (name == "cb_information" || name == "cb_beian")
    return [](eng::Ref*) { openPlatformScreen("information"); };
  if (name == "cb_privacy")
    return [](eng::Ref*) { AdsPlugin::shared().openPrivacy(); };
  if (name == "cb_agreement")
    return [](eng::Ref*) { AdsPlugin::shared().openAgreement(); };
  if (name == "cb_report")
    return [](eng::Ref*) { AdsPlugin::shared().openJindu(); };
  if (name == "moreApps")
    return [](eng::Ref*) { AdsPlugin::shared().showMoreApp(); };
  // "openurl:" and the rest are the layer's own.
  return LayerExt::get_callback_by_description(name);
}
