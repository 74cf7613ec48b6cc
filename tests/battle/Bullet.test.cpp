// @file Bullets built within a battle from the description worked out for it: alike, property by property and
// node by node, to bullets built by the loader; an edit on disk seen from the next battle on.
#include "battle/Bullet.h"
#include "battle/DescriptionCache.h"
#include "engine/core/Action.h"
#include "engine/core/FileUtils.h"
#include "foundation/Macros.h"
#include "framework/SceneDump.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

BulletPtr build(const std::string& file)
{
  return Bullet::create(file, nullptr, nullptr, 15, {120, 340}, mlEffect());
}

/// What a description's event lists and actions are called, as the loader names them.
void namesIn(const pugi::xml_node& root, std::vector<std::string>& events, std::vector<std::string>& actions)
{
  for (pugi::xml_node list : root.child("events").children())
    events.push_back(macros::parse(list.attribute("name").as_string()));
  for (pugi::xml_node a : root.child("actions").children())
    actions.push_back(a.attribute("name").as_string());
}

/// What the scene dump leaves out of each node of the tree.
void looks(eng::Node* node, std::ostringstream& out)
{
  out << "\n"
      << node->getName() << ": opacity=" << int(node->getOpacity()) << " colour=" << int(node->getColor().r)
      << "," << int(node->getColor().g) << "," << int(node->getColor().b) << " scale=" << node->getScaleX()
      << "," << node->getScaleY() << " rotation=" << node->getRotation()
      << " anchor=" << node->getAnchorPoint().x << "," << node->getAnchorPoint().y
      << " tag=" << node->getTag() << " z=" << node->getLocalZOrder() << " visible=" << node->isVisible()
      << " children=" << node->getChildren().size();
  for (const auto& child : node->getChildren())
    looks(child.get(), out);
}

/// Everything a built bullet is made of that the battle or the screen reads, as text.
std::string describe(Bullet& b, const pugi::xml_node& root)
{
  std::ostringstream out;
  out << "name=" << b.getName() << " type=" << static_cast<int>(b.getType())
      << " layer=" << static_cast<int>(b.getUnitLayer()) << " body=" << static_cast<int>(b.getBodyType())
      << " radius=" << b.getRadius() << " health=" << b.getHealth() << "/" << b.getCurrentHealth()
      << " velocity=" << b.getMover().getVelocity() << "/" << b.getMover().getDefaultVelocity()
      << " effect_on_shoot=" << b.getEffectOnShoot() << " sector=" << b.getDamageBySector() << "/"
      << b.getDamageBySectorAngle() << " maxtargets=" << b.getMaxTargets() << " allow=";
  for (UnitLayer l : b.getAllowTargets())
    out << static_cast<int>(l) << ",";
  out << " trajectory=" << static_cast<int>(b.getTrajectory()) << " height=" << b.getParabolicHeight()
      << " duration=" << b.getParabolicDuration() << " steering=" << b.getSteering()
      << " stuck=" << b.getStuck() << " rotation=" << b.getRotation() << " scale=" << b.getScaleX() << ","
      << b.getScaleY() << " state=" << b.current_state_id() << " delay=" << b.getDelay()
      << " havetarget=" << b.getHaveTarget() << " charges=" << b.getChargeVolume() << "/" << b.getCharges()
      << " z=" << b.getAdditionalZOrder() << "\n";
  for (int s = MachineUnit::state_enter; s <= MachineUnit::state_death; ++s)
    out << "duration" << s << "=" << b.getDuration(s) << " ";
  const mlEffect& e = b.getEffect();
  out << "\neffect " << e.damage << " " << e.armor << " " << e.fireRate << " " << e.fireTime << " "
      << e.iceRate << " " << e.electroRate << " " << e.velocityRate << " " << e.velocityTime << "\nparams";
  for (const auto& [key, value] : b.getParamCollection())
    out << " " << key << "=" << value;
  std::vector<std::string> events, actions;
  namesIn(root, events, actions);
  for (const std::string& name : events) {
    out << "\nevents " << name << ":";
    if (const EventsList* list = b.getEventsList(name))
      for (const EventPtr& event : *list) {
        const EventBase& kind = *event; // named first: clang warns of a call inside typeid
        out << " " << typeid(kind).name() << "(" << event->getParam("action") << ","
            << event->getParam("state") << "," << event->getPathToTarget() << ")";
      }
  }
  for (const std::string& name : actions) {
    out << "\naction " << name << ":";
    auto action = b.getAction(name);
    if (!action)
      continue;
    // What the action does when an event runs it (a copy, as the events do).
    const eng::Action& kind = *action;
    out << " tag=" << action->getTag() << " " << typeid(kind).name();
    auto copy = action->clone();
    auto target = eng::Node::create();
    copy->startWithTarget(target.get());
    for (int i = 0; i < 8 && !copy->isDone(); ++i) {
      copy->step(0.05f);
      out << " [" << target->getScaleX() << "," << target->getScaleY() << "," << int(target->getOpacity())
          << "," << target->getRotation() << "," << int(target->getColor().r) << "]";
    }
  }
  looks(&b, out);
  out << "\n" << dumpSceneJson(&b);
  // The bullet made as many random draws as the loader's one did.
  out << "\nnext draw " << std::rand();
  return out.str();
}

struct Described {
  std::string root;
  std::string file;
};

