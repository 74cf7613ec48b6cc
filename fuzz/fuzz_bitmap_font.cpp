// @file Fuzzes the bitmap-font reader and the label layout: any .fnt text reads, and labels in it lay
// out some texts (kerning, line breaks, wrapping, alignment) to a finite size.
#include "engine/core/BitmapFont.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// Global because the exit handler below captures nothing and still has to find the folder.
std::string g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
  // and holds the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "bg_fuzz_font_XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    std::abort();
  g_folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  eng::FileUtils::getInstance().setResourceRoot(g_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The stream is a temporary: it is flushed and closed at the semicolon, before load opens the
  // file.
  std::ofstream(g_folder + "/fuzz.fnt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Every input reuses the name fuzz.fnt, so a font cached from the previous input must not answer
  // for this one.
  eng::BitmapFontConfig::purgeCache();
  if (!eng::BitmapFontConfig::load("fuzz.fnt"))
    return 0;
  static const char* const kTexts[] = {
      "AV", "Hello, world", "A\nBB\n\nC", "wrap these words please", "\xD0\x96\xE2\x82\xAC", ""};
  static const eng::TextAlign kAligns[] = {eng::TextAlign::Left, eng::TextAlign::Center,
                                           eng::TextAlign::Right};
  int i = 0;
  for (const char* text : kTexts) {
    // The index picks both settings: text 1 is centred at width 40, text 2 right-aligned at width
    // 0, text 3 left-aligned at width 40.
    auto label = eng::Label::createWithBMFont("fuzz.fnt", text, kAligns[i % 3], i % 2 ? 40 : 0);
    ++i;
    if (!label)
      continue;
    const eng::Size s = label->getContentSize();
    if (!std::isfinite(s.width) || !std::isfinite(s.height))
      std::abort();
    // Lays out a label that already has text; this second size is not checked.
    label->setString(std::string(text) + " more");
    (void)label->getContentSize();
  }
  return 0;
}
