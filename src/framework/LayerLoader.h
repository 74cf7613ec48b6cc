// @file LayerLoader: the loading layer that loads textures one at a time in the background behind a bar.
#pragma once

#include "engine/core/TextureCache.h"
#include "framework/LayerExt.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class ProgressTimer;
}

class LayerLoader : public LayerExt {
public:
  using Callback = std::function<void()>;

  LayerLoader();
  ~LayerLoader() override;
  /// Each file is both the key and the file of one texture entry.
  static eng::IntrusivePtr<LayerLoader> create(const std::vector<std::string>& textureFiles,
                                               Callback onFinished);
  // Keeps LayerExt's init() callable beside this one (clang's -Woverloaded-virtual, an error in CI).
  using LayerExt::init;
  bool init(const std::vector<std::string>& textureFiles, Callback onFinished);

  /// (plist, texture key) pairs; an empty key means the plist name. A ".plist" adds its ".png" picture
  /// to the textures under the key.
  void addPlists(const std::vector<std::pair<std::string, std::string>>& plists);
  /// -1 (the default) means none.
  void setMinimumDuration(float seconds) { _minimumDuration = seconds; }
  float getMinimumDuration() const { return _minimumDuration; }

  void start();
  void loadCurrentTexture();
  float getLoadingPercent() const;
  bool isFinished() const { return _finished; }
  unsigned getLoadedCount() const { return _loaded; }
  const std::vector<std::pair<std::string, std::string>>& getTextures() const { return _textures; }
  eng::ProgressTimer* getBar() const { return _bar.get(); }

  void update(float dt) override;

private:
  void progress(eng::Texture* texture, const std::string& key);
  void checkFinished();
  std::string fileOfKey(const std::string& key) const;

  std::vector<std::pair<std::string, std::string>> _textures; // key, file
  std::vector<std::pair<std::string, std::string>> _plists;   // plist, texture key
  unsigned _loaded = 0;
  float _minimumDuration = -1;
  float _elapsed = 0;
  Callback _onFinished;
  bool _finished = false;
  bool _requestPending = false;
  eng::TextureCache::AsyncId _request = 0;
  std::vector<eng::IntrusivePtr<eng::Texture>> _kept;
  eng::IntrusivePtr<eng::ProgressTimer> _bar;
};
