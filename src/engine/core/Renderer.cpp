// @file The batching renderer.
#include "engine/core/Renderer.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Converts submitted geometry to output pixels at once, stores it as commands in pass_, and sends
// it to the device only in flush. Submissions count only while recording, between beginFrame and
// endFrame or inside renderToTarget, which sets an open pass aside and restores it afterwards.
// Clips stay in design space until the flush, and each command refers to its clip by index.
// Counters gather in stats_ and are published to lastStats_ when the outermost pass ends.
Viewport Viewport::showAll(const Size& design, const Size& output)
{
  Viewport v;
  // Empty sizes are replaced before the divisions below, so the scale stays finite.
  v.design = design.width > 0 && design.height > 0 ? design : Size{1, 1};
  v.output = output.width > 0 && output.height > 0 ? output : v.design;
  // The smaller ratio lets both axes fit: a 100x100 design in a 400x200 output has ratios 4 and 2,
  // so the scale is 2 and the offset (100, 0).
  v.scale = std::min(v.output.width / v.design.width, v.output.height / v.design.height);
  v.offset = {(v.output.width - v.design.width * v.scale) / 2,
              (v.output.height - v.design.height * v.scale) / 2};
  return v;
}

void Renderer::beginFrame(const Viewport& viewport)
{
  // Anything still queued from an earlier pass, its clips included, is dropped without being
  // drawn.
  pass_ = Pass{};
  pass_.viewport = viewport;
  pass_.target = 0;
  recording_ = true;
}

void Renderer::endFrame()
{
  flush(pass_);
  pass_ = Pass{};
  recording_ = false;
  lastStats_ = stats_;
  stats_ = {};
}

void Renderer::resetStats()
{
  stats_ = {};
  lastStats_ = {};
}

void Renderer::renderToTarget(Node* root, TextureHandle target, const Viewport& viewport, Color4B clearColour,
                              const AffineTransform& rootTransform, bool clearFirst)
{
  if (!root)
    return;
  renderToTarget([&](Renderer& r) { root->visit(r, rootTransform, 0); }, target, viewport, clearColour,
                 clearFirst);
}

void Renderer::renderToTarget(const std::function<void(Renderer&)>& drawFunction, TextureHandle target,
                              const Viewport& viewport, Color4B clearColour, bool clearFirst)
{
  if (!device_ || !drawFunction)
    return;
  // The outer pass's commands are still queued, not drawn, so this pass reaches the device before
  // them; a quad submitted to the outer pass can therefore show what is drawn here.
  Pass saved = std::move(pass_);
  const bool wasRecording = recording_;
  pass_ = Pass{};
  pass_.viewport = viewport;
  pass_.target = target;
  recording_ = true;
  device_->setRenderTarget(target);
  // A clip left on the device must not limit the clear.
  device_->setClip(std::nullopt);
  if (clearFirst)
    device_->clear(clearColour);
  drawFunction(*this);
  flush(pass_);
  pass_ = std::move(saved);
  recording_ = wasRecording;
  device_->setRenderTarget(pass_.target);
  device_->setClip(std::nullopt);
  // Outside a frame no endFrame will follow to publish the counters, so this pass counts as a
  // frame of its own.
  if (!wasRecording) {
    lastStats_ = stats_;
    stats_ = {};
  }
}

void Renderer::addCommand(TextureHandle texture, const BlendFunc& blend, float globalZ,
                          const Vertex* vertices, std::size_t vertexCount, const int* indices,
                          std::size_t indexCount, int quads)
{
  Command c;
  c.globalZ = globalZ;
  c.texture = texture;
  c.blend = blend;
  c.clip = pass_.clipStack.empty() ? -1 : pass_.clipStack.back();
  c.firstVertex = static_cast<std::uint32_t>(pass_.vertices.size());
  c.vertexCount = static_cast<std::uint32_t>(vertexCount);
  // The stored indices stay relative to the command's own first vertex; flush rebases them once it
  // knows the command's place in a batch.
  c.firstIndex = static_cast<std::uint32_t>(pass_.indices.size());
  c.indexCount = static_cast<std::uint32_t>(indexCount);
  c.quads = quads;
  pass_.vertices.insert(pass_.vertices.end(), vertices, vertices + vertexCount);
  pass_.indices.insert(pass_.indices.end(), indices, indices + indexCount);
  pass_.commands.push_back(c);
}

