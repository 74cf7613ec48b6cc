// @file LayerBlur: lets a screen freeze its picture and blur it a little more on each of nine frames
// while something is over it.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Node.h"
#include "engine/core/Transform.h"

#include <cstdint>

namespace eng {
class Renderer;
class RenderTargetNode;
class Sprite;
} // namespace eng

/// Mix-in for a screen. The screen's visit calls visitWithBlur() in place of its normal drawing.
/// The blur runs on the CPU: the captured picture is read back once and softened by one box-filter pass
/// per frame, so no shader files are needed.
class LayerBlur {
public:
  static constexpr unsigned kBlurFrames = 10;

  LayerBlur();
  virtual ~LayerBlur();
  LayerBlur(const LayerBlur&) = delete;
  LayerBlur& operator=(const LayerBlur&) = delete;

  /// True while something is over the screen.
  virtual bool isBlurActive() = 0;
  /// The screen's normal drawing.
  virtual void visitContent(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                            std::uint32_t flags) = 0;
  virtual bool getIsUseBlur() const { return _useBlur; }
  virtual void setIsUseBlur(bool on) { _useBlur = on; }

  void visitWithBlur(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                     std::uint32_t flags);

  unsigned getBlurFrame() const { return _frame; }
  /// The picture shown while blurred (tests compare it between frames).
  const eng::ImageData& getBlurredImage() const { return _image; }

  /// One pass of the filter: each pixel becomes the mean of its 3x3 neighbourhood (edges clamped).
  static void blurPass(eng::ImageData& image);

protected:
  /// The node whose content is captured: the screen itself (the node this mix-in is part of).
  virtual eng::Node* blurNode() { return dynamic_cast<eng::Node*>(this); }

private:
  bool capture();
  void upload();

  eng::IntrusivePtr<eng::RenderTargetNode> _target;
  eng::IntrusivePtr<eng::Sprite> _sprite;
  eng::ImageData _image;
  bool _useBlur = false;
  bool _capturing = false;
  bool _captured = false;
  unsigned _frame = 0;
};
