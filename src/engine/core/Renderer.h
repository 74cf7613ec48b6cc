// @file The batching renderer: a visit submits quads in design space; the flush sorts them by global z
// (tree order within) and sends runs of equal texture, blend mode and clip as one drawTriangles call.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

#include <functional>
#include <optional>
#include <vector>

namespace eng {

class Node;

/// Maps the design area onto an output of some pixel size: shown whole, scaled uniformly, centred
/// (letter-boxed), y flipped (output pixels have y down).
struct Viewport {
  Size design{1, 1};
  Size output{1, 1};
  float scale = 1;
  Vec2 offset; // pixels from the output's left and bottom edges to the design origin

  static Viewport showAll(const Size& design, const Size& output);
  Vec2 designToPixels(Vec2 p) const
  {
    return {offset.x + p.x * scale, output.height - (offset.y + p.y * scale)};
  }
  Vec2 pixelsToDesign(Vec2 px) const
  {
    return scale > 0 ? Vec2{(px.x - offset.x) / scale, (output.height - px.y - offset.y) / scale} : Vec2{};
  }
};

class Renderer {
public:
  Renderer() = default;

  /// The device that receives the batches; null makes frames do nothing.
  void setDevice(RenderDevice* device) { device_ = device; }
  RenderDevice* getDevice() const { return device_; }

  /// Starts a frame (or a render-target pass) with the given mapping.
  void beginFrame(const Viewport& viewport);
  /// Sorts, batches and draws what was submitted since beginFrame; does not present.
  void endFrame();
  /// Visits `root` into a new pass drawn to `target` (0: the screen), keeping an open pass intact.
  /// With `clearFirst` false the pass draws over what the target holds (repeated blur passes).
  void renderToTarget(Node* root, TextureHandle target, const Viewport& viewport, Color4B clearColour,
                      const AffineTransform& rootTransform = AffineTransform::identity(),
                      bool clearFirst = true);
  /// As above with a drawing function instead of a root (it submits quads through the renderer).
  void renderToTarget(const std::function<void(Renderer&)>& drawFunction, TextureHandle target,
                      const Viewport& viewport, Color4B clearColour, bool clearFirst = true);
  bool isRecording() const { return recording_; }

  /// One textured quad in design space; corners bl, br, tl, tr with texture coordinates 0..1.
  void addQuad(TextureHandle texture, const BlendFunc& blend, const Vec2 positions[4],
               const Vec2 texCoords[4], Color4B colour, float globalZ);
  /// Triangles in design space (progress bars). `indices` refer to `vertices`.
  void addTriangles(TextureHandle texture, const BlendFunc& blend, const std::vector<Vertex>& vertices,
                    const std::vector<int>& indices, float globalZ);
  /// Clip rectangles in design space; nested ones intersect. Quads submitted meanwhile carry the clip.
  void pushClip(const Rect& designRect);
  void popClip();
  /// The clip in force, in design space (nullopt: none).
  const std::optional<Rect>& currentClip() const { return pass_.clip; }

  const Viewport& viewport() const { return pass_.viewport; }
  /// The device target the open pass draws to (0: the screen).
  TextureHandle currentTarget() const { return pass_.target; }
  /// Counters of the last finished frame (render-target passes included).
  const RenderStats& getStats() const { return lastStats_; }
  /// Counters of the frame being drawn so far.
  const RenderStats& getCurrentStats() const { return stats_; }
  void resetStats();

private:
  struct Command {
    float globalZ = 0;
    TextureHandle texture = 0;
    BlendFunc blend;
    int clip = -1; // index into Pass::clips, -1 for none
    std::uint32_t firstVertex = 0, vertexCount = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    int quads = 0;
  };
  struct Pass {
    Viewport viewport;
    TextureHandle target = 0;
    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    std::vector<Rect> clips; // design space, already intersected with the enclosing clip
    std::vector<int> clipStack;
    std::optional<Rect> clip;
  };
  void flush(Pass& pass);
  void addCommand(TextureHandle texture, const BlendFunc& blend, float globalZ, const Vertex* vertices,
                  std::size_t vertexCount, const int* indices, std::size_t indexCount, int quads);

  RenderDevice* device_ = nullptr;
  bool recording_ = false;
  Pass pass_;
  RenderStats stats_;
  RenderStats lastStats_;
  std::vector<Vertex> batchVertices_;
  std::vector<int> batchIndices_;
};

} // namespace eng
