// @file DailyReward: the gift list, the stored day and streak, the pop-up and the wheel.
#include "campaign/rewards/DailyReward.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// Pays one gift from an XML list through two windows: a pop-up whose gift follows the streak of
// days, and a wheel that draws one at random. Each window's init() reads the list and picks the
// gift first, then loads its description with that choice in macros, so what is shown agrees with
// what will be paid. Both windows pay through giveGift(), which pays, stores the time, lets the
// window add its own value and saves once. They read and write the same stored time; the pop-up
// compares calendar days, the wheel compares seconds.
constexpr std::int64_t kDay = 86400;

/// The macros stand for one description only: earlier values come back afterwards.
class ScopedMacros {
public:
  // Copies all macros before setting its own, so the destructor can tell a name that had a value
  // from one that had none. A name listed twice is restored twice to the same earlier text.
  explicit ScopedMacros(const std::vector<std::pair<std::string, std::string>>& values)
      : _before(macros::all())
  {
    for (const auto& [name, text] : values) {
      _names.push_back(name);
      macros::set(name, text);
    }
  }
  ~ScopedMacros()
  {
    for (const std::string& name : _names) {
      const auto it = _before.find(name);
      if (it != _before.end())
        macros::set(name, it->second);
      else
        macros::erase(name);
    }
  }
  ScopedMacros(const ScopedMacros&) = delete;
  ScopedMacros& operator=(const ScopedMacros&) = delete;

private:
  macros::Map _before;
  std::vector<std::string> _names;
};

void scaleIn(eng::Node* node, float delay, bool tada)
{
  if (!node)
    return;
  // The scale is read before it is set to 0, because it is the size the animation returns to: a
  // node drawn at 0.8 ends at 0.8 again.
  const float sx = node->getScaleX();
  const float sy = node->getScaleY();
  node->setScale(0);
  std::vector<eng::FiniteActionPtr> steps;
  steps.push_back(eng::DelayTime::create(delay));
  if (tada)
    steps.push_back(eng::CallFunc::create([] { AudioEngine::shared().playEffect(kSoundTada); }));
  steps.push_back(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, sx, sy)));
  node->runAction(eng::Sequence::create(std::move(steps)));
}

} // namespace

// ---- the gift list --------------------------------------------------------------------------------

int DailyReward::typeOfName(const std::string& name)
{
  if (name == "gold")
    return 0;
  if (name == "fuel")
    return 1;
  if (name == "ticket")
    return 6;
  // Exactly five characters with a last digit from 1 to 5: "item3" gives 7 + 2 = 9, while "item6"
  // and "item12" fall through to 12.
  if (name.size() == 5 && name.rfind("item", 0) == 0 && name[4] >= '1' && name[4] <= '5')
    return 7 + (name[4] - '1');
  return 12;
}

std::vector<DailyReward::Gift> DailyReward::readGifts(const std::string& path)
{
  std::vector<Gift> gifts;
  pugi::xml_document doc;
  if (!xmlLoader::openDocument(path, doc))
    return gifts;
  // The gift list may be the document's root element or a direct child of it.
  pugi::xml_node list =
      doc.first_child().name() == std::string("gifts") ? doc.first_child() : doc.first_child().child("gifts");
  if (!list) {
    log_once("%s: expected an element \"gifts\"", path.c_str());
    return gifts;
  }
  for (pugi::xml_node element : list.children()) {
    if (element.type() != pugi::node_element)
      continue;
    Gift gift{typeOfName(element.name()), element.attribute("count").as_int(0)};
    if (gift.count < 0) {
      log_once("%s: gifts/%s: expected a count of 0 or more, got %d", path.c_str(), element.name(),
               gift.count);
      // A negative count would take from the player when paid, so it becomes 0. The entry stays in
      // the list, which keeps the places of the gifts after it; the streak picks by place.
      gift.count = 0;
    }
    gifts.push_back(gift);
  }
  return gifts;
}

void DailyReward::pay(const Gift& gift)
{
  ScoreCounter& score = ScoreCounter::shared();
  switch (gift.type) {
  case 0: score.addMoney(Counter::gold, gift.count, true); return;
  case 1: score.addMoney(Counter::fuel, gift.count, true); return;
  case 6: score.addMoney(Counter::tickets, gift.count, true); return;
  default: break;
  }
  // Types 7 to 12 become bonus items 1 to 6: 9 adds item 3, and 12, the type of an unknown element
  // name, adds item 6. Other codes pay nothing.
  if (gift.type >= 7 && gift.type <= 12)
    UserData::shared().bonusitem_add(gift.type - 6, gift.count);
}

