// @file The console log: every layer writes through it; tests may capture it.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

/// Writes one line (a newline is added). printf-style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLevel(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logv(LogLevel level, const char* format, va_list args);

/// Replaces where lines go (default: stderr). Returns the previous sink. Pass {} to restore stderr.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink setLogSink(LogSink sink);
/// Lines below this level are dropped (default Info; BRASSGUARD_LOG=debug lowers it).
void setLogThreshold(LogLevel level);

} // namespace eng
