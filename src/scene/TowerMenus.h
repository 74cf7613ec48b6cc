// @file TowerMenus: the ring menus over a place or a tower — build (MenuCreateTower), upgrade and sell
// (MenuTower), dig (MenuDig). Every action takes two taps: the item, then its confirmation.
#pragma once

#include "battle/GameBoard.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "framework/NodeExt.h"
#include "framework/mlMenuItem.h"

#include <set>
#include <string>
#include <vector>

class GameGS;
class TowerPlace;
class Unit;

/// What the three menus share: the confirmation step, the gears observer while open, closing.
class TowerMenuBase : public eng::Menu, public NodeExt {
public:
  ~TowerMenuBase() override;
  eng::Node* as_node_pointer() override { return this; }
  void setScreen(GameGS* screen) { _screen = screen; }
  bool isOpen() const { return _open; }
  /// Hides the menu and stops observing the gears; closing a closed menu does nothing.
  void close();
  /// The item waiting for its confirming tap ("" when none).
  const std::string& getPending() const { return _pending; }
  /// A tap on the item named `name`: the first selects it, the second on the same item confirms.
  void tap(const std::string& name);

  /// The figures panel beside the ring ("desc": "name", "dmg", "rng", "spd", "text"); null before the
  /// first showing.
  eng::Node* getDescription() const { return _desc.get(); }

  /// The one range circle of the battle, in the map's space (squashed like the towers' ranges).
  static void showRange(GameGS* screen, const eng::Vec2& mapPoint, float radius);
  static void hideRange();
  /// The circle node, or null when none was shown yet.
  static eng::Node* rangeCircle();
  static bool rangeIsShown();
  /// Lets the circle go (the reset of the process-wide data): its picture belongs to the render device
  /// that made it, and the next battle may draw on another one.
  static void dropRange();

protected:
  void openAt(const eng::Vec2& screenPoint);
  eng::IntrusivePtr<mlMenuItem> addButton(const std::string& name, const std::string& image,
                                          const eng::Vec2& offset, int cost);
  virtual void confirm(const std::string& name) = 0;
  virtual void refresh() = 0;
  /// The first tap on an item, after it became the pending one.
  virtual void selected(const std::string&) {}
  void setCost(mlMenuItem* item, int cost, bool affordable);
  /// Fills and shows the figures panel for a tower at `level`; with `next` > 0 each figure shows its
  /// change to that level.
  void showFigures(const std::string& tower, int level, int next = 0);
  void hideFigures();

  GameGS* _screen = nullptr;
  std::vector<eng::IntrusivePtr<mlMenuItem>> _items;
  eng::IntrusivePtr<eng::Sprite> _confirmMark;
  eng::IntrusivePtr<eng::Node> _desc;
  std::string _pending;
  bool _open = false;
};

class MenuCreateTower : public TowerMenuBase {
public:
  static eng::IntrusivePtr<MenuCreateTower> create(GameGS* screen);
  void excludeTower(const std::string& name) { _excluded.insert(name); }
  /// Opens over the place with one item per playable tower that the level allows.
  void setPlace(TowerPlace* place);
  std::vector<std::string> towerNames() const;

protected:
  void confirm(const std::string& name) override;
  void refresh() override;
  void selected(const std::string& name) override;

private:
  std::set<std::string> _excluded;
  eng::Vec2 _mapPoint;
};

class MenuTower : public TowerMenuBase {
public:
  static eng::IntrusivePtr<MenuTower> create(GameGS* screen);
  void setUnit(Unit* tower);
  Unit* getUnit() const { return _unit.get(); }

protected:
  void confirm(const std::string& name) override;
  void refresh() override;
  void selected(const std::string& name) override;

public:
  /// The lock sign: closes the menu and tells the player where upgrades are researched.
  void lockClick();

private:
  UnitPtr _unit;
};

class MenuDig : public TowerMenuBase {
public:
  static eng::IntrusivePtr<MenuDig> create(GameGS* screen);
  void setPlace(TowerPlace* place);

protected:
  void confirm(const std::string& name) override;
  void refresh() override;

private:
  eng::IntrusivePtr<TowerPlace> _place;
};