// ---- the stored day -------------------------------------------------------------------------------

std::optional<std::int64_t> DailyReward::getLastGiftTime()
{
  const std::string text = UserData::shared().get_string(kLastTimeKey);
  if (text.empty())
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number. from_chars stops at the first character that does not fit,
  // so "123x" yields 123 but leaves end before the last character and is refused.
  if (error != std::errc() || end != text.data() + text.size()) {
    log_once("%s: \"%s\" is no time in seconds; taken as never", kLastTimeKey, text.c_str());
    return std::nullopt;
  }
  return value;
}

int DailyReward::getComboCount()
{
  // A negative stored count is read as 0, so the streak built on it never becomes a negative index
  // into the gift list.
  return std::max(0, UserData::shared().get<int>(kComboKey, 0));
}

int DailyReward::dayOf(std::int64_t seconds)
{
  const std::tm tm = WallClock::local(static_cast<std::time_t>(seconds));
  // tm_yday counts from 0, so 1 March 2024 gives 2024 * 1000 + 60 = 2024060. The day part stays
  // below 1000, so a later day compares greater across the turn of the year too.
  return (tm.tm_year + 1900) * 1000 + tm.tm_yday;
}

int DailyReward::dayBefore(std::int64_t seconds)
{
  std::tm tm = WallClock::local(static_cast<std::time_t>(seconds));
  // Noon of the day before: far from any clock change, and mktime carries over months and years.
  tm.tm_mday -= 1;
  tm.tm_hour = 12;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // With -1 mktime works out whether daylight saving applies on the new date instead of keeping
  // the flag of the old one. On 1 January 2025 tm_mday has become 0, which mktime turns into 31
  // December 2024, and the result is 2024365.
  tm.tm_isdst = -1;
  return dayOf(static_cast<std::int64_t>(std::mktime(&tm)));
}

bool DailyReward::isGiftedToday()
{
  const auto last = getLastGiftTime();
  if (!last)
    return false;
  return dayOf(WallClock::now()) <= dayOf(*last);
}

bool DailyReward::isGiftedYesterday()
{
  const auto last = getLastGiftTime();
  // Only the day directly before today counts. A gift two days ago gives false, and the pop-up's
  // streak starts again at 0.
  return last && dayBefore(WallClock::now()) == dayOf(*last);
}

bool DailyReward::isGifted24hPassed()
{
  const auto last = getLastGiftTime();
  return !last || *last + kDay < static_cast<std::int64_t>(WallClock::now());
}

std::int64_t DailyReward::getSecondsToNext24hGift()
{
  const auto last = getLastGiftTime();
  if (!last)
    return 0;
  // A gift paid 20 hours ago leaves 14400 seconds; after a full day the difference turns negative
  // and is cut to 0.
  return std::max<std::int64_t>(*last + kDay - static_cast<std::int64_t>(WallClock::now()), 0);
}

