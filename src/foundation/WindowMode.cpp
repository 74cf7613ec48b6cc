// @file The desktop window mode.
#include "foundation/WindowMode.h"

bool g_isFullscreenMode = true;
