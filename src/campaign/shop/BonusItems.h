// @file BonusItems: the bonus-item price list the shops sell from, and one purchase of an item for gold.
#pragma once

#include <map>
#include <string>
#include <vector>

/// "ini/bonusitems.xml": per item its gold price and the number under which the store counts it.
class BonusItemList {
public:
  static constexpr const char* kFile = "ini/bonusitems.xml";

  struct Entry {
    int cost = 0;
    int number = 0;
  };

  /// Reads the list; a missing file leaves it empty (logged).
  void load(const std::string& file = kFile);
  /// Null for a name that is not in the list.
  const Entry* find(const std::string& name) const;
  /// The item names in file order.
  const std::vector<std::string>& names() const { return _names; }

private:
  std::map<std::string, Entry> _entries;
  std::vector<std::string> _names;
};

enum class Purchase { bought, shortOfGold, unknown };

/// Buys one of the item: one more counted under its number, gold minus its price, saved and flushed, the
/// purchase sound and the analytics event. Short of gold, or for a name not in the list, nothing changes.
Purchase purchaseBonusItem(const BonusItemList& list, const std::string& name);
