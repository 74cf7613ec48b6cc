// @file xmlLoader: builds and configures nodes from XML descriptions.
//
// [SECTION] index
//   files and element paths
//   property table
//   directory stack and callbacks
//   the generic property switch
//   applying descriptions, children, scroll-menu items
//   parameter collections, events
#include "framework/xmlLoader.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "foundation/Convert.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "foundation/NodeHelpers.h"
#include "foundation/ParamCollection.h"
#include "foundation/Strech.h"
#include "framework/Factory.h"
#include "framework/FailedCasts.h"
#include "framework/LabelFit.h"
#include "framework/LayerBlur.h"
#include "framework/NodeExt.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"

#include "engine/core/Problems.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xmlLoader {

// ================================================================================================
// [SECTION] files and element paths
// ================================================================================================

ChildNodeAttributes childNodeAttributes(const pugi::xml_node& element)
{
  // One walk over the attributes takes the place of four searches by name. Of two attributes with
  // the same name the first wins, as in pugixml's own lookup; one that is absent stays a null
  // attribute, which reads as an empty string.
  ChildNodeAttributes found;
  for (pugi::xml_attribute a : element.attributes()) {
    const std::string_view n = a.name();
    if (n == "template" && !found.templ)
      found.templ = a;
    else if (n == "path" && !found.path)
      found.path = a;
    else if (n == "name" && !found.name)
      found.name = a;
    else if (n == "type" && !found.type)
      found.type = a;
  }
  return found;
}

// False means there is nothing to read. The reason has then been reported, except for an empty
// path, which is refused silently.
bool openDocument(const std::string& path, pugi::xml_document& doc)
{
  if (path.empty())
    return false;
  // This flag, not the text, decides whether the file is there, so an empty file goes on to the
  // parser's own checks.
  bool found = false;
  const std::string text = eng::FileUtils::getInstance().getStringFromFile(path, &found);
  if (!found) {
    report_once(path, "", "file not found");
    return false;
  }
  // load_buffer parses a copy of the text, so the document stays valid after the string is gone.
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
  if (!result) {
    report_once(path, "",
                "offset " + std::to_string(result.offset) + ": expected XML (" + result.description() + ")");
    return false;
  }
  if (!doc.first_child()) {
    report_once(path, "", "expected a root element");
    return false;
  }
  // Applying a description walks it recursively: a file nested beyond any description's need (a
  // crafted or runaway one) would exhaust the stack.
  if (const std::size_t depth = nestingDepth(doc); depth > kMaxNesting) {
    report_once(path, "",
                "elements nested " + std::to_string(depth) + " deep: expected at most " +
                    std::to_string(kMaxNesting) + "; the file is not read");
    // The document belongs to the caller; emptying it leaves no deep tree behind to be walked.
    doc.reset();
    return false;
  }
  return true;
}

// Depth of the deepest element below root, whose direct children count as 1. For a document
// holding an element a, with b inside it and c inside b, the result is 3.
std::size_t nestingDepth(const pugi::xml_node& root)
{
  // Without recursion: the point is to measure files too deep to walk recursively.
  std::size_t depth = 0, deepest = 0;
  pugi::xml_node n = root.first_child();
  while (n) {
    // Text nodes are walked too but do not count: an element holding only text is as deep as an
    // empty one.
    if (n.type() == pugi::node_element)
      deepest = std::max(deepest, depth + 1);
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // Climbs until a node with a next sibling is found. The test against root keeps the walk
    // inside it even when root has siblings. The last step up, onto root, wraps the unsigned
    // depth, but the loop ends there and depth is not read again.
    while (n && !n.next_sibling() && n != root) {
      n = n.parent();
      --depth;
    }
    if (!n || n == root)
      break;
    n = n.next_sibling();
  }
  return deepest;
}

std::string elementPath(const pugi::xml_node& element)
{
  // Every element the loader applies names itself this way: the names are the document's own, so only
  // the joined path is allocated.
  std::vector<const char*> names;
  std::size_t length = 0;
  // Goes from the element upwards and stops at the document node, which is not an element. A null
  // element gives an empty path.
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
    names.push_back(n.name());
    // One more for the slash. For menu/children/node this adds up to 19 while the path has 18
    // characters, so the string is allocated once.
    length += std::char_traits<char>::length(names.back()) + 1;
  }
  std::string out;
  out.reserve(length);
  // The names were collected from the inside out, so they are joined in reverse to start with the
  // root.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty())
      out += '/';
    out += *it;
  }
  return out;
}

