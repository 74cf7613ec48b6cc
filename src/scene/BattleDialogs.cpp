// @file BattleDialogs: pause and result windows.
#include "scene/BattleDialogs.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/LabelFit.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/DialogLayer.h"
#include "scene/DialogRestartGame.h"
#include "scene/GameGS.h"
#include "scene/HudCommon.h"
#include "scene/ScoreLayer.h"

namespace {
// A lookup that gives back the key itself counts as a missing translation: if "settings_close"
// comes back unchanged, the caller's "Close" is used.
std::string translated(const std::string& key, const std::string& fallback)
{
  const std::string text = Language::string(key);
  return text.empty() || text == key ? fallback : text;
}
} // namespace

// The price follows the running battle's level index and mode. With a fuel price of 0 and a gold
// price of 50 it is 50 of Counter::gold; without a battle screen the amount stays 0, which
// affordable() accepts.
RestartPrice restartPrice()
{
  RestartPrice price;
  GameGS* screen = GameGS::getInstance();
  if (!screen)
    return price;
  const int index = screen->getGameBoard().getCurrentLevelIndex();
  const bool hard = screen->getGameBoard().getGameMode() == GameMode::hard;
  price.counter = Counter::fuel;
  price.amount = LevelParams::shared().getFuel(index, hard);
  // A level that costs no fuel is paid in gold; every window checks it, so gold never goes below zero.
  if (price.amount == 0) {
    price.counter = Counter::gold;
    price.amount = LevelParams::shared().getGold(index, hard);
  }
  return price;
}

// A price of zero or less passes without reading the counter. Otherwise an equal amount is enough:
// a price of 5 is covered by exactly 5.
bool RestartPrice::affordable() const
{
  return amount <= 0 || ScoreCounter::shared().getMoney(counter) >= amount;
}

// Builds only the bare frame: parchment, empty button menu and key listener. The init functions of
// the windows call it before anything else, because addButton() and the closing methods use
// _buttons without a null check.
bool BattleDialog::init()
{
  if (!LayerExt::init())
    return false;
  const eng::Size win = eng::Director::getInstance().getWinSize();
  _panel = hud::sprite(hud::folder() + hud::pictures::kParchment);
  _panel->setName("bg");
  _panel->setPosition({win.width / 2, win.height / 2});
  // The parchment is drawn small; the window is sized for a title, a row of three buttons and its content.
  const eng::Size panel = _panel->getContentSize();
  // Each axis gets its own factor, so a 280 by 120 picture would be scaled by 2 and 3. A picture
  // without a size keeps its scale, which avoids a division by zero.
  if (panel.width > 0 && panel.height > 0)
    _panel->setScale(560 / panel.width, 360 / panel.height);
  addChild(_panel);
  _buttons = eng::Menu::create();
  _buttons->setName("menu");
  _buttons->setPosition({0, 0});
  addChild(_buttons, 2);
  // The back key counts as one of the window's buttons: after it, nothing else is taken.
  _keys = eng::EventListenerKeyboard::create();
  _keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
    // P closes the pause window as it opened it; on a result window it is not a way out.
    const bool p = static_cast<int>(key) == 'p' || static_cast<int>(key) == 'P';
    // The cast also matches the settings window, which is a GamePauseLayer too, so P closes it as
    // well. Once _done is set the key is neither acted on nor stopped here.
    if (!_done && (key == eng::KeyCode::Back || (p && dynamic_cast<GamePauseLayer*>(this)))) {
      // The key was this window's: the screen below (the title leaves the game on it) must not take it too.
      if (event)
        event->stopPropagation();
      // The call is virtual: the pause window resumes, while a result window keeps the base
      // behaviour and quits. _done is left to the method that is reached, since setting it here
      // would make that method return at once.
      onBackKey();
    }
  };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_keys, this);
  return true;
}

BattleDialog::~BattleDialog()
{
  // The listener's lambda holds a bare pointer to this window, so the dispatcher has to let go of
  // it before the window is gone. _keys is still null when init() failed early.
  if (_keys)
    eng::EventDispatcher::getInstance().removeEventListener(_keys.get());
}

