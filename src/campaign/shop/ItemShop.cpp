// @file ItemShop: cards, purchase, the short-of-gold route and the flying icon.
#include "campaign/shop/ItemShop.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Sprite.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/Language.h"
#include "foundation/NodeHelpers.h"
#include "foundation/ParamCollection.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"
#include "scene/ScoreLayer.h"
#include "scene/tutorial/TutorialManager.h"

namespace {

// A path that leads to no node, or to a node that is not a label, is skipped without a log, so a
// card layout may leave out any of the texts.
void setTextAt(eng::Node* root, const std::string& path, const std::string& text)
{
  if (auto* label = dynamic_cast<eng::Label*>(getNodeByPath(root, path)))
    label->setString(text);
}

// An existing battle is not enough: its scene must also be the running one, so a battle that lives
// on behind another scene counts as no battle.
bool overBattle()
{
  GameGS* battle = GameGS::getInstance();
  return battle && battle->getScene() && battle->getScene() == eng::Director::getInstance().getRunningScene();
}

} // namespace

// The argument is not used. The search for an open shop relies on the name that init() sets;
// finding one answers true without pushing a second.
bool ItemShop::open(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  if (scene->getChildByName("itemshop"))
    return true;
  auto shop = create();
  if (!shop)
    return false;
  scene->pushLayer(shop, true);
  return true;
}

eng::IntrusivePtr<ItemShop> ItemShop::create()
{
  auto layer = eng::make<ItemShop>();
  if (!layer->init())
    return nullptr;
  return layer;
}

// The order matters: buildCards() needs the price list for its names and costs, and the
// description for the card parameters and the container.
bool ItemShop::init()
{
  if (!LayerExt::init())
    return false;
  setName("itemshop");
  _items.load();
  NodeExt::load(kDirectory, kDescription);
  // Falls back to the layer itself, so _container is set whenever buildCards() runs.
  _container = getNodeByPath(this, "container");
  if (!_container)
    _container = this;
  buildCards();
  setDisapparanceOnBackButton();
  return true;
}

void ItemShop::buildCards()
{
  const ParamCollection& params = getParamCollection();
  const eng::Vec2 start = strToPoint(params.get("card_start", "0x0"));
  const eng::Vec2 step = strToPoint(params.get("card_step", "0x0"));
  int index = 0;
  for (const std::string& name : _items.names()) {
    auto node = xmlLoader::load_node(kItemFile, {{"item_name", name}, {"item_cost", toStr(getCost(name))}});
    if (!node) {
      eng::log("%s: expected a card for the item \"%s\"", kItemFile, name.c_str());
      continue;
    }
    node->setName(name);
    // The index advances only for cards that were built, so a failed one leaves no gap. With start
    // (100, 50) and step (200, 0), cards sit at x 100, 300, 500; if the second fails, the third
    // moves to 300.
    node->setPosition(start + step * static_cast<float>(index++));
    _container->addChild(node);
    // The icon is replaced only when the item's picture has a texture; otherwise the one from the
    // card layout stays.
    if (auto* icon = dynamic_cast<eng::Sprite*>(getNodeByPath(node.get(), "icon"))) {
      auto picture = eng::Sprite::create(kIconFolder + name + ".png");
      if (picture && picture->getTexture())
        icon->setTexture(picture->getTexture());
    }
    setTextAt(node.get(), "name", Language::string(name + "_name"));
    setTextAt(node.get(), "info_text", Language::string(name + "_desc"));
    // The price label is tried at two paths, and setTextAt() ignores the one this button does not
    // have.
    setTextAt(node.get(), "menu/buy/normal/cost", toStr(getCost(name)));
    setTextAt(node.get(), "menu/buy/cost", toStr(getCost(name)));
    // The callback holds its own copy of the name but a plain pointer to the shop, so it must not
    // run after the shop is destroyed.
    if (auto* buy = dynamic_cast<mlMenuItem*>(getNodeByPath(node.get(), "menu/buy")))
      buy->setCallback([this, name](eng::Ref* sender) { cb_buy(sender, name); });
    if (auto* info = dynamic_cast<mlMenuItem*>(getNodeByPath(node.get(), "menu_info/info")))
      info->setCallback([this, name](eng::Ref* sender) { cb_info(sender, name); });
  }
}

eng::Node* ItemShop::card(const std::string& name) const
{
  return _container ? _container->getChildByName(name) : nullptr;
}

// An unknown name also gives 0, which cannot be told from a price of 0; cb_buy() therefore looks
// up the entry itself.
int ItemShop::getCost(const std::string& name) const
{
  const BonusItemList::Entry* entry = _items.find(name);
  return entry ? entry->cost : 0;
}

