// @file NodeExt_: a plain node with the scriptable mix-in ("nodeext" in descriptions).
#pragma once

#include "engine/core/Node.h"
#include "framework/NodeExt.h"

class NodeExt_ : public eng::Node, public NodeExt {
public:
  static eng::IntrusivePtr<NodeExt_> create();
  eng::Node* as_node_pointer() override { return this; }
};