void BattleDialog::onEnter()
{
  LayerExt::onEnter();
  // initPause() and initResult() set the flag while the window is being built, before it enters a
  // scene. The _done check keeps an already answered window from bringing the bar back if it
  // enters again.
  if (_withScoreLayer && !_done)
    ScoreLayer::addToRunningScene();
}

// Subclasses try their own names first and pass the rest down to here, and from here to LayerExt.
// The lambdas call virtual methods, so "resume" on a pause window runs
// GamePauseLayer::resumeGame() with its sounds.
MenuCallback BattleDialog::get_callback_by_description(const std::string& name)
{
  if (name == "resume" || name == "close")
    return [this](eng::Ref*) { resumeGame(); };
  if (name == "restart")
    return [this](eng::Ref*) { restartGame(); };
  if (name == "quit")
    return [this](eng::Ref*) { quitGame(); };
  return LayerExt::get_callback_by_description(name);
}

bool BattleDialog::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog") {
    // Both sides must agree: a description saying yes has no effect while "useDialogs" is off, and
    // it counts as off when the configuration does not mention it.
    _useDialog = strToBool(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void BattleDialog::setText(const std::string& text, float fontSize)
{
  constexpr float kWidth = 500, kHeight = 150;
  auto label = hud::label(text, fontSize);
  label->setName("text");
  // The line width is set before the fit, so that the fit measures the wrapped block and not one
  // long line.
  label->setMaxLineWidth(kWidth);
  label->setAlignment(eng::TextAlign::Center);
  fitToFrame(label.get(), {kWidth, kHeight});
  const eng::Size win = eng::Director::getInstance().getWinSize();
  label->setPosition({win.width / 2, win.height / 2 + 20});
  addChild(label, 3);
}

void BattleDialog::setTitle(const std::string& text)
{
  auto title = hud::label(text, 44);
  title->setName("title");
  // 520 on a parchment 560 wide leaves 20 free on either side.
  fitToWidth(title.get(), 520);
  const eng::Size win = eng::Director::getInstance().getWinSize();
  title->setPosition({win.width / 2, win.height / 2 + 120});
  addChild(title, 3);
}

// The callback is looked up at once through the virtual get_callback_by_description(), so a
// subclass can bind names of its own, as the question window does with "yes" and "no". The name is
// for finding the node, the callback decides what a press does, and the two may differ.
void BattleDialog::addButton(const std::string& name, const std::string& caption, const std::string& callback)
{
  const std::string f = hud::folder();
  auto item = mlMenuItem::create(f + hud::pictures::kPanel, f + hud::pictures::kPanel,
                                 get_callback_by_description(callback));
  item->setName(name);
  item->setCallbackName(callback);
  item->setSound(kSoundButton);
  auto text = hud::label(caption, 26);
  text->setName("caption");
  text->setPosition({item->getContentSize().width / 2, item->getContentSize().height / 2});
  // Longer words in other languages shrink to the button instead of spilling over its rim.
  fitToWidth(text.get(), item->getContentSize().width - 16);
  item->addChild(text, 1);
  _buttons->addChild(item);
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const auto& items = _buttons->getChildren();
  // The whole row is centred again after each added button. With buttons 170 wide the spacing is
  // 200: a single button sits in the middle, and three span 400, at 200 left of the centre, on it
  // and 200 right of it.
  const float spacing = item->getContentSize().width + 30;
  const float total = spacing * static_cast<float>(items.size() - 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->setPosition(
        {win.width / 2 - total / 2 + spacing * static_cast<float>(i), win.height / 2 - 110});
}

void BattleDialog::closeSelf()
{
  // Leaving the parent may release the last reference to this window, so it is held until the
  // function returns.
  eng::IntrusivePtr<BattleDialog> keep(this);
  if (_withScoreLayer)
    ScoreLayer::removeFromRunningScene();
  removeFromParent();
}

void BattleDialog::resumeGame()
{
  if (_done)
    return;
  // Set before the window is removed, so that a second press or key arriving during the closing
  // finds it done.
  _done = true;
  _buttons->setEnabled(false);
  closeSelf();
}

void BattleDialog::restartGame()
{
  if (_done)
    return;
  // Short of the price the window stays open and the shop is offered; the level is never restarted.
  if (!restartPrice().affordable()) {
    eng::log("restart: the price is not covered, the shop is offered");
    // _done stays false and the buttons stay enabled on this path, so restart can be pressed again
    // once the counter has been filled. The price is only compared in this method; nothing is
    // subtracted from the counter.
    offerShop(_useDialog);
    return;
  }
  _done = true;
  _buttons->setEnabled(false);
  // closeSelf() holds the window only until it returns. This reference keeps it alive through
  // restartLevel() as well, because the button's lambda that called us belongs to it.
  eng::IntrusivePtr<BattleDialog> keep(this);
  closeSelf();
  GameGS::restartLevel();
}

void BattleDialog::quitGame()
{
  if (_done)
    return;
  _done = true;
  _buttons->setEnabled(false);
  // This way out does not pass through resumeGame(), so the effects have to be resumed here too.
  AudioEngine::shared().resumeAllEffects();
  if (_withScoreLayer)
    ScoreLayer::removeFromRunningScene();
  // Unlike resume and restart, quitting does not detach the window itself; it changes the screen
  // beneath it. The fallback below runs only when no opener took "map".
  if (ScreenOpeners::shared().open("map"))
    return;
  // No map yet: back to whatever screen started the battle, or the end of the program.
  auto& director = eng::Director::getInstance();
  // With two or more scenes on the stack the battle's scene is popped and the one under it
  // returns. With a single scene there is nothing to return to, so the program ends.
  if (director.getSceneCount() > 1)
    director.popScene();
  else
    director.end();
}

// --- pause ------------------------------------------------------------------------------------------

eng::IntrusivePtr<GamePauseLayer> GamePauseLayer::create(const std::string& description, bool inBattle)
{
  auto layer = eng::make<GamePauseLayer>();
  if (!layer->initPause(description, inBattle))
    return nullptr;
  return layer;
}

bool GamePauseLayer::openSettings(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  // A settings window that is already open counts as success, so repeated requests do not stack a
  // second one over it.
  if (scene->getChildByName("settings"))
    return true;
  auto layer = create(kSettingsDescription, false);
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

bool GamePauseLayer::initPause(const std::string& description, bool inBattle)
{
  if (!init())
    return false;
  _inBattle = inBattle;
  // "settings" is the name openSettings() searches for to find an open window, so the two must
  // stay the same.
  setName(inBattle ? "pause" : "settings");
  // Outside a battle there is no level to restart or leave, and the scene's own bar stays where it is.
  _withScoreLayer = inBattle;
  if (inBattle) {
    setTitle(Language::string("battle_pause_title"));
    addButton("resume", Language::string("battle_resume"), "resume");
    addButton("restart", Language::string("battle_restart"), "restart");
    addButton("quit", Language::string("battle_quit"), "quit");
  } else {
    setTitle(translated("settings_title", "Settings"));
    addButton("resume", translated("settings_close", "Close"), "resume");
  }
  // The description is optional: without it the window still has its title, buttons and switches.
  // It has to be loaded before addSwitches(), which adds only what the description did not bring.
  if (eng::FileUtils::getInstance().isFileExist(description)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, description);
  }
  addSwitches();
  // Both checks come last because they look the switches up by name, and by now those from the
  // description and the window's own are all in place.
  checkAudio();
  checkFullscreen();
  return true;
}

// The one name serves as node name and callback name, so it must be known both to
// get_callback_by_description() and to the checks that search for the node.
void GamePauseLayer::addSwitch(const std::string& name, const std::string& caption, float x, float y)
{
  const std::string f = hud::folder();
  auto item = mlMenuItem::create(f + hud::pictures::kPanel, f + hud::pictures::kPanel,
                                 get_callback_by_description(name));
  item->setName(name);
  item->setCallbackName(name);
  item->setSound(kSoundButton);
  // The plate is stretched to fit the caption; the caption itself keeps its proportions.
  constexpr float sx = 1.35f, sy = 0.85f;
  item->setScale(sx, sy);
  auto text = hud::label(caption, 19);
  text->setName("text");
  text->setScale(1 / sx, 1 / sy);
  text->setPosition({item->getContentSize().width / 2, item->getContentSize().height / 2});
  item->addChild(text, 1);
  item->setPosition({x, y});
  _switches->addChild(item);
}

void GamePauseLayer::addSwitches()
{
  // A description may bring its own switches; the window adds the ones it lacks in a row over the buttons.
  _switches = eng::Menu::create();
  _switches->setName("switches");
  _switches->setPosition({0, 0});
  addChild(_switches, 2);
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const float y = win.height / 2 + (_inBattle ? 0.0f : -10.0f);
  const float cx = win.width / 2;
  const float dx = 185;
  struct Switch {
    const char* name;
    const char* key;
    const char* fallback;
    float x;
  };
  // The on and off switches of a pair share one place, since checkAudio() shows just one of them.
  // On a screen 960 wide the three places are at 295, 480 and 665.
  const Switch switches[] = {
      {"music_on", "settings_music_on", "Music: on", cx - dx},
      {"music_off", "settings_music_off", "Music: off", cx - dx},
      {"sound_on", "settings_sound_on", "Sound: on", cx},
      {"sound_off", "settings_sound_off", "Sound: off", cx},
      {"fullscreen", "settings_fullscreen", "Full screen", cx + dx},
  };
  // Each switch is looked for directly under the window and inside "menu". The test is per switch,
  // so a description that brings only "music_on" still gets the window's "music_off".
  for (const Switch& s : switches)
    if (!getChildByPath(s.name) && !getChildByPath(std::string("menu/") + s.name))
      addSwitch(s.name, translated(s.key, s.fallback), s.x, y);
}

// The names tell the state being shown, not the action: "music_on" is visible while music plays,
// so pressing it passes false and turns the music off.
MenuCallback GamePauseLayer::get_callback_by_description(const std::string& name)
{
  if (name == "music_on")
    return [this](eng::Ref*) { cb_music(false); };
  if (name == "music_off")
    return [this](eng::Ref*) { cb_music(true); };
  if (name == "sound_on")
    return [this](eng::Ref*) { cb_sound(false); };
  if (name == "sound_off")
    return [this](eng::Ref*) { cb_sound(true); };
  if (name == "fullscreen")
    return [this](eng::Ref*) { cb_fullscreen(); };
  return BattleDialog::get_callback_by_description(name);
}

namespace {
// The first match wins: a direct child, then the window's own "switches" row, then the button
// menu. The result is null when none has the name, and callers skip that switch.
eng::Node* findSwitch(GamePauseLayer* layer, const std::string& name)
{
  for (const std::string& path : {name, "switches/" + name, "menu/" + name})
    if (eng::Node* node = layer->getChildByPath(path))
      return node;
  return nullptr;
}
} // namespace

void GamePauseLayer::cb_music(bool on)
{
  AudioEngine::shared().musicEnabled(on);
  checkAudio();
}

void GamePauseLayer::cb_sound(bool on)
{
  AudioEngine::shared().soundEnabled(on);
  checkAudio();
}

// The state is read back from the audio engine instead of being passed in, so the same method
// serves the first display and every later press.
void GamePauseLayer::checkAudio()
{
  const AudioEngine& audio = AudioEngine::shared();
  const std::pair<const char*, bool> visible[] = {{"music_on", audio.isMusicEnabled()},
                                                  {"music_off", !audio.isMusicEnabled()},
                                                  {"sound_on", audio.isSoundEnabled()},
                                                  {"sound_off", !audio.isSoundEnabled()}};
  for (const auto& [name, on] : visible)
    if (eng::Node* node = findSwitch(this, name))
      node->setVisible(on);
}

void GamePauseLayer::checkFullscreen()
{
  eng::Node* node = findSwitch(this, "fullscreen");
  if (!node)
    return;
  // A flag that was never stored counts as on. cb_fullscreen() must use the same default, or the
  // first press would store the value already shown.
  const bool on = UserData::shared().get<bool>("fullscreen", true);
  // A switch can show its state in two ways: by the pictures its description names under "on" and
  // "off", and by a child label called "text". Whatever is absent is left alone.
  if (NodeExt* ext = toNodeExt(node)) {
    const std::string image = ext->getParamCollection().get(on ? "on" : "off", "");
    if (auto* item = dynamic_cast<mlMenuItem*>(node); item && !image.empty())
      item->setImageNormal(image);
  }
  if (auto* text = dynamic_cast<eng::Label*>(node->getChildByName("text")))
    text->setString(translated(on ? "settings_fullscreen_on" : "settings_fullscreen_off",
                               on ? "Full screen: on" : "Full screen: off"));
}

void GamePauseLayer::cb_fullscreen()
{
  UserData& store = UserData::shared();
  store.write("fullscreen", !store.get<bool>("fullscreen", true));
  // The flag is saved before the question appears, because the answer may close the game.
  store.save();
  checkFullscreen();
  DialogRestartGame::createAndRun();
}

void GamePauseLayer::onEnter()
{
  BattleDialog::onEnter();
  AudioEngine::shared().playEffect(kSoundGamePauseOn);
  runEvent("show");
}

void GamePauseLayer::resumeGame()
{
  // The base method makes the same check, but only after the sounds below; without this one a
  // second press would play them again. _done itself is set by the base method.
  if (isDone())
    return;
  AudioEngine::shared().playEffect(kSoundGamePauseOff);
  AudioEngine::shared().resumeAllEffects();
  BattleDialog::resumeGame();
}

// --- result -----------------------------------------------------------------------------------------

eng::IntrusivePtr<VictoryMenu> VictoryMenu::create(bool victory, int gold, int stars)
{
  auto layer = eng::make<VictoryMenu>();
  if (!layer->initResult(victory, gold, stars))
    return nullptr;
  return layer;
}

bool VictoryMenu::initResult(bool victory, int gold, int stars)
{
  if (!init())
    return false;
  _victory = victory;
  _stars = stars;
  _withScoreLayer = true;
  setName(victory ? "victory" : "defeat");
  setTitle(Language::string(victory ? "battle_victory_title" : "battle_defeat_title"));
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const std::string f = hud::folder();
  // Stars up to the count are lit: with 2, the first two get the bright picture and the third the
  // dark one. Their centres lie 90 left of the middle, on it and 90 right of it.
  for (int i = 1; i <= 3; ++i) {
    auto star = hud::sprite(f + (i <= stars ? hud::pictures::kStar : hud::pictures::kStarOff));
    star->setName("star" + std::to_string(i));
    star->setPosition({win.width / 2 + static_cast<float>(i - 2) * 90, win.height / 2 + 40});
    addChild(star, 3);
  }
  auto award = hud::label("+" + std::to_string(gold), 30);
  award->setName("score");
  award->setPosition({win.width / 2 + 20, win.height / 2 - 30});
  addChild(award, 3);
  auto coin = hud::sprite(f + hud::pictures::kGold);
  coin->setPosition({win.width / 2 - 50, win.height / 2 - 30});
  addChild(coin, 3);
  addButton("restart", Language::string("battle_restart"), "restart");
  // The button is named "close" but bound to "quit": continuing after a result leaves the battle
  // through quitGame() and does not return to the finished level.
  addButton("close", Language::string("battle_continue"), "quit");
  const std::string file = victory ? "ini/gamescene/victory.xml" : "ini/gamescene/defeat.xml";
  // The description only adds to the window; when the file is absent, what was built above stands
  // alone.
  if (eng::FileUtils::getInstance().isFileExist(file)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, file);
  }
  return true;
}
