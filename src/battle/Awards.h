// @file Awards: the prizes reward screens hand out (currency, tower research, hero points, bonus items).
#pragma once

#include "engine/core/Ref.h"

#include <string>

namespace pugi {
class xml_node;
}

class Award : public eng::Ref {
public:
  ~Award() override = default;
  virtual int type() const = 0;
  virtual void load(const pugi::xml_node& element) = 0;
  /// Hands the award out.
  virtual void get() = 0;
};

/// "awardscore": gold or tickets.
class AwardScore : public Award {
public:
  int type() const override { return 0; }
  void load(const pugi::xml_node& element) override;
  void get() override;
  /// "gold", "ticket", or empty when the award names neither (and so pays nothing).
  const std::string& getScoreName() const { return _scoreName; }
  int getCount() const { return _count; }

private:
  std::string _scoreName;
  int _counter = -1;
  int _count = 0;
};

/// "awardtowerupgrade": one more researched level of a tower, at most 5.
class AwardTowerUpgrade : public Award {
public:
  int type() const override { return 1; }
  void load(const pugi::xml_node& element) override;
  void get() override;
  const std::string& getTowerName() const { return _tower; }

private:
  std::string _tower;
};

/// "awardheropoint": free hero level purchases.
class AwardHeroPoint : public Award {
public:
  int type() const override { return 2; }
  void load(const pugi::xml_node& element) override;
  void get() override;
  int getPoints() const { return _points; }

private:
  int _points = 0;
};

/// "awardbonus": bonus items.
class AwardBonus : public Award {
public:
  int type() const override { return 3; }
  void load(const pugi::xml_node& element) override;
  void get() override;
  int getBonusIndex() const { return _index; }
  int getCount() const { return _count; }

private:
  int _index = 0;
  int _count = 0;
};
