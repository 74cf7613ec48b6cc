// @file DialogRestartGame: the close-the-application notice.
#include "scene/DialogRestartGame.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Language.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "scene/HudCommon.h"

namespace {
// Gives the fallback both for an empty result and for a result equal to the key, so a text without
// a translation shows readable English and not a bare key such as dialog_yes.
std::string translated(const std::string& key, const std::string& fallback)
{
  const std::string text = Language::string(key);
  return text.empty() || text == key ? fallback : text;
}
} // namespace

eng::IntrusivePtr<DialogRestartGame> DialogRestartGame::createAndRun()
{
  auto notice = eng::make<DialogRestartGame>();
  if (!notice->initNotice())
    return nullptr;
  // With any other kind of running scene the notice is still returned, built but not shown.
  if (auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene()))
    scene->pushLayer(notice, false);
  return notice;
}

bool DialogRestartGame::initNotice()
{
  if (!init())
    return false;
  setName("dialogclosegame");
  if (eng::FileUtils::getInstance().isFileExist(kDescription)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, kDescription);
  } else {
    eng::log("dialogclosegame: no description %s, the default notice is shown", kDescription);
  }
  const auto& params = getParamCollection();
  setTitle(translated(params.get("title", "dialog_closegame_title"), "Full screen"));
  // A child named "text" that exists by now is kept; the default sentence is added only when there
  // is none.
  if (!getChildByName("text"))
    setText(translated(params.get("text", "dialog_closegame_text"),
                       "The change takes effect at the next start. Close the game now?"),
            24);
  addButton("yes", translated("dialog_yes", "Yes"), "yes");
  addButton("no", translated("dialog_no", "No"), "no");
  return true;
}

MenuCallback DialogRestartGame::get_callback_by_description(const std::string& name)
{
  if (name == "yes")
    return [this](eng::Ref*) { answer(true); };
  if (name == "no")
    return [this](eng::Ref*) { answer(false); };
  return BattleDialog::get_callback_by_description(name);
}

void DialogRestartGame::answer(bool closeApplication)
{
  if (isDone())
    return;
  // Set before either branch acts, so a back key that follows a tap on a button stops at the check
  // above.
  _done = true;
  _buttons->setEnabled(false);
  if (closeApplication) {
    eng::log("dialogclosegame: closing the application");
    // The yes branch leaves the notice open and skips closeSelf(), because the application ends
    // with it.
    eng::Director::getInstance().end();
    return;
  }
  closeSelf();
}
