// @file mlUnitInfo: the cached summary of a unit description (layer, type, radius, health, damage,
// armour, velocity), read without building the unit.
#pragma once

#include "battle/BattleTypes.h"
#include "foundation/Singlton.h"

#include <map>
#include <string>

class mlUnitInfo : public Singlton<mlUnitInfo> {
  friend class Singlton<mlUnitInfo>;

public:
  struct Info {
    UnitLayer layer = UnitLayer::earth;
    UnitType type = UnitType::other;
    float radius = 0, damage = 0, health = 0, armor = 0, velocity = 0;
  };

  /// The summary of "ini/units/" + name + ".xml", read on first use and kept; a missing file gives
  /// (and keeps) the defaults.
  const Info& info(const std::string& name);
  /// Reads the file and stores its summary.
  const Info& fetch(const std::string& name);
  bool isUnitExist(const std::string& name) const;
  /// The summary of any description file (a path through the resource lookup), templates merged.
  static Info read(const std::string& path);
  /// Forgets every summary (tests).
  void clear() { _infos.clear(); }

private:
  mlUnitInfo() = default;
  std::map<std::string, Info> _infos;
};
