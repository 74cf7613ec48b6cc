// @file g_isFullscreenMode: the desktop window mode, kept in the progress store as "fullscreen".
#pragma once

/// Starts true, so every reader of "fullscreen" without a stored value sees full screen.
extern bool g_isFullscreenMode;