void Renderer::addQuad(TextureHandle texture, const BlendFunc& blend, const Vec2 positions[4],
                       const Vec2 texCoords[4], Color4B colour, float globalZ)
{
  if (!recording_ || !device_ || colour.a == 0)
    return;
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    // With scale 2, offset (100, 0) and output height 200, the design point (10, 20) lands on
    // pixel (120, 160).
    const Vec2 px = pass_.viewport.designToPixels(positions[i]);
    v[i] = {px.x, px.y, colour, texCoords[i].x, texCoords[i].y};
  }
  // Two triangles sharing the edge from bottom right to top left.
  static const int quadIndices[6] = {0, 1, 2, 2, 1, 3};
  addCommand(texture, blend, globalZ, v, 4, quadIndices, 6, 1);
}

void Renderer::addTriangles(TextureHandle texture, const BlendFunc& blend,
                            const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                            float globalZ)
{
  if (!recording_ || !device_ || vertices.empty() || indices.empty())
    return;
  std::vector<Vertex> v = vertices;
  for (auto& vertex : v) {
    const Vec2 px = pass_.viewport.designToPixels({vertex.x, vertex.y});
    vertex.x = px.x;
    vertex.y = px.y;
  }
  for (int i : indices)
    if (i < 0 || static_cast<std::size_t>(i) >= v.size())
      return; // a bad index would read outside the batch
  // Counts six indices as one quad, rounded up: 3 indices count as 1, 9 as 2.
  addCommand(texture, blend, globalZ, v.data(), v.size(), indices.data(), indices.size(),
             static_cast<int>((indices.size() + 5) / 6));
}

