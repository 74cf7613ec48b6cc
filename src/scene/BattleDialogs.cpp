// @file BattleDialogs: pause and result windows.
#include "scene/BattleDialogs.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "framework/AudioEngine.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/DialogLayer.h"
#include "scene/GameGS.h"
#include "scene/HudCommon.h"
#include "scene/ScoreLayer.h"
#include "framework/ScreenOpeners.h"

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

bool RestartPrice::affordable() const
{
  return amount <= 0 || ScoreCounter::shared().getMoney(counter) >= amount;
}

bool BattleDialog::init()
{
  if (!LayerExt::init())
    return false;
  const eng::Size win = eng::Director::getInstance().getWinSize();
  _panel = hud::sprite(hud::folder() + "panel_parchment.png");
  _panel->setName("bg");
  _panel->setPosition({win.width / 2, win.height / 2});
  // The parchment is drawn small; the window is sized for a title, a row of three buttons and its content.
  const eng::Size panel = _panel->getContentSize();
  if (panel.width > 0 && panel.height > 0)
    _panel->setScale(560 / panel.width, 360 / panel.height);
  addChild(_panel);
  _buttons = eng::Menu::create();
  _buttons->setName("menu");
  _buttons->setPosition({0, 0});
  addChild(_buttons, 2);
  // The back key counts as one of the window's buttons: after it, nothing else is taken.
  _keys = eng::EventListenerKeyboard::create();
  _keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back && !_done)
      onBackKey();
  };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_keys, this);
  return true;
}

BattleDialog::~BattleDialog()
{
  if (_keys)
    eng::EventDispatcher::getInstance().removeEventListener(_keys.get());
}

void BattleDialog::onEnter()
{
  LayerExt::onEnter();
  if (_withScoreLayer && !_done)
    ScoreLayer::addToRunningScene();
}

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
    _useDialog = strToBool(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void BattleDialog::setTitle(const std::string& text)
{
  auto title = hud::label(text, 44);
  title->setName("title");
  const eng::Size win = eng::Director::getInstance().getWinSize();
  title->setPosition({win.width / 2, win.height / 2 + 120});
  addChild(title, 3);
}

void BattleDialog::addButton(const std::string& name, const std::string& caption, const std::string& callback)
{
  const std::string f = hud::folder();
  auto item =
      mlMenuItem::create(f + "panel_small.png", f + "panel_small.png", get_callback_by_description(callback));
  item->setName(name);
  item->setCallbackName(callback);
  item->setSound(kSoundButton);
  auto text = hud::label(caption, 26);
  text->setPosition({item->getContentSize().width / 2, item->getContentSize().height / 2});
  item->addChild(text, 1);
  _buttons->addChild(item);
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const auto& items = _buttons->getChildren();
  const float spacing = item->getContentSize().width + 30;
  const float total = spacing * static_cast<float>(items.size() - 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->setPosition(
        {win.width / 2 - total / 2 + spacing * static_cast<float>(i), win.height / 2 - 110});
}

void BattleDialog::closeSelf()
{
  eng::IntrusivePtr<BattleDialog> keep(this);
  if (_withScoreLayer)
    ScoreLayer::removeFromRunningScene();
  removeFromParent();
}

void BattleDialog::resumeGame()
{
  if (_done)
    return;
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
    offerShop(_useDialog);
    return;
  }
  _done = true;
  _buttons->setEnabled(false);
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
  AudioEngine::shared().resumeAllEffects();
  if (_withScoreLayer)
    ScoreLayer::removeFromRunningScene();
  if (ScreenOpeners::shared().open("map"))
    return;
  // No map yet: back to whatever screen started the battle, or the end of the program.
  auto& director = eng::Director::getInstance();
  if (director.getSceneCount() > 1)
    director.popScene();
  else
    director.end();
}

// --- pause ------------------------------------------------------------------------------------------

eng::IntrusivePtr<GamePauseLayer> GamePauseLayer::create(const std::string& description)
{
  auto layer = eng::make<GamePauseLayer>();
  if (!layer->initPause(description))
    return nullptr;
  return layer;
}

bool GamePauseLayer::initPause(const std::string& description)
{
  if (!init())
    return false;
  setName("pause");
  _withScoreLayer = true;
  setTitle("Pause");
  addButton("resume", "Resume", "resume");
  addButton("restart", "Restart", "restart");
  addButton("quit", "Quit", "quit");
  if (eng::FileUtils::getInstance().isFileExist(description)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, description);
  }
  return true;
}

void GamePauseLayer::onEnter()
{
  BattleDialog::onEnter();
  AudioEngine::shared().playEffect(kSoundGamePauseOn);
  runEvent("show");
}

void GamePauseLayer::resumeGame()
{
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
  setTitle(victory ? "Victory!" : "Defeat");
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const std::string f = hud::folder();
  for (int i = 1; i <= 3; ++i) {
    auto star = hud::sprite(f + (i <= stars ? "icon_star.png" : "icon_star_off.png"));
    star->setName("star" + std::to_string(i));
    star->setPosition({win.width / 2 + static_cast<float>(i - 2) * 90, win.height / 2 + 40});
    addChild(star, 3);
  }
  auto award = hud::label("+" + std::to_string(gold), 30);
  award->setName("score");
  award->setPosition({win.width / 2 + 20, win.height / 2 - 30});
  addChild(award, 3);
  auto coin = hud::sprite(f + "icon_gold.png");
  coin->setPosition({win.width / 2 - 50, win.height / 2 - 30});
  addChild(coin, 3);
  addButton("restart", "Restart", "restart");
  addButton("close", "Continue", "quit");
  const std::string file = victory ? "ini/gamescene/victory.xml" : "ini/gamescene/defeat.xml";
  if (eng::FileUtils::getInstance().isFileExist(file)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, file);
  }
  return true;
}
