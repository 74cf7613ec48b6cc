// @file CampaignScenes: the first scene of the game and the campaign's screen openers.
#pragma once

#include "engine/core/Node.h"

/// The splash scene when "splash/splash.xml" exists, otherwise the title scene.
eng::IntrusivePtr<eng::Scene> createFirstScene();
