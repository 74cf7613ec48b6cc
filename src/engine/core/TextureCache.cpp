// @file The texture cache with its decoding worker.
#include "engine/core/TextureCache.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Problems.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

struct TextureCache::Impl {
  struct Request {
    AsyncId id = 0;
    std::string fullPath;
    AsyncCallback callback;
    std::shared_ptr<ImageDecoder> decoder; // kept alive while the worker uses it
    ImageData image;
    bool decoded = false;
    bool sizeOnly = false; // no render device: the picture is never drawn, only its size is read
    bool done = false;
    bool cancelled = false;
  };

  std::map<std::string, IntrusivePtr<Texture>> textures;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::deque<std::shared_ptr<Request>> queue;     // waiting for the worker
  std::vector<std::shared_ptr<Request>> requests; // every unfinished request, in order
  // Finished requests whose callbacks are being delivered: a callback may cancel a later one of the batch
  // (its owner destroyed by the earlier callback), so cancelAsync must still find them.
  std::vector<std::shared_ptr<Request>> delivering;
  bool workerStarted = false;
  bool busy = false;
  AsyncId nextId = 1;

  void startWorker()
  {
    if (workerStarted)
      return;
    workerStarted = true;
    // Detached and never joined: the cache is leaked, so the worker may sleep on its queue until exit.
    std::thread([this] { run(); }).detach();
  }

  void run()
  {
    for (;;) {
      std::shared_ptr<Request> r;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !queue.empty(); });
        r = queue.front();
        queue.pop_front();
        busy = true;
      }
      ImageData image;
      bool ok = false;
      if (r->decoder && !r->fullPath.empty()) {
        if (r->sizeOnly) {
          ok = r->decoder->readSize(r->fullPath, image.width, image.height) && !image.empty();
        } else {
          ok = r->decoder->decodeFile(r->fullPath, image) && !image.empty();
        }
      }
      {
        std::lock_guard lock(mutex);
        r->image = std::move(image);
        r->decoded = ok;
        r->done = true;
        r->decoder.reset();
        busy = false;
      }
      finished.notify_all();
    }
  }
};

TextureCache& TextureCache::getInstance()
{
  static TextureCache* instance = new TextureCache(); // leaked with its worker
  return *instance;
}

TextureCache::TextureCache() : impl_(new Impl()) {}

namespace {

std::string resolve(const std::string& fileName)
{
  return FileUtils::getInstance().fullPathForFilename(fileName);
}

bool warnNoDecoder()
{
  static bool warned = false;
  if (!warned) {
    warned = true;
    log("TextureCache: no image decoder in this backend; pictures are not loaded");
  }
  return false;
}

} // namespace

IntrusivePtr<Texture> TextureCache::addImage(const std::string& fileName)
{
  if (fileName.empty())
    return nullptr;
  const std::string full = resolve(fileName);
  if (full.empty()) {
    // The description being read named it: the fault is there, not in a picture that does not exist.
    reportInReading("TextureCache: " + fileName + ": file not found");
    return nullptr;
  }
  auto it = impl_->textures.find(full);
  if (it != impl_->textures.end())
    return it->second;
  ImageDecoder* decoder = Director::getInstance().getImageDecoder();
  if (!decoder) {
    warnNoDecoder();
    return nullptr;
  }
  IntrusivePtr<Texture> texture;
  if (!Director::getInstance().getRenderDevice()) {
    // Nothing will ever be drawn: the size is all anyone asks of the picture.
    int width = 0, height = 0;
    if (!decoder->readSize(full, width, height) || width <= 0 || height <= 0) {
      reportProblem(fileName, "", "TextureCache: cannot decode the picture");
      return nullptr;
    }
    texture = make<Texture>(0, width, height, full);
  } else {
    // A picture small enough to share a page waits for its first drawing to be decoded; bigger ones (map
    // backgrounds) are decoded now.
    int width = 0, height = 0;
    if (decoder->readsSizeCheaply() && decoder->readSize(full, width, height) && width > 0 && height > 0 &&
        width <= TexturePage::kMaxPicture && height <= TexturePage::kMaxPicture) {
      texture = Texture::createDeferred(width, height, full);
    } else {
      ImageData image;
      if (!decoder->decodeFile(full, image) || image.empty()) {
        reportProblem(fileName, "", "TextureCache: cannot decode the picture");
        return nullptr;
      }
      texture = Texture::createWithImage(image, full, true);
    }
  }
  if (texture)
    impl_->textures[full] = texture;
  return texture;
}

IntrusivePtr<Texture> TextureCache::addImage(const ImageData& image, const std::string& key)
{
  auto it = impl_->textures.find(key);
  if (it != impl_->textures.end())
    return it->second;
  auto texture = Texture::createWithImage(image, key, true);
  if (texture)
    impl_->textures[key] = texture;
  return texture;
}

