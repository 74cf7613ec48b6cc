// @file CurrencyBar: labels that follow the counters through their listeners while the bar is shown.
#include "campaign/CurrencyBar.h"

#include "engine/core/Director.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "progress/ScoreCounter.h"

namespace {

struct Entry {
  int counter;
  const char* name;
  const char* caption;
};
constexpr Entry kEntries[] = {{Counter::gold, "gold", "map_gold"},
                              {Counter::fuel, "fuel", "map_fuel"},
                              {Counter::stars, "stars", "map_stars"}};

} // namespace

CurrencyBar::~CurrencyBar()
{
  for (const Entry& entry : kEntries)
    ScoreCounter::shared().observer(entry.counter).remove(static_cast<std::int64_t>(uniqueId()));
}

eng::IntrusivePtr<CurrencyBar> CurrencyBar::create()
{
  auto bar = eng::make<CurrencyBar>();
  if (!bar->init())
    return nullptr;
  return bar;
}

bool CurrencyBar::init()
{
  setName("currencies");
  const eng::Size visible = eng::Director::getInstance().getVisibleSize();
  float y = visible.height - 20;
  for (const Entry& entry : kEntries) {
    auto label = eng::Label::createWithSystemFont("", "DejaVu Sans", 22, {}, eng::TextAlign::Right);
    label->setName(entry.name);
    label->setAnchorPoint({1, 0.5f});
    label->setPosition({visible.width - 12, y});
    y -= 28;
    addChild(label);
    _labels[entry.counter] = label;
    refresh(entry.counter);
  }
  return true;
}

void CurrencyBar::onEnter()
{
  eng::Node::onEnter();
  for (const Entry& entry : kEntries) {
    const int counter = entry.counter;
    ScoreCounter::shared().observer(counter).add(static_cast<std::int64_t>(uniqueId()),
                                                 [this, counter](int) { refresh(counter); });
    refresh(counter);
  }
}

void CurrencyBar::onExit()
{
  for (const Entry& entry : kEntries)
    ScoreCounter::shared().observer(entry.counter).remove(static_cast<std::int64_t>(uniqueId()));
  eng::Node::onExit();
}

eng::Label* CurrencyBar::getLabel(int counter) const
{
  const auto it = _labels.find(counter);
  return it == _labels.end() ? nullptr : it->second.get();
}

void CurrencyBar::refresh(int counter)
{
  eng::Label* label = getLabel(counter);
  if (!label)
    return;
  for (const Entry& entry : kEntries)
    if (entry.counter == counter)
      label->setString(Language::string(entry.caption) + ": " +
                       toStr(ScoreCounter::shared().getMoney(counter)));
}
