// @file Finding, reading and writing files.
#include "engine/core/FileUtils.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace fs = std::filesystem;

namespace eng {
namespace {

std::string withSlash(std::string folder)
{
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder;
}

// The question every lookup asks, straight to the system: building a std::filesystem path first (parsing
// every component) cost as much as the system call on a battle's start-up of some thousand lookups.
bool isRegularFile(const std::string& path)
{
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string folderOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isLink(const std::string& path)
{
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode);
}

} // namespace

// A battle's start-up asks for some thousand files, mostly the same few hundred again, and every answer was
// a walk of the file system. The kernel tells us instead (inotify) when anything is created, removed,
// renamed or changes its permissions in the folders a lookup went through, or in any folder above them:
// while nothing did, an answer stays true and is given without asking the file system, misses included.
// Any change drops that trust for every answer, which are then checked again as before. Where the kernel
// cannot watch (no inotify, the watch limit, a folder that is a link) answers are checked every time.
struct FileUtils::Watcher {
  static constexpr std::uint32_t kEvents =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;
  int fd = -1;
  std::set<std::string> watched;
  std::set<std::string> missing; // folders that were not there; their creation shows in a watched one
  std::set<std::string> trusted; // names whose cached path holds with no check, and absolute files
  std::set<std::string> misses;  // names no candidate gave

  Watcher() { fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

  // Reads what happened since the last call; any event drops every trusted answer.
  void catchUp()
  {
    if (fd < 0)
      return;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0)
        break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // A folder's own attributes matter (who may look inside); a file's or another folder's, told to the
        // folder holding them, do not: a folder on a lookup's way tells its own through its own watch.
        if (!((event->mask & IN_ATTRIB) && event->len > 0))
          changed = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (changed) {
      trusted.clear();
      misses.clear();
      missing.clear();
      // A watch follows its folder when it is renamed, and goes when it is removed (or events were lost):
      // folders are watched again by name on the next lookups; the kernel gives back the watch a folder
      // still has.
      watched.clear();
    }
  }

