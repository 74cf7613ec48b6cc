// @file Shared unit descriptions: parsed once, read again after the file changes, absent files give nothing;
// skills updating and taking hits while one of them changes the unit's skill list.
#include "battle/DescriptionCache.h"
#include "battle/UnitSkill.h"
#include "engine/core/FileUtils.h"

#include "UnitsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ScratchFile {
  fs::path path = fs::temp_directory_path() / ("bg_description_" + std::to_string(::getpid()) + ".xml");
  ~ScratchFile()
  {
    std::error_code ec;
    fs::remove(path, ec);
  }
  void write(const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
};

TEST(DescriptionCache, ParsesOnceAndReadsAgainWhenTheFileChanges)
{
  descriptions::clear();
  ScratchFile file;
  file.write("<unit radius=\"10\"/>");
  const pugi::xml_document* first = descriptions::unit(file.path.string());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(descriptions::unit(file.path.string()), first) << "the second unit of a type shares the parse";
  EXPECT_STREQ(first->first_child().attribute("radius").as_string(), "10");

  file.write("<unit radius=\"200\" />"); // another size, so even a coarse clock sees the change
  const pugi::xml_document* again = descriptions::unit(file.path.string());
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->first_child().attribute("radius").as_string(), "200");

  file.write("<unit");
  EXPECT_EQ(descriptions::unit(file.path.string()), nullptr) << "a broken file makes no unit";
  fs::remove(file.path);
  EXPECT_EQ(descriptions::unit(file.path.string()), nullptr);
  EXPECT_EQ(descriptions::unit(""), nullptr);
  descriptions::clear();
}

TEST(DescriptionCache, InABattleEachFileIsLookedAtOnceAndTheNextBattleSeesAnEdit)
{
  // Outside a battle every look-up sees an edit; in one, the first look-up of the battle reads the file and
  // the others keep that reading; the next battle (and the end of this one) sees the edit.
  descriptions::clear();
  ScratchFile file;
  const auto radius = [&file] {
    const pugi::xml_document* doc = descriptions::unit(file.path.string());
    return doc ? std::string(doc->first_child().attribute("radius").as_string()) : std::string("none");
  };
  struct Step {
    const char* what;
    const char* write; // null: leave the file as it is
    void (*before)();
    const char* expected;
  };
  const Step steps[] = {
      {"outside a battle", "<unit radius=\"1\"/>", nullptr, "1"},
      {"outside a battle, edited", "<unit radius=\"22\"/>", nullptr, "22"},
      {"the battle's first look-up reads the file", "<unit radius=\"333\"/>", descriptions::beginBattle,
       "333"},
      {"an edit during the battle waits", "<unit radius=\"4444\"/>", nullptr, "333"},
      {"so does a broken file", "<unit", nullptr, "333"},
      {"the next battle reads it", "<unit radius=\"55555\"/>", descriptions::beginBattle, "55555"},
      {"a file first read during a battle is kept too", "<unit radius=\"6\"/>", nullptr, "55555"},
      {"after the battle every look-up reads again", nullptr, descriptions::endBattle, "6"},
      {"a broken file after the battle makes no unit", "<unit", nullptr, "none"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before)
      step.before();
    if (step.write)
      file.write(step.write); // each text another size, so even a coarse clock sees the change
    EXPECT_EQ(radius(), step.expected);
  }
  descriptions::endBattle();
  descriptions::clear();
}

TEST(DescriptionCache, ABoardLeftBehindEndsTheBattleOfItsDescriptions)
{
  // A board that loaded a level checks each description once; once it is gone, an edit is seen at once.
  useUnitFixtures();
  resetGameData();
  ScratchFile file;
  file.write("<unit radius=\"1\"/>");
  {
    GameBoard battle;
    battle.loadLevel(0, GameMode::normal);
    EXPECT_STREQ(descriptions::unit(file.path.string())->first_child().attribute("radius").as_string(), "1");
    file.write("<unit radius=\"22\"/>");
    EXPECT_STREQ(descriptions::unit(file.path.string())->first_child().attribute("radius").as_string(), "1");
  }
  EXPECT_STREQ(descriptions::unit(file.path.string())->first_child().attribute("radius").as_string(), "22");
  descriptions::clear();
}