// ================================================================================================
// [SECTION] property table
// ================================================================================================

namespace {

std::unordered_map<std::string, int>& propertyTable()
{
  // Created at the first call and never deleted, so it can be used from other static objects'
  // set-up and tear-down. The names are matched exactly, case included: "imageN" is known,
  // "imagen" is not.
  static auto* table = new std::unordered_map<std::string, int>{
      {"type", kType},
      {"pos", kPos},
      {"x", kX},
      {"y", kY},
      {"scale", kScale},
      {"rotation", kRotation},
      {"strech", kStrech},
      {"fit", kFit},
      {"size", kSize},
      {"visible", kVisible},
      {"z", kLocalZ},
      {"globalzorder", kGlobalZ},
      {"center", kCenter},
      {"tag", kTag},
      {"cascadecolor", kCascadeColor},
      {"cascadeopacity", kCascadeOpacity},
      {"name", kName},
      {"image", kImage},
      {"blending", kBlending},
      {"opacity", kOpacity},
      {"color", kColor},
      {"animation", kAnimation},
      {"imageN", kImageNormal},
      {"imageS", kImageSelected},
      {"imageD", kImageDisabled},
      {"text", kText},
      {"font", kFont},
      {"fontttf", kFontTTF},
      {"fontsize", kFontSize},
      {"textwidth", kTextWidth},
      {"textalign", kTextAlign},
      {"enableshadow", kEnableShadow},
      {"disableshadow", kDisableShadow},
      {"enableoutline", kEnableOutline},
      {"disableoutline", kDisableOutline},
      {"enableglow", kEnableGlow},
      {"disableglow", kDisableGlow},
      {"callback", kMenuCallBack},
      {"enabled", kEnabled},
      {"scale_effect", kScaleEffect},
      {"sound", kSound},
      {"path", kPath},
      {"template", kTemplate},
      {"cols", kCols},
      {"alignstartpos", kAlignStartPos},
      {"gridsize", kGridSize},
      {"scissorrect", kScissorRect},
      {"scissorenabled", kScissorEnabled},
      {"scrollenabled", kScrollEnabled},
      {"allowscrollbyx", kAllowScrollByX},
      {"allowscrollbyy", kAllowScrollByY},
      {"progresstype", kProgressType},
      {"percent", kPercent},
      {"midpoint", kMidPoint},
      {"barchangerate", kBarChangeRate},
      {"useblur", kUseBlur},
  };
  return *table;
}

} // namespace

// A name outside the table gives kUnknown. applyProperty still offers such an attribute to an
// extended node by its name.
int strToPropertyType(const std::string& name)
{
  const auto& table = propertyTable();
  const auto it = table.find(name);
  return it == table.end() ? kUnknown : it->second;
}

// True only for a name that was new. Booking a name again with its own id returns false without a
// message. Only names are checked, so two names may share an id.
bool bookProperty(const std::string& name, int id)
{
  auto& table = propertyTable();
  const auto it = table.find(name);
  if (it != table.end()) {
    // Rebinding a known name would change its meaning in every description ("pos" must stay 21).
    if (it->second != id)
      log_once("bookProperty: [%s] already has id %d; %d is not booked", name.c_str(), it->second, id);
    return false;
  }
  table.emplace(name, id);
  return true;
}

// ================================================================================================
// [SECTION] directory stack and callbacks
// ================================================================================================

namespace {

// The stack holds plain pointers and owns nothing: a node has to be unbooked before it is
// destroyed. DirectoryGuard ties this to a scope.
std::vector<NodeExt*>& directories()
{
  static auto* stack = new std::vector<NodeExt*>();
  return *stack;
}

// Asks the booked nodes from the latest to the first, so the node being read comes before those
// around it. When nobody knows the name the result is an empty callback.
MenuCallback resolveCallback(const std::string& name)
{
  const auto& stack = directories();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto callback = (*it)->get_callback_by_description(name))
      return callback;
  return nullptr;
}

} // namespace

// Null is accepted and not booked, so callers can pass the result of toNodeExt unchecked.
void bookDirectory(NodeExt* node)
{
  if (node)
    directories().push_back(node);
}

void unbookDirectory(NodeExt* node)
{
  auto& stack = directories();
  // Searches from the end, so a node booked twice loses its latest booking. A node that is not
  // booked, or null, changes nothing.
  const auto it = std::find(stack.rbegin(), stack.rend(), node);
  // base() of a reverse iterator points one past its element, hence the step: in [A, B, A]
  // unbooking A erases index 2 and leaves [A, B].
  if (it != stack.rend())
    stack.erase(std::next(it).base());
}

