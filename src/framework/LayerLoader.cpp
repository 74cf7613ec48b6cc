// @file LayerLoader: background texture loading with a progress bar and an optional minimum duration.
#include "framework/LayerLoader.h"

#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "foundation/DesignResolution.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"

#include <algorithm>

// Works through a queue of textures one background request at a time, shows the progress on a bar
// and reports once when done. loadCurrentTexture() requests the entry at index _loaded; its
// completion enters progress(), which counts it, loads the sprite sheets waiting for it and
// requests the next. update() advances the clock and the bar. Both progress() and update() call
// checkFinished(), because either the last texture or the minimum duration may come last.
LayerLoader::LayerLoader() = default;

LayerLoader::~LayerLoader()
{
  // A completion that arrives after the loader is gone must find no callback.
  if (_requestPending)
    eng::TextureCache::getInstance().cancelAsync(_request);
}

eng::IntrusivePtr<LayerLoader> LayerLoader::create(const std::vector<std::string>& textureFiles,
                                                   Callback onFinished)
{
  auto loader = eng::make<LayerLoader>();
  return loader->init(textureFiles, std::move(onFinished)) ? loader : nullptr;
}

bool LayerLoader::init(const std::vector<std::string>& textureFiles, Callback onFinished)
{
  if (!LayerExt::init())
    return false;
  for (const auto& file : textureFiles)
    _textures.emplace_back(file, file);
  _onFinished = std::move(onFinished);

  const eng::Size design = getDesignSize();
  setPosition(design.width / 2, design.height / 3);
  auto barnode = eng::Node::create();
  barnode->setName("barnode");
  barnode->setPosition(0, -0.1f * design.height);
  addChild(barnode);
  auto bg = eng::Sprite::create("images/maings/progbar1.png");
  if (bg) {
    bg->setName("bg");
    barnode->addChild(bg);
  }
  _bar = eng::ProgressTimer::create(eng::Sprite::create("images/maings/progbar2.png"));
  if (_bar) {
    _bar->setName("timer");
    _bar->setType(eng::ProgressTimer::Type::Bar);
    _bar->setMidpoint({0, 0.5f});
    _bar->setBarChangeRate({1, 0});
    _bar->setPercentage(0);
    barnode->addChild(_bar, 1);
  }
  load("ini/loadprogress.xml");
  return true;
}

// With an empty key, "ui/a.plist" becomes its own key and queues the picture "ui/a.png". A name
// without the extension queues no picture, so its sheet loads only when another texture entry has
// its key. Add the lists before the queue finishes: _finished stops any later report.
void LayerLoader::addPlists(const std::vector<std::pair<std::string, std::string>>& plists)
{
  static const std::string kExt = ".plist";
  for (auto [plist, key] : plists) {
    if (key.empty())
      key = plist;
    _plists.emplace_back(plist, key);
    if (plist.size() > kExt.size() && plist.compare(plist.size() - kExt.size(), kExt.size(), kExt) == 0)
      _textures.emplace_back(key, plist.substr(0, plist.size() - kExt.size()) + ".png");
  }
}

// Call this before the first completion. Resetting _loaded later would send the queue back to its
// first entry.
void LayerLoader::start()
{
  _loaded = 0;
  _elapsed = 0;
  scheduleUpdate();
}

void LayerLoader::loadCurrentTexture()
{
  // Only while something is left: after the last completion the index would be past the list.
  if (_requestPending || _loaded >= _textures.size())
    return;
  // The pair is copied, so the names stay valid if addPlists() makes the vector reallocate.
  const auto [key, file] = _textures[_loaded];
  _requestPending = true;
  _request = eng::TextureCache::getInstance().addImageAsync(
      file, [this, key = key](eng::Texture* texture) { progress(texture, key); });
}

std::string LayerLoader::fileOfKey(const std::string& key) const
{
  for (const auto& [k, file] : _textures)
    if (k == key)
      return file;
  return key;
}

void LayerLoader::progress(eng::Texture* texture, const std::string& key)
{
  // Clear the flag and count first: loadCurrentTexture() below returns at once while a request is
  // pending, and takes its index from _loaded. A failed texture counts too, so it cannot stall the
  // queue.
  _requestPending = false;
  ++_loaded;
  if (texture) {
    _kept.emplace_back(texture);
    for (const auto& [plist, textureKey] : _plists)
      if (textureKey == key)
        ImageManager::shared().load_plist(plist, fileOfKey(key));
  } else {
    log_once("LayerLoader: %s: the texture could not be loaded", key.c_str());
  }
  loadCurrentTexture();
  checkFinished();
}

float LayerLoader::getLoadingPercent() const
{
  if (_textures.empty())
    return 100.f;
  // The texture in flight counts as done: with 4 entries and 1 loaded this gives 50, and with all
  // 4 loaded 125, which update() clamps to 100. A minimum duration can only lower the result: 0.5
  // s of 2 s caps it at 25.
  float percent = (static_cast<float>(_loaded) + 1.f) / static_cast<float>(_textures.size()) * 100.f;
  if (_minimumDuration > 0) {
    const float ratio = _elapsed / _minimumDuration;
    if (ratio < percent / 100.f)
      percent = ratio * 100.f;
  }
  return percent;
}

void LayerLoader::update(float dt)
{
  _elapsed += dt;
  checkFinished();
  if (_bar)
    _bar->setPercentage(std::clamp(getLoadingPercent(), 0.f, 100.f));
}

void LayerLoader::checkFinished()
{
  if (_finished || _loaded < _textures.size())
    return;
  if (_minimumDuration >= 0 && _elapsed < _minimumDuration)
    return;
  // Set before the call, so that a callback leading back here does not run twice.
  _finished = true;
  if (_onFinished) {
    auto callback = _onFinished;
    callback();
  }
}
