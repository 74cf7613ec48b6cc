// @file Scripted events: running and stopping named actions by their own tags, lists that run lists,
// properties applied like attributes, created nodes and their z order, and lists that outlive their owner.
#include "LoaderFixture.h"

#include "engine/core/Actions.h"
#include "engine/core/Backend.h"
#include "framework/Events.h"
#include "framework/Factory.h"
#include "framework/NodeExt_.h"
#include "framework/xmlLoader.h"

namespace {

class EventsTest : public loadertest::Stage {
protected:
  /// A running extended node described by the XML text, inside a running scene.
  eng::IntrusivePtr<NodeExt_> owner(const char* xml)
  {
    _doc.load_string(xml);
    auto node = NodeExt_::create();
    node->load(_doc.first_child());
    auto scene = eng::Scene::create();
    scene->addChild(node);
    runScene(scene);
    return node;
  }
  pugi::xml_document _doc;
};

TEST_F(EventsTest, EveryFrameworkEventIsBuiltByName)
{
  const char* names[] = {"action",        "runaction",   "runevent",  "stopaction",
                         "stopallaction", "setproperty", "playsound", "createnode"};
  for (const char* name : names)
    EXPECT_TRUE(EventBase::create(name)) << name;
  EXPECT_FALSE(EventBase::create("node")) << "a node is no event";
  EXPECT_FALSE(EventBase::create("RunAction"));
}

TEST_F(EventsTest, RunAndStopUseTheNamedActionsOwnTag)
{
  auto node = owner(R"(<n>
    <actions><a name="move" value="MoveBy[1,100,0]"/></actions>
    <children><node name="child" type="node"/></children>
    <events>
      <l name="go"><runaction action="move" target="child"/></l>
      <l name="halt"><stopaction action="move" target="child"/></l>
      <l name="freeze"><stopallaction target="child"/></l>
    </events></n>)");
  eng::Node* child = node->getChildByName("child");
  // An unrelated untagged action must survive "stop".
  child->runAction(eng::RotateBy::create(10, 360));
  EXPECT_TRUE(node->runEvent("go"));
  EXPECT_EQ(child->getNumberOfRunningActions(), 2u);
  advance(0.5f);
  EXPECT_NEAR(child->getPositionX(), 50, 2);
  node->runEvent("halt");
  EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
  advance(0.5f);
  EXPECT_NEAR(child->getPositionX(), 50, 2);
  node->runEvent("freeze");
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  // The stored action is never run itself: the next run starts from the beginning.
  EXPECT_FALSE(node->getAction("move")->getTarget());
}

TEST_F(EventsTest, ListsRunListsButNeverThemselvesAgain)
{
  auto node = owner(R"(<n>
    <events>
      <l name="a"><setproperty property="x" value="5"/><runevent event="b"/></l>
      <l name="b"><setproperty property="y" value="7"/><runevent event="a"/></l>
    </events></n>)");
  EXPECT_TRUE(node->runEvent("a"));
  EXPECT_EQ(node->getPosition(), eng::Vec2(5, 7));
  EXPECT_TRUE(logged("runs itself again"));
}

TEST_F(EventsTest, TargetsByPathAndByTags)
{
  auto node = owner(R"(<n>
    <children><node name="a" type="node" tag="1"><children><node name="b" type="node" tag="2"/></children></node></children>
    <events>
      <l name="bytags"><setproperty targettags="1,2" property="visible" value="no"/></l>
      <l name="bypath"><setproperty target="a/b" property="opacity" value="10"/></l>
      <l name="missing"><setproperty target="a/none" property="opacity" value="10"/></l>
    </events></n>)");
  eng::Node* b = node->getChildByPath("a/b");
  node->runEvent("bytags");
  EXPECT_FALSE(b->isVisible());
  node->runEvent("bypath");
  EXPECT_EQ(b->getOpacity(), 10);
  node->runEvent("missing"); // nothing to do, no crash
}

TEST_F(EventsTest, CreatedNodesSitAtTheOwnerAndSortByHeight)
{
  auto node = owner(R"(<n pos="100x50">
    <children><node name="layer" type="node"/></children>
    <events>
      <l name="spawn">
        <createnode target="layer" additionalzorder="1000" posinfo_offset="10x-20" posinfo_method="any">
          <node type="sprite" name="puff" image="images/square.png"/>
        </createnode>
        <createnode target="layer"><path file="ini/macro_user.xml"/></createnode>
      </l>
    </events></n>)");
  node->runEvent("spawn");
  eng::Node* layer = node->getChildByName("layer");
  eng::Node* puff = layer->getChildByName("puff");
  ASSERT_TRUE(puff);
  EXPECT_EQ(puff->getPosition(), eng::Vec2(110, 30));
  EXPECT_EQ(puff->getLocalZOrder(), 1000 - 30);
  EXPECT_EQ(layer->getChildrenCount(), 2u);
  // The inline node is built once: while it has a parent a second run leaves it; the file is built anew.
  node->runEvent("spawn");
  EXPECT_EQ(layer->getChildrenCount(), 3u);
}

/// Removes its owner from the scene at once, as a battle event may kill the unit that runs it.
class RemoveOwnerEvent : public EventBase {
public:
  void execute(NodeExt* owner) override { owner->as_node_pointer()->removeFromParent(); }
  std::string getParam(const std::string&) const override { return {}; }
};

TEST_F(EventsTest, AnEventThatRemovesItsOwnerFinishesTheList)
{
  Factory::shared().book<RemoveOwnerEvent>("test_removeowner");
  auto scene = eng::Scene::create();
  pugi::xml_document doc;
  doc.load_string(R"(<n><events><l name="die">
      <setproperty property="x" value="1"/>
      <test_removeowner/>
      <setproperty property="y" value="2"/>
      <runevent event="die"/>
    </l></events></n>)");
  auto node = NodeExt_::create();
  node->load(doc.first_child());
  scene->addChild(node);
  runScene(scene);
  NodeExt_* raw = node.get();
  node.reset();         // the scene is the only owner now
  raw->runEvent("die"); // the sanitizer build fails here if the list walks a freed owner
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EventsTest, ParametersReadBack)
{
  auto sound = EventBase::create("playsound");
  sound->setParam("sound", "audio/none.mp3");
  sound->setParam("looped", "yes");
  sound->setParam("duration", "2");
  EXPECT_EQ(sound->getParam("looped"), "yes");
  EXPECT_EQ(sound->getParam("duration"), "2.00");
  auto create = EventBase::create("createnode");
  EXPECT_EQ(create->getParam("additionalzorder"), "0");
  create->setParam("targettags", "1,2");
  create->setParam("targettags", "3");
  EXPECT_EQ(create->getTagsToTarget(), (std::vector<int>{1, 2, 3}));
  // A sound with no file plays nothing, at once or after its delay.
  auto node = NodeExt_::create();
  sound->setParam("predelay", "0.2");
  sound->execute(node.get());
  sound->execute(node.get());
  advance(0.5f);
}

/// Records the effects the sound wrapper plays and stops.
class RecordingAudio : public eng::AudioDevice {
public:
  std::vector<std::pair<std::string, bool>> played;
  std::vector<int> stopped;
  int playEffect(const std::string& path, bool loop, float, float) override
  {
    played.emplace_back(path, loop);
    return static_cast<int>(played.size());
  }
  void stopEffect(int id) override { stopped.push_back(id); }
  void stopAllEffects() override {}
  void pauseAll() override {}
  void resumeAll() override {}
  void preloadEffect(const std::string&) override {}
  void playMusic(const std::string&, bool) override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void stopMusic() override {}
  bool isMusicPlaying() const override { return false; }
  void setEffectsVolume(float) override {}
  void setMusicVolume(float) override {}
};

TEST_F(EventsTest, DelayedLoopedSoundPlaysOnceAndStopsAfterItsDuration)
{
  auto& director = eng::Director::getInstance();
  eng::Backend backend = director.getBackend();
  auto audio = std::make_shared<RecordingAudio>();
  backend.audio = audio;
  director.setBackend(backend);

  auto node = owner(R"(<n><events><l name="ring">
      <playsound sound="audio/tick.mp3" looped="yes" predelay="0.2" duration="0.5"/>
    </l></events></n>)");
  node->runEvent("ring");
  node->runEvent("ring"); // a play is pending already: not scheduled a second time
  EXPECT_TRUE(audio->played.empty());
  advance(0.25f);
  ASSERT_EQ(audio->played.size(), 1u);
  EXPECT_TRUE(audio->played[0].second);
  EXPECT_TRUE(audio->stopped.empty());
  node.reset(); // the event outlives its owner while its sound is pending
  eng::Director::getInstance().replaceScene(eng::Scene::create());
  advance(0.5f);
  EXPECT_EQ(audio->stopped, (std::vector<int>{1}));
  director.setBackend(loadertest::backend().services());
}

} // namespace
