// @file Factory: the framework's own type names, booked on first use.
#include "framework/Factory.h"

#include "engine/core/Menu.h"
#include "engine/core/Node.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "framework/Events.h"
#include "framework/LayerExt.h"
#include "framework/NodeExt_.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"

// Keeps a map from type names to creators and makes objects by name. The booking overloads,
// template ones included, all end in the one that stores an IObject; build() looks that creator up
// and lets it make the object. The constructor books the framework's names first, so a booking
// made later through the instance can replace one of them.
Factory::Factory()
{
  // The order is the order of the description format's table; later bookings replace earlier ones.
  book<eng::Node>("node");
  book("sprite", [] { return eng::IntrusivePtr<eng::Ref>(eng::Sprite::create()); });
  book<Text>("bmlabel");
  // Both label names lead to the same class, Text.
  book<Text>("label");
  book("menu", [] { return eng::IntrusivePtr<eng::Ref>(eng::Menu::create()); });
  book<ScrollMenu>("scrollmenu");
  book<mlMenuItem>("menuitem");
  book<eng::Layer>("layer");
  book<LayerExt>("layerext");
  book<NodeExt_>("nodeext");
  bookPointer<eng::ProgressTimer>("progresstimer");
  book<EventAction>("action");
  book<EventRunAction>("runaction");
  book<EventRunEvent>("runevent");
  book<EventStopAction>("stopaction");
  book<EventStopAllAction>("stopallaction");
  book<EventSetProperty>("setproperty");
  book<EventPlaySound>("playsound");
  book<EventCreateNode>("createnode");
}

void Factory::book(const std::string& name, std::function<eng::IntrusivePtr<eng::Ref>()> creator)
{
  book(name, eng::IntrusivePtr<IObject>(new ObjectFunction(std::move(creator))));
}

void Factory::book(const std::string& name, eng::IntrusivePtr<IObject> creator)
{
  _objects[name] = std::move(creator);
}

eng::IntrusivePtr<eng::Ref> Factory::build(const std::string& name) const
{
  const auto it = _objects.find(name);
  // A name booked with a null creator is answered like an unknown one.
  if (it == _objects.end() || !it->second)
    return nullptr;
  return it->second->build();
}

bool Factory::isBooked(const std::string& name) const
{
  // Looks at the name only; it neither checks the creator nor tries to build.
  return _objects.count(name) != 0;
}
