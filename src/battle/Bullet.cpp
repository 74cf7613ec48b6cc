// @file Bullet: aiming, the line and parabolic flights, and the impact.
#include "battle/Bullet.h"

#include "battle/DescriptionCache.h"
#include "battle/GameBoard.h"
#include "battle/Targeting.h"
#include "engine/core/Action.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "framework/Factory.h"
#include "framework/FailedCasts.h"
#include "framework/ScrollMenu.h"
#include "framework/xmlLoader.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

float randomSpread(float half)
{
  return (static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.f) * 2.f - 1.f) * half;
}

constexpr float kMinParabolicDuration = 0.05f;

// ---- a bullet description worked out once per battle ------------------------------------------------------
// Every shot builds its bullet, and reading the description's XML for each one (property names looked up,
// macros expanded, nodes found by type name, action texts built) was most of a shot. What applying it does
// is kept per battle and replayed: the same setters with the same texts in the same order, on the same
// nodes, so every value and every random draw of a setter stays as it was. The replay follows the node
// loader step by step (xmlLoader's element application); what may differ from one build to the next is
// done again each time: a text with a macro is expanded again, an action text with a random range is built
// again, and what the replay does not cover (templates, paths, machine and other entities) is handed to
// the loader as before.

/// An attribute value as the loader hands it on: expanded once when it holds no macro.
struct PreparedText {
  std::string raw;
  std::string expanded;
  bool hasMacro = false;

  explicit PreparedText(const char* text) : raw(text)
  {
    hasMacro = raw.find(macros::kDelimiter) != std::string::npos;
    if (!hasMacro)
      expanded = raw;
  }
  const std::string& value(std::string& storage) const
  {
    return hasMacro ? macros::parse(raw, storage) : expanded;
  }
};

struct PreparedAttribute {
  std::string name;
  int id;
  PreparedText text;
};

struct PreparedAction {
  std::string name;
  pugi::xml_node element;
  // Built once when its text can only ever build the same action; null: built from the element each time.
  eng::IntrusivePtr<eng::Action> prototype;
};

struct PreparedEvent {
  pugi::xml_node element;
  std::string type;
  std::vector<std::pair<std::string, PreparedText>> params;
  std::vector<std::pair<std::string, pugi::xml_node>> entities;
};

struct PreparedList {
  PreparedText name;
  std::vector<PreparedEvent> events;
};

struct PreparedNode;

/// What applying an element does: its attributes, then its child elements in order.
struct PreparedBody {
  struct Element {
    enum class Kind { children, loaderChildren, items, nonscissor, actions, events, entity };
    Kind kind;
    pugi::xml_node element;
    std::string tag;
    std::vector<PreparedNode> nodes;
    std::vector<PreparedAction> actions;
    std::vector<PreparedList> lists;
  };
  pugi::xml_node element;
  std::vector<PreparedAttribute> attributes;
  std::vector<Element> elements;
};

/// A "node" of a "children" element with no template and no path: found among the parent's children by
/// name, else built by type.
struct PreparedNode {
  PreparedText name;
  PreparedText type;
  PreparedBody body;
};

struct PreparedDescription {
  unsigned long long battle = 0;
  // False when the root names a template: it is then applied the loader's way every time.
  bool usable = false;
  PreparedBody root;
};

std::unordered_map<std::uint64_t, PreparedDescription>& preparedDescriptions()
{
  static auto* prepared = new std::unordered_map<std::uint64_t, PreparedDescription>();
  return *prepared;
}

std::string elementPathOf(const void* element)
{
  return xmlLoader::elementPath(
      pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(element))));
}

bool builtAlike(const char* actionText)
{
  // A range ("a..b") draws a random number whenever its action is built; a macro may change between builds.
  const std::string_view text = actionText;
  return text.find("..") == std::string_view::npos && text.find(macros::kDelimiter) == std::string_view::npos;
}

PreparedBody prepareBody(const pugi::xml_node& element);

/// The nodes of a "children" element, or false when one of them needs the loader (a template or a path).
bool prepareNodes(const pugi::xml_node& children, std::vector<PreparedNode>& out)
{
  for (pugi::xml_node child : children.children("node")) {
    const xmlLoader::ChildNodeAttributes a = xmlLoader::childNodeAttributes(child);
    if (*a.templ.as_string() || *a.path.as_string())
      return false;
    out.push_back({PreparedText(a.name.as_string()), PreparedText(a.type.as_string()), prepareBody(child)});
  }
  return true;
}

