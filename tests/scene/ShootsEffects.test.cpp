// @file Hit visuals: unknown descriptions draw nothing, flames are not doubled on a burning unit, and a
// freezing hit hides and restores the unit's skin.
#include "SceneFixture.h"

#include "battle/Unit.h"
#include "engine/core/TextureCache.h"
#include "foundation/ImageManager.h"
#include "scene/ShootsEffects.h"

#include <algorithm>

// Calls ShootsEffectsCreate with a tower as shooter and a creep as target, and checks which nodes
// a description such as "type:fire" gives. The tests add the returned nodes to the battle
// themselves and let steps() run them. What a hit shows also depends on the target's getEffect()
// values, so the tests set these by hand before the call and zero them to end an effect. SetUp
// starts the battle before it adds the units, and TearDown clears the state that effects keep
// between calls.
class ShootsEffectsTest : public SceneTest {
protected:
  UnitPtr creep;
  UnitPtr tower;
  void SetUp() override
  {
    SceneTest::SetUp();
    for (const char* atlas : {"splash", "fire2", "electro", "lighting"})
      ImageManager::shared().load_plist(std::string("images/effects/") + atlas + ".plist");
    startBattle(0);
    creep = Unit::create("ini/units", "trooper.xml");
    tower = Unit::create("ini/units", "gatling1.xml");
    ASSERT_TRUE(creep && tower);
    GameGS::getInstance()->addObject(creep.get(), 0);
    GameGS::getInstance()->addObject(tower.get(), 0);
  }
  void TearDown() override
  {
    ShootsEffectsClear();
    SceneTest::TearDown();
  }
};

TEST_F(ShootsEffectsTest, UnknownOrMissingPartsDrawNothing)
{
  // An empty string, an unknown type, a description without a type and a key without a value must
  // each give an empty list.
  for (const char* description : {"", "type:sparkles", "hideunit:no", "type"})
    EXPECT_TRUE(ShootsEffectsCreate(tower.get(), creep.get(), description).empty()) << description;
  EXPECT_TRUE(ShootsEffectsCreate(nullptr, creep.get(), "type:bullet").empty());
  EXPECT_TRUE(ShootsEffectsCreate(tower.get(), nullptr, "type:bullet").empty());
  // The control for the lines above: with both units and a known type one node comes back, so the
  // empty results are not due to the setup.
  EXPECT_EQ(ShootsEffectsCreate(tower.get(), creep.get(), "type:bullet").size(), 1u);
}

TEST_F(ShootsEffectsTest, FlamesOncePerBurningUnit)
{
  EXPECT_TRUE(ShootsEffectsCreate(tower.get(), creep.get(), "type:fire").empty()) << "not burning: no flames";
  creep->getEffect().fireTotal = 10;
  const auto first = ShootsEffectsCreate(tower.get(), creep.get(), "type:fire");
  ASSERT_EQ(first.size(), 1u);
  GameGS::getInstance()->addObject(first.front().get(), 0);
  EXPECT_TRUE(ShootsEffectsCreate(tower.get(), creep.get(), "type:fire").empty()) << "already burning";
  // The flames take themselves off the battle within the next steps. The list "first" still holds
  // a reference, so the parent can be read after that.
  creep->getEffect().fireTotal = 0;
  steps(2);
  EXPECT_EQ(first.front()->getParent(), nullptr) << "the flames go with the burning";
  // The unit must not stay marked as burning once its old flames are gone, or this call would give
  // nothing, like the second one above.
  creep->getEffect().fireTotal = 10;
  EXPECT_EQ(ShootsEffectsCreate(tower.get(), creep.get(), "type:fire").size(), 1u)
      << "a new fire, new flames";
}

TEST_F(ShootsEffectsTest, FreezingHidesTheSkinUntilTheIceGoes)
{
  eng::Node* skin = creep->getChildByName("skin");
  ASSERT_NE(skin, nullptr);
  // No shot lands here, so the slowing is set by hand; the test ends the ice later by zeroing
  // velocityMoveTimeLeft.
  creep->getEffect().velocityRate = 0.5f;
  creep->getEffect().velocityMoveTimeLeft = 1;
  auto ice = ShootsEffectsCreate(tower.get(), creep.get(), "type:freezing,hideunit:yes");
  ASSERT_EQ(ice.size(), 1u);
  GameGS::getInstance()->addObject(ice.front().get(), 0);
  EXPECT_FALSE(skin->isVisible());
  creep->getEffect().velocityMoveTimeLeft = 0;
  steps(2);
  EXPECT_TRUE(skin->isVisible());

  // A second freeze after the first has ended: with hideunit:no the ice is made as before, but the
  // skin stays in view.
  creep->getEffect().velocityMoveTimeLeft = 1;
  auto keep = ShootsEffectsCreate(tower.get(), creep.get(), "type:freezing,hideunit:no");
  ASSERT_EQ(keep.size(), 1u);
  EXPECT_TRUE(skin->isVisible());
}

