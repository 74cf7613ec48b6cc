// @file mlTowersInfo: the tower catalogue — prices, refunds, research prices, comparable figures per level,
// and which towers the player may take into battle.
#pragma once

#include "foundation/Singlton.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class mlTowersInfo : public Singlton<mlTowersInfo> {
public:
  static constexpr const char* kFile = "ini/towers.xml";

  struct towerInfo {
    std::string name;
    bool playable = false;
    std::vector<int> cost;
    std::vector<int> costLab;
    float sellRate = 0;
    int minLevel = 0;
    int coinPrice = -1;
    std::string desc;
    float labDmg = 0, labRng = 0, labSpd = 0;
    std::vector<float> dmg, rng, spd;
    /// The raw "radius" per level, in scene units.
    std::vector<float> radius;
  };

  mlTowersInfo() = default;
  /// Reads the catalogue again and unlocks towers by progress (the creation hook does it once).
  void load();

  int getCost(const std::string& name, int level) const;
  int getCostLab(const std::string& name, int level) const;
  int getSellCost(const std::string& name, int level) const;
  int get_coin_price(const std::string& name) const;
  int get_dmg(const std::string& name, int level) const;
  int get_rng(const std::string& name, int level) const;
  int get_spd(const std::string& name, int level) const;
  int get_dmg_forlab(const std::string& name) const;
  int get_rng_forlab(const std::string& name) const;
  int get_spd_forlab(const std::string& name) const;
  float radiusInPixels(const std::string& name, int level) const;
  std::string get_desc(const std::string& name, int level) const;
  bool get_playable(const std::string& name, bool fromStore) const;
  bool set_playable(const std::string& name, bool flag);
  int get_playable_count() const;
  int get_playable_count_max() const { return static_cast<int>(_defaultPlayable.size()); }
  /// Empty for an index out of range.
  std::string get_playable_tower_name(int i) const;
  std::vector<std::string> fetch_playable_tower_names() const;
  bool get_purchased(const std::string& name) const;
  void set_purchased(const std::string& name);
  void fetch(std::vector<std::string>& names) const;
  void checkAvailabledTowers();

  int getDigCost() const { return _digCost; }
  const std::vector<float>& getLaboratoryUpgrade() const { return _laboratoryUpgrade; }
  const towerInfo* info(const std::string& name) const;

protected:
  void onCreate() override { load(); }

private:
  int figure(const std::vector<float>& list, int level) const;

  int _digCost = 0;
  std::vector<float> _laboratoryUpgrade;
  std::map<std::string, towerInfo> _towers;
  std::set<std::string> _defaultPlayable;
  float _maxDmg = 0, _maxRng = 0, _maxSpd = 0;
  float _scaleMax = 10;
};
