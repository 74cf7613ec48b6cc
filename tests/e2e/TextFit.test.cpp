// @file No text leaves its frame: the real screens played headless by script at 800×600, 1366×768 and
// 1920×1080, in English and in German (the campaign's screens, a battle with its tower menus, the first
// creep's page, the box of bonus items, pause, victory and defeat, a survival battle and its result), and
// every shown label's drawn box (from the scene dumps) checked against the button it captions, the panel it
// is written on, and the window.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::gameBinary;
using testsupport::kE2eScripts;
using testsupport::readFile;

// ---- the dump, one node a line, nested by indentation ----------------------------------------------------

struct DumpNode {
  // A field that is missing from the dump line leaves its string empty, because parseDump does not
  // check for it.
  std::string type, name, path, text;
  // An item is a node whose line carries a "callback", a label one whose line carries a "text"
  // string, even an empty one.
  bool visible = true, item = false, label = false, hasBox = false;
  float box[4] = {0, 0, 0, 0}; // left, bottom, right, top
  // Parent and kids are indices into the vector that parseDump returns, not pointers, so they stay
  // right while the vector grows. The root has parent -1.
  int parent = -1;
  std::vector<int> kids;
};

/// The quoted value after "key": on the line; false when the line has none.
bool quotedField(const std::string& line, const std::string& key, std::string& out)
{
  // The match is exact, with one space after the colon and an opening quote, so a key with a
  // number, a list or true as its value is not found.
  const std::string tag = "\"" + key + "\": \"";
  std::size_t at = line.find(tag);
  if (at == std::string::npos)
    return false;
  // Cleared only once the key is found: on a false return the caller's string keeps what it had.
  out.clear();
  for (at += tag.size(); at < line.size() && line[at] != '"'; ++at) {
    // The backslash is dropped and the character after it taken as it stands, so an escaped quote
    // inside a text does not end the value early.
    if (line[at] == '\\' && at + 1 < line.size())
      ++at;
    out += line[at];
  }
  return true;
}

// Rebuilds the tree from indentation alone, without a JSON parser. It needs each node to start its
// own line with its type and to hold its own fields on that line. Nodes come out in dump order, so
// a parent stands before its kids and the root is first.
std::vector<DumpNode> parseDump(const std::string& text)
{
  std::vector<DumpNode> nodes;
  // The chain of ancestors of the line being read, outermost first, with indentation rising
  // strictly from one entry to the next.
  std::vector<std::pair<std::size_t, int>> open; // indentation, node index
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    // Nine is the length of the compared prefix, its last space included. Blank lines and the
    // lines that only close a list of children are passed over here.
    if (indent == std::string::npos || line.compare(indent, 9, "{\"type\": ") != 0)
      continue;
    DumpNode n;
    quotedField(line, "type", n.type);
    quotedField(line, "name", n.name);
    quotedField(line, "path", n.path);
    n.label = quotedField(line, "text", n.text);
    n.item = line.find("\"callback\": ") != std::string::npos;
    n.visible = line.find("\"visible\": true") != std::string::npos;
    // The 8 added below is the length of this tag, so sscanf starts at the first number. Unless
    // all four numbers are read, the node counts as having no box.
    const std::size_t box = line.find("\"box\": [");
    if (box != std::string::npos)
      n.hasBox = std::sscanf(line.c_str() + box + 8, "%f, %f, %f, %f", &n.box[0], &n.box[1], &n.box[2],
                             &n.box[3]) == 4;
    // Siblings and finished subtrees leave the chain, so what remains on top is the parent. With
    // nodes open at indents 0, 2, 4 and 6, a new line at 4 drops the 6 and the 4 and becomes a
    // child of the node at 2.
    while (!open.empty() && open.back().first >= indent)
      open.pop_back();
    n.parent = open.empty() ? -1 : open.back().second;
    // Taken before the push below, so it is the place this node is about to get.
    const int index = static_cast<int>(nodes.size());
    if (n.parent >= 0)
      nodes[static_cast<std::size_t>(n.parent)].kids.push_back(index);
    nodes.push_back(n);
    open.emplace_back(indent, index);
  }
  return nodes;
}