DirectoryGuard::DirectoryGuard(NodeExt* node) : _node(node)
{
  bookDirectory(_node);
}

DirectoryGuard::~DirectoryGuard()
{
  unbookDirectory(_node);
}

// ================================================================================================
// [SECTION] the generic property switch
// ================================================================================================

namespace {

std::uint8_t toByte(int v)
{
  // Without the clamp the cast would wrap: 300 would become 44 instead of 255.
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void setSpriteImage(eng::Sprite* sprite, const std::string& name)
{
  // A sprite frame known to ImageManager comes first; any other name is taken as a texture.
  if (auto* frame = ImageManager::shared().spriteFrame(name))
    sprite->setSpriteFrame(eng::IntrusivePtr<eng::SpriteFrame>(frame));
  else
    sprite->setTexture(name);
}

// False means that the label does not know the property, and setProperty goes on to the other
// types. Text has its own setters for fonts, size and width beside the engine's, so those cases
// ask for a Text first.
bool setLabelProperty(eng::Label* label, int property, const std::string& value)
{
  switch (property) {
  case kText:
    if (auto* text = dynamic_cast<Text*>(label)) {
      // The label translates once: it gets the untranslated text and keeps it as its source.
      text->setSourceString(value);
      text->setString(value);
      return true;
    }
    label->setString(value);
    return true;
  case kFont:
    if (auto* text = dynamic_cast<Text*>(label)) {
      // The kind of font is read from the name: "a.fnt" is a bitmap font, "a.ttf" a TTF file, and
      // a name with neither, such as "Arial", a system font.
      if (value.find(".fnt") != std::string::npos)
        text->setBMFontFilePath(value, eng::Vec2());
      else if (value.find(".ttf") != std::string::npos)
        text->setTTFFontName(value);
      else
        text->setSystemFontName(value);
      return true;
    }
    if (value.find(".fnt") != std::string::npos)
      label->setBMFontFilePath(value);
    else if (value.find(".ttf") != std::string::npos)
      label->setTTFFont(value, label->getFontSize());
    else
      label->setSystemFontName(value);
    return true;
  case kFontTTF:
    if (auto* text = dynamic_cast<Text*>(label)) {
      text->setTTFFontName(value);
      return true;
    }
    label->setTTFFont(value, label->getFontSize());
    return true;
  case kFontSize:
    if (auto* text = dynamic_cast<Text*>(label)) {
      // A negative number becomes 0; cast to unsigned it would turn into a huge size.
      text->setFontSize(static_cast<unsigned>(std::max(0, strToInt(value))));
      return true;
    }
    label->setFontSize(static_cast<float>(strToInt(value)));
    return true;
  case kTextWidth:
    if (auto* text = dynamic_cast<Text*>(label)) {
      text->setWidth(strToFloat(value));
      return true;
    }
    label->setWidth(strToFloat(value));
    return true;
  case kTextAlign:
    // Any value other than "center" and "right" means left.
    label->setHorizontalAlignment(value == "center"  ? eng::TextAlign::Center
                                  : value == "right" ? eng::TextAlign::Right
                                                     : eng::TextAlign::Left);
    return true;
  case kEnableShadow: {
    // Parts the value leaves out take the defaults written here, so a shadow given only a colour
    // gets the offset 2x-2 and no blur radius.
    const ParamCollection pc(value);
    label->enableShadow(strToColor4B(pc.get("color", "000000FF")), strToSize(pc.get("offset", "2x-2")),
                        strToInt(pc.get("blurradius", "0")));
    return true;
  }
  case kDisableShadow: label->disableEffect(eng::Label::Effect::Shadow); return true;
  case kEnableOutline: {
    const ParamCollection pc(value);
    label->enableOutline(strToColor4B(pc.get("color", "000000FF")), strToInt(pc.get("width", "1")));
    return true;
  }
  case kDisableOutline: label->disableEffect(eng::Label::Effect::Outline); return true;
  case kEnableGlow: label->enableGlow(strToColor4B(value)); return true;
  case kDisableGlow: label->disableEffect(eng::Label::Effect::Glow); return true;
  default: return false;
  }
}

bool setMenuItemProperty(eng::MenuItem* item, int property, const std::string& value)
{
  switch (property) {
  case kMenuCallBack: {
    // The name is kept on the item, but the callback is looked up right now, among the nodes
    // booked at this moment. If none of them knows the name, the item gets an empty callback in
    // place of the one it had.
    item->setCallbackName(value);
    MenuCallback callback = resolveCallback(value);
    // Calls mlMenuItem's own setCallback, which puts on_click between the engine and the callback,
    // so that sound, delay and event are kept.
    if (auto* ml = dynamic_cast<mlMenuItem*>(item)) {
      ml->setCallback(callback);
      return true;
    }
    item->setCallback(callback);
    return true;
  }
  case kEnabled: item->setEnabled(strToBool(value)); return true;
  default: break;
  }
  if (auto* ml = dynamic_cast<mlMenuItem*>(item)) {
    switch (property) {
    case kImageNormal: ml->setImageNormal(value); return true;
    case kImageSelected: ml->setImageSelected(value); return true;
    case kImageDisabled: ml->setImageDisabled(value); return true;
    // The caption is a Text, which translates once (see setLabelProperty).
    case kText: ml->setText(value); return true;
    // Unlike on a label, the ending of the name is not looked at: "font" is the bitmap font of the
    // caption and "fontttf" the TTF file.
    case kFont: ml->setFont(value); return true;
    case kFontTTF: ml->setTtfFontName(value); return true;
    case kFontSize: ml->setSystemFontSize(strToInt(value)); return true;
    case kScaleEffect: ml->setUseScaleEffect(strToBool(value)); return true;
    case kSound: ml->setSound(value); return true;
    default: break;
    }
  }
  return false;
}

// Takes any node and answers false for one that is not a ScrollMenu, which lets setProperty try it
// last without a check of its own.
bool setScrollMenuProperty(eng::Node* node, int property, const std::string& value)
{
  auto* menu = dynamic_cast<ScrollMenu*>(node);
  if (!menu)
    return false;
  switch (property) {
  case kCols: menu->setAlignedColums(strToInt(value)); return true;
  case kAlignStartPos: menu->setAlignedStartPosition(strToPoint(value)); return true;
  case kGridSize: menu->setGrisSize(strToSize(value)); return true;
  case kScissorRect: menu->setScissorRect(strToRect(value)); return true;
  case kScissorEnabled: menu->setScissorEnabled(strToBool(value)); return true;
  case kScrollEnabled: menu->setScrollEnabled(strToBool(value)); return true;
  case kAllowScrollByX: menu->setAllowScrollByX(strToBool(value)); return true;
  case kAllowScrollByY: menu->setAllowScrollByY(strToBool(value)); return true;
  default: return false;
  }
}

bool setProgressProperty(eng::ProgressTimer* bar, int property, const std::string& value)
{
  switch (property) {
  case kImage:
    // When no sprite comes of the name the bar keeps the one it has; the property still counts as
    // taken.
    if (auto sprite = ImageManager::shared().sprite(value))
      bar->setSprite(sprite);
    return true;
  case kProgressType:
    bar->setType(value == "radial" ? eng::ProgressTimer::Type::Radial : eng::ProgressTimer::Type::Bar);
    return true;
  case kPercent: bar->setPercentage(strToFloat(value)); return true;
  case kMidPoint: bar->setMidpoint(strToPoint(value)); return true;
  case kBarChangeRate: bar->setBarChangeRate(strToPoint(value)); return true;
  default: return false;
  }
}

} // namespace

bool setProperty(eng::Node* node, int property, const std::string& value)
{
  // Every attribute of a unit's own ("radius", "health"...) comes here unknown before its unit takes it
  // by name: the type probes below cost more than the rest of the switch, and none takes such an id.
  if (!node || property < kType || property >= kUserProperties)
    return false;
  switch (property) {
  // These serve finding or building the node and change nothing on it. Answering true keeps them
  // from being reported as not taken.
  case kType:
  case kPath:
  case kTemplate: return true;
  case kPos: node->setPosition(strToPoint(value)); return true;
  case kX: node->setPositionX(strToFloat(value)); return true;
  case kY: node->setPositionY(strToFloat(value)); return true;
  case kScale: {
    const eng::Vec2 s = strToPoint(value);
    // Goes through Text's own setScale, which marks the scale as explicit and stops the label from
    // re-fitting itself.
    if (auto* text = dynamic_cast<Text*>(node)) {
      text->setScale(s.x, s.y);
      return true;
    }
    node->setScale(s.x, s.y);
    return true;
  }
  case kRotation: node->setRotation(strToFloat(value)); return true;
  // Like "fit", this acts at once on the node as it is now, so its place among the attributes
  // matters.
  case kStrech: strechNode(node, strToStrech(value)); return true;
  case kFit: {
    // The scale written so far is the design's; the text only ever shrinks below it.
    const eng::Size frame = strToFitFrame(value);
    // One side above 0 is enough. The bad value has been reported here, so the property counts as
    // taken.
    if (frame.width <= 0 && frame.height <= 0) {
      log_once("fit: expected \"WxH\" or a width above 0, got '%s'", value.c_str());
      return true;
    }
    // The limit is the larger scale without its sign, because a mirrored node has a negative one:
    // -0.8 and 0.5 give 0.8. A "scale" attribute therefore has to stand before "fit".
    fitToFrame(node, frame, std::max(std::fabs(node->getScaleX()), std::fabs(node->getScaleY())));
    return true;
  }
  case kSize: node->setContentSize(strToSize(value)); return true;
  case kVisible: node->setVisible(strToBool(value)); return true;
  case kLocalZ: node->setLocalZOrder(strToInt(value)); return true;
  case kGlobalZ: node->setGlobalZOrder(static_cast<float>(strToInt(value))); return true;
  case kCenter: node->setAnchorPoint(strToPoint(value)); return true;
  case kTag: node->setTag(strToInt(value)); return true;
  case kCascadeColor: node->setCascadeColorEnabled(strToBool(value)); return true;
  case kCascadeOpacity: node->setCascadeOpacityEnabled(strToBool(value)); return true;
  case kName: node->setName(value); return true;
  case kOpacity: node->setOpacity(toByte(strToInt(value))); return true;
  case kColor: node->setColor(strToColor3B(value)); return true;
  case kAnimation:
    if (auto action = load_action(value))
      node->runAction(action);
    else
      report_once_in_reading("animation [" + value + "] on node [" + node->getName() +
                             "]: expected an action text");
    return true;
  case kUseBlur:
    if (auto* blur = dynamic_cast<LayerBlur*>(node)) {
      blur->setIsUseBlur(strToBool(value));
      return true;
    }
    // Leaves at once, since none of the types probed below takes this id.
    return false;
  default: break;
  }
  // A type that does not take the property lets it fall through to the next probe, so a node may
  // match several of them.
  if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
    if (property == kImage) {
      setSpriteImage(sprite, value);
      return true;
    }
    if (property == kBlending) {
      sprite->setBlendFunc(strToBlendFunc(value));
      return true;
    }
  }
  if (auto* bar = dynamic_cast<eng::ProgressTimer*>(node))
    if (setProgressProperty(bar, property, value))
      return true;
  if (auto* label = dynamic_cast<eng::Label*>(node))
    if (setLabelProperty(label, property, value))
      return true;
  if (auto* item = dynamic_cast<eng::MenuItem*>(node))
    if (setMenuItemProperty(item, property, value))
      return true;
  if (setScrollMenuProperty(node, property, value))
    return true;
  return false;
}

