// @file NodeExt_: a plain node with the scriptable mix-in.
#include "framework/NodeExt_.h"

eng::IntrusivePtr<NodeExt_> NodeExt_::create()
{
  auto node = eng::make<NodeExt_>();
  return node->init() ? node : nullptr;
}
