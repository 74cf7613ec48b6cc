// @file LaboratoryTowerItem: the item's refresh from the research level and the gold.
#include "campaign/laboratory/LaboratoryTowerItem.h"

#include "battle/mlTowersInfo.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "foundation/Convert.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"

#include <algorithm>
#include <cstdint>

// Keeps one tower's list item in step with its research level and the player's gold. While the
// item is on stage it observes both, and each relevant change leads to fetch, which reads the
// current values again and sets the picture, the level text and the two markers. Observing starts
// in onEnter and ends in onExit; the destructor ends it too, because the observers hold a plain
// pointer to the item.
LaboratoryTowerItem::~LaboratoryTowerItem()
{
  listen(false);
}

eng::IntrusivePtr<LaboratoryTowerItem> LaboratoryTowerItem::create()
{
  auto item = eng::make<LaboratoryTowerItem>();
  if (!item->init(std::string(), std::string(), std::string(), std::string(), std::string(), MenuCallback()))
    return nullptr;
  return item;
}

// The flag makes repeated calls harmless: onExit followed by the destructor removes the observers
// once, and entering twice adds them once. Both observers use the item's unique id as key, so
// items do not remove each other's.
void LaboratoryTowerItem::listen(bool on)
{
  const auto key = static_cast<std::int64_t>(uniqueId());
  if (on && !_listening) {
    UserData::shared().observerTowerUpgrade().add(key,
                                                  [this](const std::string& name) { onTowerUpgraded(name); });
    // The marker depends on the gold as well: it follows every change of it.
    ScoreCounter::shared().observer(Counter::gold).add(key, [this](int) { fetch(); });
  } else if (!on && _listening) {
    UserData::shared().observerTowerUpgrade().remove(key);
    ScoreCounter::shared().observer(Counter::gold).remove(key);
  }
  _listening = on;
}

void LaboratoryTowerItem::onEnter()
{
  mlMenuItem::onEnter();
  listen(true);
  // Changes made while the item was off stage were not observed, so everything is read again here.
  fetch();
  runEvent("onenter");
}

void LaboratoryTowerItem::onExit()
{
  listen(false);
  mlMenuItem::onExit();
}

void LaboratoryTowerItem::onTowerUpgraded(const std::string& name)
{
  // The observer reports upgrades by tower name, so those of other towers are ignored.
  if (name == getName())
    fetch();
}

void LaboratoryTowerItem::fetch()
{
  const std::string& name = getName();
  const ParamCollection& params = getParamCollection();
  const int level = std::clamp(UserData::shared().tower_upgradeLevel(name), 0, 5);
  if (auto* icon = dynamic_cast<eng::Sprite*>(getNodeByPath(this, params.get("pathto_icon", "icon")))) {
    // Level 0 shares the picture of level 1: levels 0 and 1 both read "levelimage1", level 3 reads
    // "levelimage3". Without such a parameter the present picture stays.
    const std::string image = params.get("levelimage" + toStr(std::max(level, 1)), "");
    if (!image.empty())
      xmlLoader::setProperty(icon, "image", image);
  }
  if (auto* text = dynamic_cast<eng::Label*>(getNodeByPath(this, params.get("pathto_level", "level"))))
    text->setString(toStr(level));
  // The price is that of the next level: a tower at level 2 asks for level 3.
  const int price = mlTowersInfo::shared().getCostLab(name, level + 1);
  const bool affordable = ScoreCounter::shared().getMoney(Counter::gold) >= price;
  if (eng::Node* upgrade = getNodeByPath(this, params.get("pathto_iconupgrade", "iconupgrade")))
    upgrade->setVisible(level >= 1 && level <= 4 && affordable);
  if (eng::Node* buy = getNodeByPath(this, params.get("pathto_iconbuy", "iconbuy")))
    buy->setVisible(level == 0);
}