TEST_F(ShootsEffectsTest, EachDescriptionGivesItsOwnEffectWhateverCameBefore)
{
  // Parsed descriptions are kept: alternating ones must each keep their own colour and kind.
  const struct {
    const char* description;
    // Expected red, green and blue: 00FF00 reads as 0, 255, 0, and a laser without a color key
    // comes out as 255, 0, 0.
    eng::Color3B color;
  } cases[] = {
      {"type:laser,color:00FF00", {0, 255, 0}},
      {"type:laser,color:0000FF", {0, 0, 255}},
      {"type:laser,color:00FF00", {0, 255, 0}},
      {"type:laser", {255, 0, 0}},
  };
  // In the second round each description has been seen before, so first use and repeated use are
  // both compared.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.description);
      const auto made = ShootsEffectsCreate(tower.get(), creep.get(), c.description);
      ASSERT_EQ(made.size(), 1u);
      ASSERT_EQ(made.front()->getChildrenCount(), 1u);
      EXPECT_EQ(made.front()->getChildren().front()->getColor(), c.color);
      // A bullet after each laser changes the kind between two rows, so a result carried over from
      // the last call would show in the next row.
      EXPECT_EQ(ShootsEffectsCreate(tower.get(), creep.get(), "type:bullet").size(), 1u);
    }
}

TEST_F(ShootsEffectsTest, AKeptPictureTheTextureCacheDroppedIsAskedForAgain)
{
  const std::string description = "type:medic,image:images/square.png";
  // Makes one medic effect and gives its sprite's texture, or null if the call did not return a
  // single sprite. The raw pointer does not keep the texture alive.
  const auto texture = [&]() -> eng::Texture* {
    const auto made = ShootsEffectsCreate(tower.get(), creep.get(), description);
    auto* sprite = made.size() == 1 ? dynamic_cast<eng::Sprite*>(made.front().get()) : nullptr;
    return sprite ? sprite->getTexture() : nullptr;
  };
  eng::Texture* first = texture();
  ASSERT_TRUE(first);
  EXPECT_EQ(texture(), first) << "kept";
  // Read before the removal, because the texture may be gone after it.
  const std::string path = first->getPath();
  eng::TextureCache::getInstance().removeTexture(first);
  eng::Texture* second = texture();
  ASSERT_TRUE(second);
  // Looked up by path rather than compared with the first pointer: a new texture could land on the
  // freed address, so different pointers are not the thing to test.
  EXPECT_EQ(eng::TextureCache::getInstance().getTextureForKey(path).get(), second)
      << "the texture the cache holds now, not the dropped one";
}

TEST_F(ShootsEffectsTest, SplashesShowTheFramesOfTheAtlasLoadedNow)
{
  auto shown = [this]() -> const eng::SpriteFrame* {
    const auto made = ShootsEffectsCreate(tower.get(), creep.get(), "type:bullet");
    if (made.size() != 1)
      return nullptr;
    GameGS::getInstance()->addObject(made.front().get(), 0);
    steps(1);
    auto* sprite = dynamic_cast<eng::Sprite*>(made.front().get());
    return sprite ? sprite->getSpriteFrame().get() : nullptr;
  };
  const auto names = shotEffects::kSplash.names();
  // Compares pointers only: the frame must be the very object ImageManager holds now under one of
  // the splash names, and a pointer from an unloaded atlas is not dereferenced.
  auto ofTheAtlas = [&names](const eng::SpriteFrame* frame) {
    return frame && std::any_of(names.begin(), names.end(), [frame](const std::string& name) {
             return ImageManager::shared().spriteFrame(name) == frame;
           });
  };
  const eng::SpriteFrame* first = shown();
  EXPECT_TRUE(ofTheAtlas(first));
  EXPECT_EQ(shown(), first) << "a second splash starts on the same frame";
  const std::string plist = "images/effects/splash.plist";
  ImageManager::shared().unload_plist(plist);
  ImageManager::shared().load_plist(plist);
  const eng::SpriteFrame* after = shown();
  EXPECT_TRUE(ofTheAtlas(after)) << "a splash after the atlas was loaded again shows the new atlas' frames";
  EXPECT_NE(after, first);
}

TEST_F(ShootsEffectsTest, EachKindMakesItsOwnNodesAndAShockedUnitNoSecondCrackle)
{
  creep->getEffect().electroTotal = 10;
  creep->getEffect().fireTotal = 10;
  const struct {
    const char* description;
    // Nodes expected after the rows above have run, so the order matters: the second fire row
    // gives 0 because the first one's flames still burn. Type names are case-sensitive, hence 0
    // for "type:Bullet".
    std::size_t made;
  } cases[] = {
      {"type:bullet", 1},   {"type:laser", 1}, {"type:medic", 1},
      {"type:lighting", 2}, // a bolt and the crackle on the shocked unit
      {"type:lighting", 1}, // the crackle is still there: the bolt alone
      {"type:fire", 1},     {"type:fire", 0},  {"type:Bullet", 0},
  };
  // Holds a reference to each node, so none is freed while later rows run.
  std::vector<eng::IntrusivePtr<eng::Node>> kept;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const auto made = ShootsEffectsCreate(tower.get(), creep.get(), c.description);
    EXPECT_EQ(made.size(), c.made);
    for (const auto& node : made) {
      GameGS::getInstance()->addObject(node.get(), 0);
      kept.push_back(node);
    }
  }
}