PreparedBody prepareBody(const pugi::xml_node& element)
{
  PreparedBody body;
  body.element = element;
  for (pugi::xml_attribute attr : element.attributes()) {
    const std::string name = attr.name();
    if (name == "template")
      continue;
    body.attributes.push_back({name, xmlLoader::strToPropertyType(name), PreparedText(attr.value())});
  }
  using Kind = PreparedBody::Element::Kind;
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    PreparedBody::Element e{Kind::entity, child, child.name(), {}, {}, {}};
    const std::string_view t = e.tag;
    if (t == "children")
      e.kind = prepareNodes(child, e.nodes) ? Kind::children : Kind::loaderChildren;
    else if (t == "items")
      e.kind = Kind::items;
    else if (t == "children_nonscissor")
      e.kind = Kind::nonscissor;
    else if (t == "actions") {
      e.kind = Kind::actions;
      for (pugi::xml_node a : child.children()) {
        if (a.type() != pugi::node_element)
          continue;
        PreparedAction action{a.attribute("name").as_string(), a, nullptr};
        if (builtAlike(a.attribute("value").as_string()))
          action.prototype = xmlLoader::load_action(a);
        e.actions.push_back(std::move(action));
      }
    } else if (t == "events") {
      e.kind = Kind::events;
      for (pugi::xml_node list : child.children()) {
        if (list.type() != pugi::node_element)
          continue;
        PreparedList l{PreparedText(list.attribute("name").as_string()), {}};
        for (pugi::xml_node item : list.children()) {
          if (item.type() != pugi::node_element)
            continue;
          PreparedEvent event{item, item.name(), {}, {}};
          for (pugi::xml_attribute a : item.attributes())
            event.params.emplace_back(a.name(), PreparedText(a.value()));
          for (pugi::xml_node c : item.children())
            if (c.type() == pugi::node_element)
              event.entities.emplace_back(c.name(), c);
          l.events.push_back(std::move(event));
        }
        e.lists.push_back(std::move(l));
      }
    }
    body.elements.push_back(std::move(e));
  }
  return body;
}

PreparedDescription prepare(const pugi::xml_node& root, unsigned long long battle)
{
  PreparedDescription p;
  p.battle = battle;
  if (!macros::parse(root.attribute("template").as_string()).empty())
    return p;
  p.usable = true;
  p.root = prepareBody(root);
  return p;
}

/// The bullet's own event lists: an extended node other than the bullet takes its lists from the loader.
using EventLists = std::map<std::string, EventsList>;

/// `ext` is the node as an extended node (or null).
void applyBody(eng::Node* node, NodeExt* ext, const PreparedBody& body, EventLists* lists,
               std::string& storage);

void applyNodes(eng::Node* parent, const std::vector<PreparedNode>& nodes, std::string& storage)
{
  for (const PreparedNode& n : nodes) {
    xmlLoader::NodePtr node;
    const std::string& name = n.name.value(storage);
    if (!name.empty()) {
      // A scroll menu keeps its clipped children in a container of its own.
      if (auto* menu = castRememberingFailures<ScrollMenu>(parent))
        node = menu->getChildByName(name);
      if (!node)
        node = parent->getChildByName(name);
    }
    if (!node) {
      const std::string type = n.type.value(storage);
      node = eng::dynamic_pointer_cast<eng::Node>(Factory::shared().build(type));
      if (!node && !type.empty())
        report_once_in_reading(xmlLoader::elementPath(n.body.element) + ": type=[" + type +
                               "]: expected a node type the factory knows");
    }
    if (!node)
      continue;
    applyBody(node.get(), toNodeExt(node.get()), n.body, nullptr, storage);
    if (!node->getParent())
      parent->addChild(node, node->getLocalZOrder());
  }
}

