// @file Tests of mlMenuItem: creation forms, caption building, press effect, sound, delayed callback, events.
#include "framework/mlMenuItem.h"

#include "WidgetsTestSupport.h"
#include "framework/EventBase.h"

#include <string>
#include <vector>

namespace {

using widgets_test::WidgetsTest;

/// An event that writes its name to a shared log when it runs.
class RecordingEvent : public EventBase {
public:
  // The log is held by reference and has to outlive the event. The fixture's log does, because
  // TearDown releases the scene with its items while the fixture still exists.
  RecordingEvent(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
  void execute(NodeExt*) override { _log.push_back(_name); }
  std::string getParam(const std::string&) const override { return std::string(); }

private:
  std::vector<std::string>& _log;
  std::string _name;
};

// Fixture with a scene that is entered by hand instead of through the director. Buttons made by
// button() are its children, so their actions progress when advance() steps the scheduler.
class MenuItemTest : public WidgetsTest {
protected:
  void SetUp() override
  {
    WidgetsTest::SetUp();
    root = eng::Scene::create();
    root->onEnter(); // actions run only on running nodes
  }
  void TearDown() override
  {
    // The scene exits and is released before the base class resets the director and puts the
    // previous backend back.
    root->onExit();
    root = nullptr;
    WidgetsTest::TearDown();
  }
  void addEvent(mlMenuItem& item, const std::string& list)
  {
    // The event is named after the list it is attached to, so an entry in the log tells which list
    // has run.
    item.appendEvent(list, eng::make<RecordingEvent>(log, list));
  }
  eng::IntrusivePtr<mlMenuItem> button(const MenuCallback& cb = {})
  {
    auto item =
        mlMenuItem::create("images/button.png", "images/button_s.png", "images/button_d.png", "", "", cb);
    root->addChild(item);
    return item;
  }

