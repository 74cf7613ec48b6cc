// @file Builds engine actions from action texts, and keeps the frame animations they name.
#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "foundation/Animations.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "framework/ActionText.h"
#include "framework/ActionTextReader.h"
#include "framework/xmlLoader.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

namespace {

using ActionPtr = eng::IntrusivePtr<eng::Action>;
using IntervalPtr = eng::IntrusivePtr<eng::ActionInterval>;

// Action texts nest; a hostile text could nest deep enough to exhaust the stack.
constexpr int kMaxDepth = 64;

struct CachedAnimation {
  eng::IntrusivePtr<eng::Animation> animation;
  // The atlas frame of each name as it was when cached: an unloaded or replaced atlas invalidates it.
  std::vector<std::pair<std::string, const eng::SpriteFrame*>> frames;
  // The frame table's version when the names were last looked up: while it stays, they give the same.
  std::uint64_t checkedAt = 0;
};

std::map<std::string, CachedAnimation>& animationCache()
{
  static auto* cache = new std::map<std::string, CachedAnimation>();
  return *cache;
}

bool stillValid(CachedAnimation& entry)
{
  auto& images = ImageManager::shared();
  if (entry.checkedAt == images.frameTableVersion())
    return true;
  for (const auto& [name, frame] : entry.frames)
    if (images.spriteFrame(name) != frame)
      return false;
  entry.checkedAt = images.frameTableVersion();
  return true;
}

eng::IntrusivePtr<eng::Animation> buildAnimation(float duration, const std::string& description)
{
  // The duration is part of the key: Animate[2,X] after Animate[1,X] must last 2 s.
  char number[64];
  std::snprintf(number, sizeof number, "%.6g|", static_cast<double>(duration));
  const std::string key = number + description;
  auto& cache = animationCache();
  if (auto it = cache.find(key); it != cache.end()) {
    if (stillValid(it->second))
      return it->second.animation;
    cache.erase(it);
  }
  const auto list = actiontext::parseFrames(description, [](const std::string& name) {
    return ImageManager::shared().spriteFrame(name) != nullptr;
  });
  if (list.names.empty()) {
    log_once("Animate[%s]: expected frames: or indexes: naming existing frames", description.c_str());
    return nullptr;
  }
  CachedAnimation entry;
  entry.animation = createAnimation(list.names, duration);
  if (!entry.animation)
    return nullptr;
  for (const auto& name : list.names)
    entry.frames.emplace_back(name, ImageManager::shared().spriteFrame(name));
  entry.checkedAt = ImageManager::shared().frameTableVersion();
  // A description read before its atlas was loaded must not stay short of frames for good.
  if (list.complete && entry.animation->getFrames().size() == list.names.size())
    cache[key] = entry;
  return entry.animation;
}

ActionPtr build(const std::string& text, int depth);

eng::IntrusivePtr<eng::FiniteTimeAction> finite(const ActionPtr& action)
{
  if (!action || action->isEndless())
    return nullptr;
  return eng::dynamic_pointer_cast<eng::FiniteTimeAction>(action);
}

IntervalPtr interval(const ActionPtr& action)
{
  if (!action || action->isEndless())
    return nullptr;
  return eng::dynamic_pointer_cast<eng::ActionInterval>(action);
}

std::uint8_t byte(int v)
{
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

/// `numbers`, when given, holds every parameter already read as a number (see splitOnce).
ActionPtr buildCall(const actiontext::Call& call, const std::vector<actiontext::Number>* numbers, int depth)
{
  using namespace actiontext;
  const auto& p = call.params;
  // Compared as a view: a string compared with a literal compares bytes before lengths.
  const std::string_view n = call.name;
  auto num = [&p, numbers](std::size_t i) {
    if (!numbers)
      return numberAt(p, i);
    return i < numbers->size() ? takeNumber((*numbers)[i]) : 0.f;
  };
  auto integer = [&p, numbers](std::size_t i) {
    if (!numbers)
      return intAt(p, i);
    return i < numbers->size() ? wholeNumber(takeNumber((*numbers)[i])) : 0;
  };
  auto inner = [&p, depth](std::size_t i) { return i < p.size() ? build(p[i], depth + 1) : nullptr; };

  if (n == "Sequence" || n == "Spawn") {
    std::vector<eng::FiniteActionPtr> items;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (auto a = finite(build(p[i], depth + 1)))
        items.push_back(a);
    if (items.empty())
      return nullptr;
    if (n == "Sequence")
      return eng::Sequence::create(std::move(items));
    return eng::Spawn::create(std::move(items));
  }
  if (n == "DelayTime")
    return eng::DelayTime::create(num(0));
  if (n == "ScaleTo")
    return eng::ScaleTo::create(num(0), num(1), num(2));
  if (n == "ScaleBy")
    return eng::ScaleBy::create(num(0), num(1), num(2));
  if (n == "SkewTo")
    return eng::SkewTo::create(num(0), num(1), num(2));
  if (n == "SkewBy")
    return eng::SkewBy::create(num(0), num(1), num(2));
  if (n == "MoveTo")
    return eng::MoveTo::create(num(0), {num(1), num(2)});
  if (n == "MoveBy")
    return eng::MoveBy::create(num(0), {num(1), num(2)});
  if (n == "RotateTo")
    return eng::RotateTo::create(num(0), num(1));
  if (n == "RotateBy")
    return eng::RotateBy::create(num(0), num(1));
  if (n == "JumpTo")
    return eng::JumpTo::create(num(0), {num(1), num(2)}, num(3), integer(4));
  if (n == "JumpBy")
    return eng::JumpBy::create(num(0), {num(1), num(2)}, num(3), integer(4));
  if (n == "Blink")
    return eng::Blink::create(num(0), integer(1));
  if (n == "FadeTo")
    return eng::FadeTo::create(num(0), byte(integer(1)));
  if (n == "FadeIn")
    return eng::FadeIn::create(num(0));
  if (n == "FadeOut")
    return eng::FadeOut::create(num(0));
  if (n == "TintTo")
    return eng::TintTo::create(num(0), byte(integer(1)), byte(integer(2)), byte(integer(3)));
  if (n == "TintBy")
    return eng::TintBy::create(num(0), integer(1), integer(2), integer(3));
  if (n == "Text")
    return ActionText::create(num(0), num(1), true, p.size() > 2 ? p[2] : std::string(),
                              p.size() > 3 ? p[3] : std::string());
  if (n == "RepeatForever") {
    auto a = finite(inner(0));
    return a ? eng::RepeatForever::create(a) : nullptr;
  }
  if (n == "Repeat") {
    auto a = finite(inner(0));
    return a ? eng::Repeat::create(a, static_cast<unsigned>(std::max(0, integer(1)))) : nullptr;
  }
  if (n == "EaseIn" || n == "EaseOut" || n == "EaseInOut") {
    auto a = interval(inner(0));
    if (!a)
      return nullptr;
    if (n == "EaseIn")
      return eng::EaseIn::create(a, num(1));
    if (n == "EaseOut")
      return eng::EaseOut::create(a, num(1));
    return eng::EaseInOut::create(a, num(1));
  }
  static const std::map<std::string, std::function<ActionPtr(const IntervalPtr&)>> easings = {
      {"BounceIn", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBounceIn::create(a)); }},
      {"BounceOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBounceOut::create(a)); }},
      {"BounceInOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBounceInOut::create(a)); }},
      {"BackIn", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBackIn::create(a)); }},
      {"BackOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBackOut::create(a)); }},
      {"BackInOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseBackInOut::create(a)); }},
      {"SineIn", [](const IntervalPtr& a) { return ActionPtr(eng::EaseSineIn::create(a)); }},
      {"SineOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseSineOut::create(a)); }},
      {"SineInOut", [](const IntervalPtr& a) { return ActionPtr(eng::EaseSineInOut::create(a)); }},
  };
  if (auto it = easings.find(call.name); it != easings.end()) {
    auto a = interval(inner(0));
    return a ? it->second(a) : nullptr;
  }
  if (n == "Bezier") {
    auto a = interval(inner(0));
    return a ? eng::EaseBezier::create(a, num(1), num(2), num(3), num(4)) : nullptr;
  }
  if (n == "Animate") {
    auto animation = buildAnimation(num(0), p.size() > 1 ? p[1] : std::string());
    return animation ? eng::Animate::create(animation) : nullptr;
  }
  if (n == "RemoveSelf")
    return eng::RemoveSelf::create(true);
  if (n == "Show")
    return eng::Show::create();
  if (n == "Hide")
    return eng::Hide::create();
  return nullptr;
}

// Every unit and shot of a kind builds its actions from the same few texts: splitting them and reading their
// numbers again for each one was most of the cost of building an action. The split and the numbers are
// kept; the random draws of "a..b" ranges are still made when each action is built, in the same order.
constexpr std::size_t kMaxSplitTexts = 4096;

struct SplitText {
  actiontext::Call call;
  std::vector<actiontext::Number> numbers; // each parameter read as a number
};

const SplitText* splitOnce(const std::string& text)
{
  static auto* cache = new std::unordered_map<std::string, SplitText>();
  if (auto it = cache->find(text); it != cache->end())
    return &it->second;
  // Texts made up at run time could grow the table without end; past the bound they are split each time.
  // Entries are never dropped: a caller may hold one while building the actions nested in it.
  if (cache->size() >= kMaxSplitTexts)
    return nullptr;
  SplitText split{actiontext::splitCall(text), {}};
  for (const std::string& param : split.call.params)
    split.numbers.push_back(actiontext::parseNumber(param));
  return &cache->emplace(text, std::move(split)).first->second;
}

ActionPtr build(const std::string& text, int depth)
{
  if (depth > kMaxDepth) {
    log_once("action text nests deeper than %d levels; the inner part is dropped", kMaxDepth);
    return nullptr;
  }
  if (const SplitText* split = splitOnce(text))
    return buildCall(split->call, &split->numbers, depth);
  return buildCall(actiontext::splitCall(text), nullptr, depth);
}

} // namespace

namespace xmlLoader {

eng::IntrusivePtr<eng::Action> load_action(const std::string& text)
{
  const std::string expanded = macros::parse(actiontext::stripWhitespace(text));
  if (expanded.empty())
    return nullptr;
  return build(expanded, 0);
}

eng::IntrusivePtr<eng::Action> load_action(const pugi::xml_node& element)
{
  return load_action(std::string(element.attribute("value").as_string()));
}

eng::IntrusivePtr<eng::Action> load_action_from_file(const std::string& path)
{
  pugi::xml_document doc;
  if (!openDocument(path, doc))
    return nullptr;
  return load_action(doc.first_child());
}

} // namespace xmlLoader