TEST_F(UnitsBoard, AUnitDescriptionGoneFromItsFolderIsLookedForAgain)
{
  // The path found for the last unit of a type is tried first: once the file is gone from there, the next
  // folder's copy is the one read, and with none left no unit is made.
  auto& files = eng::FileUtils::getInstance();
  const std::vector<std::string> overlays = files.getOverlayFolders();
  const fs::path base = fs::temp_directory_path() / ("bg_unit_folders_" + std::to_string(::getpid()));
  const fs::path first = base / "first", second = base / "second";
  for (const auto& [folder, radius] : {std::pair{first, "10"}, std::pair{second, "20"}}) {
    fs::create_directories(folder / "ini/units");
    std::ofstream(folder / "ini/units/moving.xml")
        << "<unit unittype=\"creep\" radius=\"" << radius << "\"/>";
  }
  files.setOverlayFolders({first.string(), second.string()});
  UnitPtr a = Unit::create("ini/units", "moving.xml");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getRadius(), 10);
  fs::remove(first / "ini/units/moving.xml");
  UnitPtr b = Unit::create("ini/units", "moving.xml");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getRadius(), 20) << "the second folder's description";
  fs::remove(second / "ini/units/moving.xml");
  EXPECT_FALSE(Unit::create("ini/units", "moving.xml"));
  files.setOverlayFolders(overlays);
  std::error_code ec;
  fs::remove_all(base, ec);
}

// Records its runs; on its first run may change its unit's skill list.
class ListChangingSkill : public UnitSkill {
public:
  ListChangingSkill(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}
  void update(float, Unit* unit) override
  {
    _log.push_back(_name);
    if (change && !_changed) {
      _changed = true;
      change(unit);
    }
  }
  void onDamage(float) override
  {
    _log.push_back(_name + "!");
    if (changeOnDamage && !_changed) {
      _changed = true;
      changeOnDamage(owner);
    }
  }
  std::function<void(Unit*)> change;
  std::function<void(Unit*)> changeOnDamage;
  Unit* owner = nullptr;

private:
  std::string _name;
  std::vector<std::string>& _log;
  bool _changed = false;
};

TEST_F(UnitsBoard, SkillsOfAFrameAreTheOnesItStartedWithWhateverASkillChanges)
{
  struct Case {
    const char* what;
    std::function<void(Unit*, UnitSkill* second, const UnitSkillPtr& added)> change;
    std::vector<std::string> frames; // runs of the first frame, then of the second
  };
  const std::vector<Case> cases = {
      {"removes a later skill",
       [](Unit* u, UnitSkill* second, const UnitSkillPtr&) { u->removeSkill(second); },
       {"a", "b", "c", "|", "a", "c"}},
      {"adds a skill",
       [](Unit* u, UnitSkill*, const UnitSkillPtr& added) { u->addSkill(added); },
       {"a", "b", "c", "|", "a", "b", "c", "d"}},
      {"clears the unit", [](Unit* u, UnitSkill*, const UnitSkillPtr&) { u->clear(); }, {"a", "b", "c", "|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    UnitPtr unit = add("creep.xml", {300, 400});
    ASSERT_TRUE(unit);
    auto a = eng::make<ListChangingSkill>("a", log);
    auto b = eng::make<ListChangingSkill>("b", log);
    auto cc = eng::make<ListChangingSkill>("c", log);
    const UnitSkillPtr d = eng::make<ListChangingSkill>("d", log);
    UnitSkill* second = b.get();
    a->change = [&](Unit* u) { c.change(u, second, d); };
    unit->addSkill(a);
    unit->addSkill(b);
    unit->addSkill(cc);
    b = nullptr; // the unit alone holds it: a removal mid-frame must not free it under the walk
    unit->update(1.f / 60);
    log.push_back("|");
    unit->update(1.f / 60);
    EXPECT_EQ(log, c.frames);
  }
}

TEST_F(UnitsBoard, HitsReachTheSkillsTheUnitHadWhenTheHitLandedWhateverASkillChanges)
{
  std::vector<std::string> log;
  UnitPtr tower = add("tower1.xml", {500, 450});
  UnitPtr unit = add("creep.xml", {300, 400});
  ASSERT_TRUE(tower && unit);
  auto a = eng::make<ListChangingSkill>("a", log);
  auto b = eng::make<ListChangingSkill>("b", log);
  UnitSkill* second = b.get();
  a->owner = unit.get();
  a->changeOnDamage = [second](Unit* u) { u->removeSkill(second); };
  unit->addSkill(a);
  unit->addSkill(b);
  b = nullptr;
  unit->applyDamage(tower.get(), 1);
  log.push_back("|");
  unit->applyDamage(tower.get(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a!", "b!", "|", "a!"}));
  tower->clear();
  unit->clear();
}

} // namespace
