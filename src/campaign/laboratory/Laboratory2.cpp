// @file Laboratory2: the list of tower items and the research through the description window.
#include "campaign/laboratory/Laboratory2.h"

#include "battle/mlTowersInfo.h"
#include "campaign/Laboratory.h"
#include "campaign/laboratory/LaboratoryTowerItem.h"
#include "campaign/laboratory/TowerDescriptionLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "scene/DialogLayer.h"
#include "scene/tutorial/TutorialManager.h"

#include <algorithm>

// Shows a scrolling list with one item per tower and runs the research for the tower tapped. The
// list is built once from the tower names; a tap opens a description window, which gets
// upgradeTower as its callback. A successful research refreshes the items in place, while a lack
// of gold leads to a dialog or to the shop. The items are found through the scroll menu, so the
// layout must be loaded before they are built.
bool Laboratory2::open(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto layer = create();
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

eng::IntrusivePtr<Laboratory2> Laboratory2::create()
{
  auto layer = eng::make<Laboratory2>();
  if (!layer->init())
    return nullptr;
  return layer;
}

bool Laboratory2::init()
{
  if (!LayerExt::init())
    return false;
  setName("laboratory2");
  NodeExt::load(kDescription);
  const std::string path = getParamCollection().get("pathto_scroll", "scroll");
  _scroll = dynamic_cast<ScrollMenu*>(getNodeByPath(this, path));
  // Without a scroll menu the window still opens; buildItems and refreshItems then do nothing.
  if (!_scroll)
    eng::log("%s: %s: expected a scrolling menu (type scrollmenu) for the tower items", kDescription,
             path.c_str());
  buildItems();
  setDisapparanceOnBackButton();
  return true;
}

bool Laboratory2::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog") {
    // The dialogs need both the layout's property and the "useDialogs" setting, which counts as
    // off when absent.
    _useDialog = strToBool(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void Laboratory2::buildItems()
{
  if (!_scroll)
    return;
  // Emptied first, so that building again does not double the items.
  _scroll->removeAllItems();
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  for (const std::string& name : towers) {
    const int level = std::clamp(UserData::shared().tower_upgradeLevel(name), 0, Laboratory::kMaxLevel);
    const std::string file = kItemFolder + name + ".xml";
    // The item's file is given the level after the stored one: a tower at level 0 is loaded with
    // towerlevel 1.
    auto node = xmlLoader::load_node(file, {{"towername", name}, {"towerlevel", toStr(level + 1)}});
    auto item = eng::dynamic_pointer_cast<LaboratoryTowerItem>(node);
    if (!item) {
      eng::log("%s: expected a tower item (type laboratorytoweritem)", file.c_str());
      // A bad file costs only its own item; the other towers are still listed.
      continue;
    }
    // The item uses its name as the tower's key when it reads the level and the price, so it must
    // be exactly the tower's name.
    item->setName(name);
    item->setCallback([this, name](eng::Ref*) { showDescription(name); });
    _scroll->addItem(item);
  }
  _scroll->align(_scroll->getAlignedColums());
}

void Laboratory2::refreshItems()
{
  if (!_scroll)
    return;
  // Children of other types are skipped, and items are updated without being rebuilt.
  for (const auto& child : _scroll->getChildren())
    if (auto* item = dynamic_cast<LaboratoryTowerItem*>(child.get()))
      item->fetch();
}

void Laboratory2::showDescription(const std::string& name)
{
  // The name is captured by value, because the callback runs after this call has returned.
  auto popup = TowerDescriptionLayer::create(
      name, [this, name] { return upgradeTower(name); }, kItemDescription);
  SmartScene* scene = getSmartScene();
  if (!popup || !scene)
    return;
  scene->pushLayer(popup, true);
  TutorialManager::shared().dispatch("lab_clickupgrade");
}

bool Laboratory2::upgradeTower(const std::string& name)
{
  switch (Laboratory::research(name)) {
  case Laboratory::Research::done: refreshItems(); return true;
  case Laboratory::Research::maxed: return false;
  case Laboratory::Research::shortOfGold: break;
  }
  if (_useDialog) {
    // The dialog depends on the level being bought: from level 0 next is 1 and the unlock dialog
    // opens, from level 1 next is 2 and the upgrade dialog opens.
    const int next = UserData::shared().tower_upgradeLevel(name) + 1;
    DialogLayer::showForShop(next < 2 ? kUnlockDialog : kUpgradeDialog, 1, 1);
    return false;
  }
  return Laboratory::goShopping(this);
}
