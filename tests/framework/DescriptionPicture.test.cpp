// @file A small description (label, sprite, menu item, progress bar) drawn headless and compared with a
// stored picture within a tolerance.
#include "LoaderFixture.h"

#include "framework/LayerExt.h"

#include <cstdlib>
#include <filesystem>

namespace {

class DescriptionPictureTest : public loadertest::Stage {};

TEST_F(DescriptionPictureTest, MatchesTheStoredPicture)
{
  auto layer = LayerExt::create();
  layer->load("ini/picture.xml");
  auto scene = eng::Scene::create();
  scene->addChild(layer);
  runScene(scene);
  eng::Director::getInstance().setClearColor({20, 20, 20, 255});
  eng::Director::getInstance().step(1.0f / 60.0f);
  eng::Director::getInstance().drawScene();

  const auto& services = loadertest::backend().services();
  eng::ImageData actual;
  ASSERT_TRUE(services.render->readPixels(actual));
  const std::string reference = BG_FIXTURES_DIR "/framework/picture_reference.png";
  if (!std::filesystem::exists(reference) || std::getenv("BG_WRITE_REFERENCE")) {
    services.images->writePng(reference, actual);
    FAIL() << "reference picture written to " << reference << "; check it by eye and run again";
  }
  eng::ImageData expected;
  ASSERT_TRUE(services.images->decodeFile(reference, expected));
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  // Font rasterisers differ slightly between versions: allow small differences, and a few pixels more.
  std::size_t off = 0;
  long total = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    const int d = std::abs(actual.pixels[i] - expected.pixels[i]);
    total += d;
    if (d > 48)
      ++off;
  }
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(actual.pixels.size()), 2.0);
  EXPECT_LT(off, actual.pixels.size() / 100);
}

} // namespace
