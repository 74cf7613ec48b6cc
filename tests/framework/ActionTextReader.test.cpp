// @file Action texts: durations and end values from a table, groups that drop endless actions, random
// ranges, whitespace, macros, the counting text action and the "Animate" frame lists.
#include "LoaderFixture.h"

#include "engine/core/Action.h"
#include "engine/core/Actions.h"
#include "engine/core/Label.h"
#include "foundation/ImageManager.h"
#include "foundation/Macros.h"
#include "framework/ActionText.h"
#include "framework/ActionTextReader.h"
#include "framework/xmlLoader.h"

#include <cmath>
#include <functional>

namespace {

using ActionPtr = eng::IntrusivePtr<eng::Action>;

// Gives -1 for a null pointer as well as for an action that is not a FiniteTimeAction, since
// dynamic_cast of null is null. No case below expects -1, so a wrong kind of action fails the
// comparison instead of crashing.
float durationOf(const ActionPtr& action)
{
  auto* finite = dynamic_cast<eng::FiniteTimeAction*>(action.get());
  return finite ? finite->getDuration() : -1.f;
}

/// Runs the action to its end on the node, in steps of 1/60 s.
void runToEnd(const ActionPtr& action, eng::Node* node)
{
  action->startWithTarget(node);
  // The cap ends the run after about 1,667 seconds of action time, so an action that never
  // finishes cannot hang the tests. Reaching it is not reported here; the caller's checks on the
  // node have to notice.
  for (int i = 0; i < 100000 && !action->isDone(); ++i)
    action->step(1.0f / 60.0f);
  action->stop();
}

class ActionTextReaderTest : public loadertest::Stage {};

TEST_F(ActionTextReaderTest, DurationsAndEndValuesFromTable)
{
  // Must be set before the table is run, because the DelayTime row gets its 0.75 from this macro.
  macros::set("delay", "0.75");
  struct Case {
    const char* text;
    float duration;
    // Called after the action has ended, on a node that started at (1, 1) and was touched by this
    // row alone.
    std::function<void(const eng::Node&)> check;
  };
  // Relative actions add to the start of (1, 1): MoveBy[1,10,-5] ends at (11, -4), and three
  // repeats of a one-unit move end at x = 4 after 3 * 0.5 = 1.5 seconds. Absolute ones ignore the
  // start, so MoveTo[0.5,100,50] ends at exactly (100, 50).
  const Case cases[] = {
      {"MoveTo[0.5,100,50]", 0.5f,
       [](const eng::Node& n) { EXPECT_EQ(n.getPosition(), eng::Vec2(100, 50)); }},
      {"MoveBy[1,10,-5]", 1.f, [](const eng::Node& n) { EXPECT_EQ(n.getPosition(), eng::Vec2(11, -4)); }},
      {"ScaleTo[0.25,2,3]", 0.25f,
       [](const eng::Node& n) {
         EXPECT_FLOAT_EQ(n.getScaleX(), 2);
         EXPECT_FLOAT_EQ(n.getScaleY(), 3);
       }},
      {"RotateBy[1,90]", 1.f, [](const eng::Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), 90); }},
      {"FadeTo[0.3,128]", 0.3f, [](const eng::Node& n) { EXPECT_EQ(n.getOpacity(), 128); }},
      {"TintTo[0.2,255,0,0]", 0.2f,
       [](const eng::Node& n) {
         // The extra parentheses keep the commas inside the braces from being taken as separators
         // between macro arguments.
         EXPECT_EQ(n.getColor(), (eng::Color3B{255, 0, 0}));
       }},
      {"DelayTime[##delay##]", 0.75f, [](const eng::Node&) {}},
      {"Repeat[MoveBy[0.5,1,0],3]", 1.5f, [](const eng::Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 4); }},
      {"EaseIn[MoveTo[1,10,0],2]", 1.f, [](const eng::Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 10); }},
      {"JumpBy[1,10,0,5,2]", 1.f, [](const eng::Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 11); }},
      {"Hide", 0.f, [](const eng::Node& n) { EXPECT_FALSE(n.isVisible()); }},
      // A missing number reads as 0.
      {"MoveTo[1]", 1.f, [](const eng::Node& n) { EXPECT_EQ(n.getPosition(), eng::Vec2(0, 0)); }},
      // Endless parts of a group are left out; what remains decides the duration.
      {"Sequence[RepeatForever[RotateBy[1,360]],FadeOut[1]]", 1.f,
       [](const eng::Node& n) {
         EXPECT_EQ(n.getOpacity(), 0);
         // A rotation still at 0 shows that the endless part was dropped, not run for a while and
         // then cut off.
         EXPECT_FLOAT_EQ(n.getRotation(), 0);
       }},
      {"Spawn[MoveBy[2,10,0],RepeatForever[RotateBy[1,360]],FadeTo[1,0]]", 2.f,
       [](const eng::Node& n) {
         // The move and the fade remain. Spawn lasts as long as its longest part, max(2, 1) = 2
         // seconds, and the move ends at 1 + 10 = 11.
         EXPECT_FLOAT_EQ(n.getPositionX(), 11);
         EXPECT_EQ(n.getOpacity(), 0);
         EXPECT_FLOAT_EQ(n.getRotation(), 0);
       }},
      // Spaces, tabs and line breaks anywhere read the same as without them.
      {" Sequence[ MoveBy[ 0.5 ,\n 10,\t0 ],\r\n Hide ] ", 0.5f,
       [](const eng::Node& n) {
         EXPECT_FLOAT_EQ(n.getPositionX(), 11);
         EXPECT_FALSE(n.isVisible());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto action = xmlLoader::load_action(c.text);
    // A null action would crash the steps below, so this ends the whole test; the trace above
    // names the text that failed.
    ASSERT_TRUE(action);
    EXPECT_FLOAT_EQ(durationOf(action), c.duration);
    auto node = eng::Node::create();
    // Starting away from the origin lets the MoveTo[1] row prove something: its expected (0, 0)
    // differs from where an action that does nothing would leave the node.
    node->setPosition(1, 1);
    runToEnd(action, node.get());
    c.check(*node);
  }
}

