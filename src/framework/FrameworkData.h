// @file FrameworkData: the reset of the process-wide data of the node framework and the layers below it.
#pragma once

/// resetFoundationData(), and forgets the registered screen openers (start-up or a test fills them).
/// Class and property bookings are code, not data: they stay.
void resetFrameworkData();