// ---- the rule
// ----------------------------------------------------------------------------------------------

constexpr float kSlack = 2; // a glyph's padding or a rounded half pixel is not a spill

// The index is not checked: callers must stop at -1 before they ask.
const DumpNode& at(const std::vector<DumpNode>& nodes, int i)
{
  return nodes[static_cast<std::size_t>(i)];
}

// The dump's flag speaks for the node alone, so a label under a hidden menu can still say visible.
// The walk up to the root finds the hidden ancestor.
bool shown(const std::vector<DumpNode>& nodes, int i)
{
  for (; i >= 0; i = at(nodes, i).parent)
    if (!at(nodes, i).visible)
      return false;
  return true;
}

// The centre decides, not the whole box: a text too wide for its button must still be matched to
// that button, or its spill would never be measured. Edges count as inside.
bool holdsCentreOf(const DumpNode& frame, const DumpNode& label)
{
  const float x = (label.box[0] + label.box[2]) / 2, y = (label.box[1] + label.box[3]) / 2;
  return frame.hasBox && frame.box[0] <= x && x <= frame.box[2] && frame.box[1] <= y && y <= frame.box[3];
}

// Both boxes are left, bottom, right, top. With the slack, a frame from 300 to 400 accepts a text
// from 298 to 402.
bool inside(const float* box, const float* frame)
{
  return box[0] >= frame[0] - kSlack && box[1] >= frame[1] - kSlack && box[2] <= frame[2] + kSlack &&
         box[3] <= frame[3] + kSlack;
}

/// The frame a label is drawn in: the button it captions (a label centred on a menu item; one beside or
/// under an icon captions nothing), else the panel ("bg") it is written on, among its ancestors or their
/// siblings; -1 when it stands free (the window is then its only frame).
int frameOf(const std::vector<DumpNode>& nodes, int label)
{
  const DumpNode& l = at(nodes, label);
  if (l.parent >= 0) {
    const DumpNode& p = at(nodes, l.parent);
    // An item with next to no area cannot serve as a frame, so its label goes on to the panel
    // search below.
    if (p.item && (p.box[2] - p.box[0]) * (p.box[3] - p.box[1]) > 4 && holdsCentreOf(p, l))
      return l.parent;
  }
  // Goes outwards from the parent, so the nearest panel wins over one further up. The first round
  // looks among the label's own siblings.
  for (int a = l.parent; a >= 0; a = at(nodes, a).parent) {
    if (at(nodes, a).name == "bg" && holdsCentreOf(at(nodes, a), l))
      return a;
    // Unlike an ancestor, a sibling panel may be hidden while the label is shown, so its
    // visibility is checked here. The label itself is left out, since one named "bg" would
    // otherwise be its own frame.
    for (int s : at(nodes, a).kids)
      if (s != label && at(nodes, s).name == "bg" && shown(nodes, s) && holdsCentreOf(at(nodes, s), l))
        return s;
  }
  return -1;
}

std::string boxText(const float* b)
{
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f, %.0f, %.0f, %.0f]", b[0], b[1], b[2], b[3]);
  return buf;
}