TextureCache::AsyncId TextureCache::addImageAsync(const std::string& fileName, AsyncCallback callback)
{
  auto r = std::make_shared<Impl::Request>();
  r->fullPath = resolve(fileName);
  r->callback = std::move(callback);
  if (r->fullPath.empty())
    log("TextureCache: %s: file not found", fileName.c_str());
  const bool cached = !r->fullPath.empty() && impl_->textures.count(r->fullPath);
  std::shared_ptr<ImageDecoder> decoder = Director::getInstance().getBackend().images;
  if (!decoder && !cached && !r->fullPath.empty())
    warnNoDecoder();
  std::lock_guard lock(impl_->mutex);
  r->id = impl_->nextId++;
  impl_->requests.push_back(r);
  if (cached || r->fullPath.empty() || !decoder) {
    r->done = true; // completes on the next processAsyncCompletions, never from inside this call
  } else {
    r->decoder = std::move(decoder);
    r->sizeOnly = Director::getInstance().getRenderDevice() == nullptr;
    impl_->queue.push_back(r);
    impl_->startWorker();
    impl_->wake.notify_one();
  }
  return r->id;
}

void TextureCache::cancelAsync(AsyncId id)
{
  std::lock_guard lock(impl_->mutex);
  for (auto* list : {&impl_->requests, &impl_->delivering})
    for (auto& r : *list)
      if (r->id == id) {
        r->cancelled = true;
        r->callback = nullptr;
      }
}

void TextureCache::processAsyncCompletions()
{
  std::vector<std::shared_ptr<Impl::Request>> ready;
  {
    std::unique_lock lock(impl_->mutex);
    if (deliverInStepOrder_)
      impl_->finished.wait(lock, [&] {
        return std::all_of(impl_->requests.begin(), impl_->requests.end(),
                           [](const auto& r) { return r->done; });
      });
    // In request order: a later small picture never overtakes an earlier one (loading screens and replays
    // see the same order every run).
    auto& all = impl_->requests;
    std::size_t n = 0;
    while (n < all.size() && all[n]->done)
      ready.push_back(all[n++]);
    all.erase(all.begin(), all.begin() + static_cast<long>(n));
    impl_->delivering.insert(impl_->delivering.end(), ready.begin(), ready.end());
  }
  // Whatever a callback does (it may even deliver again), this batch leaves the delivering list at the end.
  struct Delivered {
    Impl& impl;
    const std::vector<std::shared_ptr<Impl::Request>>& batch;
    ~Delivered()
    {
      std::lock_guard lock(impl.mutex);
      auto& list = impl.delivering;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [this](const auto& r) {
                                  return std::find(batch.begin(), batch.end(), r) != batch.end();
                                }),
                 list.end());
    }
  } delivered{*impl_, ready};
  for (auto& r : ready) {
    AsyncCallback callback;
    {
      std::lock_guard lock(impl_->mutex);
      if (r->cancelled)
        continue;
      callback = std::move(r->callback);
    }
    IntrusivePtr<Texture> texture;
    if (!r->fullPath.empty()) {
      auto it = impl_->textures.find(r->fullPath);
      if (it != impl_->textures.end())
        texture = it->second;
      else if (r->decoded) {
        texture = r->sizeOnly ? make<Texture>(0, r->image.width, r->image.height, r->fullPath)
                              : Texture::createWithImage(r->image, r->fullPath, true);
        if (texture)
          impl_->textures[r->fullPath] = texture;
      } else if (Director::getInstance().getImageDecoder()) {
        log("TextureCache: %s: cannot decode the picture", r->fullPath.c_str());
      }
    }
    r->image = ImageData();
    if (callback)
      callback(texture.get());
  }
}

std::size_t TextureCache::pendingAsyncCount() const
{
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

void TextureCache::waitForAsync()
{
  {
    std::unique_lock lock(impl_->mutex);
    impl_->finished.wait(lock, [&] {
      for (auto& r : impl_->requests)
        if (!r->done)
          return false;
      return true;
    });
  }
  processAsyncCompletions();
}

IntrusivePtr<Texture> TextureCache::getTextureForKey(const std::string& keyOrFileName) const
{
  auto it = impl_->textures.find(keyOrFileName);
  if (it != impl_->textures.end())
    return it->second;
  const std::string full = resolve(keyOrFileName);
  it = impl_->textures.find(full);
  return it == impl_->textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* texture)
{
  for (auto it = impl_->textures.begin(); it != impl_->textures.end(); ++it)
    if (it->second.get() == texture) {
      impl_->textures.erase(it);
      return;
    }
}

void TextureCache::removeTextureForKey(const std::string& keyOrFileName)
{
  if (impl_->textures.erase(keyOrFileName))
    return;
  impl_->textures.erase(resolve(keyOrFileName));
}

void TextureCache::removeUnusedTextures()
{
  for (auto it = impl_->textures.begin(); it != impl_->textures.end();)
    if (it->second->referenceCount() == 1)
      it = impl_->textures.erase(it);
    else
      ++it;
}

void TextureCache::removeAllTextures()
{
  impl_->textures.clear();
}

std::size_t TextureCache::size() const
{
  return impl_->textures.size();
}

} // namespace eng
