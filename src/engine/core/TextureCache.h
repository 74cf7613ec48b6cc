// @file Textures by full path: synchronous load, asynchronous load (decode on a worker, upload on the main
// thread).
#pragma once

#include "engine/core/Texture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace eng {

/// Process-wide (leaked). Keys are full paths as FileUtils resolves them.
class TextureCache {
public:
  static TextureCache& getInstance();

  /// Loads (or returns the cached) texture of a file name or path; null when it cannot be found or decoded
  /// (logged). Without an image decoder nothing can be loaded.
  IntrusivePtr<Texture> addImage(const std::string& fileName);
  /// Caches pixels under a key of the caller's choice.
  IntrusivePtr<Texture> addImage(const ImageData& image, const std::string& key);

  using AsyncCallback = std::function<void(Texture*)>;
  using AsyncId = std::uint64_t;
  /// Decodes on a worker thread; the upload and the callback run on the main thread from
  /// processAsyncCompletions() (the Director calls it every frame). The callback receives null when the
  /// file could not be loaded. Completions run in the order of the requests. A cached texture still
  /// completes through the queue, never re-entrantly.
  AsyncId addImageAsync(const std::string& fileName, AsyncCallback callback);
  /// Drops the callback of a pending request (a requester that goes away calls this). Safe for finished ids.
  void cancelAsync(AsyncId id);
  /// Runs completions that are ready. Main thread only.
  void processAsyncCompletions();
  /// Requests not yet completed.
  std::size_t pendingAsyncCount() const;
  /// Blocks until every queued decode has finished and completes them (loading screens in tests).
  void waitForAsync();
  /// Fixed-step runs: each processAsyncCompletions first waits for every decode requested before it, so
  /// that a request made on step k completes on step k + 1 however long the worker takes, and a scripted
  /// or replayed run sees the same frames every time. Off by default (a window must never wait).
  void setDeliverInStepOrder(bool on) { deliverInStepOrder_ = on; }
  bool isDeliverInStepOrder() const { return deliverInStepOrder_; }

  IntrusivePtr<Texture> getTextureForKey(const std::string& keyOrFileName) const;
  void removeTexture(Texture* texture);
  void removeTextureForKey(const std::string& keyOrFileName);
  /// Drops textures nobody but the cache holds.
  void removeUnusedTextures();
  void removeAllTextures();
  std::size_t size() const;

private:
  TextureCache();
  struct Impl;
  Impl* impl_;
  bool deliverInStepOrder_ = false;
};

} // namespace eng