TEST_F(ActionTextReaderTest, SequenceFadesWaitsAndRemovesTheNode)
{
  auto parent = eng::Node::create();
  auto child = eng::Node::create();
  parent->addChild(child);
  // The fade-in has to start from a transparent child, or the check for 255 would pass without any
  // fade.
  child->setOpacity(0);
  auto action = xmlLoader::load_action("Sequence[FadeIn[0.2],DelayTime[1],RemoveSelf]");
  ASSERT_TRUE(action);
  // 0.2 for the fade plus 1 for the delay; RemoveSelf adds no time.
  EXPECT_FLOAT_EQ(durationOf(action), 1.2f);
  action->startWithTarget(child.get());
  // Twelve steps of 1/60 s make 0.2 s, just the length of the fade, so the child must be opaque
  // but still attached while the delay is ahead.
  for (int i = 0; i < 12; ++i)
    action->step(1.0f / 60.0f);
  EXPECT_EQ(child->getOpacity(), 255);
  EXPECT_EQ(child->getParent(), parent.get());
  while (!action->isDone())
    action->step(1.0f / 60.0f);
  // The local pointer keeps the child alive after its parent has let go of it, so it can still be
  // asked for its parent.
  EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(ActionTextReaderTest, TextsThatGiveNoAction)
{
  // Unknown names, empty groups and finite wrappers around endless actions have no duration to run.
  const char* texts[] = {"",
                         "Unknown[1]",
                         "moveto[1,1,1]",
                         "Sequence[]",
                         "Sequence[Bogus[1],Nothing]",
                         "Sequence[RepeatForever[RotateBy[1,360]]]",
                         "Repeat[RepeatForever[RotateBy[1,1]],2]",
                         "EaseIn[RepeatForever[RotateBy[1,1]],2]",
                         "BounceOut[RepeatForever[RotateBy[1,1]]]",
                         "Bezier[RepeatForever[RotateBy[1,1]],0,0,1,1]",
                         "RepeatForever[]",
                         "Animate[1,[frames:nowhere.png]]"};
  // EXPECT rather than ASSERT, so each text is tried even after one fails. The row "moveto" shows
  // that action names are case-sensitive.
  for (const char* text : texts)
    EXPECT_FALSE(xmlLoader::load_action(text)) << text;
  // The counterpart to the rows above: an endless action is accepted when it stands alone and is
  // refused only inside something that needs an end.
  EXPECT_TRUE(xmlLoader::load_action("RepeatForever[RotateBy[1,360]]")->isEndless());
}

TEST_F(ActionTextReaderTest, DeepNestingIsCutInsteadOfExhaustingTheStack)
{
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "Sequence[";
  // The innermost action is valid and the brackets balance, so the null result can only come from
  // the depth.
  text += "DelayTime[1]";
  text += std::string(5000, ']');
  EXPECT_FALSE(xmlLoader::load_action(text));
  EXPECT_TRUE(logged("nests deeper"));
}

TEST_F(ActionTextReaderTest, RangesDrawOnceWhenTheTextIsRead)
{
  // A fixed seed gives the same twenty draws on each run with a given C library, so the check for
  // variation does not pass or fail by luck.
  std::srand(7);
  bool varied = false;
  // A negative value means that no distance is stored yet; the draws themselves lie in 0..100.
  float first = -1;
  for (int i = 0; i < 20; ++i) {
    auto action = xmlLoader::load_action("MoveBy[0.5,0..100,0]");
    ASSERT_TRUE(action);
    auto node = eng::Node::create();
    runToEnd(action, node.get());
    const float x = node->getPositionX();
    EXPECT_GE(x, 0.f);
    EXPECT_LE(x, 100.f);
    // The copy moves by the same drawn distance: the value was fixed when the text was read.
    auto again = eng::Node::create();
    runToEnd(action->clone(), again.get());
    EXPECT_FLOAT_EQ(again->getPositionX(), x);
    if (first < 0)
      first = x;
    else if (x != first)
      varied = true;
  }
  EXPECT_TRUE(varied);
  // Integer parameters truncate toward zero: a range of 2..2.9 always gives 2 blinks.
  EXPECT_EQ(actiontext::readInt("2..2.9"), 2);
  // Rounding down would give -3 here.
  EXPECT_EQ(actiontext::readInt("-2.7"), -2);
}

TEST_F(ActionTextReaderTest, ATextReadAgainDrawsWhatItsFirstReadingDrew)
{
  // A battle replays from its seed: the second unit of a kind must draw its ranges exactly as the first did.
  const std::string text =
      "Sequence[MoveBy[0.25..0.5,0..100,-50..50],Spawn[DelayTime[0..1],FadeTo[1,0..255]]]";
  // Returns the four results in which the drawn values show. The delay of 0..1 never outlasts the
  // one-second fade beside it, so the total is the move's time plus 1, for example 0.4 + 1 = 1.4.
  auto endOf = [&text]() {
    auto action = xmlLoader::load_action(text);
    auto node = eng::Node::create();
    // An empty list stands for a failed load. The size check further down keeps two failed loads
    // from passing as equal results.
    if (!action)
      return std::vector<float>{};
    const float duration = durationOf(action);
    runToEnd(action, node.get());
    return std::vector<float>{duration, node->getPositionX(), node->getPositionY(),
                              static_cast<float>(node->getOpacity())};
  };
  std::srand(11);
  const auto first = endOf();
  const auto second = endOf();
  // Going back to the same seed must give the first result again, although the text has been read
  // twice by now. Were draws skipped or added for a text already known, the values would shift.
  std::srand(11);
  EXPECT_EQ(endOf(), first);
  EXPECT_NE(endOf(), first) << "and the draws go on from there, as on the first reading";
  ASSERT_EQ(first.size(), 4u);
  // Without a new seed the second reading takes later draws, so the ranges are not frozen by the
  // first reading.
  EXPECT_NE(first, second);

  // Texts made up at run time, far more than are kept split, each still give their own action.
  for (int i = 1; i <= 6000; ++i) {
    const std::string delay = "DelayTime[" + std::to_string(i) + ".5]";
    // A half added to a whole number this small is exact in float. ASSERT stops at the first wrong
    // delay instead of reporting thousands.
    ASSERT_FLOAT_EQ(durationOf(xmlLoader::load_action(delay)), static_cast<float>(i) + 0.5f) << delay;
  }
}

TEST_F(ActionTextReaderTest, ANumberReadOnceTakesWhatReadingItEachTimeGives)
{
  // Built actions keep their parameters read; each take must give what reading the text then would.
  const char* texts[] = {"0.5",    "-2.7",      "",       "abc", "1e40", "nan",     "0..100",
                         "100..0", "-1.5..1.5", "2..2.9", "..5", "3..",  "1..2..3", "MoveBy[1,2,3]"};
  for (const char* text : texts) {
    // Parsed once, outside the seed loop, so the same Number has to serve several takes under
    // different seeds.
    const actiontext::Number once = actiontext::parseNumber(text);
    for (unsigned seed : {1u, 7u}) {
      std::srand(seed);
      const float read = actiontext::readNumber(text);
      const int readWhole = actiontext::readInt(text);
      // The seed is set again so that both ways draw from the same point. Each side draws in the
      // same order, first the plain number and then the whole one, so the pairs line up.
      std::srand(seed);
      // The comparison is exact, and since NaN never equals itself it also requires that the text
      // "nan" is not read as NaN.
      EXPECT_EQ(actiontext::takeNumber(once), read) << text;
      EXPECT_EQ(actiontext::wholeNumber(actiontext::takeNumber(once)), readWhole) << text;
    }
  }
}

TEST_F(ActionTextReaderTest, GrammarSplitsAtTopLevelCommas)
{
  // Of the six commas in this text only the two outside the inner brackets split it, which gives
  // three parameters. Inner calls stay whole, to be split in their own turn.
  const auto call = actiontext::splitCall("Spawn[MoveBy[1,2,3],Sequence[A,B[1,2]],C]");
  EXPECT_EQ(call.name, "Spawn");
  EXPECT_EQ(call.params, (std::vector<std::string>{"MoveBy[1,2,3]", "Sequence[A,B[1,2]]", "C"}));
  // A missing closing bracket is tolerated: the text is read as if it closed at its end.
  const auto unclosed = actiontext::splitCall("Move[1,2");
  EXPECT_EQ(unclosed.params, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(actiontext::splitCall("Show").params.empty());
}

TEST_F(ActionTextReaderTest, TextCountsFromTheLabelsNumber)
{
  auto label = eng::Label::create();
  label->setString("100");
  auto action = xmlLoader::load_action("Text[1,500]");
  ASSERT_TRUE(action);
  EXPECT_FLOAT_EQ(durationOf(action), 1.f);
  action->startWithTarget(label.get());
  for (int i = 0; i < 30; ++i)
    action->step(1.0f / 60.0f);
  // Half of the one second has passed: 100 + (500 - 100) * 0.5 = 300. Counting from 0 would show
  // 250.
  EXPECT_EQ(label->getString(), "300");
  while (!action->isDone())
    action->step(1.0f / 60.0f);
  EXPECT_EQ(label->getString(), "500");

  // The third and fourth parameters are put before and after the number.
  auto withAffixes = xmlLoader::load_action("Text[0.5,20,x,pts]");
  label->setString("abc"); // no number: counts from 0
  runToEnd(withAffixes, label.get());
  EXPECT_EQ(label->getString(), "x20pts");

  // With false as the third argument the number is shown with two decimals, so 2.5 ends as "2.50".
  auto floats = ActionText::create(1, 2.5f, false, "", "");
  label->setString("1");
  runToEnd(floats, label.get());
  EXPECT_EQ(label->getString(), "2.50");
  // The cast gives null if clone returns some other kind of action, which the assertion catches
  // before the copy is used.
  auto copy = eng::dynamic_pointer_cast<ActionText>(floats->clone());
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(copy->getTo(), 2.5f);
}

TEST_F(ActionTextReaderTest, TextOnANodeThatIsNoLabelDoesNothing)
{
  auto sprite = eng::Node::create();
  auto action = xmlLoader::load_action("Text[0.1,50]");
  runToEnd(action, sprite.get());
  // Nothing can be checked on the node; getting here without a crash is the result.
  SUCCEED();
}

TEST_F(ActionTextReaderTest, IndexedFramesArePaddedToTheWidestIndex)
{
  // Accepts any name, so the table tests only how names are built and not whether such frames
  // exist.
  auto all = [](const std::string&) { return true; };
  struct Case {
    const char* description;
    std::vector<std::string> names;
  };
  // The widest index as written sets the padding: 1:10 gives two digits and 001:2 gives three. A
  // range may run downwards, so 3:1,7 gives 3, 2, 1 and then 7, and the folder goes before each
  // name.
  const Case cases[] = {
      {"[indexes:walk.png,1:10]",
       {"walk01.png", "walk02.png", "walk03.png", "walk04.png", "walk05.png", "walk06.png", "walk07.png",
        "walk08.png", "walk09.png", "walk10.png"}},
      {"[folder:units/,indexes:run.png,3:1,7]",
       {"units/run3.png", "units/run2.png", "units/run1.png", "units/run7.png"}},
      {"[indexes:a.png,001:2]", {"a001.png", "a002.png"}},
      {"[folder:fx/,frames:a.png,b.png]", {"fx/a.png", "fx/b.png"}},
      {"[frames:]", {}},
      {"[]", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(actiontext::parseFrames(c.description, all).names, c.names) << c.description;

  // Only existing atlas frames are kept from an index list, and the list says that it is short.
  const auto some =
      actiontext::parseFrames("[indexes:w.png,1:3]", [](const std::string& n) { return n != "w2.png"; });
  EXPECT_EQ(some.names, (std::vector<std::string>{"w1.png", "w3.png"}));
  EXPECT_FALSE(some.complete);
}

// A long folder repeated over many indexes once took hundreds of megabytes for one description (found by
// the action-text fuzzer): the names are cut at a byte budget, the list says that it is short, and the cut
// is logged. Ordinary lists stay whole.
TEST_F(ActionTextReaderTest, IndexedFrameNamesStopAtAByteBudget)
{
  auto all = [](const std::string&) { return true; };
  struct Case {
    std::string folder;
    const char* range;
    bool complete;
  };
  // Whole, the first list would need about 100,000 * 60,000 bytes, or 6 GB, and the second about
  // 20 MB, so both are cut. The third has as many indexes as the second but needs only some 60 KB,
  // so the limit is on bytes and not on the count.
  const Case cases[] = {
      {std::string(60000, 'f'), "1:100000", false},
      {std::string(5000, 'f'), "1:4000", false},
      {"units/", "1:4000", true},
      {std::string(500, 'f'), "1:100", true},
  };
  for (const auto& c : cases) {
    _log.clear();
    // Both the captured lines and the record of messages logged once are emptied, so one case's
    // cut can neither answer for the next case nor silence its message.
    log_once_clear();
    const auto list = actiontext::parseFrames("[folder:" + c.folder + ",indexes:w.png," + c.range + "]", all);
    std::size_t bytes = 0;
    for (const auto& name : list.names)
      bytes += name.size();
    // The shift makes 4 * 1,048,576 = 4,194,304 bytes, counted over the names alone.
    EXPECT_LE(bytes, std::size_t(4) << 20) << c.range;
    EXPECT_EQ(list.complete, c.complete) << c.folder.size() << " " << c.range;
    EXPECT_EQ(logged("the list is cut there"), !c.complete) << c.range;
    if (c.complete) {
      EXPECT_FALSE(list.names.empty());
    }
  }
}

TEST_F(ActionTextReaderTest, AnimateUsesItsOwnDurationEvenWhenCached)
{
  const std::string frames = "[frames:images/button.png,images/bar.png]";
  auto one = xmlLoader::load_action("Animate[1," + frames + "]");
  auto two = xmlLoader::load_action("Animate[2," + frames + "]");
  // Loaded after the two-second version with the same frames, to show that the later duration has
  // not replaced the first one.
  auto oneAgain = xmlLoader::load_action("Animate[1," + frames + "]");
  ASSERT_TRUE(one && two && oneAgain);
  EXPECT_FLOAT_EQ(durationOf(one), 1.f);
  EXPECT_FLOAT_EQ(durationOf(two), 2.f);
  EXPECT_FLOAT_EQ(durationOf(oneAgain), 1.f);
}

TEST_F(ActionTextReaderTest, AnimateFollowsItsAtlasInAndOut)
{
  const std::string text = "Animate[1,[folder:,indexes:walk.png,1:10]]";
  auto& images = ImageManager::shared();
  // Starts without the atlas whatever earlier tests have loaded.
  images.unload_plist("images/walk.plist");
  EXPECT_FALSE(xmlLoader::load_action(text)) << "no atlas yet: no frames, and nothing cached";

  ASSERT_TRUE(images.load_plist("images/walk.plist"));
  auto animate = eng::dynamic_pointer_cast<eng::Animate>(xmlLoader::load_action(text));
  ASSERT_TRUE(animate);
  // A reference into the animation that the animate action holds, so that action must stay alive
  // while the frames are read.
  const auto& frames = animate->getAnimation()->getFrames();
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_EQ(frames[0].frame.get(), images.spriteFrame("walk01.png"));
  EXPECT_EQ(frames[9].frame.get(), images.spriteFrame("walk10.png"));
  // The number in the text is the length of the whole run of ten frames, not of a single frame.
  EXPECT_FLOAT_EQ(animate->getDuration(), 1.f);
  auto again = eng::dynamic_pointer_cast<eng::Animate>(xmlLoader::load_action(text));
  EXPECT_EQ(again->getAnimation(), animate->getAnimation()) << "the same text reuses the cached animation";

  // Unloading the atlas must not leave the cache playing its old frames.
  images.unload_plist("images/walk.plist");
  // The earlier actions still hold the old animation here, yet a new load must fail because its
  // frames have left the image manager.
  EXPECT_FALSE(xmlLoader::load_action(text));
  ASSERT_TRUE(images.load_plist("images/walk.plist"));
  auto reloaded = eng::dynamic_pointer_cast<eng::Animate>(xmlLoader::load_action(text));
  ASSERT_TRUE(reloaded);
  // Compares pointers, so an old frame of the same name would not pass.
  EXPECT_EQ(reloaded->getAnimation()->getFrames()[0].frame.get(), images.spriteFrame("walk01.png"));
  images.unload_plist("images/walk.plist");
}

} // namespace
