// @file log_once for messages that would otherwise repeat, and fileLog for a plain text log file.
#pragma once

#include <string>

/// Formats the message (at most 16380 characters) and writes it to the console log only the
/// first time that exact text occurs in the process.
void log_once(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A fault in a data file, reported (eng::reportProblem) the first time that exact line occurs.
void report_once(const std::string& file, const std::string& element, const std::string& message);

/// The same against the file and element being read (eng::ReadingScope); outside any scope it is
/// log_once of the message.
void report_once_in_reading(const std::string& message);

/// Forgets every text seen so far (tests that check a message is logged once each).
void log_once_clear();

/// Appends the text to "log.txt" in the working directory.
void fileLog(const std::string& text);
