// @file What the player sees and touches in a battle: only towers open the tower menu, the health bars,
// the range circle and the tower figures, the locked upgrade, the keyboard.
#include "SceneFixture.h"

#include "battle/Bullet.h"
#include "battle/IndicatorNode.h"
#include "battle/TowerBarrel.h"
#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "foundation/Language.h"
#include "scene/BattleDialogs.h"
#include "scene/ScoresNode.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"
#include "scene/hud/BattleFeedback.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {
// Returns the units of type tower, either the shots or the real towers. A shot in flight carries
// the tower type too, so only the cast to Bullet tells them apart. The pointers are borrowed from
// the board: a caller that keeps one across frames holds it in a UnitPtr as well.
std::vector<Unit*> unitsWhere(GameGS* screen, bool bullets)
{
  std::vector<Unit*> out;
  for (const auto& u : screen->getGameBoard().getUnits())
    if ((dynamic_cast<Bullet*>(u.get()) != nullptr) == bullets && u->getType() == UnitType::tower)
      out.push_back(u.get());
  return out;
}
} // namespace

// Starts battle 0 for each test and steps it until it can be played. The tests then drive it from
// outside with taps, keys and frame steps, and the helpers bring it to the common starting points:
// a tower built, or the first wave called.
class BattleFeelTest : public SceneTest {
protected:
  GameGS* screen = nullptr;
  void SetUp() override
  {
    SceneTest::SetUp();
    screen = startBattle(0);
    untilPlayable(screen);
  }
  // Taps a menu item found by its name. The assertion leaves only this helper when the item is
  // missing: the test is marked as failed, but its next lines still run.
  void tapItem(TowerMenuBase* menu, const std::string& name)
  {
    eng::Node* item = menu->getChildByName(name);
    ASSERT_NE(item, nullptr) << name;
    tap(onScreen(item));
  }
  /// Builds the first offered tower on the first place and returns it.
  Unit* buildFirstTower()
  {
    // Enough gears that no price stands in the way; the last argument keeps the change out of the
    // store.
    ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
    TowerPlace* place = screen->getTowerPlaces().front().get();
    tap(onScreen(place));
    MenuCreateTower* build = screen->getMenuCreateTower();
    const std::string name = build->towerNames().front();
    // The first tap chooses the tower and shows its figures, the second on the same item confirms
    // and builds it.
    tapItem(build, name);
    tapItem(build, name);
    const auto list = unitsWhere(screen, false);
    // Null when nothing was built, which the callers assert on before they use the tower.
    return list.empty() ? nullptr : list.front();
  }
  // Clicks the front wave icon, once it can be seen, until the battle reports its first wave. It
  // gives up after 600 steps without failing, so a wave that never starts shows up later, when the
  // caller finds no creep.
  void callFirstWave()
  {
    for (int i = 0; i < 600 && !screen->isFirstWaveStarted(); ++i) {
      // In the first frames there may be no icon yet, or one still hidden, so both are checked
      // before the click.
      if (!screen->getWaveIcons().empty() && screen->getWaveIcons().front()->isVisible())
        screen->getWaveIcons().front()->on_click(nullptr);
      steps(1);
    }
  }
};

TEST_F(BattleFeelTest, AShotInFlightIsNotATower)
{
  Unit* tower = buildFirstTower();
  ASSERT_NE(tower, nullptr);
  callFirstWave();
  // With this many lives, creeps that get through do not end the battle while the test waits for a
  // shot.
  ScoreCounter::shared().setMoney(Counter::lives, 1000, false);
  // Wait for a shot far enough from its tower that nothing else is under the finger.
  Unit* shot = nullptr;
  for (int i = 0; i < 60 * 90 && !shot; ++i) {
    steps(1);
    // The list is collected anew after every step, so no pointer from an earlier frame is used.
    for (Unit* b : unitsWhere(screen, true))
      if (b->getPosition().distance(tower->getPosition()) > 60)
        shot = b;
  }
  ASSERT_NE(shot, nullptr) << "the tower never fired";
  // Holds a reference, so the shot stays valid for the checks below even if the board lets go of
  // it.
  const UnitPtr keep(shot);
  // The search may find something else at that point or nothing at all, just not the shot.
  EXPECT_NE(screen->findObjectAt(shot->getPosition()), shot);
  const int placesBefore = static_cast<int>(screen->getTowerPlaces().size());
  // Goes past the search by touch and hands the shot straight to the menu, which has to refuse it
  // by itself.
  screen->getMenuTower()->setUnit(shot);
  EXPECT_FALSE(screen->getMenuTower()->isOpen()) << "no sell menu for a shot";
  EXPECT_EQ(static_cast<int>(screen->getTowerPlaces().size()), placesBefore);
}