namespace {
/// False when nobody takes the attribute.
/// `ext` is the node as an extended node (or null): the cross cast is found once per element, not per
/// attribute.
bool applyProperty(eng::Node* node, NodeExt* ext, int id, const std::string& name,
                   const std::string& rawValue)
{
  std::string expanded;
  // The result may refer to either rawValue or expanded, so both have to live as long as value is
  // used.
  const std::string& value = macros::parse(rawValue, expanded);
  // The extended node is asked first, so it can give a known property a meaning of its own before
  // the generic switch sees it.
  if (ext && ext->setProperty(id, value))
    return true;
  if (setProperty(node, id, value))
    return true;
  // The last resort, by name and with the raw text: macros in it are not expanded yet.
  return ext && ext->setProperty(name, rawValue);
}
} // namespace

// Sets a single attribute from outside a description. "template" is passed over, because it stands
// for a whole file and not for a property.
void setProperty(eng::Node* node, const std::string& name, const std::string& rawValue)
{
  if (!node || name == "template")
    return;
  const int id = strToPropertyType(name);
  // Only when nobody took it: custom attributes of extended nodes are not faults.
  if (!applyProperty(node, toNodeExt(node), id, name, rawValue))
    log_once("property with name[%d] not dispathed node by name[%s]", id, node->getName().c_str());
}

