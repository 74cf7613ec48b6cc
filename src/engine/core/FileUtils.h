// @file Finding and reading resources: overlay folders, a resource root, ordered search paths, a cached
// full-path lookup, and the writable folder.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

/// Process-wide (leaked). Lookup order for a relative name: for each overlay folder in order, then the
/// resource root: each search path in order under that folder. Absolute paths pass through.
class FileUtils {
public:
  static FileUtils& getInstance();

  /// Search paths are relative to each folder (e.g. "game/en/", "game/", "en/", ""); absolute search
  /// paths are used as they are. A trailing slash is added when missing. Clears the lookup cache.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
  /// The resource folder (default: the current directory).
  void setResourceRoot(const std::string& folder);
  const std::string& getResourceRoot() const { return root_; }
  /// Folders searched before the resource root, in order.
  void setOverlayFolders(const std::vector<std::string>& folders);
  void addOverlayFolder(const std::string& folder);
  const std::vector<std::string>& getOverlayFolders() const { return overlays_; }

  /// The full path of the first existing candidate; empty when none exists. Results are cached.
  std::string fullPathForFilename(const std::string& fileName) const;
  /// The path fullPathForFilename found for a relative name last time, without asking the file system
  /// whether it is still there (empty when nothing is cached): for a caller that opens or checks the file
  /// itself and asks fullPathForFilename when that fails.
  std::string cachedFullPathForFilename(const std::string& fileName) const;
  /// The full path of `relative` next to the file `relativeToFile` (atlas textures, font pages).
  std::string fullPathFromRelativeFile(const std::string& relative, const std::string& relativeToFile) const;
  /// A file named inside another (an atlas's picture, a font's page), searched like any file: first
  /// beside the name the other file was asked for, through the overlays and the root, then beside the
  /// other file's full path. Empty when neither exists.
  std::string fullPathBeside(const std::string& relative, const std::string& otherName,
                             const std::string& otherFullPath) const;
  bool isFileExist(const std::string& fileNameOrPath) const;
  bool isDirectoryExist(const std::string& path) const;
  static bool isAbsolutePath(const std::string& path);
  void purgeCachedEntries();

  /// Empty (not logged) when missing; `found` tells an empty file from a missing one.
  std::string getStringFromFile(const std::string& fileNameOrPath, bool* found = nullptr) const;
  std::vector<std::uint8_t> getDataFromFile(const std::string& fileNameOrPath, bool* found = nullptr) const;
  /// Writes through a temporary file renamed over the target, so a failed write never leaves a truncated
  /// file behind. Creates missing folders. False (logged) on failure.
  bool writeStringToFile(const std::string& content, const std::string& fullPath) const;
  bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const;
  bool removeFile(const std::string& fullPath) const;
  bool createDirectory(const std::string& path) const;

  /// The folder for the player's files, with a trailing slash (created when set). Default: the
  /// current directory until the backend or the app sets one.
  void setWritablePath(const std::string& folder);
  std::string getWritablePath() const;

  /// Drops every setting (tests).
  void reset();

  /// While one lives, the resource folders are taken to stay as they are: each answer fullPathForFilename
  /// gives for a relative name, found or not, is given again without asking the file system. Building a
  /// battle looks the same few hundred names up thousands of times and writes nothing there. Absolute
  /// paths are kept only inside the resource root and the overlays (never the player's files). Scopes nest;
  /// the answers go with the outermost one.
  class SteadyResources {
  public:
    SteadyResources();
    ~SteadyResources();
    SteadyResources(const SteadyResources&) = delete;
    SteadyResources& operator=(const SteadyResources&) = delete;
  };

private:
  FileUtils();
  std::vector<std::string> candidates(const std::string& fileName) const;
  /// Under the resource root or an overlay folder, and not in the writable folder.
  bool insideResourceFolders(const std::string& path) const;
  /// False when, in a steady scope, the folder of `path` is known not to exist.
  bool folderMayHold(const std::string& path) const;

  std::vector<std::string> searchPaths_;
  std::vector<std::string> overlays_;
  std::string root_;
  std::string writable_;
  mutable std::mutex cacheMutex_;
  mutable std::map<std::string, std::string> cache_;
  int steadyScopes_ = 0;                                        // under cacheMutex_
  mutable std::unordered_map<std::string, std::string> steady_; // under cacheMutex_; "" when not found
  mutable std::unordered_map<std::string, bool> steadyFolders_; // under cacheMutex_
};

} // namespace eng
