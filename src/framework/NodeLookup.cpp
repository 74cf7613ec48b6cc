// @file Lookups on a running scene: draw order, name paths, tappable menu items.
#include "framework/NodeLookup.h"

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "framework/Scissor.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace lookup {

namespace {

/// The children a node draws: a clipping layer's own children and its clipped container's.
std::vector<eng::Node*> drawnChildren(const eng::Node* node)
{
  // Reads getOwnChildren because a clipping layer's getChildren answers with the container's list
  // instead. The container is missing from the layer's own list and has to be added by hand.
  // Coming last, it stays behind own children of equal z once callers sort stably.
  std::vector<eng::Node*> children;
  for (const auto& child : node->getOwnChildren())
    children.push_back(child.get());
  if (const auto* clipped = dynamic_cast<const Scissor<eng::Layer>*>(node))
    children.push_back(clipped->getContainer());
  return children;
}

/// A child by name; a clipping layer's clipped children count as its own, as its class presents them.
eng::Node* namedChild(const eng::Node* node, const std::string& name)
{
  // Own children are searched first, so an unclipped child wins over a clipped one of the same
  // name.
  for (const auto& child : node->getOwnChildren())
    if (child->getName() == name)
      return child.get();
  if (const auto* clipped = dynamic_cast<const Scissor<eng::Layer>*>(node))
    for (const auto& child : clipped->getContainer()->getChildren())
      if (child->getName() == name)
        return child.get();
  return nullptr;
}

/// Walks "a/b/c" from `root`: ".." is the parent, "." and empty pieces stay, a leading "/" starts at the
/// scene.
eng::Node* walk(eng::Node* root, const std::string& path)
{
  eng::Node* node = root;
  std::size_t start = 0;
  // If the root is in no scene, the leading slash is skipped and the walk starts at the root
  // itself.
  if (!path.empty() && path[0] == '/') {
    if (eng::Scene* scene = root->getScene())
      node = scene;
    start = 1;
  }
  // For "a/b" the pieces start at 0 and 2, and start then becomes 4, past the size of 3, which
  // ends the loop. With "a/" the last start equals the size and yields an empty piece, which stays
  // on the node. A step that finds nothing makes node null and ends the walk too.
  while (node && start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string piece = path.substr(start, end - start);
    if (piece == "..") {
      node = node->getParent();
      // The clipped container is an implementation detail: its parent is what the path meant.
      if (const auto* clipped = node ? dynamic_cast<const Scissor<eng::Layer>*>(node->getParent()) : nullptr;
          clipped && clipped->getContainer() == node)
        node = node->getParent();
    } else if (!piece.empty() && piece != ".") {
      node = namedChild(node, piece);
    }
    start = end + 1;
  }
  return node;
}

void collect(eng::Node* node, std::vector<eng::Node*>& out)
{
  // Children with z -1, 0 and 2 come out as -1, the node itself, 0, 2, each with its whole
  // subtree. Both loops share one iterator, so the second resumes where the negative ones ended.
  // The sort must be stable to keep equal z in order of arrival.
  std::vector<eng::Node*> children = drawnChildren(node);
  std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder();
  });
  auto it = children.begin();
  for (; it != children.end() && (*it)->getLocalZOrder() < 0; ++it)
    collect(*it, out);
  out.push_back(node);
  for (; it != children.end(); ++it)
    collect(*it, out);
}

bool onScreen(eng::Vec2 point)
{
  const eng::Size& design = eng::Director::getInstance().getWinSize();
  return point.x >= 0 && point.y >= 0 && point.x <= design.width && point.y <= design.height;
}

void gatherLabels(const eng::Node* node, std::vector<std::string>& out)
{
  // A hidden child cuts off its whole subtree. Texts come in the order of drawnChildren, not
  // sorted by z.
  if (const auto* label = dynamic_cast<const eng::Label*>(node);
      label && label->isVisible() && !label->getString().empty())
    out.push_back(label->getString());
  for (const eng::Node* child : drawnChildren(node))
    if (child->isVisible())
      gatherLabels(child, out);
}

std::vector<std::string> labelsOf(const eng::Node* node)
{
  std::vector<std::string> texts;
  gatherLabels(node, texts);
  return texts;
}

} // namespace

