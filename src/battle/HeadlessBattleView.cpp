// @file HeadlessBattleView: places, decorations and objects kept as the battle screen would keep them.
#include "battle/HeadlessBattleView.h"

#include "battle/GameBoard.h"
#include "battle/WaveGenerator.h"
#include "progress/LevelFile.h"

#include <algorithm>

HeadlessBattleView::HeadlessBattleView() : _objects(eng::Node::create()) {}

HeadlessBattleView::~HeadlessBattleView() = default;

void HeadlessBattleView::loadLevel(int index, const LevelFile& level)
{
  _levelIndex = index;
  const GameBoard* board = GameBoard::current();
  _waveCooldown = level.waveCooldown(board ? board->getGameMode() : GameMode::normal);
  _decorations.clear();
  for (const LevelFile::Decoration& d : level.decorations) {
    auto decoration = Decoration::create();
    decoration->setName(d.name);
    // As on the battle screen: decorations are placed in screen units, not scaled like routes.
    decoration->setPosition(d.position);
    decoration->setStartPosition(d.position);
    decoration->setActionText(d.action);
    _decorations.push_back(decoration);
  }
}

eng::IntrusivePtr<TowerPlace> HeadlessBattleView::addTowerPlace(const TowerPlaseDef& def)
{
  // A place at a location that already holds one is that place (a sold tower gives its place back).
  if (TowerPlace* existing = getTowerPlaceInLocation(def.position))
    return existing;
  auto place = TowerPlace::create(def);
  _places.push_back(place);
  _objects->addChild(place);
  return place;
}

void HeadlessBattleView::eraseTowerPlace(TowerPlace* place)
{
  auto it = std::find_if(_places.begin(), _places.end(), [&](auto& p) { return p.get() == place; });
  if (it != _places.end()) {
    _objects->removeChild(place);
    _places.erase(it);
  }
  _selected = nullptr;
}

TowerPlace* HeadlessBattleView::getTowerPlaceInLocation(const eng::Vec2& point)
{
  for (auto& p : _places) {
    float d = 0;
    if (p->checkClick(point, d))
      return p.get();
  }
  return nullptr;
}

std::vector<eng::IntrusivePtr<Decoration>> HeadlessBattleView::getDecorations(const std::string& name)
{
  std::vector<eng::IntrusivePtr<Decoration>> out;
  for (auto& d : _decorations)
    if (d->getName() == name)
      out.push_back(d);
  return out;
}

void HeadlessBattleView::createIconForWave(const std::vector<eng::Vec2>&, const WaveInfo&, UnitLayer,
                                           const std::vector<std::string>&, float)
{
  ++_iconsCreated;
  if (_callWaves)
    WaveGenerator::shared().resume();
}

void HeadlessBattleView::addObject(eng::Node* node, int)
{
  if (node->getParent() == nullptr)
    _objects->addChild(node);
}

void HeadlessBattleView::removeObject(eng::Node* node)
{
  if (node->getParent() == _objects.get())
    _objects->removeChild(node);
}
