// @file UnitUnstoppable: the mover advances every frame whatever the machine state.
#include "battle/UnitUnstoppable.h"

// Keeps a unit advancing along its route in whatever state it is, by driving the mover from update
// while _walking is set; on_move sets that flag and on_movefinish clears it.
eng::IntrusivePtr<UnitUnstoppable> UnitUnstoppable::create(const std::string& directory,
                                                           const std::string& fileName)
{
  auto u = eng::make<UnitUnstoppable>();
  if (!u->init(directory, fileName))
    return nullptr;
  return u;
}

void UnitUnstoppable::update(float dt)
{
  // Holds a reference so the unit survives this call even if the updates release it.
  UnitPtr keep(this);
  if (_walking && !_moveFinished)
    _mover.update(dt);
  Unit::update(dt);
}

void UnitUnstoppable::on_move()
{
  _walking = true;
  Unit::on_move();
}

void UnitUnstoppable::on_movefinish()
{
  _walking = false;
  stop();
  _moveFinished = true;
}

void UnitUnstoppable::moveByRoute(const std::vector<eng::Vec2>& points)
{
  Unit::moveByRoute(points);
  pushAndProcess(event_move);
}
