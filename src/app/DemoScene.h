// @file The engine demo scene shown until the title screen exists.
#pragma once

#include "engine/core/Node.h"

/// Sprites from an atlas, a TrueType and a bitmap label, a button that reacts, a progress bar and running
/// actions: everything a first screen of the engine needs, on the default content.
eng::IntrusivePtr<eng::Scene> createDemoScene();
