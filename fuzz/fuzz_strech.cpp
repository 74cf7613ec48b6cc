// @file Fuzzes the stretch-rule reader and applies the rule to a node.
#include "engine/core/Node.h"
#include "foundation/Convert.h"
#include "foundation/Strech.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Strech rule = strToStrech(text);
  auto node = eng::Node::create();
  node->setContentSize({10, 20});
  strechNode(node.get(), rule);
  return 0;
}
