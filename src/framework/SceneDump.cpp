// @file Scene dumps: one JSON object per node, children nested, numbers rounded so that runs compare.
#include "framework/SceneDump.h"

#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "framework/NodeLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string quoted(const std::string& text)
{
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "\"";
}

std::string number(double value)
{
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(value))
    return "null";
  // Adding 0.0 turns a negative zero into a plain one: -0.001 rounds to -0 and prints as "0.00",
  // not "-0.00".
  char buf[32];
  // Two decimals: enough to see a layout, coarse enough that float noise does not show in a diff.
  std::snprintf(buf, sizeof buf, "%.2f", std::round(value * 100) / 100 + 0.0);
  return buf;
}

// Appends one object to out and recurses for the children. It writes no newline after its closing
// brace, because only the caller knows whether a comma must follow.
void dumpNode(eng::Node& node, const eng::Node* root, int depth, std::string& out)
{
  const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  const eng::Vec2 world = node.convertToWorldSpaceAR(eng::Vec2());
  const eng::Size& size = node.getContentSize();
  out += pad + "{\"type\": " + quoted(lookup::typeName(node));
  out += ", \"name\": " + quoted(node.getName());
  out += ", \"path\": " + quoted(lookup::namePath(&node, root));
  out += std::string(", \"visible\": ") + (node.isVisible() ? "true" : "false");
  out += ", \"x\": " + number(world.x) + ", \"y\": " + number(world.y);
  out += ", \"width\": " + number(size.width) + ", \"height\": " + number(size.height);
  // Where the node is drawn, with every scale and turn of its ancestors: what a check of the layout needs.
  const eng::Vec2 corners[] = {node.convertToWorldSpace({0, 0}), node.convertToWorldSpace({size.width, 0}),
                               node.convertToWorldSpace({0, size.height}),
                               node.convertToWorldSpace({size.width, size.height})};
  float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
  // On a turned node any corner can be the outermost, so all four are compared: a 10 by 10 square
  // turned by 45 degrees gets a box 14.14 wide.
  for (const eng::Vec2& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    bottom = std::min(bottom, c.y);
    top = std::max(top, c.y);
  }
  out +=
      ", \"box\": [" + number(left) + ", " + number(bottom) + ", " + number(right) + ", " + number(top) + "]";
  out += ", \"z\": " + std::to_string(node.getLocalZOrder());
  out += ", \"actions\": " + std::to_string(node.getNumberOfRunningActions());
  if (const auto* label = dynamic_cast<const eng::Label*>(&node))
    out += ", \"text\": " + quoted(label->getString());
  if (const auto* item = dynamic_cast<const eng::MenuItem*>(&node)) {
    out += ", \"callback\": " + quoted(item->getCallbackName());
    out += std::string(", \"enabled\": ") + (item->isEnabled() ? "true" : "false");
  }
  if (const auto* bar = dynamic_cast<const eng::ProgressTimer*>(&node))
    out += ", \"percent\": " + number(bar->getPercentage());
  // The list is a copy, so sorting it leaves the scene alone. A clipping layer's container appears
  // as a level of its own here, although paths leave it out. Children with a negative z are still
  // nested inside their parent, at the front of the list.
  std::vector<eng::Node*> children = lookup::children(&node);
  std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder();
  });
  if (children.empty()) {
    out += "}";
    return;
  }
  out += ", \"children\": [\n";
  for (std::size_t i = 0; i < children.size(); ++i) {
    dumpNode(*children[i], root, depth + 1, out);
    // JSON allows no comma after the last element.
    out += i + 1 < children.size() ? ",\n" : "\n";
  }
  out += pad + "]}";
}

} // namespace

std::string dumpSceneJson(eng::Node* root)
{
  // Even without a scene the output is a valid JSON document.
  if (!root)
    return "null\n";
  std::string out;
  // The root also serves as the base for paths: its own path is empty and a child named "a" has
  // the path "a".
  dumpNode(*root, root, 0, out);
  return out + "\n";
}
