// @file CampaignData: the top reset of the process-wide game data, for the content check and the tests.
#pragma once

/// Forgets the shop's product table, a pending shop or hero video, the map's daily-gift count and a
/// replaced battle builder, then everything resetSceneData() forgets. Runs in one process (a content
/// check after another, test after test) start from the same state whatever ran before.
void resetCampaignData();
