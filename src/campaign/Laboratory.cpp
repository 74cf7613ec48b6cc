// @file Laboratory: research for gold, the confirmation step and the choice of towers for battle.
#include "campaign/Laboratory.h"

#include "battle/mlTowersInfo.h"
#include "campaign/laboratory/TowerDescriptionLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/ScoreCounter.h"
#include "scene/tutorial/TutorialManager.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kMain = "conteiner/main/";

int researchLevel(const std::string& name)
{
  // A hand-edited store may hold anything; the screens only know 0..5.
  return std::clamp(UserData::shared().tower_upgradeLevel(name), 0, Laboratory::kMaxLevel);
}

void setVisibleAt(eng::Node* root, const std::string& path, bool visible)
{
  if (eng::Node* node = getNodeByPath(root, path))
    node->setVisible(visible);
}

void setTextAt(eng::Node* root, const std::string& path, const std::string& text)
{
  if (auto* label = dynamic_cast<eng::Label*>(getNodeByPath(root, path)))
    label->setString(text);
}

void setCallbackAt(eng::Node* root, const std::string& path, MenuCallback callback)
{
  if (auto* item = dynamic_cast<mlMenuItem*>(getNodeByPath(root, path)))
    item->setCallback(callback);
}

} // namespace

bool Laboratory::open(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto layer = Laboratory::create();
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

Laboratory::Research Laboratory::research(const std::string& name)
{
  // An unknown tower has no price list: research must not be free for it.
  if (!mlTowersInfo::shared().info(name))
    return Research::maxed;
  const int level = researchLevel(name);
  if (level >= kMaxLevel)
    return Research::maxed;
  const int next = level + 1;
  const int price = mlTowersInfo::shared().getCostLab(name, next);
  ScoreCounter& score = ScoreCounter::shared();
  if (score.getMoney(Counter::gold) < price)
    return Research::shortOfGold;
  // The gold goes first: whoever hears of the new level already sees what is left to pay the next one.
  score.subMoney(Counter::gold, price, true, "laboratory:" + name);
  UserData::shared().tower_upgradeLevel(name, std::min(next, kMaxLevel));
  Achievements::shared().increase("lab_buyupgrade", 1);
  AudioEngine::shared().playEffect(kSoundLabUpgrade);
  UserData::shared().save();
  Achievements::shared().logEvent("LaboratoryUpgrade",
                                  {{"tower", name}, {"level", toStr(std::min(next, kMaxLevel))}});
  return Research::done;
}

eng::IntrusivePtr<Laboratory> Laboratory::create()
{
  auto layer = eng::make<Laboratory>();
  if (!layer->init())
    return nullptr;
  return layer;
}

bool Laboratory::init()
{
  if (!LayerExt::init())
    return false;
  setName("laboratory");
  ImageManager& images = ImageManager::shared();
  if (!images.isPlistLoaded(kAtlas))
    images.load_plist(kAtlas);
  NodeExt::load(kDirectory, kDescription);
  const std::string position = getParamCollection().get("position", "");
  if (!position.empty())
    setPosition(strToPoint(position));
  _container = getNodeByPath(this, "container");
  if (!_container) {
    eng::log("Laboratory: \"%s/%s\" has no \"container\"; the cards go on the layer", kDirectory,
             kDescription);
    _container = this;
  }
  buildCards();
  refreshPlayableCount();
  setVisibleAt(this, "menu_select/playable_count_text", false);
  setDisapparanceOnBackButton();
  return true;
}

void Laboratory::buildCards()
{
  mlTowersInfo::shared().fetch(_towers);
  const eng::Vec2 start = strToPoint(getParamCollection().get("card_start", "0x0"));
  const eng::Vec2 step = strToPoint(getParamCollection().get("card_step", "0x0"));
  for (std::size_t i = 0; i < _towers.size(); ++i) {
    const std::string& name = _towers[i];
    auto node = xmlLoader::load_node(kItemFile, {{"tower_name", name}});
    if (!node) {
      eng::log("Laboratory: \"%s\" could not be loaded for the tower \"%s\"", kItemFile, name.c_str());
      continue;
    }
    node->setName(name);
    node->setPosition(start + step * static_cast<float>(i));
    _container->addChild(node);
    wireCard(node.get(), name);
    refreshCard(name);
  }
}

void Laboratory::wireCard(eng::Node* node, const std::string& name)
{
  const std::string main = kMain;
  setCallbackAt(node, main + "menu/upgrade", [this, name](eng::Ref*) { cb_upgrade(name); });
  setCallbackAt(node, main + "menu_confirm/confirm", [this, name](eng::Ref*) { cb_confirm(name); });
  setCallbackAt(node, main + "menu_confirm/cancel", [this, name](eng::Ref*) { cb_cancel(name); });
  setCallbackAt(node, main + "menu_playable/turn_on", [this, name](eng::Ref*) { cb_playable(name); });
  setCallbackAt(node, main + "menu_playable/turn_off", [this, name](eng::Ref*) { cb_playable(name); });
  setCallbackAt(node, main + "menu_info/info", [this, name](eng::Ref*) { cb_info(name); });
  setCallbackAt(node, main + "menu_purchase/purchase", [this, name](eng::Ref*) { cb_purchase(name); });
}

void Laboratory::cb_info(const std::string& name)
{
  if (Config::shared().get<bool>("lab_usepopup", false)) {
    auto popup = TowerDescriptionLayer::create(
        name,
        [this, name] {
          const bool done = upgradeTower(name);
          if (done)
            refreshCard(name);
          return done;
        },
        kInfoDescription);
    auto* scene = getSmartScene();
    if (popup && scene)
      scene->pushLayer(popup, true);
    return;
  }
  if (eng::Node* info = getNodeByPath(card(name), std::string(kMain) + "info"))
    info->setVisible(!info->isVisible());
}

void Laboratory::cb_purchase(const std::string& name)
{
  mlTowersInfo& towers = mlTowersInfo::shared();
  const int price = towers.get_coin_price(name);
  // A price of 0 is a tower given away: it is claimed for nothing.
  if (price < 0 || towers.get_purchased(name))
    return;
  ScoreCounter& score = ScoreCounter::shared();
  if (score.getMoney(Counter::gold) < price) {
    goShopping(this);
    return;
  }
  score.subMoney(Counter::gold, price, true, "laboratory");
  towers.set_purchased(name);
  UserData::shared().save();
  refreshCard(name);
}

eng::Node* Laboratory::card(const std::string& name) const
{
  return _container ? _container->getChildByName(name) : nullptr;
}

MenuCallback Laboratory::get_callback_by_description(const std::string& name)
{
  static const std::string kMode = "mode_";
  if (name.compare(0, kMode.size(), kMode) == 0) {
    const std::string mode = name.substr(kMode.size());
    return [this, mode](eng::Ref*) { cb_mode(mode); };
  }
  return LayerExt::get_callback_by_description(name);
}

bool Laboratory::upgradeTower(const std::string& name)
{
  switch (research(name)) {
  case Research::done:
    refreshCard(name);
    refreshPlayableCount();
    return true;
  case Research::maxed: return false;
  case Research::shortOfGold: break;
  }
  return goShopping(this);
}

bool Laboratory::goShopping(LayerExt* laboratory)
{
  if (TutorialManager::shared().dispatch("lab_haventgold"))
    return false;
  // The laboratory closes first, so that the shop is the only window left above the map.
  eng::IntrusivePtr<LayerExt> keep(laboratory);
  if (laboratory)
    laboratory->disappearance();
  if (ScreenOpeners::shared().open("shop", "1,1"))
    return true;
  eng::log("Laboratory: the screen \"shop\" is not available");
  return false;
}

void Laboratory::cb_upgrade(const std::string& name)
{
  if (researchLevel(name) >= kMaxLevel)
    return;
  if (!_confirming.empty() && _confirming != name)
    cb_cancel(_confirming);
  _confirming = name;
  eng::Node* node = card(name);
  setVisibleAt(node, std::string(kMain) + "menu", false);
  setVisibleAt(node, std::string(kMain) + "menu_confirm", true);
  setParam(name, true);
  setIndicator(name, true);
}

void Laboratory::cb_confirm(const std::string& name)
{
  if (_confirming != name)
    return;
  upgradeTower(name);
  _confirming.clear();
  refreshCard(name);
}

void Laboratory::cb_cancel(const std::string&)
{
  _confirming.clear();
  for (const std::string& name : _towers)
    refreshCard(name);
}

void Laboratory::cb_playable(const std::string& name)
{
  mlTowersInfo& towers = mlTowersInfo::shared();
  // The catalogue refuses beyond the maximum and for towers not researched.
  if (towers.set_playable(name, !towers.get_playable(name, true)))
    UserData::shared().save();
  setPlayable(name);
  refreshPlayableCount();
}

void Laboratory::cb_mode(const std::string& mode)
{
  if (mode == "select")
    _selectMode = !_selectMode;
  else
    _selectMode = false;
  _confirming.clear();
  setVisibleAt(this, "menu_select/playable_count_text", _selectMode);
  for (const std::string& name : _towers)
    refreshCard(name);
  refreshPlayableCount();
}

void Laboratory::refreshCard(const std::string& name)
{
  eng::Node* node = card(name);
  if (!node)
    return;
  const std::string main = kMain;
  const bool confirming = _confirming == name;
  const int level = researchLevel(name);
  setVisibleAt(node, main + "menu", !_selectMode && !confirming && level < kMaxLevel);
  setVisibleAt(node, main + "menu_confirm", !_selectMode && confirming);
  setVisibleAt(node, main + "menu_playable", _selectMode);
  setVisibleAt(node, main + "menu_info", !_selectMode);
  const mlTowersInfo& towers = mlTowersInfo::shared();
  setVisibleAt(node, main + "menu_purchase",
               !_selectMode && towers.get_coin_price(name) >= 0 && !towers.get_purchased(name));
  setTextAt(node, main + "menu_purchase/purchase/coin", toStr(std::max(0, towers.get_coin_price(name))));
  setIndicator(name, confirming);
  setCost(name);
  setParam(name, confirming);
  setIcon(name);
  setPlayable(name);
}

void Laboratory::setIndicator(const std::string& name, bool preview)
{
  eng::Node* node = card(name);
  const int level = std::min(researchLevel(name) + (preview ? 1 : 0), kMaxLevel);
  setTextAt(node, std::string(kMain) + "indicator",
            Language::string("laboratory_tower_level") + toStr(level));
  for (int i = 1; i <= kMaxLevel; ++i)
    setVisibleAt(node, std::string(kMain) + "stars/star" + toStr(i), i <= level);
}

void Laboratory::setCost(const std::string& name)
{
  eng::Node* node = card(name);
  const int level = researchLevel(name);
  const std::string price =
      level < kMaxLevel ? toStr(mlTowersInfo::shared().getCostLab(name, level + 1)) : std::string();
  setTextAt(node, std::string(kMain) + "menu/upgrade/normal/cost", price);
  setTextAt(node, std::string(kMain) + "menu/cost", price);
  setTextAt(node, std::string(kMain) + "menu_confirm/cost", price);
}

void Laboratory::setParam(const std::string& name, bool preview)
{
  eng::Node* node = card(name);
  const mlTowersInfo& towers = mlTowersInfo::shared();
  const int level = std::min(std::max(researchLevel(name), 1) + (preview ? 1 : 0), kMaxLevel);
  const std::string main = kMain;
  setTextAt(node, main + "dmg_caption", Language::string("laboratory_tower_attack"));
  setTextAt(node, main + "rng_caption", Language::string("laboratory_tower_range"));
  setTextAt(node, main + "spd_caption", Language::string("laboratory_tower_speed"));
  setTextAt(node, main + "dmg_value", toStr(towers.get_dmg(name, level)));
  setTextAt(node, main + "rng_value", toStr(towers.get_rng(name, level)));
  setTextAt(node, main + "spd_value", toStr(towers.get_spd(name, level)));
}

void Laboratory::setIcon(const std::string& name)
{
  eng::Node* node = card(name);
  const bool open = researchLevel(name) > 0;
  setVisibleAt(node, std::string(kMain) + "icon", open);
  setVisibleAt(node, std::string(kMain) + "icon_locked", !open);
}

void Laboratory::setPlayable(const std::string& name)
{
  eng::Node* node = card(name);
  const bool playable = mlTowersInfo::shared().get_playable(name, true);
  setVisibleAt(node, std::string(kMain) + "menu_playable/turn_on", playable);
  setVisibleAt(node, std::string(kMain) + "menu_playable/turn_off", !playable);
}

void Laboratory::refreshPlayableCount()
{
  const mlTowersInfo& towers = mlTowersInfo::shared();
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", towers.get_playable_count(), towers.get_playable_count_max());
  setTextAt(this, "menu_select/playable_count_text", text);
}
