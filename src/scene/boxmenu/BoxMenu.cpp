// @file BoxMenu: states, counts, choosing and placing bonus items.
#include "scene/boxmenu/BoxMenu.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/ScreenOpeners.h"
#include "framework/xmlLoader.h"
#include "scene/DialogLayer.h"
#include "scene/tutorial/TutorialManager.h"

#include <pugixml.hpp>

#include <algorithm>

// Runs the bonus-item box as a small state machine: closed, open, and waiting for a map tap once
// an item is chosen. Item numbers tie everything together: item n, its button "item" + n and its
// stored count share the same 1-based number, kept at index n - 1 in both lists. Button callbacks
// and touches push events, which process() delivers either at once or in the next update. A map
// tap in the waiting state goes through createItem, which spends an item only after the placer has
// accepted it.
eng::IntrusivePtr<BoxMenu> BoxMenu::create(const std::string& path)
{
  if (!eng::FileUtils::getInstance().isFileExist(path)) {
    eng::log("%s: no box menu description; the battle has no bonus-item box", path.c_str());
    return nullptr;
  }
  auto box = eng::make<BoxMenu>();
  return box->init(path) ? box : nullptr;
}

void BoxMenu::buildMachine()
{
  for (int e : {kEventOpen, kEventClose, kEventSelect, kEventBack})
    add_event(e);
  // "open" runs when the closed state is left, while "open2" runs on every entry to the open
  // state, so coming back from waiting plays only "open2".
  FiniteState::State& closed = add_state(kClose, [this] {
    runEvent("close");
    announce("boxmenu_did_close");
  });
  closed.add_onDeactivateCallBack([this] {
    runEvent("open");
    announce("boxmenu_did_open");
  });
  closed.add_transition(kEventOpen, kOpen);
  FiniteState::State& open = add_state(kOpen, [this] {
    runEvent("open2");
    // Returning to open is what drops the choice; closing from the waiting state leaves the number
    // set until the box is opened again.
    _chosenItem = 0;
  });
  open.add_transition(kEventClose, kClose);
  open.add_transition(kEventSelect, kWait);
  FiniteState::State& wait = add_state(kWait, [this] { runEvent("item" + std::to_string(_chosenItem)); });
  wait.add_transition(kEventClose, kClose);
  wait.add_transition(kEventBack, kOpen);
}

bool BoxMenu::init(const std::string& path)
{
  if (!NodeExt::init())
    return false;
  setName("boxmenu");
  buildMachine();
  start(kClose);
  {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, path);
  }
  // Items and buttons must both be in place before displayCountItems matches them by index.
  readItems();
  for (int n = 1; n <= kMaxItems; ++n) {
    auto* item = dynamic_cast<eng::MenuItem*>(getChildByName("item" + std::to_string(n)));
    // Stops at the first gap so that index n - 1 stays button n: with item1, item2 and item4
    // present, only the first two are collected.
    if (!item)
      break;
    _buttons.emplace_back(item);
  }
  scheduleUpdate();
  displayCountItems();
  // These parameters are read only after the description has been loaded into the node.
  _alwaysOpen = getParamCollection().get<bool>("alwaysopen", false);
  if (getParamCollection().get<bool>("openonstart", false))
    push_event(kEventOpen);
  return true;
}

// Fills the list by button number, not by file order; an empty name marks a number without an
// item.
void BoxMenu::readItems()
{
  _itemNames.clear();
  pugi::xml_document doc;
  if (!eng::FileUtils::getInstance().isFileExist(kItemsFile) || !xmlLoader::openDocument(kItemsFile, doc)) {
    log_once("%s: no bonus items; the box stays empty", kItemsFile);
    return;
  }
  for (const pugi::xml_node e : doc.first_child().first_child().children()) {
    if (e.type() != pugi::node_element)
      continue;
    // The number is the only link between an item and its button: one outside the buttons, or taken
    // already, would write past the list or hide another item.
    const int n = e.attribute("default").as_int(0);
    // A missing or non-numeric attribute reads as 0 and is rejected here too.
    if (n < 1 || n > kMaxItems) {
      log_once("%s: %s: \"default\" must be 1..%d, the item is ignored", kItemsFile,
               xmlLoader::elementPath(e).c_str(), kMaxItems);
      continue;
    }
    // Grows only as far as needed: a first item with number 3 makes three slots, leaving 1 and 2
    // empty for later elements.
    if (static_cast<int>(_itemNames.size()) < n)
      _itemNames.resize(static_cast<std::size_t>(n));
    std::string& slot = _itemNames[static_cast<std::size_t>(n - 1)];
    if (!slot.empty()) {
      log_once("%s: %s: button %d belongs to %s already, the item is ignored", kItemsFile,
               xmlLoader::elementPath(e).c_str(), n, slot.c_str());
      continue;
    }
    slot = e.name();
  }
}

