// @file DialogRestartGame: the notice after the full-screen switch, offering to close the application.
#pragma once

#include "scene/BattleDialogs.h"

#include <string>

class DialogRestartGame : public BattleDialog {
public:
  static constexpr const char* kDescription = "ini/maings/dialogclosegame.xml";

  /// Pushed onto the running scene when that is an extended scene.
  static eng::IntrusivePtr<DialogRestartGame> createAndRun();
  bool initNotice();
  MenuCallback get_callback_by_description(const std::string& name) override;
  void onBackKey() override { answer(false); }
  /// Yes ends the application, no closes the notice; the first answer counts.
  void answer(bool closeApplication);
};