void applyBody(eng::Node* node, NodeExt* ext, const PreparedBody& body, EventLists* lists,
               std::string& storage)
{
  const xmlLoader::DirectoryGuard guard(ext);
  const eng::ReadingScope reading(
      eng::ReadingScope::LazyElement{elementPathOf, body.element.internal_object()});
  for (const PreparedAttribute& a : body.attributes) {
    const eng::ReadingScope attribute = eng::ReadingScope::attributeOfOuter(a.name.c_str());
    const std::string& value = a.text.value(storage);
    if ((ext && ext->setProperty(a.id, value)) || xmlLoader::setProperty(node, a.id, value) ||
        (ext && ext->setProperty(a.name, a.text.raw)))
      continue;
    report_once_in_reading("property with name[" + std::to_string(a.id) + "] not dispathed node by name[" +
                           node->getName() + "] (attribute \"" + a.name + "\" of " +
                           xmlLoader::elementPath(body.element) +
                           ": the node it is applied to does not take it)");
  }
  using Kind = PreparedBody::Element::Kind;
  for (const PreparedBody::Element& e : body.elements) {
    if ((e.kind == Kind::actions || e.kind == Kind::events) && !ext) {
      report_once_in_reading("xml node will not reading. path=[" + xmlLoader::elementPath(e.element) +
                             "]: expected an extended node for [" + e.tag + "]");
      continue;
    }
    switch (e.kind) {
    case Kind::children: applyNodes(node, e.nodes, storage); break;
    case Kind::loaderChildren: xmlLoader::load_children(node, e.element); break;
    case Kind::items: xmlLoader::load_scrollmenu_items(node, e.element); break;
    case Kind::nonscissor: xmlLoader::load_nonscissor_children(node, e.element); break;
    case Kind::actions:
      for (const PreparedAction& a : e.actions) {
        auto action = a.prototype ? a.prototype->clone() : xmlLoader::load_action(a.element);
        if (!action)
          log_once("%s: name=[%s]: expected an action text in \"value\"",
                   xmlLoader::elementPath(a.element).c_str(), a.name.c_str());
        // A null action takes the name's earlier action away, as in the loader.
        ext->setAction(a.name, action);
      }
      break;
    case Kind::events:
      if (!lists) {
        ext->loadEvents(e.element);
        break;
      }
      for (const PreparedList& l : e.lists) {
        EventsList& events = (*lists)[l.name.value(storage)];
        for (const PreparedEvent& item : l.events) {
          EventPtr event = EventBase::create(item.type);
          if (!event) {
            log_once("%s: unknown event [%s]", xmlLoader::elementPath(item.element).c_str(),
                     item.type.c_str());
            continue;
          }
          for (const auto& [name, text] : item.params)
            event->setParam(name, text.value(storage));
          for (const auto& [name, element] : item.entities)
            event->loadXmlEntity(name, element);
          events.push_back(event);
        }
      }
      break;
    case Kind::entity:
      if (!ext || !ext->loadXmlEntity(e.tag, e.element))
        report_once_in_reading("xml node will not reading. path=[" + xmlLoader::elementPath(e.element) + "]");
      break;
    }
  }
}

} // namespace

void Bullet::loadDescription(const pugi::xml_node& root, std::uint64_t serial)
{
  const unsigned long long battle = descriptions::battle();
  auto& all = preparedDescriptions();
  const auto it = serial != 0 && battle != 0 ? all.find(serial) : all.end();
  if (it == all.end() || it->second.battle != battle) {
    // Outside a battle, or the first bullet of this parse in this battle: the loader's way, which also
    // reports what is wrong with the description.
    Unit::loadDescription(root, serial);
    if (serial == 0 || battle == 0)
      return;
    for (auto old = all.begin(); old != all.end();)
      old = old->second.battle != battle ? all.erase(old) : std::next(old);
    all[serial] = prepare(root, battle);
    return;
  }
  const PreparedDescription& p = it->second;
  if (!p.usable) {
    Unit::loadDescription(root, serial);
    return;
  }
  // NodeExt::load books the node as a directory around the element's application, which books it again.
  const xmlLoader::DirectoryGuard loading(this);
  std::string storage;
  // The bullet is its own extended node: no cross cast to find it.
  applyBody(this, this, p.root, &(this->NodeExt::_events), storage);
}

Bullet::Bullet()
{
  _parabolicDuration = 0.5f + randomSpread(0.2f);
}

Bullet::~Bullet() = default;

BulletPtr Bullet::create(const std::string& file, Unit* shooter, Unit* target, int rotation,
                         const eng::Vec2& start, const mlEffect& effect)
{
  BulletPtr b = eng::make<Bullet>();
  if (!b->init("", file))
    return nullptr;
  b->aim(shooter, target, rotation, start, effect);
  return b;
}

bool Bullet::setProperty(const std::string& name, const std::string& value)
{
  // Compared as a view: a string compared with a literal compares bytes before lengths.
  const std::string_view n = name;
  if (n == "trajectory") {
    if (value == "line")
      _trajectory = Trajectory::line;
    else if (value == "parabolic")
      _trajectory = Trajectory::parabolic;
  } else if (n == "parabolicheight")
    _parabolicHeight = strToFloat(value);
  else if (n == "parabolic_duration")
    _parabolicDuration = strToFloat(value) + randomSpread(0.2f);
  else if (n == "steering")
    _steering = strToBool(value);
  else if (n == "stuck")
    _stuck = strToBool(value);
  else if (n == "bodypart")
    _bodypart = value;
  else
    return Unit::setProperty(name, value);
  return true;
}

eng::Vec2 Bullet::bodypartOffset(Unit* target) const
{
  if (!target || _bodypart.empty())
    return {};
  const std::string text = target->getParamCollection().get(_bodypart, std::string());
  return text.empty() ? eng::Vec2{} : strToPoint(text);
}

