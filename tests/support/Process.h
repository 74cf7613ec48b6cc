// @file Running a shell command from a test and reading back its exit status and output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessRun {
  int status = -1;    // the exit status; -1 when the command could not run or did not exit
  std::string output; // stdout, and stderr too when the command redirects it
};

inline ProcessRun runShell(const std::string& command)
{
  ProcessRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe))
    result.output += buffer.data();
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

/// The scratch folders this process made; removed at its exit.
inline std::vector<std::filesystem::path>& scratchFolders()
{
  static auto* made = [] {
    auto* list = new std::vector<std::filesystem::path>();
    std::atexit([] {
      std::error_code ec;
      for (const auto& folder : scratchFolders())
        std::filesystem::remove_all(folder, ec);
    });
    return list;
  }();
  return *made;
}

/// An empty folder of its own for this test process, removed when the process ends (a test that keeps
/// its result for a look afterwards would otherwise leave one folder per run in the temporary folder).
inline std::filesystem::path scratchFolder(const std::string& prefix, const std::string& name)
{
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (prefix + "-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  scratchFolders().push_back(dir);
  return dir;
}

} // namespace testsupport
