// @file LayerExt: appearance/disappearance, callback names, the back key and the waiting overlay.
#include "framework/LayerExt.h"

#include "engine/core/Actions.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/DesignResolution.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "framework/SmartScene.h"

namespace {

// Tag of the timer action that closes the waiting overlay.
constexpr int kBlockLayerTimerTag = 0x5b10c;

// One opener shared by all layers. It is made on the first call and never deleted, so it stays
// usable while other static objects are being destroyed.
std::function<void(const std::string&)>& urlOpener()
{
  static auto* opener = new std::function<void(const std::string&)>();
  return *opener;
}

bool isWebAddress(const std::string& text)
{
  // rfind() from position 0 can match only at the start, which makes this a prefix test; it is
  // case-sensitive.
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

} // namespace

LayerExt::LayerExt() = default;

LayerExt::~LayerExt()
{
  // The listener's function holds a plain pointer to this layer, so it must not stay registered
  // once the layer is gone.
  if (_backKeyListener)
    eng::EventDispatcher::getInstance().removeEventListener(_backKeyListener.get());
}

eng::IntrusivePtr<LayerExt> LayerExt::create()
{
  auto layer = eng::make<LayerExt>();
  return layer->init() ? layer : nullptr;
}

bool LayerExt::init()
{
  return NodeExt::init();
}

void LayerExt::onEnter()
{
  if (isRunning())
    return;
  eng::Layer::onEnter();
  if (_firstEntry) {
    // Cleared before appearance() runs, so an entry caused by that event cannot start it a second
    // time. Putting the layer back after an exit does not replay it either.
    _firstEntry = false;
    appearance();
  }
}

void LayerExt::onExit()
{
  if (!isRunning())
    return;
  eng::Layer::onExit();
  if (_exitCallback) {
    auto callback = _exitCallback; // the callback may replace or clear itself
    callback(this);
  }
}

void LayerExt::appearance()
{
  runEvent("appearance");
}

void LayerExt::disappearance()
{
  // When runEvent() answers true, nothing is removed here; taking the layer away is then up to the
  // event.
  if (runEvent("disappearance"))
    return;
  // A running layer leaves through an action instead of being detached in the middle of this call,
  // which may come from one of its own menu items or from the back key.
  if (isRunning())
    runAction(eng::RemoveSelf::create(true));
  else if (getParent())
    removeFromParent();
}

// Turns a callback name from a description into a function, or null when the name fits none of the
// forms. The close and runevent functions hold a plain pointer to this layer and must not be
// called after it is destroyed.
MenuCallback LayerExt::get_callback_by_description(const std::string& name)
{
  if (name == "close" || name == "disappearance")
    return [this](eng::Ref*) { disappearance(); };
  static const std::string kRunEvent = "runevent:";
  static const std::string kOpenUrl = "openurl:";
  if (name.rfind(kRunEvent, 0) == 0) {
    // "runevent:show" leaves "show", which is handed to runEvent() at each call.
    const std::string list = name.substr(kRunEvent.size());
    return [this, list](eng::Ref*) { runEvent(list); };
  }
  if (name.rfind(kOpenUrl, 0) == 0) {
    const std::string key = name.substr(kOpenUrl.size());
    return [key](eng::Ref*) {
      // Resolved at each press, so a configuration value changed after the menu was built is still
      // used.
      const std::string url = resolveUrl(key);
      if (url.empty())
        return;
      if (urlOpener())
        urlOpener()(url);
      else
        log_once("openurl: no browser is installed to open [%s]", url.c_str());
    };
  }
  return nullptr;
}

void LayerExt::setUrlOpener(std::function<void(const std::string&)> opener)
{
  urlOpener() = std::move(opener);
}

std::string LayerExt::resolveUrl(const std::string& keyOrUrl)
{
  // Descriptions name a configuration key; a bare address is accepted only as a web address, so that
  // no description text can make the platform open a file, an app scheme or a command.
  std::string url = Config::shared().isExist(keyOrUrl) ? Config::shared().get(keyOrUrl) : keyOrUrl;
  if (url.empty())
    return {};
  // Checked after the lookup, so a value from the configuration must pass the same test as a bare
  // address.
  if (!isWebAddress(url)) {
    log_once("openurl:%s: expected a configuration key holding an http:// or https:// address",
             keyOrUrl.c_str());
    return {};
  }
  return url;
}

void LayerExt::setDisapparanceOnBackButton()
{
  // A second listener would take the place of the only pointer to the first, and the destructor
  // could then no longer remove that one.
  if (_backKeyListener)
    return;
  _backKeyListener = eng::EventListenerKeyboard::create();
  _backKeyListener->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back)
      disappearance();
  };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_backKeyListener, this);
}

SmartScene* LayerExt::getSmartScene() const
{
  // Null when the layer is in no scene or in a scene of another class; pushBlockLayer() then does
  // nothing.
  return dynamic_cast<SmartScene*>(getScene());
}

// Has to run before pushBlockLayer(), which returns at once without the overlay. If the image is
// not found, the overlay is still made, just without a spinner.
void LayerExt::initBlockLayer(const std::string& image)
{
  _blockLayer = LayerExt::create();
  _spinner = ImageManager::shared().sprite(image);
  if (!_spinner) {
    log_once("initBlockLayer: image [%s]: expected an atlas frame or a picture", image.c_str());
    _spinner.reset();
  }
  if (_spinner) {
    const eng::Size design = getDesignSize();
    _spinner->setPosition(design.width / 2, design.height / 2);
    _blockLayer->addChild(_spinner);
  }
  // One full turn per second. This action serves as a pattern: each push runs a clone of it.
  _spinAction = eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360.0f));
}

void LayerExt::pushBlockLayer(bool showSpinner, float duration)
{
  SmartScene* scene = getSmartScene();
  if (!scene || !_blockLayer)
    return;
  if (_spinner) {
    _spinner->setVisible(showSpinner);
    // Without this, every repeated push would add another rotation on top of the one still
    // running.
    _spinner->stopAllActions();
    if (showSpinner && _spinAction)
      _spinner->runAction(_spinAction->clone());
  }
  auto timer = eng::Sequence::createWith(eng::DelayTime::create(duration), eng::RemoveSelf::create(true));
  timer->setTag(kBlockLayerTimerTag);
  if (_blockLayer->getParent()) {
    // Already up: only start its timer again (pushing it twice would add a node that has a parent).
    _blockLayer->stopActionByTag(kBlockLayerTimerTag);
    // The wait counts from the latest push: 5 seconds asked at second 0 and again at second 3
    // close the overlay at second 8.
    _blockLayer->runAction(timer);
    return;
  }
  scene->pushLayer(_blockLayer, true);
  _blockLayer->runAction(timer);
}

void LayerExt::popBlockLayer()
{
  // Only detaches the overlay; _blockLayer still holds it, so it can be pushed again. Does nothing
  // when the overlay is not up, for example after its timer has closed it.
  if (_blockLayer && _blockLayer->getParent())
    _blockLayer->removeFromParent();
}