TEST_F(BattleFeelTest, HurtUnitsShowAHealthBarThatShrinksWithTheirHealth)
{
  callFirstWave();
  Unit* creep = nullptr;
  // Waits for at most 1800 steps and stops at the first one that finds a creep on the board.
  for (int i = 0; i < 60 * 30 && !creep; ++i) {
    steps(1);
    for (const auto& u : screen->getGameBoard().getUnits())
      if (u->getType() == UnitType::creep)
        creep = u.get();
  }
  ASSERT_NE(creep, nullptr);
  IndicatorNode* bar = creep->getHealthIndicator();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getParent(), creep);
  EXPECT_FALSE(bar->isVisible()) << "a unit at full health shows no bar";
  // A quarter of the full health, so the bar should read 0.25 and its foreground should be a
  // quarter of IndicatorWidth.
  creep->setCurrentHealth(creep->getHealth() * 0.25f);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_NEAR(bar->getProgress(), 0.25f, 1e-4);
  const eng::Rect green = bar->getForeground()->getBoundingBox();
  // The background keeps its full width whatever the health is, so the lost part shows beside the
  // shrunken foreground.
  const eng::Rect red = bar->getBackground()->getBoundingBox();
  EXPECT_NEAR(green.size.width, IndicatorNode::IndicatorWidth * 0.25f, 0.01f);
  EXPECT_NEAR(red.size.width, IndicatorNode::IndicatorWidth, 0.01f);
  EXPECT_NEAR(red.size.height, IndicatorNode::IndicatorHeight, 0.01f);
  EXPECT_GT(bar->getPositionY(), 0) << "above the unit's feet";
  // Twice the full health would be a progress of 2; it is held at 1, and a full bar is hidden.
  creep->setCurrentHealth(creep->getHealth() * 2);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FLOAT_EQ(bar->getProgress(), 1.f) << "overhealed reads as full";
}

TEST(IndicatorNode, ProgressIsClampedAndANanReadsAsEmpty)
{
  auto bar = IndicatorNode::create();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->getName(), "health_indicator");
  // A NaN fails every ordered comparison, so a clamp made of plain comparisons need not catch it,
  // and it is tested apart from the values out of range. The first pair names its type because
  // bare braces alone give the compiler nothing to deduce from.
  for (auto [in, out] : {std::pair{-1.f, 0.f}, {0.5f, 0.5f}, {3.f, 1.f}, {std::nanf(""), 0.f}}) {
    bar->setProgress(in);
    EXPECT_FLOAT_EQ(bar->getProgress(), out) << in;
  }
}

