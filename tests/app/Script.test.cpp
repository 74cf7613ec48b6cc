// @file The script reader: commands it takes, lines it refuses with their reason, and key names.
#include "app/script/Script.h"
#include "engine/core/EventDispatcher.h"

#include <gtest/gtest.h>

// Gives short scripts to parseScript and checks what comes back: a command list in script, or a
// message in error that starts with the file name and line number. Accepted commands are checked
// for their time order and parsed fields, refused ones for the line blamed and the reason. The
// last test covers keyCode and keyName, which have to undo each other for the names tried.
TEST(Script, ReadsEveryCommandInTimeOrder)
{
  const std::string text = "# a comment line\n"
                           "at 2 tap item pushGame   # trailing comment\n"
                           "at 0.5 tap 10 20\n"
                           "at 3 tap text \"Quit \\\"now\\\" # not a comment\"\n"
                           "at 3 tap node //menu/shop\n"
                           "at 4 drag 1 2 3 4 0.5\n"
                           "at 5 key escape\n"
                           "at 5 expect scene MapScene\n"
                           "at 5 expect visible a/b\n"
                           "at 5 expect text //gold \"230\"\n"
                           "at 5 expect store levelstars_0 3\n"
                           "at 6 screenshot a.png\n"
                           "at 6 dump a.json\n"
                           "\n"
                           "at 7 quit\n";
  const ScriptReadResult read = parseScript(text, "walk.txt");
  ASSERT_TRUE(read.script) << read.error;
  const auto& c = read.script->commands;
  // Of the 15 lines, the comment line and the blank one give no command.
  ASSERT_EQ(c.size(), 13u);
  using K = ScriptCommand::Kind;
  EXPECT_EQ(c[0].kind, K::TapAt) << "the earlier time runs first";
  EXPECT_EQ(c[0].from, eng::Vec2(10, 20));
  EXPECT_EQ(c[1].kind, K::TapItem);
  EXPECT_EQ(c[1].arg, "pushGame");
  // Line numbers start at 1 and count comment lines, so this command keeps its 2 although sorting
  // moved it to index 1.
  EXPECT_EQ(c[1].line, 2);
  EXPECT_EQ(c[2].kind, K::TapText);
  // Inside quotes, an escaped quote becomes a plain one and # starts no comment.
  EXPECT_EQ(c[2].arg, "Quit \"now\" # not a comment");
  EXPECT_EQ(c[3].kind, K::TapNode) << "equal times keep the file's order";
  EXPECT_EQ(c[4].kind, K::Drag);
  EXPECT_DOUBLE_EQ(c[4].duration, 0.5);
  EXPECT_EQ(c[5].kind, K::Key);
  EXPECT_EQ(c[5].key, static_cast<int>(eng::KeyCode::Back));
  // Indices 6 to 9 are the four expect lines of time 5; the quotes around 230 are gone.
  EXPECT_EQ(c[8].value, "230");
  EXPECT_EQ(c[9].arg, "levelstars_0");
  EXPECT_EQ(c[9].value, "3");
  EXPECT_EQ(c[12].kind, K::Quit);
}

TEST(Script, RefusesMalformedLinesWithFileLineAndReason)
{
  const struct {
    const char* line;
    const char* reason; // a piece of the message
  } cases[] = {
      {"tap 1 2", "starts with \"at T\""},
      {"at x tap 1 2", "not a time"},
      {"at -1 tap 1 2", "not a time"},
      {"at 1 tap 1", "expected 2 numbers"},
      {"at 1 tap 1 y", "\"y\" is not a number"},
      {"at 1 tap item", "takes one name"},
      {"at 1 tap text Quit", "quoted text"},
      {"at 1 tap text \"Quit", "not closed"},
      {"at 1 drag 1 2 3 4", "expected 5 numbers"},
      {"at 1 drag 1 2 3 4 -1", "0 seconds or more"},
      {"at 1 key f13", "unknown key"},
      {"at 1 expect colour red", "scene, visible, text or store"},
      {"at 1 expect text //gold 230", "quoted text"},
      {"at 1 expect store key", "a key and a value"},
      {"at 1 dump", "file name"},
      {"at 1 quit now", "takes nothing"},
      {"at 1 jump 3", "unknown command \"jump\""},
  };
  for (const auto& c : cases) {
    const ScriptReadResult read = parseScript(std::string("at 0 quit\n") + c.line + "\n", "s.txt");
    EXPECT_FALSE(read.script) << c.line;
    EXPECT_EQ(read.error.rfind("s.txt:2: ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.line << " -> " << read.error;
  }
}

TEST(Script, RefusesLinesThatComeAfterTheQuit)
{
  const struct {
    const char* text;
    const char* error; // empty: read
  } cases[] = {
      {"at 1 tap 1 2\nat 2 quit\n", ""},
      {"at 2 quit\nat 1 tap 1 2\n", ""}, // in time order the tap comes first
      {"at 1 quit\nat 2 screenshot a.png\n", "s.txt:2: is due after the quit at line 1"},
      {"at 1 quit\nat 1 dump a.json\n", "s.txt:2: is due after the quit at line 1"},
      {"at 3 tap 1 2\nat 1 quit\nat 2 quit\n", "s.txt:3: is due after the quit at line 2"},
  };
  for (const auto& c : cases) {
    const ScriptReadResult read = parseScript(c.text, "s.txt");
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << " -> " << read.error;
    EXPECT_EQ(read.script.has_value(), *c.error == '\0') << c.text;
  }
}

TEST(Script, KeyNamesAndCodesRoundTrip)
{
  for (const char* name : {"escape", "space", "return", "tab", "backspace", "a", "z", "0", "9", "f11"}) {
    const auto code = keyCode(name);
    ASSERT_TRUE(code) << name;
    EXPECT_EQ(keyName(*code), name);
  }
  // Both names share one code, and keyName answers "escape" for it, so "back" cannot be in the
  // round-trip list.
  EXPECT_EQ(keyCode("back"), keyCode("escape"));
  EXPECT_FALSE(keyCode("A"));
  EXPECT_EQ(keyName(1073741903), "") << "a key scripts cannot name";
}
