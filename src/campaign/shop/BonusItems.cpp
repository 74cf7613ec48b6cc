// @file BonusItems: reading the price list and paying for an item.
#include "campaign/shop/BonusItems.h"

#include "engine/core/Log.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/ScoreCounter.h"
#include "progress/XmlResource.h"

#include <pugixml.hpp>

void BonusItemList::load(const std::string& file)
{
  _entries.clear();
  _names.clear();
  pugi::xml_document doc;
  if (!loadXmlResource(file, doc)) {
    eng::log("%s: expected the bonus item list", file.c_str());
    return;
  }
  const pugi::xml_node list = doc.document_element().first_child();
  for (pugi::xml_node item : list.children()) {
    if (item.type() != pugi::node_element)
      continue;
    Entry entry;
    entry.cost = item.attribute("cost").as_int(0);
    entry.number = item.attribute("default").as_int(0);
    // The store counts items from number 1; an item without a number could only be bought into nothing.
    if (entry.number < 1) {
      eng::log("%s: %s: expected \"default\" of 1 or more; the item is not sold", file.c_str(),
               xmlLoader::elementPath(item).c_str());
      continue;
    }
    if (_entries.emplace(item.name(), entry).second)
      _names.push_back(item.name());
  }
}

const BonusItemList::Entry* BonusItemList::find(const std::string& name) const
{
  const auto it = _entries.find(name);
  return it == _entries.end() ? nullptr : &it->second;
}

Purchase purchaseBonusItem(const BonusItemList& list, const std::string& name)
{
  const BonusItemList::Entry* entry = list.find(name);
  // An unknown name would hand out a free item under number 0: refused.
  if (!entry) {
    eng::log("shop: \"%s\" is not in the bonus item list; nothing is sold", name.c_str());
    return Purchase::unknown;
  }
  ScoreCounter& score = ScoreCounter::shared();
  if (score.getMoney(Counter::gold) < entry->cost)
    return Purchase::shortOfGold;
  UserData::shared().bonusitem_add(entry->number, 1);
  score.subMoney(Counter::gold, entry->cost, true, "itemshop." + name);
  AudioEngine::shared().playEffect(kSoundShopPurchase);
  UserData::shared().save();
  Achievements::shared().logEvent("BonusitemPurchase", {{"item", name}});
  return Purchase::bought;
}
