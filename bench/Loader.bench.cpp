// @file The node loader building a 200-node description (plain nodes, sprites, labels, extended nodes with
// actions and events) on the headless backend: the time one screen description costs to build.
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/DesignResolution.h"
#include "framework/xmlLoader.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kNodes = 200;

/// 1 root + 19 groups, each holding 9 leaves (one in three a sprite, one in three a label, one in three an
/// extended node with a named action and an event list): 200 nodes in all.
std::string description()
{
  std::string xml = "<node type=\"node\" name=\"root\" pos=\"160x120\"><children>";
  int made = 1;
  for (int g = 0; made < kNodes; ++g) {
    xml += "<node type=\"nodeext\" name=\"group" + std::to_string(g) + "\" pos=\"" + std::to_string(g * 10) +
           "x20\" scale=\"1x1\" z=\"" + std::to_string(g) + "\"><children>";
    ++made;
    for (int i = 0; i < 9 && made < kNodes; ++i, ++made) {
      const std::string name = "n" + std::to_string(made);
      switch (i % 3) {
      case 0:
        xml += "<node type=\"sprite\" name=\"" + name +
               "\" image=\"images/square.png\" pos=\"4x4\" color=\"FF8040\" opacity=\"200\"/>";
        break;
      case 1:
        xml += "<node type=\"label\" name=\"" + name + "\" text=\"" + name +
               "\" font=\"Arial\" fontsize=\"12\" pos=\"right:-10x10\"/>";
        break;
      default:
        xml += "<node type=\"nodeext\" name=\"" + name +
               "\" center=\"0.5x0.5\" size=\"20x20\"><actions><a name=\"pulse\" "
               "value=\"RepeatForever[Sequence[ScaleTo[0.5,1.1],ScaleTo[0.5,1]]]\"/></actions>"
               "<events><list name=\"tap\"><action action=\"pulse\" state=\"run\"/></list></events></node>";
        break;
      }
    }
    xml += "</children></node>";
  }
  return xml + "</children></node>";
}

struct Stage {
  std::unique_ptr<eng::sdl::SdlBackend> backend;
  pugi::xml_document doc;

  static Stage& get()
  {
    static Stage* stage = new Stage(); // leaked: textures cached by singletons outlive static destructors
    return *stage;
  }

  Stage()
  {
    std::string error;
    backend = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, 320, 240, "bench", error);
    if (!backend) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      std::exit(1);
    }
    auto& director = eng::Director::getInstance();
    director.setBackend(backend->services());
    director.setDesignResolutionSize(320, 240);
    setDesignSize({320, 240});
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(BG_SOURCE_DIR "/tests/fixtures/framework/");
    files.setSearchPaths({""});
    eng::setLogSink([](eng::LogLevel, const std::string&) {});
    const std::string xml = description();
    if (!doc.load_buffer(xml.data(), xml.size())) {
      std::fprintf(stderr, "bench: the generated description does not parse\n");
      std::exit(1);
    }
  }
};

int countNodes(const eng::Node* node)
{
  int n = 1;
  for (const auto& child : node->getChildren())
    n += countNodes(child.get());
  return n;
}

void loadDescription(benchmark::State& state)
{
  Stage& stage = Stage::get();
  int nodes = 0;
  for (auto _ : state) {
    auto root = xmlLoader::load_node(stage.doc.first_child());
    benchmark::DoNotOptimize(root.get());
    nodes = root ? countNodes(root.get()) : 0;
  }
  if (nodes != kNodes)
    state.SkipWithError(("built " + std::to_string(nodes) + " nodes instead of 200").c_str());
  state.counters["nodes"] = nodes;
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

/// The same, parsing the text each time, as loading a screen from its file does.
void parseAndLoadDescription(benchmark::State& state)
{
  Stage::get();
  const std::string xml = description();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    auto root = xmlLoader::load_node(doc.first_child());
    benchmark::DoNotOptimize(root.get());
  }
}

} // namespace

BENCHMARK(loadDescription)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseAndLoadDescription)->Unit(benchmark::kMicrosecond);
