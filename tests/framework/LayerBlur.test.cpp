// @file LayerBlur: while blurred the screen shows the picture captured when the blur began, softened a
// little more on each of the first frames, however its content moves underneath.
#include "LoaderFixture.h"

#include "engine/core/Actions.h"
#include "engine/core/Renderer.h"
#include "engine/core/Sprite.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"

#include <cstdlib>

namespace {

// Joins a drawable layer with the blur: visit hands the frame to visitWithBlur, and visitContent
// is the way back to the layer's ordinary drawing. The test switches the blur through covered,
// which isBlurActive reports.
class BlurScreen : public LayerExt, public LayerBlur {
public:
  bool covered = false;
  static eng::IntrusivePtr<BlurScreen> create()
  {
    // Hides LayerExt's create, which would not give a BlurScreen.
    auto screen = eng::make<BlurScreen>();
    screen->init();
    return screen;
  }
  bool isBlurActive() override { return covered; }
  void visitContent(eng::Renderer& renderer, const eng::AffineTransform& parent, std::uint32_t flags) override
  {
    // The qualified call matters: a plain visit would enter visitWithBlur again.
    LayerExt::visit(renderer, parent, flags);
  }
  void visit(eng::Renderer& renderer, const eng::AffineTransform& parent, std::uint32_t flags) override
  {
    visitWithBlur(renderer, parent, flags);
  }
};

/// Sum of differences between horizontal neighbours: smaller for a softer picture.
long sharpness(const eng::ImageData& image)
{
  // Compares red, green and blue with the pixel to the left, four bytes back, and skips alpha. A
  // row of 0, 255, 0 gives 510 per channel; an even row gives 0.
  long sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 1; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4 + c;
        sum += std::abs(image.pixels[i] - image.pixels[i - 4]);
      }
  return sum;
}

class LayerBlurTest : public loadertest::Stage {
protected:
  eng::ImageData frame()
  {
    // Each call moves time by one sixtieth of a second and draws once, so the number of calls
    // decides how far the blur and the actions have come.
    eng::Director::getInstance().step(1.0f / 60.0f);
    eng::Director::getInstance().drawScene();
    eng::ImageData image;
    EXPECT_TRUE(loadertest::backend().services().render->readPixels(image));
    return image;
  }
};

TEST_F(LayerBlurTest, FrozenAndSoftenedWhileCovered)
{
  auto screen = BlurScreen::create();
  screen->setIsUseBlur(true);
  auto stripes = eng::Sprite::create("images/stripes.png");
  ASSERT_TRUE(stripes);
  stripes->setScale(4);
  stripes->setPosition(160, 120);
  screen->addChild(stripes);
  auto scene = eng::Scene::create();
  scene->addChild(screen);
  runScene(scene);

  // Taken before covered is set, as the reference for the capture.
  const eng::ImageData sharp = frame();
  screen->covered = true;
  // 300 units in 10 seconds is about half a unit per frame, so content showing through would
  // change the later pictures.
  stripes->runAction(eng::MoveBy::create(10, {300, 0}));
  const eng::ImageData first = frame();
  EXPECT_EQ(first.pixels, sharp.pixels) << "the first blurred frame shows the capture";
  const eng::ImageData second = frame();
  EXPECT_LT(sharpness(second), sharpness(first));
  eng::ImageData settled;
  // Together with the two frames above this goes past the last softening pass, so the picture
  // should no longer change.
  for (unsigned i = 0; i < LayerBlur::kBlurFrames; ++i)
    settled = frame();
  EXPECT_LT(sharpness(settled), sharpness(second)) << "each pass softens it a little more";
  for (int i = 0; i < 20; ++i)
    frame();
  EXPECT_EQ(frame().pixels, settled.pixels) << "the moving content underneath does not show";

  screen->covered = false;
  EXPECT_NE(frame().pixels, settled.pixels);
  // The counter is back at zero once a frame is drawn uncovered.
  EXPECT_EQ(screen->getBlurFrame(), 0u);
}

TEST_F(LayerBlurTest, BlurPassAveragesNeighbours)
{
  eng::ImageData image;
  image.width = 3;
  image.height = 1;
  // One row of RGBA pixels: black, white, black. The middle becomes (0 + 255 + 0) / 3 = 85, and
  // the left edge, counting itself twice, (0 + 0 + 255) / 3 = 85.
  image.pixels = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  LayerBlur::blurPass(image);
  EXPECT_EQ(image.pixels[4], 85) << "the middle takes a third of its bright value";
  EXPECT_EQ(image.pixels[0], 85) << "edges repeat their own pixel";
  eng::ImageData empty;
  LayerBlur::blurPass(empty); // nothing to do, no crash
}

} // namespace
