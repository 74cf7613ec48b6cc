// @file The hover highlight: the topmost tappable item under the pointer grows, and shrinks back when the
// pointer leaves; disabled, hidden and covered items are passed over.
#include "framework/MenuHover.h"

#include "WidgetsTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"

namespace {

using widgets_test::WidgetsTest;

class MenuHoverTest : public WidgetsTest {
protected:
  eng::IntrusivePtr<eng::MenuItem> item(eng::Menu* menu, const eng::Vec2& at, const std::string& name)
  {
    auto normal = eng::Sprite::create();
    normal->setContentSize({100, 50});
    auto i = eng::MenuItemSprite::create(normal, nullptr, nullptr, [](eng::Ref*) {});
    i->setName(name);
    i->setPosition(at);
    menu->addChild(i);
    return i;
  }
};

TEST_F(MenuHoverTest, TheItemUnderThePointerGrowsAndComesBack)
{
  auto scene = eng::Scene::create();
  auto menu = eng::Menu::create();
  menu->setPosition({0, 0});
  scene->addChild(menu);
  auto low = item(menu.get(), {200, 200}, "low");
  auto high = item(menu.get(), {220, 200}, "high"); // overlaps low, drawn above it
  auto off = item(menu.get(), {600, 200}, "off");
  off->setEnabled(false);
  auto& director = eng::Director::getInstance();
  director.runWithScene(scene);
  director.applyPendingScenes();

  MenuHover hover;
  hover.onMouseMoved({215, 200});
  EXPECT_EQ(hover.getHovered(), high.get()) << "the topmost item wins";
  EXPECT_FLOAT_EQ(high->getScaleX(), MenuHover::kGrowth);
  EXPECT_FLOAT_EQ(low->getScaleX(), 1.f);

  hover.onMouseMoved({160, 200});
  EXPECT_EQ(hover.getHovered(), low.get());
  EXPECT_FLOAT_EQ(high->getScaleX(), 1.f) << "the item left behind shrinks back";

  hover.onMouseMoved({600, 200});
  EXPECT_EQ(hover.getHovered(), nullptr) << "a disabled item is not tappable";
  EXPECT_FLOAT_EQ(low->getScaleX(), 1.f);

  // A scale set meanwhile by someone else is left alone.
  hover.onMouseMoved({160, 200});
  low->setScale(0.5f);
  hover.onMouseMoved({900, 700});
  EXPECT_FLOAT_EQ(low->getScaleX(), 0.5f);
  director.reset();
}

} // namespace
