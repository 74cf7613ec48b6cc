// @file Helpers shared by the foundation tests: a scratch folder and a log capture.
#pragma once

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace test {

/// A fresh folder under the system temp folder, removed again at the end of the scope.
class ScratchDir {
public:
  ScratchDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "bg_found_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const
  {
    const auto full = std::filesystem::path(file(name));
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const
  {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string path_;
};

/// Collects log lines while alive.
class LogCapture {
public:
  LogCapture()
  {
    previous_ = eng::setLogSink([this](eng::LogLevel, const std::string& line) { lines_.push_back(line); });
  }
  ~LogCapture() { eng::setLogSink(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  int count(const std::string& fragment) const
  {
    int n = 0;
    for (const auto& l : lines_)
      n += l.find(fragment) != std::string::npos;
    return n;
  }

private:
  eng::LogSink previous_;
  std::vector<std::string> lines_;
};

} // namespace test
