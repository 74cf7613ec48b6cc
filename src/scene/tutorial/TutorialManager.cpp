// @file TutorialManager: the list of hints, the event table, the counters and the chains.
#include "scene/tutorial/TutorialManager.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"
#include "framework/xmlLoader.h"
#include "scene/tutorial/Tutorial.h"

#include <pugixml.hpp>

TutorialManager& TutorialManager::shared()
{
  static TutorialManager instance;
  // Set by forget(). The constructor has already loaded the list on the first use, so only a later
  // call gets here with the flag up.
  if (instance._reloadOnUse) {
    instance._reloadOnUse = false;
    instance.load();
  }
  return instance;
}

TutorialManager::TutorialManager()
{
  Tutorial::bookProperties();
  load();
}

void TutorialManager::load(const std::string& file)
{
  // Runs first so that a pending opening gets its count back. A list that is missing or can't be
  // read then leaves all the tables empty, and open() refuses every name.
  reset();
  _tutorials.clear();
  _runEvents.clear();
  _closeEvents.clear();
  pugi::xml_document doc;
  if (!eng::FileUtils::getInstance().isFileExist(file)) {
    eng::log("%s: no tutorial list; no hint will open", file.c_str());
    return;
  }
  if (!xmlLoader::openDocument(file, doc))
    return;
  const pugi::xml_node container = doc.document_element().first_child();
  for (const pugi::xml_node e : container.child("list").children()) {
    if (e.type() != pugi::node_element)
      continue;
    // An entry without "dispatch" is kept; with it, the value must be true once its macros are
    // resolved, or the hint stays unknown to the manager.
    if (const pugi::xml_attribute d = e.attribute("dispatch"))
      if (!strTo<bool>(macros::parse(d.as_string())))
        continue;
    TutorialInfo info;
    info.filename = e.attribute("filename").as_string("");
    info.after = e.attribute("after").as_string("");
    // Doubled because one showing adds two to the stored count. With count 1 the limit is 2: a
    // full showing takes 0 to 2 and bars the next, while a hint opened but never closed stands at
    // 1 and may open again.
    info.limit = 2 * e.attribute("count").as_int(1);
    info.forced = strTo<bool>(e.attribute("forced").as_string("no"));
    info.predelay = e.attribute("predelay").as_float(0);
    // A repeated name replaces the earlier entry, whereas the event tables below keep repeated
    // events in file order, the order in which dispatch() tries them.
    _tutorials[e.name()] = info;
  }
  const pugi::xml_node events = container.child("events");
  for (const pugi::xml_node e : events.child("run").children())
    if (e.type() == pugi::node_element)
      _runEvents.emplace(e.name(), e.attribute("value").as_string(""));
  for (const pugi::xml_node e : events.child("close").children())
    if (e.type() == pugi::node_element)
      _closeEvents.emplace(e.name(), e.attribute("value").as_string(""));
}

void TutorialManager::reset()
{
  cancelPending();
  // Only the reference is dropped: no close is counted, no exit event runs, and the layer is not
  // taken from its parent.
  _current = nullptr;
}

void TutorialManager::forget()
{
  reset();
  _tutorials.clear();
  _runEvents.clear();
  _closeEvents.clear();
  _reloadOnUse = true;
}

int TutorialManager::shown(const std::string& name)
{
  return strTo<int>(UserData::shared().get_string("tutorial" + name, "0"));
}

void TutorialManager::storeShown(const std::string& name, int value)
{
  UserData::shared().write_string("tutorial" + name, std::to_string(value));
  UserData::shared().save();
}

// "forced" overrides only the player's refusal of hints; the limit and the "after" condition still
// hold. "after" is met as soon as that hint's count is above zero, so it need not have been
// closed.
bool TutorialManager::allowed(const std::string& name, int shownCount) const
{
  const auto it = _tutorials.find(name);
  if (it == _tutorials.end())
    return false;
  const TutorialInfo& info = it->second;
  if (!info.after.empty() && shown(info.after) <= 0)
    return false;
  if (shownCount >= info.limit)
    return false;
  return strTo<bool>(UserData::shared().get_string("usetutorial", "yes")) || info.forced;
}

bool TutorialManager::checkOpening(const std::string& name) const
{
  return allowed(name, shown(name));
}