std::string DailyReward::formatCountdown(std::int64_t seconds)
{
  seconds = std::max<std::int64_t>(seconds, 0);
  char text[48];
  // Hours are not wrapped at 24: 3725 gives "01 : 02 : 05" and 90000 gives "25 : 00 : 00".
  std::snprintf(text, sizeof text, "%02lld : %02lld : %02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

// ---- paying ---------------------------------------------------------------------------------------

bool DailyReward::initGifts()
{
  if (!LayerExt::init())
    return false;
  if (!eng::FileUtils::getInstance().isFileExist(kGiftsFile)) {
    eng::log("%s: missing; the daily gift is not shown", kGiftsFile);
    return false;
  }
  // An empty list still succeeds. generateGift(), which takes a remainder by the list's size, is
  // then skipped, and _gift keeps type 0 with count 0.
  _gifts = readGifts();
  // Chosen here, once the derived window exists, never from a base constructor.
  if (!_gifts.empty())
    _gift = generateGift();
  return true;
}

bool DailyReward::giveGift()
{
  if (_paid)
    return false;
  // Set before anything is paid, so a call that arrives again while the counters change finds the
  // gift paid.
  _paid = true;
  // Paid before the time is stored, and one flush for both: a kill can never leave a day counted as paid
  // with its gift lost.
  pay(_gift);
  UserData::shared().write_string(kLastTimeKey, std::to_string(static_cast<std::int64_t>(WallClock::now())));
  storeWithGift();
  UserData::shared().save();
  return true;
}

// ---- the pop-up -----------------------------------------------------------------------------------

bool DailyRewardInstant::open(const std::string&)
{
  if (isGiftedToday())
    return false;
  return SmartScene::pushOverRunning(create());
}

eng::IntrusivePtr<DailyRewardInstant> DailyRewardInstant::create()
{
  auto layer = eng::make<DailyRewardInstant>();
  if (!layer->init())
    return nullptr;
  return layer;
}

DailyReward::Gift DailyRewardInstant::generateGift()
{
  // Worked out for the window only; stored when the gift is paid, so a window built twice a day (a kill
  // before closing) cannot count the day twice.
  _streak = isGiftedYesterday() ? getComboCount() + 1 : 0;
  const int n = static_cast<int>(_gifts.size());
  // With seven gifts, streaks 0 to 6 take them in list order; from 7 on the gift is drawn at
  // random from the whole list.
  if (_streak < n)
    return _gifts[static_cast<std::size_t>(_streak)];
  return _gifts[static_cast<std::size_t>(std::rand() % n)];
}

void DailyRewardInstant::storeWithGift()
{
  UserData::shared().write(kComboKey, _streak);
}

bool DailyRewardInstant::init()
{
  if (!eng::FileUtils::getInstance().isFileExist(kDescription)) {
    eng::log("%s: missing; the daily gift is not shown", kDescription);
    return false;
  }
  // generateGift() works out the same value but is not called for an empty list; set here, the
  // streak is there to be stored in that case too.
  _streak = isGiftedYesterday() ? getComboCount() + 1 : 0;
  if (!initGifts())
    return false;
  setName("dailyreward");
  std::vector<std::pair<std::string, std::string>> values = {{"win_type", toStr(_gift.type)},
                                                             {"win_count", toStr(_gift.count)}};
  for (std::size_t i = 0; i < _gifts.size(); ++i) {
    const std::string box = "box" + std::to_string(i + 1);
    // Boxes up to and including today's are active: a streak of 2 marks box1, box2 and box3.
    values.emplace_back(box + "_active", _streak >= static_cast<int>(i) ? "1" : "0");
    values.emplace_back(box + "_type", toStr(_gifts[i].type));
    values.emplace_back(box + "_count", toStr(_gifts[i].count));
  }
  {
    ScopedMacros scoped(values);
    NodeExt::load(kDescription);
  }
  if (auto* close = dynamic_cast<eng::MenuItem*>(getNodeByPath(this, "bg/menu/close")))
    close->setCallback([this](eng::Ref* sender) { cb_close(sender); });
  else
    eng::log("%s: bg/menu/close: expected the close button", kDescription);
  setDisapparanceOnBackButton();
  playIntro();
  return true;
}

MenuCallback DailyRewardInstant::get_callback_by_description(const std::string& name)
{
  if (name == "close")
    return [this](eng::Ref* sender) { cb_close(sender); };
  return DailyReward::get_callback_by_description(name);
}

void DailyRewardInstant::disappearance()
{
  // Every way out (the button, the back key) pays the gift the window shows.
  cb_close(nullptr);
}

void DailyRewardInstant::playIntro()
{
  runEvent("appearance");
  scaleIn(getNodeByPath(this, "bg/subtitle"), 0.3f, false);
  scaleIn(getNodeByPath(this, "bg/prize"), 0.7f, true);
}

void DailyRewardInstant::playOutro()
{
  // A description with its own "disappearance" event is left to end the window itself. Otherwise a
  // running window removes itself through an action, and one that is not running, where actions do
  // not advance, is taken from its parent directly.
  if (runEvent("disappearance"))
    return;
  if (isRunning())
    runAction(eng::RemoveSelf::create(true));
  else if (getParent())
    removeFromParent();
}

void DailyRewardInstant::cb_close(eng::Ref* sender)
{
  // A paid gift means that the outro has already been started, so a second tap or the back key
  // must not start it again.
  if (_paid)
    return;
  if (auto* item = dynamic_cast<eng::MenuItem*>(sender))
    item->setEnabled(false);
  // Paid before the outro: the outro may remove the window, and a second tap meanwhile finds it paid.
  giveGift();
  playOutro();
}

// ---- the wheel ------------------------------------------------------------------------------------

bool DailyRewardRoulette::open(const std::string&)
{
  return SmartScene::pushOverRunning(create());
}

eng::IntrusivePtr<DailyRewardRoulette> DailyRewardRoulette::create()
{
  auto layer = eng::make<DailyRewardRoulette>();
  if (!layer->init())
    return nullptr;
  return layer;
}

DailyReward::Gift DailyRewardRoulette::generateGift()
{
  const int n = static_cast<int>(_gifts.size());
  _index = std::rand() % n;
  // The turn that belongs to the drawn gift: index 3 of 8 gives 3 * 360 / 8 = 135 degrees. The
  // list must not be empty here, which initGifts() checks before it calls.
  _angle = static_cast<float>(_index) * 360.0f / static_cast<float>(n);
  return _gifts[static_cast<std::size_t>(_index)];
}

bool DailyRewardRoulette::init()
{
  if (!eng::FileUtils::getInstance().isFileExist(kDescription)) {
    eng::log("%s: missing; the daily wheel is not shown", kDescription);
    return false;
  }
  if (!initGifts())
    return false;
  setName("dailywheel");
  {
    // giftAngle adds four whole turns, so 135 becomes 1575 and the wheel still stops in the same
    // position.
    std::vector<std::pair<std::string, std::string>> values = {{"giftAngle", toStr(_angle + 1440.0f)},
                                                               {"giftNum", toStr(_index + 1)}};
    // The wheel shows the whole list: the same gift macros as the pop-up's.
    for (std::size_t i = 0; i < _gifts.size(); ++i) {
      const std::string box = "box" + std::to_string(i + 1);
      values.emplace_back(box + "_type", toStr(_gifts[i].type));
      values.emplace_back(box + "_count", toStr(_gifts[i].count));
    }
    ScopedMacros scoped(values);
    NodeExt::load(kDescription);
  }
  _timer = dynamic_cast<eng::Label*>(getChildByName("timer"));
  _nextCaption = getChildByName("next");
  _spinButton = getNodeByPath(this, "menu/spin");
  if (!_spinButton)
    eng::log("%s: menu/spin: expected the spin button", kDescription);
  setDisapparanceOnBackButton();
  runEvent("show");
  // Right away, not after the first half second: until then the description alone would rule the button.
  refresh();
  scheduleUpdate();
  return true;
}

void DailyRewardRoulette::refresh()
{
  const bool canSpin = !_spinning && !_paid && isGifted24hPassed();
  // A countdown of zeros beside a live spin button read as "wait"; it shows only while there is a wait.
  const std::int64_t wait = getSecondsToNext24hGift();
  // While the wheel turns, neither the button nor the countdown shows.
  const bool counting = !canSpin && !_spinning && wait > 0;
  if (_timer) {
    _timer->setString(formatCountdown(wait));
    _timer->setVisible(counting);
  }
  if (_nextCaption)
    _nextCaption->setVisible(counting);
  if (_spinButton)
    _spinButton->setVisible(canSpin);
}

void DailyRewardRoulette::update(float dt)
{
  _accumulator += dt;
  // The display is refreshed about twice a second rather than on every frame, which is enough for
  // a countdown in whole seconds.
  if (_accumulator > 0.5f) {
    _accumulator = 0;
    refresh();
  }
}

bool DailyRewardRoulette::spin(eng::Ref* sender)
{
  if (_spinning || _paid || !isGifted24hPassed())
    return false;
  _spinning = true;
  if (auto* item = dynamic_cast<eng::MenuItem*>(sender))
    item->setEnabled(false);
  // The payment waits as long as the description's "rotate" action lasts, so that the gift arrives
  // when the wheel stops. Without a timed action of that name the default length is used.
  float duration = kDefaultSpinSeconds;
  if (auto rotate = getAction("rotate"))
    if (auto* timed = dynamic_cast<eng::FiniteTimeAction*>(rotate.get()))
      duration = timed->getDuration();
  // The order matters: refresh() hides the countdown while _spinning is set, so that is cleared
  // first, and giveGift() stores the new time that the countdown is then worked out from.
  runAction(eng::Sequence::createWith(eng::DelayTime::create(duration), eng::CallFunc::create([this] {
                                        _spinning = false;
                                        giveGift();
                                        refresh();
                                      })));
  runEvent("spin");
  refresh();
  return true;
}

MenuCallback DailyRewardRoulette::get_callback_by_description(const std::string& name)
{
  if (name == "spin")
    return [this](eng::Ref* sender) { spin(sender); };
  // The description's own event of that name, looked up when tapped (events load after the buttons);
  // without one the standard names ("close") still work.
  MenuCallback fallback = DailyReward::get_callback_by_description(name);
  // name and fallback are copied into the callback, because it runs long after this call has
  // returned.
  return [this, name, fallback](eng::Ref* sender) {
    if (runEvent(name))
      return;
    if (fallback)
      fallback(sender);
  };
}

void DailyRewardRoulette::disappearance()
{
  // The gift of a running spin is paid when the wheel stops: the window stays until then.
  if (_spinning)
    return;
  DailyReward::disappearance();
}