TEST(BulletDescription, EveryBulletBuiltInABattleIsTheOneTheLoaderBuilds)
{
  // A bullet outside a battle is built by the loader; in a battle the first one is too, and the next ones
  // come from the worked-out description. Each is built from the same random state and must come out alike.
  macros::set("bullet_scale", "2x2");
  macros::set("bullet_look", "bullet");
  macros::set("bullet_tint", "10,20,30");
  std::vector<Described> all;
  for (const auto& entry : fs::directory_iterator(BG_RESOURCES_DIR "/ini/units/bullets"))
    all.push_back({BG_RESOURCES_DIR, "ini/units/bullets/" + entry.path().filename().string()});
  for (const char* file : {"bullet_line.xml", "bullet_parabolic.xml", "bullet_stuck.xml", "bullet_varied.xml",
                           "bullet_templated.xml", "bullet_children_template.xml"})
    all.push_back({BG_FIXTURES_DIR "/battle/units", std::string("ini/units/") + file});
  ASSERT_GT(all.size(), 5u) << "the shipped bullets were found";

  for (const Described& d : all) {
    SCOPED_TRACE(d.file);
    eng::FileUtils::getInstance().setResourceRoot(d.root);
    eng::FileUtils::getInstance().setSearchPaths({""});
    descriptions::endBattle();
    descriptions::clear();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((d.root + "/" + d.file).c_str()));
    const pugi::xml_node root = doc.first_child();

    std::srand(77);
    BulletPtr byLoader = build(d.file);
    ASSERT_TRUE(byLoader);
    const std::string expected = describe(*byLoader, root);

    descriptions::beginBattle();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i == 0 ? "the battle's first bullet" : "a bullet from the worked-out description");
      std::srand(77);
      BulletPtr inBattle = build(d.file);
      ASSERT_TRUE(inBattle);
      EXPECT_EQ(describe(*inBattle, root), expected);
    }
    // A macro is expanded again for every bullet, as the loader does.
    macros::set("bullet_scale", "3x3");
    std::srand(77);
    BulletPtr changed = build(d.file);
    ASSERT_TRUE(changed);
    const std::string inBattle = describe(*changed, root);
    descriptions::endBattle();
    std::srand(77);
    BulletPtr changedByLoader = build(d.file);
    ASSERT_TRUE(changedByLoader);
    EXPECT_EQ(inBattle, describe(*changedByLoader, root));
    macros::set("bullet_scale", "2x2");
  }
  EXPECT_EQ(build("ini/units/bullet_varied.xml")->getScaleX(), 2) << "the macro was read";
  macros::erase("bullet_scale");
  macros::erase("bullet_look");
  macros::erase("bullet_tint");
  descriptions::clear();
}

struct ScratchFolder {
  fs::path root = fs::temp_directory_path() / ("bg_bullets_" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(root / "ini"); }
  ~ScratchFolder()
  {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& text)
  {
    std::ofstream(root / "ini" / "shot.xml", std::ios::binary | std::ios::trunc) << text;
  }
};

TEST(BulletDescription, AnEditOnDiskIsSeenFromTheNextBattleOn)
{
  // The rule of every unit description: an edit during a battle takes effect from the next battle; outside a
  // battle every bullet reads the file again.
  ScratchFolder folder;
  eng::FileUtils::getInstance().setResourceRoot(folder.root.string());
  eng::FileUtils::getInstance().setSearchPaths({""});
  descriptions::endBattle();
  descriptions::clear();
  const auto shot = [](const std::string& radius) {
    // Each text another size, so that even a coarse clock sees the change.
    return "<unit name=\"shot\" radius=\"" + radius +
           "\" velocity=\"300\"><actions><action name=\"a\" value=\"" + "ScaleTo[" + radius +
           ",2,2]\"/></actions></unit>";
  };
  struct Step {
    const char* what;
    const char* radius; // null: leave the file as it is
    void (*before)();
    float expected;
  };
  const Step steps[] = {
      {"outside a battle", "1", nullptr, 1},
      {"the battle's first bullet", "22", descriptions::beginBattle, 22},
      {"the next one, from the worked-out description", nullptr, nullptr, 22},
      {"an edit during the battle waits", "333", nullptr, 22},
      {"the next battle sees it", nullptr, descriptions::beginBattle, 333},
      {"and keeps it for its next bullets", nullptr, nullptr, 333},
      {"a battle after another edit", "4444", descriptions::beginBattle, 4444},
      {"after the battle every bullet reads again", "5", descriptions::endBattle, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before)
      step.before();
    if (step.radius)
      folder.write(shot(step.radius));
    BulletPtr b = build("ini/shot.xml");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getRadius(), step.expected);
    auto action = eng::dynamic_pointer_cast<eng::FiniteTimeAction>(b->getAction("a"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->getDuration(), step.expected) << "the actions come from the same reading";
  }
  // A description dropped from the cache in a battle is read again, under a new name of its parse.
  descriptions::beginBattle();
  EXPECT_EQ(build("ini/shot.xml")->getRadius(), 5);
  folder.write(shot("66"));
  descriptions::clear();
  EXPECT_EQ(build("ini/shot.xml")->getRadius(), 66);
  EXPECT_EQ(build("ini/shot.xml")->getRadius(), 66);
  descriptions::endBattle();
  descriptions::clear();
}

} // namespace
