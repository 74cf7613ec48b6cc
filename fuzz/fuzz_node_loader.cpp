// @file Fuzzes the node loader on arbitrary XML: build the node, run its lists, never crash or leak.
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"
#include "foundation/LogOnce.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // Descriptions name files: look them up in the shipped resources when the script says where they are.
  if (const char* root = std::getenv("BG_FUZZ_RESOURCES"))
    eng::FileUtils::getInstance().setResourceRoot(root);
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size))
    return 0;
  auto node = xmlLoader::load_node(doc.first_child());
  // On a running scene, so that its actions, timers and enter handlers run as they do in the game.
  auto& director = eng::Director::getInstance();
  if (!director.getRunningScene()) {
    director.runWithScene(eng::Scene::create());
    director.applyPendingScenes();
  }
  eng::IntrusivePtr<eng::Scene> scene(director.getRunningScene());
  if (node && scene && !node->getParent())
    scene->addChild(node);
  if (auto* ext = toNodeExt(node.get())) {
    for (const char* list : {"appearance", "disappearance", "open", "close"})
      ext->runEvent(list);
  }
  if (node)
    for (int i = 0; i < 3; ++i)
      director.step(1.0f / 60.0f);
  if (scene)
    scene->removeAllChildren();
  // log_once remembers every message it has shown: without this its memory would grow with each input.
  log_once_clear();
  return 0;
}
