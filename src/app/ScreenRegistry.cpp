// @file The screens the game can open by name, booked in one place.
#include "app/ScreenRegistry.h"

#include "campaign/Laboratory.h"
#include "framework/ScreenOpeners.h"

void registerScreenOpeners()
{
  ScreenOpeners& openers = ScreenOpeners::shared();
  openers.set("laboratory", &Laboratory::open);
}
