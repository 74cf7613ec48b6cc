// @file log_once for messages that would otherwise repeat, and fileLog for a plain text log file.
#pragma once

#include <string>

/// Formats the message (at most 16380 characters) and writes it to the console log only the
/// first time that exact text occurs in the process.
void log_once(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Forgets every text seen so far (tests that check a message is logged once each).
void log_once_clear();

/// Appends the text to "log.txt" in the working directory.
void fileLog(const std::string& text);
