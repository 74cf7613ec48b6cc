// @file Factory bookings of the unit classes and the hero creator hook.
#include "battle/UnitRegistration.h"

#include "battle/Airbomb.h"
#include "battle/Bullet.h"
#include "battle/EventHeroMoveTo.h"
#include "battle/Hero.h"
#include "battle/TowerBarrel.h"
#include "battle/UnitDesant.h"
#include "battle/UnitUnstoppable.h"
#include "battle/UnitWithFadeEffects.h"
#include "foundation/UserData.h"
#include "framework/Factory.h"
#include "progress/HeroExp.h"

// Ties the type names used in descriptions to the classes that are made for them, then gives the
// board its way of making heroes. The lambdas default-construct the object and hand it back as a
// plain Ref; no description is read at this point, so initialising it is left to the caller.
void registerUnitClasses(Factory& factory)
{
  factory.book<EventHeroMoveTo>("heromove");
  factory.book("unit", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<Unit>()); });
  factory.book("bullet", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<Bullet>()); });
  factory.book("hero", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<Hero>()); });
  factory.book("unitdesant", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<UnitDesant>()); });
  factory.book("unitunstoppable", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<UnitUnstoppable>()); });
  factory.book("unitwithfadeeffects",
               [] { return eng::IntrusivePtr<eng::Ref>(eng::make<UnitWithFadeEffects>()); });
  factory.book("airbomb", [] { return eng::IntrusivePtr<eng::Ref>(eng::make<Airbomb>()); });
  factory.book<TowerBarrel>("barrel");
  // Both stores are asked when a callback runs, not at registration, so a squad or skill level
  // changed later is still picked up.
  installHeroCreator([] { return UserData::shared().hero_getSelected(); },
                     [](const std::string& name) { return HeroExp::shared().skills(name); });
}
