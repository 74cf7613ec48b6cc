// @file ShopLayer: the sections of the single page.
#include "campaign/shop/ShopLayer.h"

#include "foundation/NodeHelpers.h"

eng::IntrusivePtr<ShopLayer> ShopLayer::create(const Flags& flags)
{
  auto layer = eng::make<ShopLayer>();
  if (!layer->init(flags))
    return nullptr;
  return layer;
}

bool ShopLayer::init(const Flags& flags)
{
  if (!ShopScreen::init())
    return false;
  _flags = flags;
  loadDescription(kDescription);
  // The section nodes exist only once the description is loaded, and a page may lack some of them.
  // A hidden section stays in the tree, so setBonusesCount() still fills its labels.
  const std::pair<const char*, bool> sections[] = {
      {"fuel", flags.fuel}, {"gold", flags.gold}, {"items", flags.items}, {"gifts", flags.gifts}};
  for (const auto& [name, on] : sections)
    if (eng::Node* section = getNodeByPath(this, std::string("sections/") + name))
      section->setVisible(on);
  setBonusesCount();
  return true;
}
