// @file Textures: synchronous and asynchronous loading (worker decode, main-thread completion, cancel), and
// TrueType labels rendered through a rasterizer.
#include "EngineTestSupport.h"

#include "engine/core/BitmapFont.h"
#include "engine/core/Label.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace eng;
namespace fs = std::filesystem;

namespace {

/// "Decodes" any existing file into a picture whose width is the file's size in bytes.
class SizeDecoder : public ImageDecoder {
public:
  // Atomic because decodeFile may run on a worker while the test reads the counters on the main
  // thread.
  std::atomic<int> decodes{0};
  std::atomic<bool> sawWorkerThread{false};
  // Taken when the decoder is constructed, so it has to be created on the main thread, as the
  // fixture does.
  std::thread::id mainThread = std::this_thread::get_id();
  bool decodeFile(const std::string& path, ImageData& out) override
  {
    // Counts attempts, failed ones included.
    ++decodes;
    if (std::this_thread::get_id() != mainThread)
      sawWorkerThread = true;
    // With an error_code a missing file becomes a failed decode instead of an exception.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0)
      return false;
    out.width = static_cast<int>(size);
    out.height = 2;
    // Four bytes per pixel: a file of 4 bytes becomes a 4 x 2 picture of 32 bytes.
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height * 4), 255);
    return true;
  }
  bool decodeMemory(const void*, std::size_t, ImageData&) override { return false; }
  bool writePng(const std::string&, const ImageData&) override { return false; }
};

// Renders each character 10 pixels wide and the text as high as its font size, so "Hello" at size
// 20 gives 50 x 20. It does not override measure, so with it a label learns its size by rendering.
class CountingRasterizer : public TextRasterizer {
public:
  int renders = 0;
  // The style of the latest render, which shows which label settings reached the rasterizer.
  TextStyle last;
  bool render(const TextStyle& style, const std::string& text, ImageData& out) override
  {
    ++renders;
    last = style;
    out.width = static_cast<int>(text.size()) * 10;
    out.height = static_cast<int>(style.size);
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height * 4), 255);
    return true;
  }
};