/// One line per shown label that leaves its frame or the window.
std::vector<std::string> textsOutOfFrame(const std::vector<DumpNode>& nodes)
{
  std::vector<std::string> out;
  // A dump without nodes, or whose root has no box, yields a finding instead of an empty list, so
  // it cannot pass as a screen without spills.
  if (nodes.empty() || !nodes.front().hasBox)
    return {"no scene in the dump"};
  // The root node's box stands for the window, in the same units as all the other boxes.
  const float* window = nodes.front().box;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const DumpNode& n = at(nodes, i);
    // A label that is blank, hidden or without a box draws nothing that could spill.
    if (!n.label || !n.hasBox || n.text.find_first_not_of(" \n\t") == std::string::npos || !shown(nodes, i))
      continue;
    if (n.box[2] - n.box[0] <= 0 || n.box[3] - n.box[1] <= 0)
      continue;
    const std::string what = n.path + " \"" + n.text + "\" " + boxText(n.box);
    // Window and frame are tested separately, so a label that leaves both gives two findings, the
    // window's first.
    if (!inside(n.box, window))
      out.push_back(what + " leaves the window " + boxText(window));
    const int frame = frameOf(nodes, i);
    if (frame >= 0 && !inside(n.box, at(nodes, frame).box))
      out.push_back(what + " leaves its frame " + at(nodes, frame).path + " " +
                    boxText(at(nodes, frame).box));
  }
  return out;
}

// ---- the runs
// ------------------------------------------------------------------------------------------------

struct Play {
  // The file name within kE2eScripts. Its stem also names the folder the run works in.
  const char* script;
  const char* options;
  const char* progress; // entries of a progress store to start from, or null for a new player
  // Screen names without the "fit_" prefix and the ".json" ending. The script has to write each of
  // these dumps into its working folder, or the test stops.
  std::vector<const char*> dumps;
};

// The entry for fit_victory.txt is needed beyond its own checks: the test reads its battle dump
// again to find a stone ring to tap.
const std::vector<Play>& plays()
{
  static const std::vector<Play> all = {
      {"fit_campaign.txt",
       "",
       nullptr,
       {"title", "settings", "dialog", "map", "launch", "locked", "laboratory", "laboratory_confirm", "shop",
        "heroes", "roulette", "slotmachine", "survival", "dailywheel"}},
      {"fit_returning.txt",
       "",
       "  <award_was_obtained_for_real_default value=\"1\"/>\n  <level_passed value=\"4\"/>\n"
       "  <scores_1 value=\"500\"/>\n  <levelstars_0 value=\"3\"/>\n  <levelstars_1 value=\"2\"/>\n"
       "  <levelstars_2 value=\"1\"/>\n  <levelstars_3 value=\"3\"/>\n",
       {"dailygift", "map_returning", "launch_won"}},
      {"fit_victory.txt",
       "--battle 0 --autoplay",
       nullptr,
       {"battle", "unitinfo", "boxmenu", "boxmenu_item", "pause", "victory"}},
      {"fit_defeat.txt", "--battle 0 --call-waves", nullptr, {"defeat"}},
      {"fit_survival.txt",
       "--battle 12 --mode survival --call-waves",
       nullptr,
       {"survival_battle", "survival_result"}},
  };
  return all;
}

struct Window {
  const char* size;
  const char* lang;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Window.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Window& w, std::ostream* out)
{
  *out << w.size << " " << w.lang;
}

class TextFit : public ::testing::TestWithParam<Window> {};

} // namespace

