// @file loadHeroPictures: a hero's atlases, for screens that show a hero the loading scene did not prepare.
#pragma once

/// Loads the atlases of the group "hero" + number of "ini/gamescene/loading.xml" that are not loaded yet.
void loadHeroPictures(int number);