  // Watches the folder of `path` and every folder above it up to `top` (the overlay or resource folder it
  // lies in); false when an answer about `path` cannot be trusted without a check.
  // `inMissingFolder` tells that the folder of `path` is not there (so neither is `path`, while trusted).
  bool watchAbove(const std::string& path, const std::string& top, bool* inMissingFolder = nullptr)
  {
    if (fd < 0 || top.empty())
      return false;
    std::string folder = folderOf(path);
    const std::string own = folder;
    for (;;) {
      if (!watched.count(folder) && !missing.count(folder)) {
        const int wd = inotify_add_watch(fd, folder.c_str(), kEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (wd >= 0) {
          watched.insert(folder);
        } else if (errno == ENOENT) {
          missing.insert(folder);
        } else {
          return false; // a link, a file, no permission, or no watches left
        }
      }
      if (folder == top) {
        if (inMissingFolder)
          *inMissingFolder = missing.count(own) != 0;
        return watched.count(top) != 0; // a missing top folder's arrival would show nowhere we watch
      }
      if (folder == "/" || folder == "." || folder.size() < top.size())
        return false;
      folder = folderOf(folder);
    }
  }
};

std::string FileUtils::topFolderOf(const std::string& path) const
{
  // The folder a lookup's answer depends on, without the folders above it: the overlay or resource
  // folder (the current one when the root is not set). Anything elsewhere is checked every time.
  auto under = [&](const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size();
  };
  for (const auto& folder : overlays_)
    if (under(folder))
      return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  if (root_.empty())
    return isAbsolutePath(path) ? std::string() : std::string(".");
  if (under(root_))
    return root_.size() > 1 ? root_.substr(0, root_.size() - 1) : root_;
  return {};
}

FileUtils::Watcher& FileUtils::watcher() const
{
  if (!watcher_)
    watcher_ = new Watcher();
  return *watcher_;
}

FileUtils& FileUtils::getInstance()
{
  static FileUtils* instance = new FileUtils(); // leaked: readers may run during other objects' teardown
  return *instance;
}

FileUtils::FileUtils()
{
  reset();
}

void FileUtils::reset()
{
  searchPaths_ = {""};
  overlays_.clear();
  root_.clear();
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  writable_ = ec ? std::string("./") : withSlash(cwd.string());
  purgeCachedEntries();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
  searchPaths_.clear();
  for (const auto& p : paths)
    searchPaths_.push_back(withSlash(p));
  if (searchPaths_.empty())
    searchPaths_.push_back("");
  purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
  const std::string p = withSlash(path);
  if (front)
    searchPaths_.insert(searchPaths_.begin(), p);
  else
    searchPaths_.push_back(p);
  purgeCachedEntries();
}

void FileUtils::setResourceRoot(const std::string& folder)
{
  root_ = withSlash(folder);
  purgeCachedEntries();
}

void FileUtils::setOverlayFolders(const std::vector<std::string>& folders)
{
  overlays_.clear();
  for (const auto& f : folders)
    if (!f.empty())
      overlays_.push_back(withSlash(f));
  purgeCachedEntries();
}

void FileUtils::addOverlayFolder(const std::string& folder)
{
  if (!folder.empty())
    overlays_.push_back(withSlash(folder));
  purgeCachedEntries();
}

void FileUtils::purgeCachedEntries()
{
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
  if (watcher_) {
    watcher_->trusted.clear();
    watcher_->misses.clear();
  }
}

bool FileUtils::isAbsolutePath(const std::string& path)
{
  return !path.empty() && path[0] == '/';
}

std::vector<std::string> FileUtils::candidates(const std::string& fileName) const
{
  std::vector<std::string> out;
  std::vector<std::string> folders = overlays_;
  folders.push_back(root_);
  std::set<std::string> seen;
  for (const auto& folder : folders)
    for (const auto& sp : searchPaths_) {
      std::string c = isAbsolutePath(sp) ? sp + fileName : folder + sp + fileName;
      if (seen.insert(c).second)
        out.push_back(std::move(c));
    }
  return out;
}

std::string FileUtils::fullPathForFilename(const std::string& fileName) const
{
  if (fileName.empty())
    return {};
  std::lock_guard lock(cacheMutex_);
  Watcher& w = watcher();
  w.catchUp();
  if (isAbsolutePath(fileName)) {
    if (w.trusted.count(fileName))
      return fileName;
    // Watched before the check, so that a change right after it is not missed.
    const bool watchable = w.watchAbove(fileName, topFolderOf(fileName));
    if (!isRegularFile(fileName))
      return {};
    if (watchable && !isLink(fileName))
      w.trusted.insert(fileName);
    return fileName;
  }
  if (w.trusted.count(fileName))
    return cache_[fileName];
  if (w.misses.count(fileName))
    return {};
  if (auto it = cache_.find(fileName); it != cache_.end()) {
    const bool watchable = w.watchAbove(it->second, topFolderOf(it->second));
    if (isRegularFile(it->second)) {
      if (watchable && !isLink(it->second))
        w.trusted.insert(fileName);
      return it->second;
    }
  }
  bool watchable = true;
  for (const auto& c : candidates(fileName)) {
    bool inMissingFolder = false;
    const bool watched = w.watchAbove(c, topFolderOf(c), &inMissingFolder);
    watchable = watched && watchable;
    // A candidate in a folder that is not there needs no question while the folders above are watched.
    if (watched && inMissingFolder)
      continue;
    if (isRegularFile(c)) {
      cache_[fileName] = c;
      if (watchable && !isLink(c))
        w.trusted.insert(fileName);
      return c;
    }
  }
  // A file written later is still found: its arrival is an event in a watched folder.
  if (watchable)
    w.misses.insert(fileName);
  return {};
}

std::string FileUtils::cachedFullPathForFilename(const std::string& fileName) const
{
  if (fileName.empty() || isAbsolutePath(fileName))
    return {};
  std::lock_guard lock(cacheMutex_);
  const auto it = cache_.find(fileName);
  return it == cache_.end() ? std::string() : it->second;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& relative,
                                                const std::string& relativeToFile) const
{
  if (isAbsolutePath(relative))
    return relative;
  const auto slash = relativeToFile.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : relativeToFile.substr(0, slash + 1);
  return dir + relative;
}

std::string FileUtils::fullPathBeside(const std::string& relative, const std::string& otherName,
                                      const std::string& otherFullPath) const
{
  if (isAbsolutePath(relative))
    return fullPathForFilename(relative);
  // Beside the name as asked for, so that an overlay's copy of the picture wins over the one next to
  // the description that happened to be found.
  if (!isAbsolutePath(otherName)) {
    const std::string found = fullPathForFilename(fullPathFromRelativeFile(relative, otherName));
    if (!found.empty())
      return found;
  }
  return fullPathForFilename(fullPathFromRelativeFile(relative, otherFullPath));
}

bool FileUtils::isFileExist(const std::string& fileNameOrPath) const
{
  return !fullPathForFilename(fileNameOrPath).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
  std::error_code ec;
  if (isAbsolutePath(path))
    return fs::is_directory(fs::path(path), ec);
  for (const auto& c : candidates(path))
    if (fs::is_directory(fs::path(c), ec))
      return true;
  return false;
}

namespace {

/// The whole file in blocks; a character-by-character copy was a tenth of a battle's start-up, which reads
/// every level and atlas description. The size is only a first guess: a file may grow while it is read.
template <class Bytes> bool readWholeFile(const std::string& path, Bytes& out)
{
  // Straight to the system: the size from the open file rather than a second walk of its path.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  const std::size_t size =
      ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  out.resize(size + 1);
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    if (n == 0)
      break;
    got += static_cast<std::size_t>(n);
    if (got == out.size())
      out.resize(out.size() * 2);
  }
  ::close(fd);
  out.resize(got);
  return ok;
}

/// The whole file at a resolved path ("" when nothing was found), empty when it cannot be read.
template <class Bytes> Bytes readFound(const std::string& path, bool* found)
{
  Bytes out;
  const bool ok = !path.empty() && readWholeFile(path, out);
  if (!ok)
    out.clear();
  if (found)
    *found = ok;
  return out;
}

} // namespace

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& fileNameOrPath, bool* found) const
{
  return readFound<std::vector<std::uint8_t>>(fullPathForFilename(fileNameOrPath), found);
}