void Renderer::pushClip(const Rect& designRect)
{
  Rect r = designRect;
  // The current clip is already the intersection of all enclosing ones, so one more intersection
  // is enough. An outer 0..100 and an inner 80..150 leave 80..100; with an inner 120..150 the
  // width would be -20 and becomes 0, an empty clip rather than none.
  if (pass_.clip) {
    const Rect& o = *pass_.clip;
    const float x0 = std::max(r.getMinX(), o.getMinX()), y0 = std::max(r.getMinY(), o.getMinY());
    const float x1 = std::min(r.getMaxX(), o.getMaxX()), y1 = std::min(r.getMaxY(), o.getMaxY());
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  pass_.clips.push_back(r);
  pass_.clipStack.push_back(static_cast<int>(pass_.clips.size()) - 1);
  pass_.clip = r;
}

void Renderer::popClip()
{
  if (pass_.clipStack.empty())
    return;
  // Only the stack shrinks; the rectangle stays in clips because queued commands may still refer
  // to it by index.
  pass_.clipStack.pop_back();
  if (pass_.clipStack.empty())
    pass_.clip.reset();
  else
    pass_.clip = pass_.clips[static_cast<std::size_t>(pass_.clipStack.back())];
}

void Renderer::flush(Pass& pass)
{
  if (!device_ || pass.commands.empty())
    return;
  // Stability matters: commands of equal global z must keep the order in which they were
  // submitted.
  std::stable_sort(pass.commands.begin(), pass.commands.end(),
                   [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });

  auto pixelClip = [&](int index) -> std::optional<Rect> {
    if (index < 0)
      return std::nullopt;
    const Rect& r = pass.clips[static_cast<std::size_t>(index)];
    const Viewport& vp = pass.viewport;
    const float x = vp.offset.x + r.getMinX() * vp.scale;
    // The rectangle's upper edge becomes its pixel y, since y runs down there: with output height
    // 200, scale 2 and no offset, design y 10..40 starts at pixel 120 and is 60 high.
    const float y = vp.output.height - (vp.offset.y + r.getMaxY() * vp.scale);
    return Rect(std::round(x), std::round(y), std::round(r.size.width * vp.scale),
                std::round(r.size.height * vp.scale));
  };

  // Batches: runs of commands that share texture, blend and clip. A command may also join an earlier batch
  // of its kind when nothing drawn between that batch and itself overlaps it: drawings that do not overlap
  // give the same pixels in either order, and units, towers and effects from different atlases interleave
  // by depth all over the screen.
  struct Box {
    // Starts inside out, so the first box added replaces all four limits.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(const Box& o)
    {
      x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
    }
    bool overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  };
  struct Batch {
    std::size_t first; // the command whose texture, blend and clip the batch has
    Box box;
    std::vector<std::size_t> commands;
  };
  constexpr std::size_t kLookBack = 48; // batches a command may travel back over
  std::vector<Batch> batches;
  for (std::size_t i = 0; i < pass.commands.size(); ++i) {
    const Command& c = pass.commands[i];
    Box box;
    for (std::uint32_t k = 0; k < c.vertexCount; ++k) {
      const Vertex& v = pass.vertices[c.firstVertex + k];
      box.add({v.x, v.y, v.x, v.y});
    }
    // A pixel of margin: filtering and edge rules may touch the pixels just outside the corners.
    box.x0 -= 1, box.y0 -= 1, box.x1 += 1, box.y1 += 1;
    if (!(std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1)))
      box = {-INFINITY, -INFINITY, INFINITY, INFINITY}; // overlaps everything: never moves, nothing moves past
    Batch* into = nullptr;
    // Searches from the newest batch backwards. For A, B, C, where A and C are of one kind and B
    // of another, C joins A if it does not touch B, giving two draw calls; if it overlaps B, the
    // search stops and C opens a third batch. The kind is compared before the overlap because a
    // command appended to its own kind is still drawn after everything already in that batch.
    for (std::size_t back = 0; back < batches.size() && back < kLookBack; ++back) {
      Batch& b = batches[batches.size() - 1 - back];
      const Command& key = pass.commands[b.first];
      if (key.texture == c.texture && key.blend == c.blend && key.clip == c.clip) {
        into = &b;
        break;
      }
      if (b.box.overlaps(box))
        break;
    }
    if (!into) {
      batches.push_back({i, {}, {}});
      into = &batches.back();
    }
    into->commands.push_back(i);
    // The box covers the whole batch, gaps included, so it may prevent a harmless move but does
    // not hide an overlap.
    into->box.add(box);
  }

  bool haveBound = false;
  TextureHandle bound = 0;
  // An empty deviceClip also means "no clip", so this flag makes the first batch set the device's
  // clip even when it has none.
  bool clipSet = false;
  std::optional<Rect> deviceClip;
  for (const Batch& batch : batches) {
    const Command& first = pass.commands[batch.first];
    batchVertices_.clear();
    batchIndices_.clear();
    int quads = 0;
    for (std::size_t j : batch.commands) {
      const Command& c = pass.commands[j];
      const int base = static_cast<int>(batchVertices_.size());
      batchVertices_.insert(batchVertices_.end(), pass.vertices.begin() + c.firstVertex,
                            pass.vertices.begin() + c.firstVertex + c.vertexCount);
      // Shifts the indices past the vertices already gathered: a second quad has base 4 and
      // becomes 4, 5, 6, 6, 5, 7.
      for (std::uint32_t k = 0; k < c.indexCount; ++k)
        batchIndices_.push_back(base + pass.indices[c.firstIndex + k]);
      quads += c.quads;
    }
    const std::optional<Rect> clip = pixelClip(first.clip);
    // Compares the rounded pixel rectangles, so batches with different clip indices but equal
    // rectangles need no further call.
    if (!clipSet || clip != deviceClip) {
      device_->setClip(clip);
      deviceClip = clip;
      clipSet = true;
    }
    if (!haveBound || bound != first.texture) {
      ++stats_.texturesBound;
      bound = first.texture;
      haveBound = true;
    }
    device_->drawTriangles(first.texture, first.blend, batchVertices_.data(),
                           static_cast<int>(batchVertices_.size()), batchIndices_.data(),
                           static_cast<int>(batchIndices_.size()));
    ++stats_.drawCalls;
    stats_.quads += quads;
  }
  // Leaves the device unclipped for whatever is drawn next.
  if (clipSet && deviceClip)
    device_->setClip(std::nullopt);
}

} // namespace eng