// Gives each test its own folder of small files as the resource root, with a decoder and a
// recording device as the backend. File contents matter only by length, since SizeDecoder turns
// the byte count into the width.
class TextureCacheTest : public enginetest::EngineTest {
protected:
  fs::path dir;
  std::shared_ptr<SizeDecoder> decoder = std::make_shared<SizeDecoder>();
  std::shared_ptr<enginetest::RecordingDevice> device = std::make_shared<enginetest::RecordingDevice>();
  void SetUp() override
  {
    EngineTest::SetUp();
    Backend b;
    b.images = decoder;
    b.render = device;
    Director::getInstance().setBackend(b);
    // The test's name keeps the folders of different tests apart, and removing the folder first
    // clears what an interrupted run left.
    dir = fs::temp_directory_path() /
          ("bg_textures_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The byte counts make a.png 4 pixels wide and b.png 8; empty.png exists but cannot be
    // decoded. Each temporary stream closes at the end of its statement, so the files are complete
    // before a test reads them.
    std::ofstream(dir / "a.png") << "abcd";
    std::ofstream(dir / "b.png") << "abcdefgh";
    std::ofstream(dir / "empty.png");
    FileUtils::getInstance().setResourceRoot(dir.string());
  }
  void TearDown() override
  {
    // A worker may still be reading from the folder, so loading ends before the engine and the
    // files go. The wait also delivers callbacks: a test whose callbacks capture its locals must
    // drain its requests before it returns.
    TextureCache::getInstance().waitForAsync();
    EngineTest::TearDown();
    fs::remove_all(dir);
  }
};

} // namespace

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedByFullPath)
{
  auto a = TextureCache::getInstance().addImage("a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getPixelsWide(), 4);
  EXPECT_NE(a->getHandle(), 0u);
  // The relative name and the absolute path resolve to one cache key, so no second decode happens.
  EXPECT_EQ(TextureCache::getInstance().addImage((dir / "a.png").string()), a)
      << "same full path, same texture";
  EXPECT_EQ(decoder->decodes, 1);
  enginetest::LogCapture log;
  // The two failures differ: a missing file is reported as not found, while an empty one is found
  // and fails in decoding. Neither leaves an entry in the cache, as the size of 0 below shows.
  EXPECT_FALSE(TextureCache::getInstance().addImage("missing.png"));
  EXPECT_FALSE(TextureCache::getInstance().addImage("empty.png"));
  EXPECT_TRUE(log.contains("missing.png: file not found"));
  EXPECT_TRUE(log.contains("cannot decode"));
  // Read before the release, because the texture is gone once the cache drops it.
  const TextureHandle handle = a->getHandle();
  // While the test holds a reference the texture counts as used; after this the cache is its last
  // owner.
  a.reset();
  TextureCache::getInstance().removeUnusedTextures();
  EXPECT_EQ(TextureCache::getInstance().size(), 0u);
  EXPECT_EQ(device->destroyed, (std::vector<TextureHandle>{handle}));
}

TEST_F(TextureCacheTest, AsynchronousLoadsDecodeOnAWorkerAndCompleteOnTheMainThreadInOrder)
{
  auto& cache = TextureCache::getInstance();
  std::vector<std::string> done;
  const auto mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  // Builds a callback that logs its result as "a:4", or "missing:null" when the load failed. The
  // name is captured by value because the callback outlives this call; the rest refers to locals
  // of the test.
  auto record = [&](const std::string& name) {
    return [&, name](Texture* t) {
      allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
      done.push_back(name + (t ? ":" + std::to_string(t->getPixelsWide()) : ":null"));
    };
  };
  cache.addImageAsync("a.png", record("a"));
  const auto cancelled = cache.addImageAsync("b.png", record("b"));
  cache.addImageAsync("missing.png", record("missing"));
  EXPECT_TRUE(done.empty()) << "never completes from inside the request";
  // Cancelling before the first step keeps b out of the results, whether or not a worker has
  // already started on it.
  cache.cancelAsync(cancelled);
  // Bounded to 500 steps, so a load that never finishes fails the expectations below instead of
  // hanging the run.
  for (int i = 0; i < 500 && cache.pendingAsyncCount() > 0; ++i) {
    steps(1); // the Director drains completions every step
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Delivery follows request order, and a failed load still calls back, with null.
  EXPECT_EQ(done, (std::vector<std::string>{"a:4", "missing:null"}));
  EXPECT_TRUE(allOnMain);
  EXPECT_TRUE(decoder->sawWorkerThread);
  // A cached texture still completes through the queue.
  cache.addImageAsync("a.png", record("again"));
  // Still two: even a cached texture does not call back from inside the request.
  EXPECT_EQ(done.size(), 2u);
  cache.processAsyncCompletions();
  EXPECT_EQ(done.back(), "again:4");
}

// Completions are delivered in batches. An earlier callback may destroy the owner of a later request of the
// same batch (a loader that finishes replaces the screen), and that owner cancels in its destructor: the
// cancel must still reach the later request, whose callback would otherwise run on a destroyed object.
TEST_F(TextureCacheTest, ACallbackCanCancelALaterRequestOfTheSameBatch)
{
  auto& cache = TextureCache::getInstance();
  // Cached pictures and missing files complete at once, so the three requests form one batch.
  ASSERT_TRUE(cache.addImage("a.png") && cache.addImage("b.png"));
  std::vector<std::string> done;
  // Declared before the first request because its callback captures second by reference. The value
  // is read at delivery, after the assignment below has filled it in.
  TextureCache::AsyncId second = 0, third = 0;
  cache.addImageAsync("a.png", [&](Texture*) {
    done.push_back("first");
    cache.cancelAsync(second);
  });
  second = cache.addImageAsync("b.png", [&](Texture*) { done.push_back("second"); });
  third = cache.addImageAsync("missing.png", [&](Texture*) { done.push_back("third"); });
  ASSERT_EQ(cache.pendingAsyncCount(), 3u);
  // One call delivers the batch: the first callback cancels the second request while the batch is
  // being worked through, and the third still arrives.
  cache.processAsyncCompletions();
  EXPECT_EQ(done, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(cache.pendingAsyncCount(), 0u);
  cache.cancelAsync(third); // delivered already: nothing to find, nothing happens
  cache.processAsyncCompletions();
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(TextureCacheTest, TrueTypeLabelsRenderOnceAndAgainOnlyWhenSomethingChanges)
{
  auto raster = std::make_shared<CountingRasterizer>();
  // Starts from a copy of the current backend, so the fixture's decoder and device stay in place
  // beside the rasterizer.
  Backend b = Director::getInstance().getBackend();
  b.text = raster;
  Director::getInstance().setBackend(b);
  // The font lookup needs the shipped resources: the expectation on fontPath below shows that
  // "Arial" ends up at a DejaVuSans file.
  FileUtils::getInstance().setResourceRoot(BG_RESOURCES_DIR);
  auto label = Label::createWithSystemFont("Hello", "Arial", 20);
  EXPECT_EQ(raster->renders, 0) << "lazy";
  EXPECT_EQ(label->getContentSize(), Size(50, 20));
  // The repeated query is answered from the stored result, so the count stays at one.
  EXPECT_EQ(label->getContentSize(), Size(50, 20));
  EXPECT_EQ(raster->renders, 1);
  label->setString("Hello");
  label->getContentSize();
  EXPECT_EQ(raster->renders, 1) << "the same text does not render again";
  // Three changes in a row cost a single render, done when the size is next asked for.
  label->enableOutline({0, 0, 0, 255}, 2);
  label->setMaxLineWidth(120);
  label->setString("Hi");
  EXPECT_EQ(label->getContentSize(), Size(20, 20));
  EXPECT_EQ(raster->renders, 2);
  EXPECT_EQ(raster->last.outline, 2);
  EXPECT_EQ(raster->last.wrapWidth, 120);
  EXPECT_NE(raster->last.fontPath.find("DejaVuSans"), std::string::npos);
  ASSERT_TRUE(label->getTextTexture());
  label->disableEffect(Label::Effect::Outline);
  // Called for its side effect: the render that brings the style without outline to the
  // rasterizer.
  label->getContentSize();
  EXPECT_EQ(raster->last.outline, 0);
}

namespace {

/// Knows sizes from the "header" alone and counts how often it was asked for them.
class HeaderDecoder : public SizeDecoder {
public:
  std::atomic<int> sizeReads{0};
  // Gives the same width and height as decodeFile but leaves decodes alone, so the two counters
  // tell which way a size was found.
  bool readSize(const std::string& path, int& width, int& height) override
  {
    ++sizeReads;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0)
      return false;
    width = static_cast<int>(size);
    height = 2;
    return true;
  }
};

/// Measures without drawing; counts both.
class MeasuringRasterizer : public CountingRasterizer {
public:
  int measures = 0;
  // Uses the same formula as render, so layout and picture agree, and leaves renders untouched.
  bool measure(const TextStyle& style, const std::string& text, Size& out) override
  {
    ++measures;
    out = {static_cast<float>(text.size()) * 10, style.size};
    return true;
  }
};

} // namespace

TEST_F(TextureCacheTest, WithoutARenderDeviceOnlyPictureSizesAreRead)
{
  auto header = std::make_shared<HeaderDecoder>();
  // A fresh Backend rather than a copy: its render device stays unset, which is what the test is
  // about.
  Backend b;
  b.images = header;
  Director::getInstance().setBackend(b);
  auto& cache = TextureCache::getInstance();
  auto a = cache.addImage("a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getPixelsWide(), 4);
  EXPECT_EQ(a->getPixelsHigh(), 2);
  // Handle 0 means no texture on a device; the object still exists and knows its size.
  EXPECT_EQ(a->getHandle(), 0u);
  Texture* async = nullptr;
  cache.addImageAsync("b.png", [&](Texture* t) { async = t; });
  // Waits for the worker and also runs the callback, so the result is there without a step.
  cache.waitForAsync();
  ASSERT_TRUE(async);
  EXPECT_EQ(async->getPixelsWide(), 8);
  EXPECT_EQ(header->decodes, 0) << "no pixels were decoded";
  // One read for each of the two pictures. The check stands before the load of empty.png, which
  // would ask for a size as well.
  EXPECT_EQ(header->sizeReads, 2);
  enginetest::LogCapture log;
  EXPECT_FALSE(cache.addImage("empty.png"));
  EXPECT_TRUE(log.contains("cannot decode"));
}

TEST_F(TextureCacheTest, LabelsMeasureForLayoutAndRasteriseOnlyWhenDrawnAfterAChange)
{
  auto raster = std::make_shared<MeasuringRasterizer>();
  Backend b = Director::getInstance().getBackend();
  b.text = raster;
  Director::getInstance().setBackend(b);
  FileUtils::getInstance().setResourceRoot(BG_RESOURCES_DIR);
  auto label = Label::createWithSystemFont("100", "Arial", 20);
  // A counter ticking every frame without being drawn: measured for layout, never rasterised.
  for (int score = 100; score < 160; ++score) {
    label->setString(std::to_string(score));
    EXPECT_EQ(label->getContentSize(), Size(30, 20));
  }
  EXPECT_EQ(raster->renders, 0);
  EXPECT_EQ(raster->measures, 60);
  // A renderer of the test's own lets the label be visited directly, without a scene or a frame of
  // the Director.
  Renderer renderer;
  renderer.beginFrame(Viewport::showAll({1024, 768}, {1024, 768}));
  label->visit(renderer, AffineTransform::identity(), 0);
  label->visit(renderer, AffineTransform::identity(), 0);
  EXPECT_EQ(raster->renders, 1) << "drawn twice, rasterised once";
  // Setting the colour just marks the picture as out of date; the next visit redraws it.
  label->setTextColor({10, 20, 30, 255});
  EXPECT_EQ(raster->renders, 1);
  label->visit(renderer, AffineTransform::identity(), 0);
  EXPECT_EQ(raster->renders, 2) << "a new colour is a new picture";
  EXPECT_EQ(raster->measures, 60) << "but not a new size";
  renderer.endFrame();
  // Asking for the texture returns the picture already made, without another render.
  ASSERT_TRUE(label->getTextTexture());
  EXPECT_EQ(raster->renders, 2);
}

// An overlay that brings only a new picture for a shipped atlas or font gets it drawn; an atlas
// found in the overlay still takes the root's picture when the overlay has none.
TEST_F(TextureCacheTest, PicturesNamedInsideAtlasesAndFontsAreSearchedOverlaysFirst)
{
  // The root holds the shipped files; the two overlay folders are searched before it.
  const fs::path root = dir / "root", overlay = dir / "overlay", second = dir / "second";
  fs::create_directories(root / "images");
  fs::create_directories(overlay / "images");
  fs::create_directories(second / "images");
  // Writes a plist with one 2 x 2 frame. With a null picture the metadata is left out, so the
  // picture has to be found from the plist's own name: plain.plist leads to plain.png.
  const auto atlas = [](const char* frame, const char* picture) {
    std::string meta = picture ? std::string("<key>metadata</key><dict><key>format</key><integer>2</integer>"
                                             "<key>textureFileName</key><string>") +
                                     picture + "</string></dict>"
                               : std::string();
    return std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>") +
           frame + "</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>" + meta +
           "</dict></plist>";
  };
  std::ofstream(root / "images" / "hud.plist") << atlas("hud_frame", "hud.png");
  std::ofstream(root / "images" / "hud.png") << "root";
  std::ofstream(overlay / "images" / "hud.png") << "overlay!";
  std::ofstream(root / "images" / "plain.plist") << atlas("plain_frame", nullptr);
  std::ofstream(root / "images" / "plain.png") << "root";
  std::ofstream(overlay / "images" / "plain.png") << "overlay!";
  // The reverse case: the atlas is in the second overlay while its picture exists in the root
  // alone.
  std::ofstream(second / "images" / "mod.plist") << atlas("mod_frame", "mod.png");
  std::ofstream(root / "images" / "mod.png") << "root";
  // A font of one glyph, code 65 or "A", whose page names its picture without a folder.
  std::ofstream(root / "images" / "f.fnt") << "common lineHeight=10 base=8\npage id=0 file=\"f.png\"\n"
                                              "char id=65 x=0 y=0 width=2 height=2 xadvance=3 page=0\n";
  std::ofstream(root / "images" / "f.png") << "root";
  std::ofstream(overlay / "images" / "f.png") << "overlay!";
  auto& fu = FileUtils::getInstance();
  // Roots and overlays are set before anything is loaded, because the pictures are looked up
  // through them.
  fu.setResourceRoot(root.string());
  fu.setOverlayFolders({overlay.string(), second.string()});

  auto& frames = SpriteFrameCache::getInstance();
  ASSERT_TRUE(frames.addSpriteFramesWithFile("images/hud.plist"));
  ASSERT_TRUE(frames.addSpriteFramesWithFile("images/plain.plist"));
  ASSERT_TRUE(frames.addSpriteFramesWithFile("images/mod.plist"));
  const struct {
    const char* frame;
    fs::path picture;
  } cases[] = {{"hud_frame", overlay / "images" / "hud.png"},
               {"plain_frame", overlay / "images" / "plain.png"},
               {"mod_frame", root / "images" / "mod.png"}};
  for (const auto& c : cases) {
    const SpriteFrame* f = frames.getSpriteFrameByName(c.frame);
    ASSERT_TRUE(f && f->getTexture()) << c.frame;
    // Compares which file was chosen, not its pixels; normalising both sides removes differences
    // in how the same path is spelled.
    EXPECT_EQ(fs::path(f->getTexture()->getPath()).lexically_normal(), c.picture.lexically_normal())
        << c.frame;
  }
  const auto font = BitmapFontConfig::load("images/f.fnt");
  ASSERT_TRUE(font);
  ASSERT_EQ(font->pages.size(), 1u);
  // The page holds the path that was found, not the bare name in the .fnt file, so the overlay has
  // already won at load time.
  EXPECT_EQ(fs::path(font->pages[0]).lexically_normal(), (overlay / "images" / "f.png").lexically_normal());
}
