// @file The content checker behind --check-content: every shipped file through the game's own loaders.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

/// One fault in the data: printed as "file: element path: message".
struct ContentProblem {
  std::string file;
  std::string element;
  std::string message;
};

std::string formatContentProblem(const ContentProblem& problem);

/// Parses every XML file and property list, builds every description, unit, tower level, skill unit and
/// bonus item, loads every level in each of its modes and plays a short battle there, reads the language
/// packs, and looks up every picture, atlas frame, font and sound the data and the code name. The
/// loaders' own log lines count as problems. It sets up the process the way start-up does
/// (search paths, configuration, macros, language, a null backend) and resets the game data first, so
/// that checks run one after the other in a process give the answers they give alone; the game itself
/// should not run in that process afterwards. Scratch files go to a private folder made with mkdtemp,
/// removed at exit or on SIGINT, SIGTERM and SIGHUP.
std::vector<ContentProblem> checkContent(const std::string& resourceRoot,
                                         const std::vector<std::string>& overlays);

/// checkContent, printing one line per problem to `out`; 0 when clean, 1 when there is any problem.
int runContentCheck(const std::string& resourceRoot, const std::vector<std::string>& overlays,
                    std::FILE* out);