eng::MenuItem* BoxMenu::getItemButton(int n) const
{
  return n >= 1 && n <= static_cast<int>(_buttons.size()) ? _buttons[static_cast<std::size_t>(n - 1)].get()
                                                          : nullptr;
}

// Returns the 1-based number, or 0 for null or an item that is not one of the numbered buttons, so
// callers can use the result as a condition.
int BoxMenu::buttonIndex(const eng::MenuItem* item) const
{
  for (std::size_t i = 0; i < _buttons.size(); ++i)
    if (_buttons[i].get() == item)
      return static_cast<int>(i) + 1;
  return 0;
}

int BoxMenu::getState() const
{
  const FiniteState::State* s = current_state();
  return s ? s->get_name() : kClose;
}

void BoxMenu::announce(const std::string& event)
{
  TutorialManager::shared().dispatch(event);
}

void BoxMenu::close()
{
  if (!_alwaysOpen)
    push_event(kEventClose);
}

void BoxMenu::displayCountItems()
{
  auto& store = UserData::shared();
  for (std::size_t i = 0; i < _buttons.size(); ++i) {
    eng::MenuItem* button = _buttons[i].get();
    const int n = static_cast<int>(i) + 1;
    // A button without an item has nothing to offer.
    if (i >= _itemNames.size() || _itemNames[i].empty()) {
      button->setVisible(false);
      button->setEnabled(false);
      continue;
    }
    const int c = store.bonusitem_count(n);
    auto* label = dynamic_cast<eng::Label*>(button->getChildByName("count"));
    // With dialogs on, a button at zero stays enabled and shows "+", because its tap must still
    // reach the shop offer in cb_item. Otherwise zero disables it.
    if (_useDialog) {
      button->setEnabled(true);
      if (label)
        label->setString(c > 0 ? std::to_string(c) : "+");
    } else {
      button->setEnabled(c > 0);
      if (label)
        label->setString(std::to_string(c));
    }
  }
}

void BoxMenu::cb_item(int n)
{
  if (n < 1 || n > static_cast<int>(_itemNames.size()) || _itemNames[static_cast<std::size_t>(n - 1)].empty())
    return;
  if (UserData::shared().bonusitem_count(n) < 1) {
    // Out of this item: offer the shop, through the box's own question when there is one.
    const std::string dialog = "ini/dialogs/boxmenu" + std::to_string(n) + ".xml";
    if (eng::FileUtils::getInstance().isFileExist(dialog) && DialogLayer::showForShop(dialog, 2, 3))
      return;
    if (!ScreenOpeners::shared().open("itemshop", "battle") && !ScreenOpeners::shared().open("shop", "2,3"))
      eng::log("itemshop: not available");
    return;
  }
  // A second tap on the chosen item cancels it: going back to open resets the number.
  if (n == _chosenItem) {
    push_event(kEventBack);
    process();
    return;
  }
  _itemPicked = true;
  // Back first: entering "open" forgets the choice, which must be made after it.
  push_event(kEventBack);
  // The event has to be handled before the new number is stored. Switching from item 2 to 5: back
  // enters open and zeroes the 2, then 5 is stored, and select enters waiting, which runs "item5".
  process();
  _chosenItem = n;
  push_event(kEventSelect);
  announce("boxmenu_item_did_selected");
  process();
}

bool BoxMenu::createItem(const eng::Vec2& screenPoint)
{
  if (_chosenItem < 1 || _chosenItem > static_cast<int>(_itemNames.size()) || !_placer)
    return false;
  const int n = _chosenItem;
  if (UserData::shared().bonusitem_count(n) < 1)
    return false;
  // The placer may refuse the point; nothing has been subtracted by then, so a failed tap costs no
  // item.
  if (!_placer(screenPoint, _itemNames[static_cast<std::size_t>(n - 1)]))
    return false;
  UserData::shared().bonusitem_sub(n, 1);
  // A used item stays used when the game is killed.
  UserData::shared().save();
  displayCountItems();
  return true;
}