TEST_F(BattleFeelTest, BuildMenuShowsTheRangeAndTheFiguresOfTheTappedTower)
{
  ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
  TowerPlace* place = screen->getTowerPlaces().front().get();
  tap(onScreen(place));
  MenuCreateTower* build = screen->getMenuCreateTower();
  ASSERT_TRUE(build->isOpen());
  EXPECT_FALSE(TowerMenuBase::rangeIsShown()) << "nothing chosen yet";
  const std::string name = build->towerNames().front();
  // A single tap only chooses: the range and the figures appear, and nothing is built yet.
  tapItem(build, name);
  ASSERT_TRUE(TowerMenuBase::rangeIsShown());
  eng::Node* circle = TowerMenuBase::rangeCircle();
  // The circle lies in the layer of the battle objects, so its position can be compared with that
  // of the place directly.
  EXPECT_EQ(circle->getParent(), screen->getObjectsLayer());
  EXPECT_EQ(circle->getPosition(), place->getPosition());
  const float radius = mlTowersInfo::shared().radiusInPixels(name, 1);
  ASSERT_GT(radius, 0);
  // The content width times the scale is the width as drawn, which must be the diameter and not
  // the radius.
  EXPECT_NEAR(circle->getContentSize().width * circle->getScaleX(), 2 * radius, 0.5f);
  // The battlefield is seen at a slant, so the circle is flattened vertically by the isometric
  // value.
  EXPECT_NEAR(circle->getScaleY(), circle->getScaleX() / Config::shared().isometricValue(), 1e-4);

  eng::Node* desc = build->getDescription();
  ASSERT_NE(desc, nullptr);
  EXPECT_TRUE(desc->isVisible());
  // Reads a label of the description by name. A missing label gives a text that fails the
  // comparison instead of a null pointer that ends the test run.
  auto text = [&](const char* label) {
    auto* l = dynamic_cast<eng::Label*>(desc->getChildByName(label));
    return l ? l->getString() : std::string("(missing)");
  };
  // Found at position 0 means that the text begins with the tower's name; more may follow it.
  EXPECT_EQ(text("name").find(Language::string(name + "_name")), 0u) << text("name");
  EXPECT_EQ(text("text"), Language::string(mlTowersInfo::shared().get_desc(name, 1)));
  EXPECT_NE(text("dmg").find(std::to_string(mlTowersInfo::shared().get_dmg(name, 1))), std::string::npos);
  EXPECT_NE(text("rng").find(std::to_string(mlTowersInfo::shared().get_rng(name, 1))), std::string::npos);
  EXPECT_NE(text("spd").find(std::to_string(mlTowersInfo::shared().get_spd(name, 1))), std::string::npos);

  tap({5, 5}); // away from the menu: it closes and takes the circle with it
  EXPECT_FALSE(build->isOpen());
  EXPECT_FALSE(TowerMenuBase::rangeIsShown());
}

