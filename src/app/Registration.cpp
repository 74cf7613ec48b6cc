// @file The game's type names, as description files write them.
#include "app/Registration.h"

#include "framework/Factory.h"

void registration()
{
  [[maybe_unused]] Factory& factory = Factory::shared();
}
