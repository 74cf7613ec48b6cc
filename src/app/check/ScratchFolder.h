// @file ScratchFolder: a fresh private folder for the content check's stand-in files and store.
#pragma once

#include <string>

namespace check {

/// Made with mkdtemp (mode 0700, a new name each time, never an existing folder or link), written only
/// through descriptors opened under it with O_NOFOLLOW and O_EXCL, and removed with everything in it on
/// destruction or when the process is stopped by SIGINT, SIGTERM or SIGHUP while it exists.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  /// Empty when the folder could not be made.
  const std::string& path() const { return _path; }
  bool ok() const { return !_path.empty(); }
  /// Makes the folder `relative` (and its parents) inside; false on any failure or a name with "..".
  bool makeFolder(const std::string& relative);
  /// Writes a new file `relative` inside (parents made); false when it exists already, when any part of
  /// the path is a link, or on any failure.
  bool writeNewFile(const std::string& relative, const std::string& content);
  /// Removes everything in the folder, keeping the folder.
  void empty();
  /// Removes the folder and everything in it now.
  void remove();

  /// The one folder of this process's checks: made on first use, emptied by each check that takes it,
  /// removed at exit (and on the signals above). The store of a check is opened once per process and
  /// keeps its folder, so the folder must outlive a single check.
  static ScratchFolder& forProcess();

private:
  int openParent(const std::string& relative, std::string& leaf);
  std::string _path;
  int _fd = -1;
};

} // namespace check
