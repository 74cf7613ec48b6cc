// @file GiftsLayer: the pending-gift note.
#include "scene/tutorial/GiftsLayer.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/UserData.h"
#include "framework/ScreenOpeners.h"
#include "framework/xmlLoader.h"

std::string GiftsLayer::pendingGift()
{
  return UserData::shared().get_string("shopgift", "");
}

eng::IntrusivePtr<GiftsLayer> GiftsLayer::create()
{
  // Both checks come before the layer is made, so a null result costs no loading and callers must
  // expect it.
  if (pendingGift().empty() || !eng::FileUtils::getInstance().isFileExist(kDescription))
    return nullptr;
  auto layer = eng::make<GiftsLayer>();
  return layer->init() ? layer : nullptr;
}

bool GiftsLayer::init()
{
  if (!LayerExt::init())
    return false;
  setName("gifts");
  {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, kDescription);
  }
  setDisapparanceOnBackButton();
  return true;
}

MenuCallback GiftsLayer::get_callback_by_description(const std::string& name)
{
  if (name == "gift_shop")
    return [this](eng::Ref*) {
      // Held for the whole handler, because disappearance() may drop the last other reference to
      // the layer that owns this callback.
      const eng::IntrusivePtr<GiftsLayer> keep(this);
      // The note goes before the shop is tried: if the shop can't open, the note is still
      // dismissed, while the "shopgift" entry stays as it was.
      disappearance();
      // The shop hands the gift out and clears it; here it is only pointed at.
      if (!ScreenOpeners::shared().open("shop", "battle"))
        eng::log("shop: not available");
    };
  return LayerExt::get_callback_by_description(name);
}