// ================================================================================================
// [SECTION] applying descriptions, children, scroll-menu items
// ================================================================================================

namespace {

// Templates being applied right now: a template that names itself would recurse without end.
std::vector<std::string>& templateStack()
{
  static auto* stack = new std::vector<std::string>();
  return *stack;
}

// Keeps a path on the stack while its file is built or applied. Longer circles are caught too:
// when a uses b and b uses a, the second a is still found on the stack and ok() is false.
class TemplateGuard {
public:
  explicit TemplateGuard(const std::string& path) : _path(path)
  {
    auto& stack = templateStack();
    _ok = std::find(stack.begin(), stack.end(), path) == stack.end();
    if (_ok)
      stack.push_back(path);
    else
      report_once_in_reading("template [" + path + "] includes itself; the repeat is skipped");
  }
  ~TemplateGuard()
  {
    // Takes off its own path only because guards are local variables and end in the reverse order
    // of their start. A refused guard pushed nothing and must not pop.
    if (_ok)
      templateStack().pop_back();
  }
  bool ok() const { return _ok; }

private:
  std::string _path;
  bool _ok = false;
};

void applyElement(eng::Node* node, const pugi::xml_node& element, bool applyTemplate);

std::string elementPathOf(const void* element)
{
  // LazyElement hands the element over as a plain pointer. pugixml wants it non-const, but the
  // path is only read. The document has to be alive when the path is asked for.
  return elementPath(pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(element))));
}

