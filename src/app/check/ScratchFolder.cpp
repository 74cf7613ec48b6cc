// @file ScratchFolder: mkdtemp, writes relative to the folder's descriptor, and a removal that also
// runs from a stopping signal.
#include "app/check/ScratchFolder.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace check {

namespace {

// Only one check runs at a time; the signal handler removes that one's folder.
char g_signalPath[4096];
std::atomic<bool> g_signalArmed{false};
struct sigaction g_previous[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Removes what lies under the open folder `fd`, with async-signal-safe calls only. Links are removed,
// never followed.
void removeUnder(int fd, int depth)
{
  if (depth > 64)
    return;
  alignas(LinuxDirent64) char buffer[4096];
  bool removedAny = true;
  // Removing entries while reading shifts the listing: read again until a pass removes nothing.
  while (removedAny) {
    removedAny = false;
    ::lseek(fd, 0, SEEK_SET);
    while (true) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0)
        break;
      for (long at = 0; at < n;) {
        auto* entry = reinterpret_cast<LinuxDirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if ((name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0))
          continue;
        if (::unlinkat(fd, name, 0) == 0) {
          removedAny = true;
          continue;
        }
        const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
          removeUnder(child, depth + 1);
          ::close(child);
        }
        if (::unlinkat(fd, name, AT_REMOVEDIR) == 0)
          removedAny = true;
      }
    }
  }
}

void removeTree(const char* path)
{
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    removeUnder(fd, 0);
    ::close(fd);
  }
  ::rmdir(path);
}

void onStopSignal(int signal)
{
  if (g_signalArmed.exchange(false))
    removeTree(g_signalPath);
  for (std::size_t i = 0; i < 3; ++i)
    if (kSignals[i] == signal) {
      // A previous handler that is this one again would loop: fall back to the default action.
      if (g_previous[i].sa_handler == &onStopSignal)
        g_previous[i].sa_handler = SIG_DFL;
      ::sigaction(signal, &g_previous[i], nullptr);
    }
  ::raise(signal);
}

// Only one folder at a time holds the signal slot (the checks' folder); another made meanwhile is
// removed by its owner only. The handlers are installed once per holder and the previous ones restored
// exactly once, so that a handler never ends up restoring itself.
const void* g_signalOwner = nullptr;

void armSignals(const void* owner, const std::string& path)
{
  if (g_signalOwner || path.size() >= sizeof g_signalPath)
    return;
  std::memcpy(g_signalPath, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < 3; ++i)
    ::sigaction(kSignals[i], &action, &g_previous[i]);
  g_signalOwner = owner;
  g_signalArmed = true;
}

void disarmSignals(const void* owner)
{
  if (g_signalOwner != owner)
    return;
  g_signalArmed = false;
  for (std::size_t i = 0; i < 3; ++i)
    ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_signalOwner = nullptr;
}

std::vector<std::string> pieces(const std::string& relative)
{
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::string piece =
        relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!piece.empty())
      out.push_back(piece);
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  return out;
}

} // namespace

ScratchFolder::ScratchFolder()
{
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty())
    base = "/tmp";
  std::string pattern = base + "/brassguard-check-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    return;
  _path = name.data();
  _fd = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (_fd < 0) {
    ::rmdir(_path.c_str());
    _path.clear();
    return;
  }
  armSignals(this, _path);
}

ScratchFolder::~ScratchFolder()
{
  remove();
}

void ScratchFolder::empty()
{
  if (_fd >= 0)
    removeUnder(_fd, 0);
}

ScratchFolder& ScratchFolder::forProcess()
{
  // Leaked on purpose, removed by the exit hook: static destructors may run after other exit work.
  static ScratchFolder* folder = [] {
    auto* made = new ScratchFolder();
    std::atexit([] { forProcess().remove(); });
    return made;
  }();
  return *folder;
}

void ScratchFolder::remove()
{
  if (_path.empty())
    return;
  disarmSignals(this);
  if (_fd >= 0) {
    removeUnder(_fd, 0);
    ::close(_fd);
    _fd = -1;
  }
  ::rmdir(_path.c_str());
  _path.clear();
}

int ScratchFolder::openParent(const std::string& relative, std::string& leaf)
{
  if (_fd < 0)
    return -1;
  std::vector<std::string> parts = pieces(relative);
  if (parts.empty())
    return -1;
  for (const auto& p : parts)
    if (p == "." || p == "..")
      return -1;
  leaf = parts.back();
  parts.pop_back();
  int fd = ::dup(_fd);
  for (const auto& p : parts) {
    if (fd < 0)
      return -1;
    ::mkdirat(fd, p.c_str(), 0700);
    const int next = ::openat(fd, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

bool ScratchFolder::makeFolder(const std::string& relative)
{
  std::string leaf;
  const int parent = openParent(relative, leaf);
  if (parent < 0)
    return false;
  ::mkdirat(parent, leaf.c_str(), 0700);
  const int fd = ::openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  ::close(parent);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool ScratchFolder::writeNewFile(const std::string& relative, const std::string& content)
{
  std::string leaf;
  const int parent = openParent(relative, leaf);
  if (parent < 0)
    return false;
  const int fd = ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  ::close(parent);
  if (fd < 0)
    return false;
  std::size_t written = 0;
  bool ok = true;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) {
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

} // namespace check
