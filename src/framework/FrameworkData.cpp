// @file FrameworkData: the reset of the process-wide data of the node framework.
#include "framework/FrameworkData.h"

#include "foundation/FoundationData.h"
#include "framework/ScreenOpeners.h"

void resetFrameworkData()
{
  ScreenOpeners::shared().clear();
  // The layer below last: making the singletons above may read files and log once.
  resetFoundationData();
}