bool TutorialManager::open(const std::string& name, bool immediate)
{
  const auto it = _tutorials.find(name);
  if (it == _tutorials.end() || !checkOpening(name))
    return false;
  if (!immediate && it->second.predelay > 0.001f) {
    // Must precede the new count: if this same hint is already pending, its count goes from 1 back
    // to 0 and then to 1 again, not to 2.
    cancelPending();
    storeShown(name, shown(name) + 1);
    _pending = name;
    eng::Director::getInstance().getScheduler().schedule(
        [this](float) {
          // The name is copied and cleared before opening, so that a new deferred opening started
          // by the hint's own events isn't wiped afterwards.
          const std::string pendingName = _pending;
          _pending.clear();
          openNow(pendingName, true);
        },
        this, kDelayedOpenKey, 0, 0, it->second.predelay, false);
    return true;
  }
  return openNow(name, false);
}

bool TutorialManager::openNow(const std::string& name, bool fromTimer)
{
  const auto it = _tutorials.find(name);
  if (it == _tutorials.end())
    return false;
  const int count = shown(name);
  if (fromTimer) {
    // The opening was counted when it was scheduled: the limit is checked against the count before
    // that, and it is not counted again. When the hint may no longer open, the count is given back.
    if (!allowed(name, count - 1)) {
      storeShown(name, std::max(0, count - 1));
      return false;
    }
  } else {
    storeShown(name, count + 1);
  }
  // Only one hint at a time: the open one goes first, counted, without opening its successor.
  if (_current)
    closeCurrent();
  auto tutorial = Tutorial::create(it->second.filename);
  _current = tutorial;
  // Replaces the generic name set by init(). The stored count and the close rules both use this
  // name as their key.
  tutorial->setName(name);
  // Comes after _current is set, so an enter event that reaches back into the manager finds this
  // hint as the open one.
  tutorial->enter();
  return true;
}

std::string TutorialManager::closeCurrent()
{
  const eng::IntrusivePtr<Tutorial> closing = _current;
  // Cleared before exit() runs, so an exit event that calls the manager finds no open hint; the
  // local reference keeps the layer alive until its successor is read.
  _current = nullptr;
  if (!closing)
    return {};
  closing->markClosed();
  storeShown(closing->getName(), shown(closing->getName()) + 1);
  closing->exit();
  closing->removeFromParent();
  return closing->next();
}

bool TutorialManager::close(Tutorial* tutorial)
{
  if (!tutorial || tutorial->isClosed())
    return false;
  // A layer the manager didn't open is only taken down: its close isn't counted and its successor
  // is ignored.
  if (!_current || tutorial != _current.get()) {
    const eng::IntrusivePtr<Tutorial> keep(tutorial);
    tutorial->markClosed();
    tutorial->exit();
    tutorial->removeFromParent();
    return true;
  }
  const std::string next = closeCurrent();
  if (next.empty())
    return false;
  // The result stays true even if the successor is refused or merely scheduled.
  open(next, false);
  return true;
}

bool TutorialManager::dispatch(const std::string& eventName)
{
  bool result = false;
  // The current hint may have left the running scene without being closed. It is closed here, or
  // it would block every run rule; its successor, if opened at once, is the one checked next.
  if (_current && !_current->isRunning()) {
    close(_current.get());
    result = true;
  }
  if (_current) {
    const auto range = _closeEvents.equal_range(eventName);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second != _current->getName())
        continue;
      if (close(_current.get()))
        return true;
      // Nothing follows the closed hint: the same event may open another one.
      dispatch(eventName);
      return true;
    }
    // An open hint that this event doesn't close keeps the run rules from being tried.
    return result;
  }
  const auto range = _runEvents.equal_range(eventName);
  // A copy: an opening can reach back into the table through a hint's own events.
  const std::vector<std::pair<std::string, std::string>> rules(range.first, range.second);
  // The first hint that opens or gets scheduled ends the search; a refused one lets the next rule
  // try.
  for (const auto& rule : rules)
    if (open(rule.second, false))
      return true;
  return result;
}

void TutorialManager::cancelPending()
{
  if (_pending.empty())
    return;
  auto& scheduler = eng::Director::getInstance().getScheduler();
  // The count is returned only while the timer still exists; otherwise just the name is cleared.
  if (scheduler.isScheduled(kDelayedOpenKey, this)) {
    scheduler.unschedule(kDelayedOpenKey, this);
    // The dropped opening was counted when it was scheduled; it never showed.
    storeShown(_pending, std::max(0, shown(_pending) - 1));
  }
  _pending.clear();
}
