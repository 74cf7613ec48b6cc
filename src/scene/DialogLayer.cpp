// @file DialogLayer: the yes/no question window.
#include "scene/DialogLayer.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Language.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "scene/HudCommon.h"

namespace {
constexpr const char* kNoFuelDialog = "ini/dialogs/nofuel.xml";

// A parameter the description does not set arrives here as an empty key and goes straight to the
// fallback, without a lookup.
std::string translated(const std::string& key, const std::string& fallback)
{
  if (key.empty())
    return fallback;
  const std::string text = Language::string(key);
  return text.empty() || text == key ? fallback : text;
}

bool openShop(int page, int tab)
{
  // Page and tab travel as one text: page 1 and tab 2 become "1,2".
  const std::string argument = std::to_string(page) + "," + std::to_string(tab);
  if (ScreenOpeners::shared().open("shop", argument))
    return true;
  eng::log("shop: not available");
  return false;
}
} // namespace

eng::IntrusivePtr<DialogLayer> DialogLayer::createAndRun(const std::string& description, Answer callback)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto dialog = eng::make<DialogLayer>();
  // Null tells the caller that no question was built, which lets offerShop() go on to the shop
  // directly.
  if (!dialog->initDialog(description, std::move(callback)))
    return nullptr;
  if (scene)
    scene->pushLayer(dialog, false);
  return dialog;
}

eng::IntrusivePtr<DialogLayer> DialogLayer::showForShop(const std::string& description, int page, int tab)
{
  // Page and tab are captured by value because the answer comes long after this call has returned.
  // A "no" needs no action.
  return createAndRun(description, [page, tab](bool yes) {
    if (yes)
      openShop(page, tab);
  });
}

bool DialogLayer::initDialog(const std::string& description, Answer callback)
{
  // Unlike the pause and result windows, this one cannot do without its description, which
  // supplies the question.
  if (!eng::FileUtils::getInstance().isFileExist(description)) {
    eng::log("dialog: no description %s", description.c_str());
    return false;
  }
  if (!init())
    return false;
  _callback = std::move(callback);
  setName("dialog");
  {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, description);
  }
  // The description names its texts by language key; the buttons are the window's own.
  const auto& params = getParamCollection();
  // A key without a translation shows the description's own fallback text rather than nothing.
  setTitle(translated(params.get("title", ""), params.get("title_fallback", "")));
  // A description that brings its own "text" node keeps it.
  if (!getChildByName("text"))
    setText(translated(params.get("text", ""), params.get("text_fallback", "")), 28);
  addButton("yes", translated(params.get("yes", "dialog_yes"), "Yes"), "yes");
  addButton("no", translated(params.get("no", "dialog_no"), "No"), "no");
  return true;
}

MenuCallback DialogLayer::get_callback_by_description(const std::string& name)
{
  if (name == "yes")
    return [this](eng::Ref*) { cb_answer(true); };
  if (name == "no")
    return [this](eng::Ref*) { cb_answer(false); };
  return BattleDialog::get_callback_by_description(name);
}

void DialogLayer::cb_answer(bool yes)
{
  if (isDone())
    return;
  _done = true;
  _buttons->setEnabled(false);
  eng::IntrusivePtr<DialogLayer> keep(this);
  // The answer is reported last, from a copy, after the window has been told to go; the callback
  // may open another screen.
  const Answer callback = _callback;
  if (yes)
    closeSelf();
  else
    disappearance();
  if (callback)
    callback(yes);
}

// After a question, true means only that it was put, not that the shop was opened. With questions
// off, or when none could be built, the result is that of opening the shop.
bool offerShop(bool useDialog)
{
  if (useDialog && DialogLayer::showForShop(kNoFuelDialog, 1, 2))
    return true;
  return openShop(1, 2);
}
