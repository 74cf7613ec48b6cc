// @file The design resolution, kept by the engine's director.
#include "foundation/DesignResolution.h"

#include "engine/core/Director.h"

// Passes the design size to and from the director, and computes one for a frame without storing
// it.
eng::Size getDesignSize()
{
  return eng::Director::getInstance().getDesignResolutionSize();
}

void setDesignSize(eng::Size size)
{
  eng::Director::getInstance().setDesignResolutionSize(size.width, size.height);
}

eng::Size computeDesignResolution(eng::Size frame, bool byHeight)
{
  const float w = frame.width, h = frame.height;
  if (!(w > 0) || !(h > 0))
    return {1024, 768};
  if (byHeight)
    return {w / h * 768.0f, 768.0f};
  // A 1920 x 1080 frame gives 1136 x 639, while 1100 x 550 stays as it is.
  const float width = w <= 1024 ? 1024.0f : (w < 1136 ? w : 1136.0f);
  return {width, width / (w / h)};
}