// Sets the texts at once but only arms the timer; update shows the description if the button is
// still held after kDescDelay.
void BoxMenu::startTimerDesc(int n)
{
  _descItem = n;
  _descTimer = 0;
  if (n < 1 || n > static_cast<int>(_itemNames.size()))
    return;
  const std::string& name = _itemNames[static_cast<std::size_t>(n - 1)];
  if (eng::Node* desc = getChildByName("desc")) {
    if (auto* text = dynamic_cast<eng::Label*>(desc->getChildByName("desc")))
      text->setString(Language::string(name + "_desc"));
    if (auto* text = dynamic_cast<eng::Label*>(desc->getChildByName("name")))
      text->setString(Language::string(name + "_name"));
  }
}

void BoxMenu::stopTimerDesc(int)
{
  _descItem = 0;
  runEvent("desc_hide");
}

void BoxMenu::update(float dt)
{
  process();
  if (_descItem != 0) {
    _descTimer += dt;
    // With frames of 0.2 s the sum passes 0.5 on the third one. Clearing the number then makes the
    // show event run once per hold.
    if (_descTimer > kDescDelay) {
      runEvent("desc_show");
      _descItem = 0;
    }
  }
}

void BoxMenu::onEnter()
{
  eng::Menu::onEnter();
  // Counts may have changed while the box was off the scene, so they are read again.
  displayCountItems();
}

bool BoxMenu::onTouchBegan(eng::Touch* touch, eng::Event* event)
{
  // Taken before the base class handles the touch, so the checks below judge the state the touch
  // started in.
  const int state = getState();
  if (state == kClose)
    _itemPicked = false;
  const bool taken = eng::Menu::onTouchBegan(touch, event);
  if (taken) {
    if (state == kClose && _onClick)
      _onClick();
    if (const int n = buttonIndex(getSelectedItem()))
      startTimerDesc(n);
    return true;
  }
  if (!isVisible() || !isEnabled())
    return false;
  if (state == kOpen) {
    if (getParamCollection().get<bool>("autoclose", false) && !_alwaysOpen)
      push_event(kEventClose);
  } else if (state == kWait) {
    // A refused placement pushes no event, so the box keeps waiting with the same item and the
    // next tap can try again.
    if (createItem(touch->getLocation())) {
      const bool stayOpen = !getParamCollection().get<bool>("autoclose", false) || _alwaysOpen;
      push_event(stayOpen ? kEventBack : kEventClose);
      announce("boxmenu_item_did_created");
    }
  }
  // Not taken: the map still sees the touch.
  return false;
}

void BoxMenu::onTouchEnded(eng::Touch* touch, eng::Event* event)
{
  // The number covers a description still pending, the selection one already shown, since update
  // clears the number on showing. Both are read before the base class finishes the touch.
  if (_descItem != 0 || buttonIndex(getSelectedItem()) != 0)
    stopTimerDesc(buttonIndex(getSelectedItem()));
  eng::Menu::onTouchEnded(touch, event);
}

void BoxMenu::onTouchCancelled(eng::Touch* touch, eng::Event* event)
{
  if (buttonIndex(getSelectedItem()) != 0)
    stopTimerDesc(buttonIndex(getSelectedItem()));
  eng::Menu::onTouchCancelled(touch, event);
}

MenuCallback BoxMenu::get_callback_by_description(const std::string& name)
{
  // "close" always answers and asks alwaysOpen when pressed: the flag is read after the buttons are made.
  if (name == "close")
    return [this](eng::Ref*) { close(); };
  if (name == "open")
    return [this](eng::Ref*) { push_event(kEventOpen); };
  if (name == "itemshop")
    return [](eng::Ref*) {
      if (!ScreenOpeners::shared().open("itemshop", "battle"))
        eng::log("itemshop: not available");
    };
  if (name.rfind("shop:", 0) == 0)
    return [name](eng::Ref*) {
      if (!ScreenOpeners::shared().open("shop", name))
        eng::log("shop: not available");
    };
  if (name.rfind("item", 0) == 0 && name.size() > 4) {
    const std::string digits = name.substr(4);
    // Digits only and at most two of them, so std::stoi cannot throw; numbers without an item are
    // turned away in cb_item.
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        digits.size() <= 2) {
      const int n = std::stoi(digits);
      return [this, n](eng::Ref*) { cb_item(n); };
    }
  }
  return nullptr;
}

bool BoxMenu::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog") {
    // Both the description and the global setting must allow dialogs; either one alone leaves them
    // off.
    _useDialog = strTo<bool>(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return NodeExt::setProperty(name, value);
}
