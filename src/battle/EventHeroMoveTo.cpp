// @file EventHeroMoveTo: finding the hero and ordering the walk.
#include "battle/EventHeroMoveTo.h"

#include "battle/GameBoard.h"
#include "battle/Hero.h"
#include "foundation/Convert.h"

void EventHeroMoveTo::setParam(const std::string& name, const std::string& value)
{
  if (name == "hero" || name == "target")
    _hero = value;
  else if (name == "to") {
    // The text is kept beside the parsed point so that getParam gives back exactly what was set,
    // not a reformatted point.
    _toText = value;
    _to = strToPoint(value);
  } else
    EventBase::setParam(name, value);
}

std::string EventHeroMoveTo::getParam(const std::string& name) const
{
  if (name == "hero" || name == "target")
    return _hero;
  if (name == "to")
    return _toText;
  return std::string();
}

void EventHeroMoveTo::execute(NodeExt*)
{
  GameBoard* board = GameBoard::current();
  if (!board)
    return;
  // The first hero whose node name matches takes the order and ends the search. Without a match
  // the event does nothing.
  for (const auto& unit : board->getHeroes())
    if (auto* hero = dynamic_cast<Hero*>(unit.get()); hero && hero->getName() == _hero) {
      hero->moveTo(_to);
      return;
    }
}