// Gold is checked here before purchaseBonusItem() does so again, because the tutorial and the gold
// shop must be served before any sale is tried. An unknown name skips both steps and is refused by
// purchaseBonusItem().
Purchase ItemShop::cb_buy(eng::Ref*, const std::string& name)
{
  const BonusItemList::Entry* entry = _items.find(name);
  if (entry && ScoreCounter::shared().getMoney(Counter::gold) < entry->cost) {
    // Keeps the shop alive until this branch returns, even if closing it drops the other
    // references.
    eng::IntrusivePtr<ItemShop> keep(this);
    // The tutorial is asked first; when it takes the event, this shop closes and no gold shop is
    // opened.
    if (TutorialManager::shared().dispatch("itemshop_haventgold")) {
      disappearance();
      return Purchase::shortOfGold;
    }
    bool opened = false;
    // With the single-page shop, "battle2" shows only gold and gifts, while "1,1" shows the whole
    // page. The tabbed shop opens layout 1, tab 1 for both.
    if (overBattle())
      opened = ScreenOpeners::shared().open("shop", "battle2");
    else
      opened = ScreenOpeners::shared().open("shop", "1,1");
    if (!opened)
      eng::log("itemshop: the gold shop is not available");
    return Purchase::shortOfGold;
  }
  if (entry)
    TutorialManager::shared().dispatch("itemshop_buy");
  const Purchase result = purchaseBonusItem(_items, name);
  if (result == Purchase::bought)
    runFly(name);
  return result;
}

void ItemShop::cb_info(eng::Ref*, const std::string& name)
{
  if (eng::Node* info = getNodeByPath(card(name), "info_text"))
    info->setVisible(!info->isVisible());
}

// Purely visual: the purchase is already saved when this runs, so a missing picture only means
// that nothing flies.
void ItemShop::runFly(const std::string& name)
{
  auto icon = eng::Sprite::create(kIconFolder + name + ".png");
  if (!icon || !icon->getTexture())
    return;
  ParamCollection fly;
  xmlLoader::load_paramcollection(fly, kFlyFile);
  const eng::Size visible = eng::Director::getInstance().getVisibleSize();
  // The fractions give a start in the visible area, (512, 384) for 1024x768 and the defaults. It
  // is used only when the card has no icon to start from.
  eng::Vec2 from{visible.width * fly.get<float>("centerx", 0.5f),
                 visible.height * fly.get<float>("centery", 0.5f)};
  if (eng::Node* source = getNodeByPath(card(name), "icon"))
    from = source->convertToWorldSpace(
        {source->getContentSize().width / 2, source->getContentSize().height / 2});
  const bool right = fly.get<bool>("right", true);
  // On a 1024x768 view the corner is (964, 708), or (60, 708) when "right" is off. A "position" in
  // the fly file replaces it.
  const eng::Vec2 corner{right ? visible.width - 60.0f : 60.0f, visible.height - 60.0f};
  const std::string position = fly.get("position", "");
  const eng::Vec2 to = position.empty() ? corner : strToPoint(position);
  icon->setName("fly_" + name);
  icon->setPosition(from);
  // Hung on the scene rather than the shop, so the flight goes on if the shop closes meanwhile.
  eng::Node* parent = getScene() ? static_cast<eng::Node*>(getScene()) : static_cast<eng::Node*>(this);
  parent->addChild(icon, 10000);
  // Serves as both control points of the curve. From (200, 300) to (964, 708) it is (582, 828), so
  // the icon rises in an arc.
  const eng::Vec2 lift{(from.x + to.x) / 2, std::max(from.y, to.y) + 120.0f};
  icon->runAction(eng::Sequence::createWith(
      eng::Spawn::createWith(eng::EaseSineIn::create(eng::BezierTo::create(0.7f, {lift, lift, to})),
                             eng::ScaleTo::create(0.7f, 0.4f)),
      eng::RemoveSelf::create()));
}

void ItemShop::runOnScoreLayer(const std::string& event)
{
  eng::Scene* scene = getScene();
  if (auto* bar = scene ? toNodeExt(scene->getChildByName(ScoreLayer::kName)) : nullptr)
    bar->runEvent(event);
}

void ItemShop::onEnter()
{
  LayerExt::onEnter();
  runOnScoreLayer("appearance");
}

void ItemShop::disappearance()
{
  // Sent before the base class closes the layer, because the score bar is found through
  // getScene(), which needs the shop still in its scene.
  runOnScoreLayer("disappearance");
  LayerExt::disappearance();
}