// The long caption runs from 280 to 420 on a button from 300 to 400, while its centre, 350, is on
// the button. The "0/3" has its centre at height 75, below the button's 100, so it has no frame
// and only the window binds it. The hidden and the blank label lie far outside and must give
// nothing.
TEST(TextFitRule, FindsACaptionWiderThanItsButtonATextOffItsPanelAndOneOffTheWindow)
{
  // A hand-made dump: what the check reads, and the three ways a text spills.
  const std::string dump =
      R"({"type": "SmartScene", "name": "s", "path": "", "visible": true, "box": [0.00, 0.00, 1024.00, 768.00], "children": [
  {"type": "eng::Menu", "name": "menu", "path": "menu", "visible": true, "box": [0.00, 0.00, 1024.00, 768.00], "children": [
    {"type": "mlMenuItem", "name": "ok", "path": "menu/ok", "visible": true, "box": [100.00, 100.00, 200.00, 150.00], "callback": "ok", "enabled": true, "children": [
      {"type": "Text", "name": "caption", "path": "menu/ok/caption", "visible": true, "box": [110.00, 110.00, 190.00, 140.00], "text": "OK"}
    ]},
    {"type": "mlMenuItem", "name": "long", "path": "menu/long", "visible": true, "box": [300.00, 100.00, 400.00, 150.00], "callback": "x", "enabled": true, "children": [
      {"type": "Text", "name": "caption", "path": "menu/long/caption", "visible": true, "box": [280.00, 110.00, 420.00, 140.00], "text": "Zurücksetzen"},
      {"type": "Text", "name": "under", "path": "menu/long/under", "visible": true, "box": [320.00, 60.00, 380.00, 90.00], "text": "0/3"}
    ]}
  ]},
  {"type": "eng::Node", "name": "panel", "path": "panel", "visible": true, "box": [0.00, 0.00, 0.00, 0.00], "children": [
    {"type": "eng::Sprite", "name": "bg", "path": "panel/bg", "visible": true, "box": [500.00, 500.00, 700.00, 600.00]},
    {"type": "Text", "name": "text", "path": "panel/text", "visible": true, "box": [480.00, 520.00, 720.00, 580.00], "text": "A long hint"},
    {"type": "Text", "name": "off", "path": "panel/off", "visible": true, "box": [1000.00, 700.00, 1100.00, 740.00], "text": "Off"},
    {"type": "Text", "name": "hidden", "path": "panel/hidden", "visible": false, "box": [-500.00, 0.00, -400.00, 40.00], "text": "Gone"},
    {"type": "Text", "name": "empty", "path": "panel/empty", "visible": true, "box": [-500.00, 0.00, -400.00, 40.00], "text": " "}
  ]}
]}
)";
  const std::vector<std::string> found = textsOutOfFrame(parseDump(dump));
  std::string all;
  for (const std::string& f : found)
    all += f + "\n";
  // An assertion that ends the test, because the lines below index three findings. They come in
  // the order of the dump.
  ASSERT_EQ(found.size(), 3u) << all;
  EXPECT_NE(found[0].find("menu/long/caption \"Zurücksetzen\""), std::string::npos) << all;
  EXPECT_NE(found[0].find("its frame menu/long"), std::string::npos) << all;
  EXPECT_NE(found[1].find("panel/text \"A long hint\""), std::string::npos) << all;
  EXPECT_NE(found[1].find("its frame panel/bg"), std::string::npos) << all;
  EXPECT_NE(found[2].find("panel/off \"Off\""), std::string::npos) << all;
  EXPECT_NE(found[2].find("the window"), std::string::npos) << all;
}