std::string typeName(const eng::Node& node)
{
  const char* mangled = typeid(node).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

std::string nameOrType(const eng::Node& node)
{
  return node.getName().empty() ? typeName(node) : node.getName();
}

std::vector<eng::Node*> children(const eng::Node* node)
{
  return node ? drawnChildren(node) : std::vector<eng::Node*>();
}

bool isShown(const eng::Node* node)
{
  if (!node || !node->isRunning())
    return false;
  for (const eng::Node* n = node; n; n = n->getParent())
    if (!n->isVisible())
      return false;
  return true;
}

std::vector<eng::Node*> inDrawOrder(eng::Node* root)
{
  std::vector<eng::Node*> nodes;
  if (root)
    collect(root, nodes);
  return nodes;
}

eng::Node* nodeByPath(eng::Node* root, const std::string& path)
{
  if (!root)
    return nullptr;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (path.rfind("//", 0) != 0)
    return walk(root, path);
  const std::string rest = path.substr(2);
  // "//shop/buy/ok" splits into first "shop" and tail "buy/ok". "//shop" has no further slash:
  // first takes the whole rest, the tail is empty and the matching node itself is the answer.
  const std::size_t slash = rest.find('/');
  const std::string first = rest.substr(0, slash);
  const std::string tail = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  for (eng::Node* node : inDrawOrder(root)) {
    // The root cannot match its own search. A candidate from which the tail leads nowhere, or to a
    // hidden node, does not end the search; the next one of that name is tried.
    if (node == root || node->getName() != first || !isShown(node))
      continue;
    eng::Node* found = tail.empty() ? node : walk(node, tail);
    if (found && isShown(found))
      return found;
  }
  return nullptr;
}

std::string namePath(const eng::Node* node, const eng::Node* root)
{
  std::vector<std::string> names;
  // The climb stops before root, so the path of root itself is empty. If root is null or not an
  // ancestor, the names reach up to the top of the tree.
  for (const eng::Node* n = node; n && n != root; n = n->getParent()) {
    const auto* clipped = dynamic_cast<const Scissor<eng::Layer>*>(n->getParent());
    if (clipped && clipped->getContainer() == n)
      continue; // paths name a scroll menu's items as its own children
    names.push_back(n->getName().empty() ? "?" : n->getName());
  }
  std::string path;
  // The names were gathered from the node upwards, so they are joined in reverse.
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    path += (path.empty() ? "" : "/") + *it;
  return path;
}

bool isTappable(const eng::MenuItem* item)
{
  if (!item || !item->isEnabled() || !isShown(item))
    return false;
  // Only a direct eng::Menu parent can veto. An item inside a clipping container has the container
  // as parent, so this test does not apply to it.
  if (const auto* menu = dynamic_cast<const eng::Menu*>(item->getParent()); menu && !menu->isEnabled())
    return false;
  return onScreen(tapPoint(item));
}

std::string caption(const eng::Node* item)
{
  std::string text;
  // Labels "Buy" and "100" give "Buy 100"; an item without visible text gives an empty caption.
  for (const auto& piece : labelsOf(item))
    text += (text.empty() ? "" : " ") + piece;
  return text;
}

std::vector<eng::MenuItem*> tappableItems(eng::Node* root)
{
  std::vector<eng::MenuItem*> items;
  for (eng::Node* node : inDrawOrder(root))
    if (auto* item = dynamic_cast<eng::MenuItem*>(node); item && isTappable(item))
      items.push_back(item);
  return items;
}

eng::MenuItem* itemByCallback(eng::Node* root, const std::string& name)
{
  const auto items = tappableItems(root);
  // tappableItems runs from bottom to top, so searching from the back finds the topmost match
  // first.
  const auto it = std::find_if(items.rbegin(), items.rend(),
                               [&](const eng::MenuItem* item) { return item->getCallbackName() == name; });
  return it == items.rend() ? nullptr : *it;
}

eng::MenuItem* itemByCaption(eng::Node* root, const std::string& text)
{
  const auto items = tappableItems(root);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const auto labels = labelsOf(*it);
    // An item with labels "Buy" and "100" answers to "Buy 100", "Buy" and "100" alike.
    if (caption(*it) == text || std::find(labels.begin(), labels.end(), text) != labels.end())
      return *it;
  }
  return nullptr;
}

eng::Vec2 tapPoint(const eng::Node* node)
{
  const eng::Size& size = node->getContentSize();
  // The centre is taken in the node's own space and then converted, so moves, scales and turns of
  // the ancestors are included.
  return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

} // namespace lookup
