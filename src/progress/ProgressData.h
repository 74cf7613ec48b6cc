// @file ProgressData: the reset of the process-wide data of the progress services and the layers below.
#pragma once

/// Forgets the counters (and their observers) and the achievements; the counters, the level parameters
/// and the hero levels are read again at their next use; then everything resetFrameworkData() forgets.
void resetProgressData();