std::string FileUtils::getStringFromFile(const std::string& fileNameOrPath, bool* found) const
{
  return readFound<std::string>(fullPathForFilename(fileNameOrPath), found);
}

bool FileUtils::writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& fullPath) const
{
  if (fullPath.empty()) {
    log("FileUtils: write: expected a file path, got an empty one");
    return false;
  }
  const fs::path target(fullPath);
  std::error_code ec;
  if (target.has_parent_path())
    fs::create_directories(target.parent_path(), ec);
  const std::string temp = fullPath + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      log("FileUtils: %s: cannot open for writing", temp.c_str());
      return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      log("FileUtils: %s: write failed (disk full?); %s left as it was", temp.c_str(), fullPath.c_str());
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    log("FileUtils: %s: cannot replace the file: %s", fullPath.c_str(), ec.message().c_str());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& fullPath) const
{
  return writeDataToFile(std::vector<std::uint8_t>(content.begin(), content.end()), fullPath);
}

bool FileUtils::removeFile(const std::string& fullPath) const
{
  std::error_code ec;
  return fs::remove(fs::path(fullPath), ec) && !ec;
}

bool FileUtils::createDirectory(const std::string& path) const
{
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);
  return fs::is_directory(fs::path(path), ec);
}

void FileUtils::setWritablePath(const std::string& folder)
{
  if (folder.empty())
    return;
  writable_ = withSlash(folder);
  if (!createDirectory(writable_))
    log("FileUtils: writable folder %s: cannot be created", writable_.c_str());
}

std::string FileUtils::getWritablePath() const
{
  return writable_;
}

} // namespace eng
