// @file FoundationData: the reset of the process-wide data of the foundation and the engine caches below it.
#pragma once

/// Forgets every loaded atlas and frame, bitmap font and cached texture, the file lookup cache, the
/// once-only log memory and the macros; the configuration and the language packs are read again at
/// their next use (device language "en", no override); the progress store is pointed at the default
/// folder again, empty (nothing read or saved). The higher layers' resets call it.
void resetFoundationData();
