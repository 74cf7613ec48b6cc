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

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {
namespace {

// Turns resource names into full paths, and reads, writes and removes files. A lookup pairs the
// overlay folders and the root with the search paths and takes the first regular file; isFileExist
// and the readers go through that same lookup. Hits go into cache_, and while a steady scope is
// open a second map repeats answers, misses included. cacheMutex_ guards the maps and the scope
// count but not the folder settings, so those must not change while other threads look names up.
std::string withSlash(std::string folder)
{
  // An empty folder stays empty: a slash added to it would turn a relative name into one under the
  // system root.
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

} // namespace

FileUtils& FileUtils::getInstance()
{
  static FileUtils* instance = new FileUtils(); // leaked: readers may run during other objects' teardown
  return *instance;
}

FileUtils::FileUtils()
{
  reset();
}

// Leaves an empty root and one empty search path, so a relative name is tried as it stands,
// against the current directory. Open steady scopes stay counted.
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
  // candidates pairs folders with search paths, so an empty list would make every relative lookup
  // miss.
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

// The scope count is left alone, so inside an open steady scope the answers are gathered anew
// under the changed settings.
void FileUtils::purgeCachedEntries()
{
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
  steady_.clear();
  steadyFolders_.clear();
}

FileUtils::SteadyResources::SteadyResources()
{
  FileUtils& files = getInstance();
  std::lock_guard lock(files.cacheMutex_);
  ++files.steadyScopes_;
}

FileUtils::SteadyResources::~SteadyResources()
{
  FileUtils& files = getInstance();
  std::lock_guard lock(files.cacheMutex_);
  // Only the last scope to close drops the kept answers. cache_ survives, because
  // fullPathForFilename checks its hits on disk again once no scope is open.
  if (--files.steadyScopes_ == 0) {
    files.steady_.clear();
    files.steadyFolders_.clear();
  }
}

bool FileUtils::isAbsolutePath(const std::string& path)
{
  return !path.empty() && path[0] == '/';
}

// With overlay a/, root r/ and the search paths en/ and an empty one, x.png gives a/en/x.png,
// a/x.png, r/en/x.png and r/x.png, in that order.
std::vector<std::string> FileUtils::candidates(const std::string& fileName) const
{
  std::vector<std::string> out;
  std::vector<std::string> folders = overlays_;
  folders.push_back(root_);
  std::set<std::string> seen;
  for (const auto& folder : folders)
    for (const auto& sp : searchPaths_) {
      std::string c = isAbsolutePath(sp) ? sp + fileName : folder + sp + fileName;
      // An absolute search path ignores the folder and so comes up once per folder; only its first
      // place in the order is kept.
      if (seen.insert(c).second)
        out.push_back(std::move(c));
    }
  return out;
}

// Each lock is confined to a short block: the mutex is not recursive and folderMayHold takes it
// too, so holding it through the search would deadlock.
std::string FileUtils::fullPathForFilename(const std::string& fileName) const
{
  if (fileName.empty())
    return {};
  if (isAbsolutePath(fileName)) {
    // Files outside the resource folders may change during a steady scope, so the disk is asked
    // each time.
    if (!insideResourceFolders(fileName))
      return isRegularFile(fileName) ? fileName : std::string();
    {
      std::lock_guard lock(cacheMutex_);
      if (steadyScopes_ > 0)
        if (const auto steady = steady_.find(fileName); steady != steady_.end())
          return steady->second;
    }
    std::string found = isRegularFile(fileName) ? fileName : std::string();
    std::lock_guard lock(cacheMutex_);
    // The scope may have closed since the first look, so the count is read again; emplace keeps an
    // answer another thread stored meanwhile.
    if (steadyScopes_ > 0)
      steady_.emplace(fileName, found);
    return found;
  }
  {
    std::lock_guard lock(cacheMutex_);
    if (steadyScopes_ > 0)
      if (const auto steady = steady_.find(fileName); steady != steady_.end())
        return steady->second;
    auto it = cache_.find(fileName);
    // A cached path is used only while its file still exists; otherwise the search below runs
    // again and overwrites the entry.
    if (it != cache_.end() && isRegularFile(it->second)) {
      if (steadyScopes_ > 0)
        steady_.emplace(fileName, it->second);
      return it->second;
    }
  }
  bool steady = false;
  {
    std::lock_guard lock(cacheMutex_);
    steady = steadyScopes_ > 0;
  }
  for (const auto& c : candidates(fileName))
    if ((!steady || folderMayHold(c)) && isRegularFile(c)) {
      std::lock_guard lock(cacheMutex_);
      cache_[fileName] = c; // only hits are cached: files written later must still be found
      if (steadyScopes_ > 0)
        steady_.emplace(fileName, c);
      return c;
    }
  std::lock_guard lock(cacheMutex_);
  if (steadyScopes_ > 0)
    steady_.emplace(fileName, std::string());
  return {};
}

bool FileUtils::folderMayHold(const std::string& path) const
{
  // Most candidates lie in language and game folders that do not exist: one look at the folder answers
  // for every file asked in it.
  const auto slash = path.rfind('/');
  // In these cases no folder answer is kept and the caller checks the file itself. Paths under a
  // relative root or overlay end here too, as insideResourceFolders accepts absolute folders only.
  if (slash == std::string::npos || slash == 0 || !insideResourceFolders(path))
    return true;
  std::string folder = path.substr(0, slash);
  {
    std::lock_guard lock(cacheMutex_);
    if (const auto it = steadyFolders_.find(folder); it != steadyFolders_.end())
      return it->second;
  }
  struct stat info {};
  const bool exists = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  std::lock_guard lock(cacheMutex_);
  // Without this test an answer arriving after the last scope closed would stay in the map and be
  // believed by a later scope.
  if (steadyScopes_ > 0)
    steadyFolders_.emplace(std::move(folder), exists);
  return exists;
}

bool FileUtils::insideResourceFolders(const std::string& path) const
{
  // A prefix counts only at a folder boundary: /res/ covers /res/a.png but not /resold/a.png, and
  // a folder is not under itself.
  const auto under = [&path](const std::string& folder) {
    return !folder.empty() && isAbsolutePath(folder) && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
  };
  // Tested first, so that a writable folder lying inside the root or an overlay is still excluded.
  if (under(writable_))
    return false;
  if (under(root_))
    return true;
  for (const auto& folder : overlays_)
    if (under(folder))
      return true;
  return false;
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
  // The slash stays with the folder: a.png beside fonts/big.fnt becomes fonts/a.png. Without a
  // slash in relativeToFile the name comes back alone.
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
/// every level and atlas description. The size (asked of the open file, not looked up by name again) is
/// only a first guess: a file may grow while it is read.
template <class Bytes> bool readWholeFile(const std::string& path, Bytes& out)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st {};
  const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // The extra byte lets the end of the file show without growing the buffer: a 100-byte file gets
  // 101 bytes, so after 100 are read there is still room for the read that returns 0.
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
    // A full buffer must grow before the next read, because a request for zero bytes returns 0 and
    // would pass for the end of the file.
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
  // A read that fails midway leaves the bytes got so far; they are dropped so that no caller sees
  // part of a file.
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
  // The temporary file lies in the target's own folder, so the rename need not cross file systems,
  // which it could not do.
  const std::string temp = fullPath + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      log("FileUtils: %s: cannot open for writing", temp.c_str());
      return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Pushes the buffered bytes out, so that a failed write shows in the stream state before the
    // rename.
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
  // create_directories returns false for a folder that already exists, so success is judged by
  // whether the folder is there now.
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
