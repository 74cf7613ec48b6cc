// @file The real binary: help, version, refusals, and a headless frame written as a picture.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::ProcessRun;

// Starts the built program through a shell and judges it from outside, by its exit status, its
// printed text and the files it leaves. The tests go through run, which folds standard error into
// the captured output, so refusals and failure messages are matched like normal text.
ProcessRun run(const std::string& args)
{
  return testsupport::runShell(std::string("'") + BG_BINARY + "' " + args + " 2>&1");
}

} // namespace

TEST(Binary, HelpVersionAndRefusals)
{
  const ProcessRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--screenshot"), std::string::npos);

  const ProcessRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("brassguard ", 0), 0u) << version.output;

  const ProcessRun unknown = run("--frobnicate");
  EXPECT_EQ(unknown.status, 2);
  // Exactly one newline: the refusal is a single line with no usage text after it.
  EXPECT_EQ(std::count(unknown.output.begin(), unknown.output.end(), '\n'), 1) << unknown.output;
}

TEST(Binary, HeadlessFramesWriteAScreenshotOfTheFrameSize)
{
  const fs::path dir = testsupport::scratchFolder("brassguard-binary", "shot");
  const fs::path shot = dir / "shot.png";
  const ProcessRun r = run("--headless --frames 120 --userdata '" + (dir / "data").string() +
                           "' --screenshot '" + shot.string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(shot, std::ios::binary);
  ASSERT_TRUE(in.good()) << r.output;
  // 24 bytes reach just past the height: the width starts at byte 16 and the height at byte 20.
  std::array<unsigned char, 24> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  EXPECT_EQ(header[1], 'P');
  EXPECT_EQ(header[2], 'N');
  EXPECT_EQ(header[3], 'G');
  // The IHDR chunk holds the width and height big-endian right after the signature.
  const auto be32 = [&](int at) {
    // For 1366 the bytes are 00 00 05 56 in hex, which gives 5 * 256 + 86.
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 1366);
  EXPECT_EQ(be32(20), 768);
  fs::remove_all(dir);
}

// A final save that cannot reach the disk is a failure of the run, not a silent success.
TEST(Binary, AFailedFinalSaveExitsWithOne)
{
  const fs::path dir = testsupport::scratchFolder("brassguard-binary", "nosave");
  // A non-empty folder under the save file's name can be neither opened for writing nor replaced
  // by a rename, so the final save has to fail.
  fs::create_directories(dir / "data" / "xmlfile_pugi.xml" / "in-the-way");
  const ProcessRun r = run("--null-video --frames 5 --userdata '" + (dir / "data").string() + "'");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("brassguard: the progress could not be saved to"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("message box: Progress not saved"), std::string::npos) << r.output;

  // The same run with an unblocked folder ties the failure above to the save.
  const ProcessRun fine = run("--null-video --frames 5 --userdata '" + (dir / "fine").string() + "'");
  EXPECT_EQ(fine.status, 0) << fine.output;
  fs::remove_all(dir);
}