// Applies the element's own part: first the attributes in the order of the document, then the
// child elements. Children thus meet a node that is already configured, such as a scroll menu that
// knows its columns.
void applyElementBody(eng::Node* node, const pugi::xml_node& element)
{
  NodeExt* ext = toNodeExt(node);
  // While the element is read the node is booked, so callback names in it and its children are
  // looked up on this node first and then on the outer ones.
  DirectoryGuard guard(ext);
  // Numbers and names read below are reported against this element of the file being read; its path is
  // spelled only for a report (every shot builds a bullet through here).
  const eng::ReadingScope reading(eng::ReadingScope::LazyElement{elementPathOf, element.internal_object()});
  for (pugi::xml_attribute attr : element.attributes()) {
    const std::string name = attr.name();
    // The template has been dealt with by the caller, before the element's own attributes.
    if (std::string_view(name) == "template")
      continue;
    const int id = strToPropertyType(name);
    const eng::ReadingScope attribute = eng::ReadingScope::attributeOfOuter(attr.name());
    if (!applyProperty(node, ext, id, name, attr.value()))
      report_once_in_reading("property with name[" + std::to_string(id) + "] not dispathed node by name[" +
                             node->getName() + "] (attribute \"" + name + "\" of " + elementPath(element) +
                             ": the node it is applied to does not take it)");
  }
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    const std::string tag = child.name();
    // Compared as a view: a string compared with a literal compares bytes before lengths.
    const std::string_view t = tag;
    if (t == "children") {
      load_children(node, child);
    } else if (t == "items") {
      load_scrollmenu_items(node, child);
    } else if (t == "children_nonscissor") {
      load_nonscissor_children(node, child);
    } else if (t == "actions" || t == "events") {
      // Scripts need an extended node. On a plain one the element is reported and skipped, and the
      // reading goes on.
      if (!ext) {
        report_once_in_reading("xml node will not reading. path=[" + elementPath(child) +
                               "]: expected an extended node for [" + tag + "]");
        continue;
      }
      if (t == "actions")
        ext->loadActions(child);
      else
        ext->loadEvents(child);
    } else if (!ext || !ext->loadXmlEntity(tag, child)) {
      report_once_in_reading("xml node will not reading. path=[" + elementPath(child) + "]");
    }
  }
}

// `templ` is the element's expanded "template" attribute (empty: none, or not to be applied).
void applyElementWithTemplate(eng::Node* node, const pugi::xml_node& element, const std::string& templ)
{
  if (!node || !element)
    return;
  // The template comes first so that the element's own attributes, applied after it, override what
  // it set.
  if (!templ.empty()) {
    // The guard ends with this block: the element's own children may use the same template again
    // without being taken for a repeat.
    TemplateGuard guard(templ);
    if (guard.ok())
      load(node, templ);
  }
  applyElementBody(node, element);
}

void applyElement(eng::Node* node, const pugi::xml_node& element, bool applyTemplate)
{
  if (!node || !element)
    return;
  applyElementWithTemplate(node, element,
                           applyTemplate ? macros::parse(element.attribute("template").as_string()) : "");
}

