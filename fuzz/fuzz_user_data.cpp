// @file Fuzzes the progress store: any file in its place opens, saves and reads back the same keys.
#include "engine/core/Log.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

std::map<std::string, std::string> keys(UserData& store)
{
  std::map<std::string, std::string> out;
  for (const pugi::xml_node key : store.document().child("root").children())
    if (key.type() == pugi::node_element)
      out[key.name()] = key.attribute("value").value();
  return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::string pattern = (std::filesystem::temp_directory_path() / "bg_fuzz_store_XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    std::abort();
  g_folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
  std::ofstream(g_folder + "/" + UserData::kFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  UserData store(g_folder);
  const auto before = keys(store);
  // The typed readings must take any stored text.
  (void)store.level_getCountPassed();
  (void)store.bonusitem_count(0);
  (void)store.tower_damage("tower");
  store.write_string("fuzz_marker", "1");
  if (!store.save())
    std::abort(); // a writable folder and a store of the right shape always save

  UserData reread(g_folder);
  auto after = keys(reread);
  if (after["fuzz_marker"] != "1")
    std::abort();
  after.erase("fuzz_marker");
  auto expected = before;
  expected.erase("fuzz_marker");
  if (after != expected)
    std::abort(); // a save and reopen must give back every key and value
  log_once_clear();
  return 0;
}