  eng::IntrusivePtr<eng::Scene> root;
  // Shared by the recording events and the callbacks of the tests, so it shows the order between
  // the two as well.
  std::vector<std::string> log;
};

TEST_F(MenuItemTest, CreationFormsChooseThePictures)
{
  struct Case {
    const char* what;
    eng::IntrusivePtr<mlMenuItem> item;
    const char* normal;
    const char* selected;
    const char* disabled;
  };
  const std::string a = "images/button.png", b = "images/button_s.png";
  // The forms fill missing pictures differently. With one picture it also serves as the selected
  // one and the disabled path stays empty; with two, the normal picture also serves as the
  // disabled one.
  const Case cases[] = {
      {"one picture", mlMenuItem::create(a, MenuCallback()), "images/button.png", "images/button.png", ""},
      {"two pictures", mlMenuItem::create(a, b, MenuCallback()), "images/button.png", "images/button_s.png",
       "images/button.png"},
      {"two pictures and a caption", mlMenuItem::create(a, b, "", "play", MenuCallback()),
       "images/button.png", "images/button_s.png", "images/button.png"},
      {"empty", mlMenuItem::create(), "", "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.item) << c.what;
    EXPECT_EQ(c.item->getImageNormal(), c.normal) << c.what;
    EXPECT_EQ(c.item->getImageSelected(), c.selected) << c.what;
    EXPECT_EQ(c.item->getImageDisabled(), c.disabled) << c.what;
    // A disabled picture node exists exactly when its path is not empty, so code that uses it has
    // to expect null.
    EXPECT_EQ(c.item->getDisabledImage() != nullptr, std::string(c.disabled) != "") << c.what;
  }
  auto item = cases[0].item;
  ASSERT_TRUE(item->getNormalImage());
  EXPECT_EQ(item->getNormalImage()->getName(), "normal");
  EXPECT_EQ(item->getSelectedImage()->getName(), "selected");
  // The button picture is 100 x 60, so with a centred anchor half of it gives the position (50,
  // 30).
  EXPECT_EQ(item->getNormalImage()->getPosition(), eng::Vec2(50, 30))
      << "pictures sit at half the normal size";
  EXPECT_EQ(item->getNormalImage()->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(MenuItemTest, CaptionFollowsItsPictures)
{
  auto item = button();
  item->setText("play");
  // A picture node holds a label of its own under the name "text", so the caption stays visible
  // whichever picture is shown.
  for (eng::Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()}) {
    auto* label = dynamic_cast<Text*>(image->getChildByName("text"));
    ASSERT_NE(label, nullptr) << image->getName();
    EXPECT_EQ(label->getString(), "Play");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getPosition(), eng::Vec2(50, 30));
    // 80 % of 100 x 60 is 80 x 48; the label's stretch rule holds this box.
    EXPECT_EQ(label->getStretch().size, eng::Size(80, 48)) << "fits into 80 % of the picture";
  }
  // Kept as a raw pointer to compare identity: the same text must not replace the label, and
  // neither must a new picture further down.
  Text* normalLabel = item->getLabelNormal().get();
  item->setText("play"); // unchanged: nothing rebuilt
  EXPECT_EQ(item->getLabelNormal().get(), normalLabel);

  // A new picture takes the caption over.
  item->setImageNormal("images/wide.png");
  EXPECT_EQ(item->getNormalImage()->getChildByName("text"), normalLabel);
  // The label moves to the middle of the new picture, (100, 20), so the position is computed again
  // while the label object stays the same.
  EXPECT_EQ(normalLabel->getPosition(), eng::Vec2(100, 20));

  // An empty caption hides the labels and keeps them, so the pointers read in the loop below are
  // still valid.
  item->setText("");
  for (const auto& label : {item->getLabelNormal(), item->getLabelSelected(), item->getLabelDisabled()})
    EXPECT_FALSE(label->isVisible());
}

TEST_F(MenuItemTest, CaptionSurvivesAttributeOrderAndMissingPictures)
{
  // Descriptions may give the caption before the pictures.
  auto item = mlMenuItem::create();
  // There is no picture yet to hold a label, so the item has to remember the text until
  // setImageNormal supplies one.
  item->setText("play");
  item->setImageNormal("images/button.png");
  ASSERT_TRUE(item->getLabelNormal());
  EXPECT_EQ(item->getLabelNormal()->getParent(), item->getNormalImage());

  // A picture that does not resolve drops its caption; the next good picture gets a new one.
  item->setImageNormal("images/missing.png");
  EXPECT_EQ(item->getNormalImage(), nullptr);
  EXPECT_FALSE(item->getLabelNormal());
  item->setImageNormal("images/button.png");
  ASSERT_TRUE(item->getLabelNormal());
  // The text outlives the lost label: the item builds the new one from the caption it was given
  // before the failed picture.
  EXPECT_EQ(item->getLabelNormal()->getString(), "Play");
}

TEST_F(MenuItemTest, PressEffectUnlessTheItemHasItsOwnEvents)
{
  auto plain = button();
  // An "activated" list does not switch the press effect off; only the lists for selecting and
  // unselecting matter here, as the scripted item shows.
  addEvent(*plain, "activated");
  plain->selected();
  advance(0.3f);
  EXPECT_NEAR(plain->getNormalImage()->getScaleX(), 0.8f, 1e-4);
  EXPECT_NEAR(plain->getSelectedImage()->getScaleX(), 0.8f, 1e-4);
  plain->unselected();
  advance(0.2f);
  EXPECT_NEAR(plain->getNormalImage()->getScaleX(), 1.0f, 1e-4);

  auto scripted = button();
  addEvent(*scripted, "selected");
  addEvent(*scripted, "unselected");
  scripted->selected();
  // Checked right after selected(), before any time passes: a press effect would already have left
  // an action with this tag on the picture.
  EXPECT_EQ(scripted->getNormalImage()->getActionByTag(mlMenuItem::kScaleActionTag), nullptr);
  scripted->unselected();
  EXPECT_EQ(log, (std::vector<std::string>{"selected", "unselected"}));

  auto noEffect = button();
  noEffect->setUseScaleEffect(false);
  noEffect->selected();
  EXPECT_EQ(noEffect->getNormalImage()->getActionByTag(mlMenuItem::kScaleActionTag), nullptr);
}

TEST_F(MenuItemTest, ActivationPlaysTheSoundAtOnceAndCallsAfterTheDelay)
{
  auto item = button([this](eng::Ref*) { log.push_back("callback"); });
  addEvent(*item, "activated");
  item->setSound("audio/sound/click.mp3");
  item->setDelayOnActivate(0.5f);

  // With a delay the sound and the "activated" list come at once and only the callback waits. It
  // is still missing at 0.4 s and has run at 0.55 s, past the delay of 0.5 s.
  item->activate();
  EXPECT_EQ(audio->effects.size(), 1u) << "the sound plays at once";
  EXPECT_FALSE(audio->effects[0].loop);
  EXPECT_EQ(log, (std::vector<std::string>{"activated"}));
  item->activate(); // a second tap while the call is pending is ignored
  advance(0.4f);
  EXPECT_EQ(log, (std::vector<std::string>{"activated"}));
  advance(0.15f);
  EXPECT_EQ(log, (std::vector<std::string>{"activated", "callback"}));
  EXPECT_EQ(audio->effects.size(), 1u);

  log.clear();
  item->setDelayOnActivate(0);
  item->activate();
  // Without a delay the order turns round: the callback runs first and the "activated" list after
  // it. Code that relies on the order has to take the delay into account.
  EXPECT_EQ(log, (std::vector<std::string>{"callback", "activated"}));
}

TEST_F(MenuItemTest, DisabledItemDoesNothingOnActivation)
{
  auto item = button([this](eng::Ref*) { log.push_back("callback"); });
  addEvent(*item, "activated");
  item->setSound("audio/sound/click.mp3");
  item->setEnabled(false);
  EXPECT_FALSE(item->isEnabled());
  // Disabling swaps the visible picture, so the normal one is hidden while the disabled one shows.
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  EXPECT_TRUE(item->getDisabledImage()->isVisible());
  item->activate();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(audio->effects.empty());
  item->setEnabled(true);
  item->activate();
  // One entry from the callback and one from the "activated" list; the earlier activation while
  // disabled left nothing pending.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(MenuItemTest, TouchRectangleIsTheNormalPictureAroundThePosition)
{
  auto item = button();
  item->setPosition({200, 100});
  // The rectangle starts at the position minus the anchor's share of the size: 200 - 50 = 150 and
  // 100 - 30 = 70, with the picture's 100 x 60 as its size.
  EXPECT_EQ(item->rect(), eng::Rect(150, 70, 100, 60));
  auto bare = mlMenuItem::create();
  bare->setContentSize({10, 10});
  bare->setAnchorPoint({0, 0});
  bare->setPosition({5, 5});
  // Without a normal picture the content size is used, and the anchor (0, 0) puts the corner right
  // on the position.
  EXPECT_EQ(bare->rect(), eng::Rect(5, 5, 10, 10));
}

} // namespace
