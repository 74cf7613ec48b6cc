// @file ShopLayer2: loading a layout, switching tabs and the query texts.
#include "campaign/shop/ShopLayer2.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/ParamCollection.h"
#include "framework/SmartScene.h"

eng::IntrusivePtr<ShopLayer2> ShopLayer2::create(int layout, int tab)
{
  auto layer = eng::make<ShopLayer2>();
  if (!layer->init(layout, tab))
    return nullptr;
  return layer;
}

// ShopScreen::init() comes first because loadDescription() uses the item prices it reads. The tab
// is opened last, since its pages come from the layout.
bool ShopLayer2::init(int layout, int tab)
{
  if (!ShopScreen::init())
    return false;
  _layout = layout;
  loadDescription(descriptionFor(layout));
  setBonusesCount();
  openTab(tab);
  return true;
}

void ShopLayer2::openTab(int tab)
{
  _tab = tab;
  // Only direct children "page1" to "page9" are switched. A higher number hides all of them and
  // still runs its "showtab" event.
  for (int k = 1; k <= 9; ++k)
    if (eng::Node* page = getChildByName("page" + toStr(k)))
      page->setVisible(k == tab);
  runEvent("showtab" + toStr(tab));
}

MenuCallback ShopLayer2::get_callback_by_description(const std::string& name)
{
  static const std::string kTab = "tab";
  // Both "tab:2" and "tab2" open tab 2. Names without a positive number go on to ShopScreen, which
  // handles the item, gift and video forms.
  if (name.rfind(kTab, 0) == 0 && name.size() > kTab.size()) {
    const std::string number = name.substr(name[kTab.size()] == ':' ? kTab.size() + 1 : kTab.size());
    const int tab = strTo<int>(number);
    if (tab > 0)
      return [this, tab](eng::Ref*) { openTab(tab); };
  }
  return ShopScreen::get_callback_by_description(name);
}

void ShopLayer2::onShortOfGold()
{
  ShopScreen::onShortOfGold();
  // Tab 1 is opened in addition to what the base class does about the missing gold.
  openTab(1);
}

bool ShopLayer2::dispatch_query(const std::string& description)
{
  static const std::string kPrefix = "shop:";
  // One leading "shop:" is cut off, so "shop:shop:2,index:1,tab:3" is read as shop 2, layout 1,
  // tab 3.
  const std::string text =
      description.rfind(kPrefix, 0) == 0 ? description.substr(kPrefix.size()) : description;
  const ParamCollection query(text);
  if (query.get<int>("shop", 0) != 2) {
    eng::log("shop: \"%s\": only \"shop:2\" queries are handled", description.c_str());
    return false;
  }
  const int layout = query.get<int>("index", 1);
  const int tab = query.get<int>("tab", 1);
  eng::Scene* running = eng::Director::getInstance().getRunningScene();
  if (running)
    if (auto* open = dynamic_cast<ShopLayer2*>(running->getChildByName(kName))) {
      // An open shop keeps its layout; only the tab of the query is applied.
      open->openTab(tab);
      return true;
    }
  auto* scene = dynamic_cast<SmartScene*>(running);
  if (!scene)
    return false;
  auto shop = create(layout, tab);
  if (!shop)
    return false;
  scene->pushLayer(shop, true);
  return true;
}