TEST_F(BattleFeelTest, TowerMenuShowsTheUpgradesChangeAndTheLockSendsToTheLaboratory)
{
  Unit* tower = buildFirstTower();
  ASSERT_NE(tower, nullptr);
  // The new tower is at level 1 and the level cap is 3, so the menu has an upgrade to offer.
  tower->setMaxLevelForLevel(3);
  tap(onScreen(tower));
  MenuTower* menu = screen->getMenuTower();
  ASSERT_TRUE(menu->isOpen());
  const std::string name = tower->getName();
  EXPECT_TRUE(TowerMenuBase::rangeIsShown());
  // One tap previews the upgrade without buying it, so the tower is still at level 1 in the checks
  // below.
  tapItem(menu, "upgrade");
  auto* dmg = dynamic_cast<eng::Label*>(menu->getDescription()->getChildByName("dmg"));
  ASSERT_NE(dmg, nullptr);
  // The present damage and the next one with an arrow between them: for 10 and 15 the text would
  // be "10 > 15".
  const std::string change = std::to_string(mlTowersInfo::shared().get_dmg(name, 1)) + " > " +
                             std::to_string(mlTowersInfo::shared().get_dmg(name, 2));
  // When both levels do the same damage there is no change to show, and the text is left
  // unchecked.
  if (mlTowersInfo::shared().get_dmg(name, 1) != mlTowersInfo::shared().get_dmg(name, 2)) {
    EXPECT_NE(dmg->getString().find(change), std::string::npos) << dmg->getString();
  }
  // The circle already has the radius of level 2, although the tower has not been upgraded.
  EXPECT_NEAR(TowerMenuBase::rangeCircle()->getContentSize().width *
                  TowerMenuBase::rangeCircle()->getScaleX(),
              2 * mlTowersInfo::shared().radiusInPixels(name, 2), 0.5f);
  tap({5, 5});

  // Held back by research: the lock closes the menu and says where upgrades come from.
  tower->setMaxLevelForLevel(1);
  tap(onScreen(tower));
  ASSERT_TRUE(menu->isOpen());
  EXPECT_EQ(menu->getChildByName("upgrade"), nullptr);
  tapItem(menu, "lock");
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(menu->getPending().empty()) << "the lock is not an action to confirm";
  // The notice is looked for on the interface and not in the menu, because the menu has closed by
  // then.
  auto* notice = dynamic_cast<eng::Label*>(screen->getInterface()->getChildByName("upgrade_locked_notice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->getString(), Language::string("tower_upgrade_locked"));

  // At its last level a tower offers neither an upgrade nor the lock.
  tower->setLevel(tower->getMaxLevel());
  tower->setMaxLevelForLevel(tower->getMaxLevel());
  tap(onScreen(tower));
  ASSERT_TRUE(menu->isOpen());
  EXPECT_EQ(menu->getChildByName("lock"), nullptr);
  EXPECT_EQ(menu->getChildByName("upgrade"), nullptr);
}

// Uses the plain scene fixture: the windows are created on their own and need no running battle.
TEST_F(SceneTest, BattleWindowsSpeakThePlayersLanguage)
{
  ASSERT_TRUE(Language::shared().hasPack("de"));
  // The language is shared by the whole process, so the last line of the test puts English back
  // for the tests that follow.
  Language::shared().set("de");
  // Finds a button's caption through the window's menu; a missing button or label gives a text
  // that matches no expected caption.
  auto caption = [](eng::Node* window, const char* button) {
    eng::Node* item = window->getChildByName("menu")->getChildByName(button);
    auto* label = item ? dynamic_cast<eng::Label*>(item->getChildByName("caption")) : nullptr;
    return label ? label->getString() : std::string("(missing)");
  };
  auto title = [](eng::Node* window) {
    auto* label = dynamic_cast<eng::Label*>(window->getChildByName("title"));
    return label ? label->getString() : std::string("(missing)");
  };
  auto pause = GamePauseLayer::create();
  ASSERT_TRUE(pause);
  EXPECT_EQ(title(pause.get()), Language::string("battle_pause_title"));
  EXPECT_EQ(caption(pause.get(), "resume"), "Weiter");
  EXPECT_EQ(caption(pause.get(), "restart"), "Neustart");
  EXPECT_EQ(caption(pause.get(), "quit"), "Aufgeben");
  auto won = VictoryMenu::create(true, 50, 3);
  EXPECT_EQ(title(won.get()), "Sieg!");
  EXPECT_EQ(caption(won.get(), "close"), "Weiter");
  // The first argument chooses between the titles of a victory and of a defeat.
  auto lost = VictoryMenu::create(false, 0, 0);
  EXPECT_EQ(title(lost.get()), "Niederlage");
  // Every caption stays inside its button.
  for (eng::Node* window : {static_cast<eng::Node*>(pause.get()), static_cast<eng::Node*>(won.get())})
    for (const auto& item : window->getChildByName("menu")->getChildren())
      if (eng::Node* label = item->getChildByName("caption")) {
        // The label is a child of the button, so its width times its own scale is measured in the
        // button's units and compares with the button's unscaled width.
        EXPECT_LE(label->getContentSize().width * label->getScaleX(), item->getContentSize().width)
            << item->getName();
      }
  Language::shared().set("en");
}

TEST_F(BattleFeelTest, KeyboardCallsTheWavePausesSpeedsUpAndBuilds)
{
  auto& keys = eng::EventDispatcher::getInstance();
  // Sends the key down and up again, then steps one frame so that the battle can respond before
  // the next check.
  auto press = [&](char c) {
    keys.dispatchKey(static_cast<eng::KeyCode>(c), true);
    keys.dispatchKey(static_cast<eng::KeyCode>(c), false);
    steps(1);
  };
  for (int i = 0; i < 300 && (screen->getWaveIcons().empty() || !screen->getWaveIcons().front()->isVisible());
       ++i)
    steps(1);
  // Makes sure that the wave has not begun by itself, or the check after the space key would prove
  // nothing.
  ASSERT_FALSE(screen->isFirstWaveStarted());
  press(' ');
  EXPECT_TRUE(screen->isFirstWaveStarted()) << "space calls the wave";

  press('f');
  EXPECT_TRUE(screen->isFastMode());
  // The capital letter works like the small one, and the second press switches the fast mode off
  // again.
  press('F');
  EXPECT_FALSE(screen->isFastMode());

  ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
  tap(onScreen(screen->getTowerPlaces().front().get()));
  MenuCreateTower* build = screen->getMenuCreateTower();
  ASSERT_TRUE(build->isOpen());
  // A number past the end of the list must be ignored, neither choosing a tower nor reading
  // outside the names.
  press('9');
  EXPECT_TRUE(build->getPending().empty()) << "no ninth tower";
  press('2');
  // The keys count from 1 and the list from 0, so key 2 chooses the entry at index 1.
  EXPECT_EQ(build->getPending(), build->towerNames().at(1));
  press('2');
  EXPECT_EQ(unitsWhere(screen, false).size(), 1u) << "the same number again builds";
  // rfind with position 0 tests for a prefix: the unit's name must begin with the name in the menu
  // but may be longer.
  EXPECT_EQ(unitsWhere(screen, false).front()->getName().rfind(build->towerNames().at(1), 0), 0u);

  press('p');
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  ASSERT_NE(scene, nullptr);
  // The battle itself and the window on top of it make two entries.
  ASSERT_EQ(scene->getStack().size(), 2u) << "P opens the pause window";
  press('p');
  // Gives the closing window two more frames before the stack is counted.
  steps(2);
  EXPECT_EQ(scene->getStack().size(), 1u) << "and P closes it again";
  // A third press shows that closing left the key working.
  press('p');
  EXPECT_EQ(scene->getStack().size(), 2u);
}

TEST_F(BattleFeelTest, TheWaveIconPreviewsItsCreepsAndKeepsClearOfTheButtons)
{
  // The icon may be missing or hidden in the first frames, so the test steps up to 300 times until
  // it can be seen.
  for (int i = 0; i < 300 && (screen->getWaveIcons().empty() || !screen->getWaveIcons().front()->isVisible());
       ++i)
    steps(1);
  ASSERT_FALSE(screen->getWaveIcons().empty());
  WaveIcon* icon = screen->getWaveIcons().front().get();
  // Asserted because the first entry of the preview is read further down.
  ASSERT_FALSE(icon->getPreview().empty());
  int total = 0;
  // Each entry pairs a kind of creep with how many of them the wave brings, so a kind with none
  // must not be listed.
  for (const auto& [kind, count] : icon->getPreview()) {
    EXPECT_GT(count, 0) << kind;
    total += count;
  }
  EXPECT_GT(total, 0);
  eng::Node* preview = icon->getChildByName("preview");
  ASSERT_NE(preview, nullptr);
  const auto& [firstKind, firstCount] = icon->getPreview().front();
  // Each cell of the preview carries the name of its kind, which is how the label with its count
  // is found.
  eng::Node* cell = preview->getChildByName(firstKind);
  ASSERT_NE(cell, nullptr);
  auto* count = dynamic_cast<eng::Label*>(cell->getChildByName("count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(), "x" + std::to_string(firstCount));

  // Wherever the entry is, the icon stays clear of every button along the bottom edge.
  const float bottom = icon->getBottomClearance();
  EXPECT_GE(bottom, 120.f);
  for (const auto& item : screen->getMenu()->getChildren())
    if (item->isVisible() && item->getPositionY() < 384) {
      const eng::Rect box = item->getBoundingBox();
      // The top edge of every such button must stay at least 40 below the lowest height at which
      // the icon may stand.
      EXPECT_GE(bottom - 40, box.origin.y + box.size.height) << item->getName();
    }
  // An entry 300 below the screen is lifted to the given clearance; without the third argument the
  // margin is 120.
  const eng::Vec2 low = WaveIcon::clampToScreen({500, -300}, {1024, 768}, bottom);
  EXPECT_FLOAT_EQ(low.y, bottom);
  EXPECT_FLOAT_EQ(WaveIcon::clampToScreen({500, -300}, {1024, 768}).y, 120.f) << "the usual margin";
}

TEST_F(BattleFeelTest, HitsFlashKillsSendGearsToTheCounterAndPricesFloat)
{
  ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
  TowerPlace* place = screen->getTowerPlaces().front().get();
  tap(onScreen(place));
  const std::string name = screen->getMenuCreateTower()->towerNames().front();
  tapItem(screen->getMenuCreateTower(), name);
  tapItem(screen->getMenuCreateTower(), name);
  ASSERT_EQ(unitsWhere(screen, false).size(), 1u);
  Unit* tower = unitsWhere(screen, false).front();
  // Read right after the second tap, while the tower is still growing; half a second later it has
  // its full size.
  EXPECT_LT(tower->getScaleX(), 1.f) << "the tower rises out of its place";
  EXPECT_NE(screen->getInterface()->getChildByName(battlefeedback::kFloatingPrice), nullptr) << "the price";
  seconds(0.5f);
  EXPECT_FLOAT_EQ(tower->getScaleX(), 1.f);

  callFirstWave();
  Unit* creep = nullptr;
  for (int i = 0; i < 60 * 30 && !creep; ++i) {
    steps(1);
    for (const auto& u : screen->getGameBoard().getUnits())
      if (u->getType() == UnitType::creep)
        creep = u.get();
  }
  ASSERT_NE(creep, nullptr);
  // Keeps the creep alive through the waits below, in which the battle goes on.
  const UnitPtr keep(creep);
  eng::Node* skin = creep->getChildByName("skin");
  ASSERT_NE(skin, nullptr);
  creep->setCurrentHealth(creep->getCurrentHealth() - 1);
  EXPECT_NE(skin->getActionByTag(battlefeedback::kFlashTag), nullptr) << "a hit flashes the creep";
  // Longer than the flash, so it has ended and removed its action.
  seconds(0.3f);
  EXPECT_EQ(skin->getActionByTag(battlefeedback::kFlashTag), nullptr);
  EXPECT_EQ(skin->getColor(), (eng::Color3B{255, 255, 255})) << "and its colour comes back";
  // Healed, though still below the health it came with: a heal is no hit.
  creep->setCurrentHealth(creep->getCurrentHealth() + 0.5f);
  EXPECT_EQ(skin->getActionByTag(battlefeedback::kFlashTag), nullptr) << "a heal does not flash";
  // From a health h the steps give h - 1, h - 0.5 and h - 0.75. Each value is below h, so a hit
  // can only be told from a heal by comparing with the value just before it.
  creep->setCurrentHealth(creep->getCurrentHealth() - 0.25f);
  EXPECT_NE(skin->getActionByTag(battlefeedback::kFlashTag), nullptr) << "the next hit does";
  seconds(0.3f);

  // Called directly, so the test does not have to wait for a tower to kill the creep.
  battlefeedback::onDeathUnit(*screen, creep);
  eng::Node* gears = screen->getInterface()->getChildByName(battlefeedback::kFlyingGears);
  ASSERT_NE(gears, nullptr) << "gears fly from the kill";
  const eng::Vec2 start = gears->getPosition();
  seconds(0.7f);
  eng::Node* label = screen->getScoresNode()->getGoldLabel();
  // The label's position is relative to its parent and has to be turned into world coordinates
  // before it is compared with the gears.
  const eng::Vec2 counter = label->getParent()->convertToWorldSpace(label->getPosition());
  EXPECT_LT(gears->getPosition().distance(counter), start.distance(counter)) << "towards the gears counter";
  // Together with the wait before, 1.2 seconds have passed, by which time the gears have arrived
  // and been removed.
  seconds(0.5f);
  EXPECT_EQ(screen->getInterface()->getChildByName(battlefeedback::kFlyingGears), nullptr) << "then gone";
}

// A creep burning is hit every frame: each hit with no flash on its picture starts one, none starts a second
// while one runs, a flash stopped from outside or started by someone else counts like its own, each goes back
// to the colour the picture has of its own at that hit, and a new picture in front is the one that flashes.
TEST_F(BattleFeelTest, EveryHitFlashesOnceAndNoHitFlashesTwice)
{
  callFirstWave();
  // An owning pointer, because the creep is used for hundreds of frames while the battle runs.
  UnitPtr creep;
  for (int i = 0; i < 60 * 30 && !creep; ++i) {
    steps(1);
    for (const auto& u : screen->getGameBoard().getUnits())
      if (u->getType() == UnitType::creep)
        creep = u;
  }
  ASSERT_NE(creep, nullptr);
  // Enough health that the many hits of one point each cannot kill the creep.
  creep->setHealth(1e6f);
  eng::Node* skin = creep->getChildByName("skin");
  ASSERT_NE(skin, nullptr);
  // The picture may run actions of its own, so the checks count from this number instead of from
  // zero.
  const std::size_t others = skin->getNumberOfRunningActions();
  // Returns the flash running on a picture, or null when there is none.
  const auto flashOn = [](eng::Node* picture) {
    return dynamic_cast<eng::ActionInterval*>(picture->getActionByTag(battlefeedback::kFlashTag));
  };
  const auto hit = [&] { creep->setCurrentHealth(creep->getCurrentHealth() - 1); };
  const eng::Color3B white{255, 255, 255};

  // A flash lasts 0.16 s, ten frames: sixty hits a frame apart start six.
  int starts = 0;
  for (int frame = 0; frame < 60; ++frame) {
    hit();
    const eng::ActionInterval* running = flashOn(skin);
    ASSERT_NE(running, nullptr) << "frame " << frame << ": every hit finds a flash running or starts one";
    EXPECT_EQ(skin->getNumberOfRunningActions(), others + 1) << "frame " << frame << ": one flash at a time";
    // An elapsed time of 0 means that this very hit started the flash, since no frame has passed
    // since. That happens at frames 0, 10, 20, 30, 40 and 50.
    starts += running->getElapsed() == 0;
    steps(1);
  }
  EXPECT_EQ(starts, 6);
  seconds(0.3f);
  EXPECT_EQ(flashOn(skin), nullptr);
  EXPECT_EQ(skin->getColor(), white);

  struct Case {
    const char* what;
    std::function<void()> before; // with no flash running
    eng::Color3B own;             // what the picture shows once the flash is over
  };
  // The cases run in order on the same picture: the second leaves it tinted and the third makes it
  // white again, so they cannot be reordered freely.
  const std::vector<Case> cases = {
      {"a plain hit", [] {}, white},
      {"a picture of another colour of its own",
       [&] {
         // The flash must return to this colour and not to white, so the colour has to be read
         // when the flash starts and not once for the whole battle.
         skin->setColor({200, 220, 255});
       },
       {200, 220, 255}},
      {"its colour back", [&] { skin->setColor(white); }, white},
      {"a flash started by someone else", [&] { battlefeedback::flash(creep.get()); }, white},
      {"a flash stopped from outside",
       [&] {
         hit();
         skin->stopActionByTag(battlefeedback::kFlashTag);
         // A stopped action never reaches its end, so the test puts the colour back itself.
         skin->setColor(white);
       },
       white},
  };
  for (const Case& c : cases) {
    c.before();
    hit();
    ASSERT_NE(flashOn(skin), nullptr) << c.what;
    EXPECT_EQ(skin->getNumberOfRunningActions(), others + 1) << c.what;
    // Three of the ten frames: the flash is halfway, so the next hit meets it running and the
    // colour differs from the picture's own.
    steps(3);
    hit();
    EXPECT_EQ(skin->getNumberOfRunningActions(), others + 1) << c.what << ": a hit while it runs";
    EXPECT_NE(skin->getColor(), c.own) << c.what;
    seconds(0.3f);
    EXPECT_EQ(flashOn(skin), nullptr) << c.what;
    // Had the hit during the flash taken the brightened colour as the picture's own, the picture
    // would keep it now.
    EXPECT_EQ(skin->getColor(), c.own) << c.what;
  }

  // A second picture of that name in front of the first: getChildByName finds it, and so does the flash.
  auto front = eng::Sprite::create();
  front->setName("skin");
  // The low order places the new picture before the first among the children, where a search by
  // name meets it first.
  creep->addChild(front, -50);
  // Sorts at once, so that the search does not depend on a frame being drawn in between.
  creep->sortAllChildren();
  ASSERT_EQ(creep->getChildByName("skin"), front.get()) << "the new picture comes first";
  hit();
  EXPECT_NE(flashOn(front.get()), nullptr) << "the picture in front flashes";
  EXPECT_EQ(flashOn(skin), nullptr);
  seconds(0.3f);
  front->removeFromParent();
  // The hit must look the picture up again: one remembered from the last hit would be the one just
  // removed.
  hit();
  EXPECT_NE(flashOn(skin), nullptr) << "and the first again once the other has gone";
  seconds(0.3f);
}

TEST_F(BattleFeelTest, BlastsAndTheBossShakeTheScreen)
{
  // The layer holds other objects as well, so the blast is measured against this number.
  const std::size_t before = screen->getObjectsLayer()->getChildren().size();
  screen->createExplosion({400, 300});
  EXPECT_EQ(screen->getObjectsLayer()->getChildren().size(), before + 1) << "a blast is drawn";
  seconds(0.6f);
  EXPECT_EQ(screen->getObjectsLayer()->getChildren().size(), before) << "and removes itself";
  // The shake runs as an action on the screen itself, so none left means that it has ended and
  // that the next check sees only the one for the boss.
  EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
  // Built from its definition and never put on the board: only its health and its fall matter
  // here.
  auto boss = Unit::create("ini/units", "colossus.xml");
  ASSERT_TRUE(boss);
  // Makes sure that the unit counts as a boss. With less health than the limit, the missing shake
  // would point to the wrong cause.
  ASSERT_GE(boss->getDefaultHealth(), battlefeedback::kBossHealth);
  battlefeedback::onDeathUnit(*screen, boss.get());
  EXPECT_GT(screen->getNumberOfRunningActions(), 0u) << "the fall of a boss shakes the screen";
}

TEST_F(BattleFeelTest, ABuiltMortarTurnsItsTubeTowardTheCreepItShootsAt)
{
  ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
  // Keeps the battle going through the long wait for a target, up to 7200 steps.
  ScoreCounter::shared().setMoney(Counter::lives, 1000, false);
  tap(onScreen(screen->getTowerPlaces().front().get()));
  MenuCreateTower* build = screen->getMenuCreateTower();
  // Chosen by name and not as the first offered, because the test needs the tower that has a
  // barrel.
  tapItem(build, "mortar");
  tapItem(build, "mortar");
  const auto towers = unitsWhere(screen, false);
  ASSERT_EQ(towers.size(), 1u);
  Unit* mortar = towers.front();
  auto* barrel = dynamic_cast<TowerBarrel*>(mortar->getChildByName("barrel"));
  ASSERT_NE(barrel, nullptr);
  // The angle before any target; the tube must have left it by the end.
  const float before = barrel->getRotation();
  callFirstWave();
  for (int i = 0; i < 60 * 120 && mortar->getTargets().empty(); ++i)
    steps(1);
  ASSERT_FALSE(mortar->getTargets().empty()) << "a creep came into range";
  // The running battle turns the tube by itself, frame by frame, until it points at the target.
  for (int i = 0; i < 90; ++i) {
    steps(1);
    if (mortar->getTargets().empty())
      break;
  }
  // The target may have died or walked out of range during the turn, and the next line reads the
  // first one.
  ASSERT_FALSE(mortar->getTargets().empty());
  const float wanted = TowerBarrel::aimAt(mortar->getPosition(), mortar->getTargets().front()->getPosition());
  EXPECT_NE(barrel->getRotation(), before);
  // The remainder brings the difference into -180 to 180: a tube at 359 and a wanted angle of 1
  // are 2 degrees apart, not 358. The 8 degrees allow for the creep walking on while the tube
  // follows.
  EXPECT_NEAR(std::remainder(barrel->getRotation() - wanted, 360.f), 0, 8) << "it follows a walking creep";
}