// Plays each script in its own folder and gathers the spills of its dumps, then builds one more
// script for the tower menus from a position found in the battle dump.
TEST_P(TextFit, EveryShownTextStaysInsideItsFrameAndTheWindow)
{
  const Window w = GetParam();
  const fs::path dir = testsupport::scratchFolder("bg-textfit", std::string(w.size) + "-" + w.lang);
  // Spills are collected and compared once at the end, so one run reports them for every screen. A
  // run that fails or a dump that is empty ends the test at once.
  std::string problems;
  for (const Play& play : plays()) {
    const fs::path run = dir / fs::path(play.script).stem();
    // Made beforehand because an ofstream does not create folders, and the progress store may be
    // written here before the game starts.
    fs::create_directories(run / "progress");
    if (play.progress)
      std::ofstream(run / "progress" / "xmlfile_pugi.xml") << "<?xml version=\"1.0\"?>\n<root>\n"
                                                           << play.progress << "</root>\n";
    // The cd makes relative dump names land in this run's folder. The options stand outside the
    // quotes so that the shell splits them into separate arguments, and an empty string adds none.
    const auto r = testsupport::runShell(
        "cd '" + run.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + gameBinary() +
        "' --fixed-dt 0.0166667 --seed 7 --null-video --window " + w.size + " --lang " + w.lang +
        " --userdata '" + (run / "progress").string() + "' " + play.options + " --script '" +
        (kE2eScripts / play.script).string() + "' 2>&1");
    ASSERT_EQ(r.status, 0) << play.script << " at " << w.size << " " << w.lang << ":\n" << r.output;
    for (const char* screen : play.dumps) {
      const fs::path file = run / (std::string("fit_") + screen + ".json");
      const std::string text = readFile(file);
      ASSERT_FALSE(text.empty()) << file;
      for (const std::string& p : textsOutOfFrame(parseDump(text)))
        problems += std::string(screen) + ": " + p + "\n";
    }
  }

  // The tower menus: a stone ring has no name to tap it by, and where it stands depends on the window, so the
  // battle's own dump says where to tap.
  float ring[2] = {0, 0};
  // The first ring with a box is enough, and its centre is the point to tap.
  for (const DumpNode& n : parseDump(readFile(dir / "fit_victory" / "fit_battle.json")))
    if (n.type == "TowerPlace" && n.hasBox) {
      ring[0] = (n.box[0] + n.box[2]) / 2;
      ring[1] = (n.box[1] + n.box[3]) / 2;
      break;
    }
  // Both coordinates start at 0, so a value still at 0 means that no ring was found.
  ASSERT_GT(ring[0], 0) << "no stone ring in the battle's dump";
  const std::string tapRing = "tap " + std::to_string(ring[0]) + " " + std::to_string(ring[1]) + "\n";
  const fs::path menus = dir / "fit_menus";
  fs::create_directories(menus);
  // The same ring is tapped twice: at 3 it must bring up menucreatetower, and at 4.8, after two
  // taps on gatling, menutower. The stream is a temporary and closes at the end of this statement,
  // so the script is complete on disk before the game is started.
  std::ofstream(menus / "menus.txt") << "at 3 " << tapRing << "at 3.4 expect visible //menucreatetower\n"
                                     << "at 3.4 dump fit_buildmenu.json\n"
                                     << "at 3.6 tap node //menucreatetower/gatling\n"
                                     << "at 4 dump fit_buildmenu_chosen.json\n"
                                     << "at 4.2 tap node //menucreatetower/gatling\n"
                                     << "at 4.8 " << tapRing << "at 5.2 expect visible //menutower\n"
                                     << "at 5.2 dump fit_towermenu.json\nat 5.5 quit\n";
  // The script is named without a folder, which works because of the cd.
  const auto r = testsupport::runShell(
      "cd '" + menus.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + gameBinary() +
      "' --fixed-dt 0.0166667 --seed 7 --null-video --window " + w.size + " --lang " + w.lang +
      " --userdata '" + (menus / "progress").string() + "' --battle 0 --script menus.txt 2>&1");
  ASSERT_EQ(r.status, 0) << "the tower menus at " << w.size << " " << w.lang << ":\n" << r.output;
  for (const char* screen : {"buildmenu", "buildmenu_chosen", "towermenu"}) {
    const std::string text = readFile(menus / (std::string("fit_") + screen + ".json"));
    ASSERT_FALSE(text.empty()) << screen;
    for (const std::string& p : textsOutOfFrame(parseDump(text)))
      problems += std::string(screen) + ": " + p + "\n";
  }
  // Comparing with an empty string makes GoogleTest print the whole list of spills on failure.
  EXPECT_EQ(problems, "") << "at " << w.size << " in " << w.lang;
  // Reached even when the comparison above fails, but not after a failed ASSERT, which returns
  // early and leaves the run's files in place.
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextFit,
                         ::testing::Values(Window{"800x600", "en"}, Window{"800x600", "de"},
                                           Window{"1366x768", "en"}, Window{"1366x768", "de"},
                                           Window{"1920x1080", "en"}, Window{"1920x1080", "de"}),
                         [](const ::testing::TestParamInfo<Window>& param) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ from each other, so language and size are both used: "de" with
                           // "800x600" becomes "de_800_600".
                           std::string name = std::string(param.param.lang) + "_" + param.param.size;
                           for (char& c : name)
                             if (c == 'x')
                               c = '_';
                           return name;
                         });
