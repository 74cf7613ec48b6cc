// @file BattleDialogs: the pause window and the result windows of a battle.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/core/Menu.h"
#include "framework/LayerExt.h"
#include "framework/mlMenuItem.h"

#include <string>

/// What a restart of the running level costs: the fuel price in fuel, or the gold price in gold when the
/// level costs no fuel. Zero without a battle.
struct RestartPrice {
  int counter = 0;
  int amount = 0;
  bool affordable() const;
};
RestartPrice restartPrice();

/// The common frame: a panel, a title, a row of buttons. The first button pressed disables them all,
/// so a double tap cannot resume and restart at once.
class BattleDialog : public LayerExt {
public:
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  /// "usedialog": yes asks before the shop (when "useDialogs" is on), no opens it directly.
  bool setProperty(const std::string& name, const std::string& value) override;
  eng::Menu* getButtons() const { return _buttons.get(); }
  bool usesDialog() const { return _useDialog; }
  bool isDone() const { return _done; }

  ~BattleDialog() override;
  /// Puts the currency bar on the scene for the windows that show it.
  void onEnter() override;
  virtual void resumeGame();
  virtual void restartGame();
  virtual void quitGame();
  /// The back key: the same as the window's own way out (resume on pause, leave on a result).
  virtual void onBackKey() { quitGame(); }

protected:
  void setTitle(const std::string& text);
  /// The window's message under its title, named "text": wrapped to the parchment and shrunk when it is
  /// still too tall for the room above the buttons.
  void setText(const std::string& text, float fontSize);
  void addButton(const std::string& name, const std::string& caption, const std::string& callback);
  /// Closes this window and leaves its scene on top.
  void closeSelf();

  eng::IntrusivePtr<eng::Node> _panel;
  eng::IntrusivePtr<eng::Menu> _buttons;
  bool _done = false;
  bool _useDialog = false;
  /// The window shows the currency bar while it is open.
  bool _withScoreLayer = false;
  eng::IntrusivePtr<eng::EventListenerKeyboard> _keys;
};

/// The pause window of a battle, and outside a battle the settings window built from
/// "ini/maings/settings.xml": music, sound and full-screen switches in both.
class GamePauseLayer : public BattleDialog {
public:
  static constexpr const char* kSettingsDescription = "ini/maings/settings.xml";

  static eng::IntrusivePtr<GamePauseLayer> create(const std::string& description = "ini/gamescene/pause.xml",
                                                  bool inBattle = true);
  /// The screen opener "settings": the window outside a battle, pushed over the running scene.
  static bool openSettings(const std::string& argument);
  bool initPause(const std::string& description, bool inBattle = true);
  void onEnter() override;
  void resumeGame() override;
  void onBackKey() override { resumeGame(); }
  MenuCallback get_callback_by_description(const std::string& name) override;

  void cb_music(bool on);
  void cb_sound(bool on);
  /// Flips the stored "fullscreen" flag and offers to close the game so that it takes effect.
  void cb_fullscreen();
  /// Shows the one switch of each pair that turns the current state over.
  void checkAudio();
  void checkFullscreen();
  bool isInBattle() const { return _inBattle; }

private:
  void addSwitches();
  void addSwitch(const std::string& name, const std::string& caption, float x, float y);

  eng::IntrusivePtr<eng::Menu> _switches;
  bool _inBattle = true;
};

/// The result window of a battle: stars, lives and gold on a victory, the defeat otherwise.
class VictoryMenu : public BattleDialog {
public:
  static eng::IntrusivePtr<VictoryMenu> create(bool victory, int gold, int stars);
  bool initResult(bool victory, int gold, int stars);
  bool isVictory() const { return _victory; }
  int getStars() const { return _stars; }

private:
  bool _victory = false;
  int _stars = 0;
};