void Bullet::aim(Unit* shooter, Unit* target, int rotation, const eng::Vec2& start, const mlEffect& effect)
{
  _shooter = shooter;
  _bulletTarget = target;
  _shotEffect = effect;
  if (shooter) {
    _damageBySector = shooter->getDamageBySector();
    _allowTargets = shooter->getAllowTargets();
  }
  _aimOffset = bodypartOffset(target);
  if (target) {
    const std::string spread = target->getParamCollection().get("random_bullet", std::string());
    if (!spread.empty()) {
      const eng::Vec2 wh = strToPoint(spread);
      _aimOffset += eng::Vec2{randomSpread(wh.x / 2), randomSpread(wh.y / 2)};
    }
  }
  // A duration at or below zero would never land (t never reaches 1).
  if (!(_parabolicDuration >= kMinParabolicDuration)) {
    log_once("%s: parabolic_duration: expected more than 0.2 seconds; using %.2f", _file.c_str(),
             kMinParabolicDuration);
    _parabolicDuration = kMinParabolicDuration;
  }
  _startPosition = start;
  computeTargetPoint();
  if (_trajectory == Trajectory::parabolic && _parabolicHeight == 0)
    _parabolicHeight = 200;
  _elapsed = 0;
  placeAt(start);
  setRotation(static_cast<float>(rotation));
}

void Bullet::computeTargetPoint()
{
  if (_bulletTarget)
    _targetPoint = _bulletTarget->getPosition() + _aimOffset;
}

void Bullet::readyfireStep(float dt)
{
  readyfire_update(dt);
  if (_steering || (_targetPoint.x == 0 && _targetPoint.y == 0))
    computeTargetPoint();
  const eng::Vec2 here = getPosition();
  eng::Vec2 next = here;
  eng::Vec2 motion;
  bool arrived = false;
  if (_trajectory == Trajectory::line) {
    const eng::Vec2 toTarget = _targetPoint - here;
    const float remaining = toTarget.length();
    const float speed = _mover.getVelocity();
    if (!(speed > 0)) {
      log_once("%s: velocity: a line bullet needs a speed above 0; it lands at once", _file.c_str());
      next = _targetPoint;
    } else {
      next = here + toTarget.getNormalized() * std::min(dt * speed, remaining);
    }
    const float k = TargetingMetrics::current().isometric;
    if (ellipticDistance(next, _targetPoint, k) <= _radius || next == _targetPoint)
      arrived = true;
    motion = _targetPoint - next;
    if (arrived)
      next = _targetPoint; // a line bullet lands on its target point
  } else {
    _elapsed += dt;
    float t = _elapsed / _parabolicDuration;
    float h = 0;
    if (t <= 1)
      h = 1 - (2 * t - 1) * (2 * t - 1);
    else
      t = 1;
    next = _startPosition + (_targetPoint - _startPosition) * t;
    next.y += h * _parabolicHeight;
    motion = next - here;
    arrived = t >= 1;
  }
  if (arrived) {
    placeAt(next);
    pushAndProcess(event_die);
    if (isState(state_death))
      return;
  }
  if (!(motion.x == 0 && motion.y == 0))
    setRotation(-eng::radiansToDegrees(std::atan2(motion.y, motion.x)));
  if (!arrived)
    placeAt(next);
}

void Bullet::on_die()
{
  UnitPtr keep(this);
  push_event(event_notarget);
  runEvent("on_die");
  stopMoveSound();
  GameBoard* b = board();
  Unit* target = _bulletTarget.get();
  // The target must still be in the battle: a creep that already escaped or died cannot be hit.
  const bool targetAlive = target && target->getCurrentHealth() > 0 && (!b || b->hasUnit(target));
  if (_shooter && targetAlive) {
    const float d = getPosition().distance(target->getPosition() + bodypartOffset(target));
    _effect = _shotEffect;
    _effect.setUnit(this);
    if (d < _radius || _damageBySector) {
      _hit = true;
      _type = _shooter->getType();
      applyDamageToTarget(target);
      if (_stuck) {
        eng::Node* holder = target->getChildByName("bullet_node");
        if (!holder)
          holder = target;
        const eng::Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
        eng::IntrusivePtr<eng::Node> self(this);
        removeFromParentAndCleanup(false);
        holder->addChild(self, -10);
        setPosition(holder->convertToNodeSpace(world));
      }
    }
  }
  _shooter = nullptr;
  _bulletTarget = nullptr;
}

void Bullet::on_die_finish()
{
  UnitPtr keep(this);
  runEvent("on_die_finish");
  // A bullet never dies as a unit: it leaves the board when its death ends, paying nothing.
  GameBoard* b = board();
  if (!b || !b->hasUnit(this))
    return;
  eng::Node* holder = _hit && _stuck ? getParent() : nullptr;
  const eng::Vec2 pos = getPosition();
  const int z = getLocalZOrder();
  b->remove(this);
  if (holder && getParent() != holder) {
    holder->addChild(eng::IntrusivePtr<eng::Node>(this), z);
    setPosition(pos);
  }
}

void Bullet::clear()
{
  _shooter = nullptr;
  _bulletTarget = nullptr;
  Unit::clear();
}