NodePtr buildFromFactory(const pugi::xml_node& element, const pugi::xml_attribute& typeAttribute)
{
  const std::string type = macros::parse(typeAttribute.as_string());
  auto object = Factory::shared().build(type);
  auto node = eng::dynamic_pointer_cast<eng::Node>(object);
  // An object that is not a node is reported like an unknown type. An empty type gives no report
  // here.
  if (!node && !type.empty())
    report_once_in_reading(elementPath(element) + ": type=[" + type +
                           "]: expected a node type the factory knows");
  return node;
}

NodePtr buildFromFactory(const pugi::xml_node& element)
{
  return buildFromFactory(element, element.attribute("type"));
}

// The node a template file builds, or null when the file is missing or includes itself.
NodePtr buildFromTemplate(const std::string& templ)
{
  // The guard covers the whole building of the file, nested templates included.
  TemplateGuard guard(templ);
  if (!guard.ok())
    return nullptr;
  return load_node(templ, macros::none);
}

// What finding or building a child node reads of its element, with its template expanded.
struct ChildAttributes : ChildNodeAttributes {
  // The base is filled first, so templ has already been found when the member expands it.
  explicit ChildAttributes(const pugi::xml_node& element)
      : ChildNodeAttributes(childNodeAttributes(element)), expandedTemplate(macros::parse(templ.as_string()))
  {
  }
  std::string expandedTemplate;
};

NodePtr getOrBuildNode(eng::Node* parent, const pugi::xml_node& element, const ChildAttributes& attributes)
{
  // A template wins over path and name: it builds a new node even if the parent has a child of
  // that name. If it gives none, the search goes on.
  if (!attributes.expandedTemplate.empty())
    if (NodePtr node = buildFromTemplate(attributes.expandedTemplate))
      return node;
  const std::string path = macros::parse(attributes.path.as_string());
  // A node that is found is returned as it is, so the element configures the existing node instead
  // of making a second one.
  if (!path.empty() && parent)
    if (eng::Node* node = getNodeByPath(parent, path))
      return NodePtr(node);
  const std::string name = macros::parse(attributes.name.as_string());
  if (!name.empty() && parent) {
    // A scroll menu keeps its clipped children in a container of its own.
    if (auto* menu = castRememberingFailures<ScrollMenu>(parent))
      if (eng::Node* node = menu->getChildByName(name))
        return NodePtr(node);
    if (eng::Node* node = parent->getChildByName(name))
      return NodePtr(node);
  }
  // Only when template, path and name have led to nothing does the type decide.
  return buildFromFactory(element, attributes.type);
}

template <class AddFn> void loadChildNodes(eng::Node* parent, const pugi::xml_node& element, AddFn add)
{
  if (!parent)
    return;
  for (pugi::xml_node child : element.children("node")) {
    // Each attribute the lookup needs is found and expanded once (every shot's bullet has a child).
    const ChildAttributes attributes(child);
    NodePtr node = getOrBuildNode(parent, child, attributes);
    // A child that cannot be found or built is left out; its siblings are still read.
    if (!node)
      continue;
    // A node built from its template has that template applied already: apply only the element's own
    // part, so that event lists and unnamed children of the template are not doubled.
    const bool builtFromTemplate = !node->getParent() && !attributes.expandedTemplate.empty();
    applyElementWithTemplate(node.get(), child,
                             builtFromTemplate ? std::string() : attributes.expandedTemplate);
    // Added only after its attributes were applied, because add reads the z-order: a child with
    // z="5" goes in at 5. A node that was found has a parent and is not added again.
    if (!node->getParent())
      add(node);
  }
}

} // namespace

void load(eng::Node* node, const std::string& path)
{
  if (!node)
    return;
  pugi::xml_document doc;
  // A file that cannot be read leaves the node as it was; openDocument has made the report.
  if (!openDocument(path, doc))
    return;
  const eng::ReadingScope reading(path);
  load(node, doc.first_child());
}

void load(eng::Node* node, const pugi::xml_node& element)
{
  // The template of the root element is followed too, so a description file can itself build on
  // another one.
  applyElement(node, element, true);
}

NodePtr load_node(const pugi::xml_node& element)
{
  if (!element)
    return nullptr;
  const std::string templ = macros::parse(element.attribute("template").as_string());
  NodePtr node;
  if (!templ.empty())
    node = buildFromTemplate(templ);
  // The template is already in the node, so only the element's own part is applied on top; a
  // second pass would double its event lists and unnamed children.
  if (node) {
    applyElement(node.get(), element, false);
    return node;
  }
  // A missing template falls back to the element's own type.
  node = buildFromFactory(element);
  if (node)
    applyElement(node.get(), element, false);
  return node;
}

