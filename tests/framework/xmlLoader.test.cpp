// @file The node loader: a small screen description built headless and checked node by node, and the
// loader's guards (templates, macros, children blocks, properties, callbacks).
#include "LoaderFixture.h"

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "foundation/Macros.h"
#include "framework/LayerExt.h"
#include "framework/NodeExt_.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"

#include <algorithm>
#include <functional>

namespace {

// Screen that stands at the receiving end of the loader: it answers one callback name and records
// the properties offered to it, by number and by name. The counters let the tests see which way a
// value went.
class TestScreen : public LayerExt {
public:
  int okCalls = 0;
  std::vector<std::pair<std::string, std::string>> customProperties;
  // Counts only the tag value "1234", which the numbered setProperty below intercepts; other tags
  // go on to the base class.
  int intPropertiesSeen = 0;

  static eng::IntrusivePtr<TestScreen> create()
  {
    auto screen = eng::make<TestScreen>();
    screen->init();
    return screen;
  }
  MenuCallback get_callback_by_description(const std::string& name) override
  {
    // The returned callback captures this without owning it, so it may be called only while the
    // screen is alive. Other names go to LayerExt, which knows the built-in ones.
    if (name == "cb_ok")
      return [this](eng::Ref*) { ++okCalls; };
    return LayerExt::get_callback_by_description(name);
  }
  bool setProperty(int id, const std::string& value) override
  {
    if (id == xmlLoader::kTag && value == "1234") {
      ++intPropertiesSeen; // taken here: the generic switch must not see it
      return true;
    }
    return LayerExt::setProperty(id, value);
  }
  bool setProperty(const std::string& name, const std::string& value) override
  {
    // Returning false reports the name as not handled. The base class is not asked, so the result
    // for unknown names depends on this override alone.
    if (name != "custom")
      return false;
    customProperties.emplace_back(name, value);
    return true;
  }
};

// Counts matching children, because a look-up by name would return one node and hide a duplicate
// that the loader built by mistake.
int countChildrenNamed(const eng::Node& parent, const std::string& name)
{
  const auto& children = parent.getChildren();
  return static_cast<int>(std::count_if(children.begin(), children.end(),
                                        [&name](const auto& c) { return c->getName() == name; }));
}

// Fixture that defines two macros for the descriptions to refer to. Macros are global, so TearDown
// erases them again and later tests do not see them.
class XmlLoaderTest : public loadertest::Stage {
protected:
  void SetUp() override
  {
    Stage::SetUp();
    macros::set("title", "Hello");
    macros::set("half", "128");
  }
  void TearDown() override
  {
    macros::erase("title");
    macros::erase("half");
    Stage::TearDown();
  }
};

TEST_F(XmlLoaderTest, ScreenDescriptionNodeByNode)
{
  auto screen = TestScreen::create();
  screen->load("ini/screen.xml");

  // The template's attributes come first; the element's own override them.
  EXPECT_EQ(screen->getName(), "screen");
  EXPECT_EQ(screen->getPosition(), eng::Vec2(10, 20));
  EXPECT_EQ(screen->getTag(), 7);
  ASSERT_EQ(countChildrenNamed(*screen, "bg"), 1);
  EXPECT_TRUE(dynamic_cast<eng::Sprite*>(screen->getChildByName("bg")));

  // A second element with the name of an existing child updates it in place.
  ASSERT_EQ(countChildrenNamed(*screen, "panel"), 1);
  auto* panel = dynamic_cast<NodeExt_*>(screen->getChildByName("panel"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getPosition(), eng::Vec2(160, 120));
  EXPECT_EQ(panel->getLocalZOrder(), 3);
  EXPECT_EQ(panel->getOpacity(), 200);

  eng::Node* box = screen->getChildByPath("panel/box");
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(box->getScaleX(), 2);
  EXPECT_FLOAT_EQ(box->getScaleY(), 3);
  auto* flat = screen->getChildByPath("panel/flat");
  ASSERT_TRUE(flat);
  EXPECT_FLOAT_EQ(flat->getScaleX(), 0) << "a bare number is no point text";
  EXPECT_FLOAT_EQ(flat->getScaleY(), 0);

  auto* title = dynamic_cast<Text*>(screen->getChildByPath("panel/title"));
  ASSERT_TRUE(title);
  // "Hello" is the value that the fixture gave the macro "title".
  EXPECT_EQ(title->getSourceString(), "Hello");

  // The callback several levels deep is answered by the screen; an unknown name leaves none.
  ASSERT_TRUE(dynamic_cast<eng::Menu*>(screen->getChildByPath("panel/box/menu")));
  // These are plain pointers into the tree that the screen owns, so they hold as long as the
  // screen keeps its children.
  auto* ok = dynamic_cast<mlMenuItem*>(screen->getChildByPath("panel/box/menu/ok"));
  auto* lost = dynamic_cast<mlMenuItem*>(screen->getChildByPath("panel/box/menu/lost"));
  ASSERT_TRUE(ok && lost);
  ASSERT_TRUE(ok->getMlCallback());
  ok->getMlCallback()(ok);
  EXPECT_EQ(screen->okCalls, 1);
  EXPECT_FALSE(lost->getMlCallback());

  // Named actions carry a tag of their own name; endless ones are kept as written.
  auto fade = screen->getAction("fade");
  ASSERT_TRUE(fade);
  // The tag is computed from the name, so code that knows only the name can find the running
  // action on a node. The check after entering the scene does this on the panel.
  EXPECT_EQ(fade->getTag(), NodeExt::actionTagForName("fade"));
  ASSERT_TRUE(screen->getAction("spin"));
  EXPECT_TRUE(screen->getAction("spin")->isEndless());

  // Lists named in the template and in the element accumulate.
  ASSERT_TRUE(screen->getEventsList("appearance"));
  EXPECT_EQ(screen->getEventsList("appearance")->size(), 3u);
  EXPECT_EQ(screen->getParamCollection().get("speed"), "128");
  EXPECT_EQ(screen->getParamCollection().get("mode"), "fast");

  // Scroll-menu items: unnamed ones each make an item, a repeated name updates the first.
  auto* list = dynamic_cast<ScrollMenu*>(screen->getChildByName("list"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->getItemsCount(), 3u);
  auto* first = dynamic_cast<mlMenuItem*>(list->getItemByName("first"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getTag(), 5);
  ASSERT_TRUE(first->getMlCallback());
  first->getMlCallback()(first);
  // The second call on the same counter shows that an item inside the scroll menu found its
  // callback in the same screen as the menu item above.
  EXPECT_EQ(screen->okCalls, 2);
  EXPECT_NE(list->getItem(0)->getPosition(), list->getItem(1)->getPosition()) << "items are aligned";

  // Entering runs "appearance": the template's event, the named action and the property change.
  runScene(SmartScene::create(screen));
  EXPECT_EQ(static_cast<eng::Node*>(screen->getChildByName("bg"))->getOpacity(), 77);
  EXPECT_FALSE(title->isVisible());
  EXPECT_TRUE(panel->getActionByTag(NodeExt::actionTagForName("fade")));
  advance(0.5f);
  // The panel was loaded with opacity 200, so the 128 seen after half a second is the work of the
  // "fade" action.
  EXPECT_EQ(panel->getOpacity(), 128);

  // The result tells whether a list of that name exists: true here with its effect visible in the
  // tag, false for the unknown name.
  EXPECT_TRUE(screen->runEvent("open"));
  EXPECT_EQ(panel->getTag(), 42);
  EXPECT_FALSE(screen->runEvent("nosuchlist"));
}

TEST_F(XmlLoaderTest, TemplateInsideChildrenIsAppliedOnce)
{
  auto root = xmlLoader::load_node("ini/children_template.xml");
  ASSERT_TRUE(root);
  auto* one = dynamic_cast<NodeExt_*>(root->getChildByName("one"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->getPosition(), eng::Vec2(5, 5));
  EXPECT_EQ(one->getTag(), 3);
  // Unnamed children cannot be matched with existing ones, so applying the template twice would
  // build them twice. The count would then be 2.
  EXPECT_EQ(one->getChildrenCount(), 1u) << "unnamed children of the template are built once";
  ASSERT_TRUE(one->getEventsList("ping"));
  EXPECT_EQ(one->getEventsList("ping")->size(), 1u) << "event lists of the template are read once";

  // An unknown type is skipped; actions and events on a plain node are logged and skipped.
  EXPECT_FALSE(root->getChildByName("ghost"));
  EXPECT_TRUE(root->getChildByName("plain"));
  EXPECT_TRUE(logged("nosuchtype"));
  EXPECT_TRUE(logged("expected an extended node for [actions]"));
  EXPECT_TRUE(logged("expected an extended node for [events]"));
}

TEST_F(XmlLoaderTest, AChildIsFoundByPathThenByNameElseBuiltFromItsType)
{
  auto parent = eng::make<NodeExt_>();
  parent->init();
  auto kept = eng::Node::create();
  kept->setName("kept");
  auto inner = eng::Node::create();
  inner->setName("inner");
  kept->addChild(inner);
  parent->addChild(kept);
  pugi::xml_document doc;
  doc.load_string(R"(<node>
    <children>
      <node path="kept/inner" name="kept" x="7"/>
      <node name="kept" y="9"/>
      <node type="sprite" name="##title##" x="3"/>
      <node type="sprite" x="4"/>
    </children>
  </node>)");
  // The first entry names both a path and a name; x=7 must land on "inner" while "kept" stays at x
  // 0. The second entry has a name only and moves "kept" itself to y 9.
  xmlLoader::load(parent.get(), doc.first_child());
  EXPECT_EQ(inner->getPositionX(), 7) << "the path wins over the name";
  EXPECT_EQ(kept->getPositionX(), 0);
  EXPECT_EQ(kept->getPositionY(), 9) << "found by name";
  // One existing child plus the two sprites. Both updates above changed nodes in place and added
  // none.
  ASSERT_EQ(parent->getChildrenCount(), 3u) << "two new sprites, nothing else";
  auto* hello = dynamic_cast<eng::Sprite*>(parent->getChildByName("Hello"));
  ASSERT_TRUE(hello) << "the name's macro expanded before the look-up";
  EXPECT_EQ(hello->getPositionX(), 3);
  // The sprite without path or name matches nothing, so it is built from its type and added at the
  // end.
  EXPECT_EQ(parent->getChildren().back()->getPositionX(), 4);
}

TEST_F(XmlLoaderTest, ACastThatFailedForOneClassStillSucceedsForAnother)
{
  // The cast to the extended side remembers the classes it fails for; a class that has the side must
  // still get it, however often its plain relative failed before.
  struct ExtSprite : eng::Sprite, NodeExt {
    eng::Node* as_node_pointer() override { return this; }
  };
  auto plain = eng::Sprite::create();
  auto ext = eng::make<ExtSprite>();
  auto node = eng::make<NodeExt_>();
  // The first round lets the cast remember that plain sprites fail; the later rounds ask again
  // with that memory in place, plain node first.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(toNodeExt(plain.get()), nullptr);
    // NodeExt is the second base of ExtSprite, so its address differs from that of the sprite
    // part. Comparing with the static_cast checks that the pointer was adjusted and not merely
    // reinterpreted.
    EXPECT_EQ(toNodeExt(ext.get()), static_cast<NodeExt*>(ext.get()));
    EXPECT_EQ(toNodeExt(node.get()), static_cast<NodeExt*>(node.get()));
    EXPECT_EQ(toNodeExt(nullptr), nullptr);
  }
}

TEST_F(XmlLoaderTest, SelfIncludingTemplateStops)
{
  // The test passes by returning at all: the loader has to cut the recursion, log it, and still
  // apply the attributes.
  auto node = xmlLoader::load_node("ini/selfish.xml");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getName(), "selfish");
  EXPECT_TRUE(logged("includes itself"));
}

TEST_F(XmlLoaderTest, MissingTemplateFallsBackToTheType)
{
  pugi::xml_document doc;
  doc.load_string(R"(<node type="nodeext" template="ini/absent.xml" name="kept"/>)");
  auto node = xmlLoader::load_node(doc.first_child());
  ASSERT_TRUE(node);
  // The missing template is logged, but the element's own type and attributes are still used.
  EXPECT_EQ(node->getName(), "kept");
  EXPECT_TRUE(logged("ini/absent.xml"));

  doc.load_string(R"(<node type="nosuchtype"/>)");
  // Null comes back when neither a template nor a known type can supply a node, so callers have to
  // check the result.
  EXPECT_FALSE(xmlLoader::load_node(doc.first_child()));
  EXPECT_FALSE(xmlLoader::load_node("ini/absent.xml"));
}

TEST_F(XmlLoaderTest, TemporaryMacrosRestoreGlobalOnes)
{
  macros::set("who", "global");
  // The two macros cover both cases: "who" exists already and must get its old value back, "fresh"
  // does not and must be gone after the load.
  auto node = xmlLoader::load_node("ini/macro_user.xml", {{"who", "local"}, {"fresh", "x"}});
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getName(), "local");
  EXPECT_EQ(macros::get("who"), "global");
  EXPECT_FALSE(macros::isExist("fresh"));
  // Set by this test and not by the fixture, so it is erased here as well.
  macros::erase("who");
}

TEST_F(XmlLoaderTest, PropertiesReachTheRightHandler)
{
  auto screen = TestScreen::create();
  // The extended node sees a property first; what the switch does not know goes to it by name.
  xmlLoader::setProperty(screen.get(), "tag", "1234");
  EXPECT_EQ(screen->intPropertiesSeen, 1);
  // Returning true from the numbered setProperty ends the handling, so the tag of the node stays
  // as it was.
  EXPECT_NE(screen->getTag(), 1234);
  xmlLoader::setProperty(screen.get(), "custom", "##half##");
  ASSERT_EQ(screen->customProperties.size(), 1u);
  // The macro "half" has the value "128", yet the handler receives the text as written. A handler
  // that wants the value has to expand it itself.
  EXPECT_EQ(screen->customProperties[0].second, "##half##") << "the raw value";
  // This check has to stand before the unknown property below, which writes exactly this message
  // to the log.
  EXPECT_FALSE(logged("not dispathed"));
  xmlLoader::setProperty(screen.get(), "nobodyknows", "1");
  EXPECT_TRUE(logged("not dispathed"));

  // "path", "type" and "template" are steering attributes, silently.
  _log.clear();
  auto plain = eng::Node::create();
  xmlLoader::setProperty(plain.get(), "type", "node");
  xmlLoader::setProperty(plain.get(), "path", "..");
  xmlLoader::setProperty(plain.get(), "template", "ini/base.xml");
  // The log was cleared just before, so the earlier message about the unknown property cannot
  // disturb this check.
  EXPECT_TRUE(_log.empty());
  xmlLoader::setProperty(plain.get(), "scale", "2x2");
  EXPECT_FLOAT_EQ(plain->getScaleX(), 2);
  // Menu-item properties on a plain node are ignored.
  xmlLoader::setProperty(plain.get(), "imageN", "images/button.png");
  EXPECT_TRUE(logged("not dispathed"));
}

TEST_F(XmlLoaderTest, LabelEffectsSwitchOnAndOff)
{
  // One label serves for the whole table, so the order of the rows matters: a "disable" row
  // follows its "enable" row and has something to switch off.
  auto label = Text::create();
  struct Case {
    const char* name;
    const char* value;
    std::function<bool(const Text&)> holds;
  };
  // The row with "middle" comes right after "right": an unknown alignment sets the label back to
  // left and does not leave the previous value.
  const Case cases[] = {
      {"enableoutline", "color:FF0000FF,width:2", [](const Text& t) { return t.getOutlineSize() == 2; }},
      {"disableoutline", "", [](const Text& t) { return !t.isOutlineEnabled(); }},
      {"enableglow", "00FF00FF", [](const Text& t) { return t.isGlowEnabled(); }},
      {"disableglow", "", [](const Text& t) { return !t.isGlowEnabled(); }},
      {"enableshadow", "offset:3x-3", [](const Text& t) { return t.isShadowEnabled(); }},
      {"disableshadow", "", [](const Text& t) { return !t.isShadowEnabled(); }},
      {"textalign", "right",
       [](const Text& t) { return t.getHorizontalAlignment() == eng::TextAlign::Right; }},
      {"textalign", "middle",
       [](const Text& t) { return t.getHorizontalAlignment() == eng::TextAlign::Left; }},
      {"fontsize", "33", [](const Text& t) { return t.getFontSize() == 33u; }},
  };
  for (const auto& c : cases) {
    xmlLoader::setProperty(label.get(), c.name, c.value);
    EXPECT_TRUE(c.holds(*label)) << c.name << "=" << c.value;
  }
  // None of the names in the table may fall through to the message for unhandled properties.
  EXPECT_FALSE(logged("not dispathed"));
}

TEST_F(XmlLoaderTest, BookPropertyNeverRebindsAName)
{
  // "pos" is built in, so booking it under another number is refused, and the look-up below still
  // gives the original one.
  EXPECT_FALSE(xmlLoader::bookProperty("pos", 150));
  EXPECT_EQ(xmlLoader::strToPropertyType("pos"), xmlLoader::kPos);
  // Bookings last for the process (they are code): a name of its own per run of this test.
  static int run = 0;
  // The counter makes a new name, such as "tutorialthing1" and then "tutorialthing2", when the
  // test is repeated within one process; the booking below would fail otherwise.
  const std::string name = "tutorialthing" + std::to_string(++run);
  EXPECT_TRUE(xmlLoader::bookProperty(name, 151));
  EXPECT_EQ(xmlLoader::strToPropertyType(name), 151);
  // A second booking fails even with the same number, so false does not mean that the name is
  // unknown.
  EXPECT_FALSE(xmlLoader::bookProperty(name, 151)) << "booked already";
  // The look-up is case-sensitive: "Pos" is a different name from "pos".
  EXPECT_EQ(xmlLoader::strToPropertyType("Pos"), xmlLoader::kUnknown);
}

TEST_F(XmlLoaderTest, DirectoryStackRemovesTheLastOccurrence)
{
  auto outer = TestScreen::create();
  auto inner = LayerExt::create();
  // The same node booked twice (NodeExt::load and the loader both book it) unbooks one at a time.
  xmlLoader::bookDirectory(outer.get());
  xmlLoader::bookDirectory(inner.get());
  xmlLoader::bookDirectory(outer.get());
  // The stack goes from outer, inner, outer to outer, inner: one booking is taken away and the
  // other one stays.
  xmlLoader::unbookDirectory(outer.get());
  pugi::xml_document doc;
  doc.load_string(R"(<i type="menuitem" callback="cb_ok"/>)");
  // The inner layer has no "cb_ok", so the question has to travel on to the outer screen below it.
  auto item = eng::dynamic_pointer_cast<mlMenuItem>(xmlLoader::load_node(doc.first_child()));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->getMlCallback()) << "the outer screen is still booked below the inner layer";
  // These two calls leave no directory booked, so the next item has nobody to ask and gets an
  // empty callback.
  xmlLoader::unbookDirectory(inner.get());
  xmlLoader::unbookDirectory(outer.get());
  auto orphan = eng::dynamic_pointer_cast<mlMenuItem>(xmlLoader::load_node(doc.first_child()));
  EXPECT_FALSE(orphan->getMlCallback());
}

TEST_F(XmlLoaderTest, BadFilesApplyNothing)
{
  auto node = NodeExt_::create();
  node->setName("untouched");
  // Two ways in are tried, the loader with a file that does not exist and the node's own load with
  // a file that is no XML. Both log the path and leave the node unchanged.
  xmlLoader::load(node.get(), "ini/absent.xml");
  node->load("images/square.png"); // not XML
  EXPECT_EQ(node->getName(), "untouched");
  EXPECT_TRUE(logged("ini/absent.xml: file not found"));
  EXPECT_TRUE(logged("images/square.png"));
}

} // namespace
