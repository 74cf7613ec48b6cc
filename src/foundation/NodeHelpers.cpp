// @file Scene-graph helpers.
#include "foundation/NodeHelpers.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"

// Finds scene nodes by name path or tag list, tests points against a node's box and builds timed
// routes. Both lookups step from node to node and end with null once a step fails; an empty tag
// list gives the root itself.
eng::Node* getNodeByPath(eng::Node* root, const std::string& path)
{
  eng::Node* node = root;
  const auto pieces = split(path, '/');
  for (size_t i = 0; i < pieces.size() && node; ++i) {
    const std::string& piece = pieces[i];
    // An empty first piece means a leading "/": "/hud/../map" goes to the scene, its child "hud",
    // back up, then to "map".
    if (piece.empty() && i == 0) {
      eng::Node* scene = node->getScene();
      node = scene ? scene : eng::Director::getInstance().getRunningScene();
    } else if (piece.empty() || piece == ".") {
      // "a//b" means "a/b": an empty name would pick an arbitrary unnamed child.
    } else if (piece == "..") {
      node = node->getParent();
    } else {
      node = node->getChildByName(piece);
    }
  }
  return node;
}

eng::Node* getNodeByTagsPath(eng::Node* root, const std::vector<int>& tags)
{
  eng::Node* node = root;
  for (const int tag : tags) {
    if (!node)
      return nullptr;
    node = node->getChildByTag(tag);
  }
  return node;
}

bool checkPointInNode(const eng::Node* node, eng::Vec2 point)
{
  if (!node)
    return false;
  for (const eng::Node* n = node; n; n = n->getParent())
    if (!n->isVisible())
      return false;
  const eng::Rect box = node->getBoundingBox();
  return point.x > box.getMinX() && point.x < box.getMaxX() && point.y > box.getMinY() &&
         point.y < box.getMaxY();
}

eng::IntrusivePtr<eng::FiniteTimeAction> createRouteAction(const std::vector<eng::Vec2>& points, float speed)
{
  std::vector<eng::FiniteActionPtr> moves;
  // Written as a negation so that a NaN speed is refused too.
  if (points.size() >= 2 && !(speed > 0)) {
    log_once("createRouteAction: speed %.2f is not above 0; the route does not move", speed);
  } else {
    // From (0,0) to (30,40) at speed 100 takes 50 / 100 = 0.5 seconds. The first point gets no
    // move, so the node is expected to stand there already.
    for (size_t i = 1; i < points.size(); ++i)
      moves.push_back(eng::MoveTo::create(points[i].distance(points[i - 1]) / speed, points[i]));
  }
  return eng::Sequence::create(std::move(moves));
}