NodePtr load_node(const std::string& path, const macros::Map& temporaryMacros)
{
  // Temporary macros must not wipe out global ones of the same name: restore what was there.
  std::map<std::string, std::string> previous;
  std::vector<std::string> absent;
  // The old text has to be read before set replaces it. With a global "size" of 10 and temporaries
  // "size" 20 and "color", the file sees 20; afterwards "size" is 10 again and "color" is gone.
  for (const auto& [name, text] : temporaryMacros) {
    if (macros::isExist(name))
      previous[name] = macros::get(name);
    else
      absent.push_back(name);
    macros::set(name, text);
  }
  NodePtr node;
  pugi::xml_document doc;
  if (openDocument(path, doc)) {
    const eng::ReadingScope reading(path);
    node = load_node(doc.first_child());
  }
  // Runs whether or not the file could be read, so a missing file leaves the macros as they were
  // too.
  for (const auto& [name, text] : previous)
    macros::set(name, text);
  for (const auto& name : absent)
    macros::erase(name);
  return node;
}

NodePtr getorbuild_node(eng::Node* parent, const pugi::xml_node& element)
{
  // Only finds or builds: applying the element's own attributes and adding a new node to the
  // parent are left to the caller.
  return getOrBuildNode(parent, element, ChildAttributes(element));
}

void load_children(eng::Node* parent, const pugi::xml_node& element)
{
  loadChildNodes(parent, element,
                 [parent](const NodePtr& node) { parent->addChild(node, node->getLocalZOrder()); });
}

void load_scrollmenu_items(eng::Node* node, const pugi::xml_node& element)
{
  auto* menu = dynamic_cast<ScrollMenu*>(node);
  if (!menu)
    return;
  // Every child element describes an item, whatever its tag is called.
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    auto attr = [&child](const char* name) { return macros::parse(child.attribute(name).as_string()); };
    const std::string name = attr("name");
    eng::IntrusivePtr<mlMenuItem> item;
    // Only named items are looked up: unnamed ones would all match the first unnamed item.
    if (!name.empty())
      item = dynamic_cast<mlMenuItem*>(menu->getItemByName(name));
    if (!item)
      item = menu->push(attr("imageN"), attr("imageS"), attr("imageD"), attr("font"), attr("text"), nullptr);
    // Goes over the attributes again, among them "callback", for which push got none. Pictures,
    // font and text that push has already set are stopped by the item's own checks for a change.
    if (item)
      load(item.get(), child);
  }
  // Once, after the last item, since the layout depends on how many there are. The number of
  // columns was read with the menu's attributes, before its child elements.
  menu->align(menu->getAlignedColums());
}

void load_nonscissor_children(eng::Node* node, const pugi::xml_node& element)
{
  auto* menu = dynamic_cast<ScrollMenu*>(node);
  if (!menu)
    return;
  // Finds and builds the children just as load_children does; only the way a new one is added
  // differs.
  loadChildNodes(menu, element,
                 [menu](const NodePtr& child) { menu->addChildNotScissor(child, child->getLocalZOrder()); });
}

// ================================================================================================
// [SECTION] parameter collections, events
// ================================================================================================

void load_paramcollection(ParamCollection& collection, const pugi::xml_node& element)
{
  forEachParamElement(element, [&collection](const std::string& key, const std::string& value) {
    // Macros are expanded in the value only; the key is used as written.
    collection.set(key, macros::parse(value), true);
  });
}

void load_paramcollection(ParamCollection& collection, const std::string& path)
{
  pugi::xml_document doc;
  // If the file cannot be read, the collection keeps what it had.
  if (openDocument(path, doc))
    load_paramcollection(collection, doc.first_child());
}

EventPtr load_event(const pugi::xml_node& element)
{
  if (!element)
    return nullptr;
  // The tag itself names the kind of event. A kind for which create gives nothing yields null,
  // which the caller has to expect.
  EventPtr event = EventBase::create(element.name());
  if (!event)
    return nullptr;
  // Parameters are set before the child elements are read, so an event can rely on them in
  // loadXmlEntity.
  for (pugi::xml_attribute attr : element.attributes())
    event->setParam(attr.name(), macros::parse(attr.value()));
  // The answer of loadXmlEntity is not looked at: a child element the event does not take is
  // passed over here without a report.
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_element)
      event->loadXmlEntity(child.name(), child);
  return event;
}

} // namespace xmlLoader
