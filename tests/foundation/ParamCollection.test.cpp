// @file ParamCollection's text form and the macro table's expansion.
#include "foundation/ParamCollection.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Checks ParamCollection's text form, typed reads and revision, and how macros expand inside
// values. Text is split into entries at commas and into key and value at a colon, and new values
// pass through the macro table. That table is shared by the whole process, so MacroTest empties it
// before and after each of its tests.
class MacroTest : public ::testing::Test {
protected:
  void SetUp() override { macros::clear(); }
  void TearDown() override { macros::clear(); }
};

} // namespace

TEST(ParamCollection, TextFormRoundTrips)
{
  // Only the first colon separates key and value, so c holds "x:y". A key without a colon exists
  // with an empty value, and the default is not used for it.
  const ParamCollection p("a:1,b,c:x:y");
  EXPECT_EQ(p.get("a"), "1");
  EXPECT_TRUE(p.isExist("b"));
  EXPECT_EQ(p.get("b", "default"), "");
  EXPECT_EQ(p.get("c"), "x:y");
  EXPECT_EQ(p.get("missing", "dflt"), "dflt");
  EXPECT_EQ(p.string(), "a:1,b,c:x:y");

  ParamCollection q;
  // A comma inside a value would split it at the next parse, so string() writes \x01 in its place
  // and parsing turns it back.
  q.set("list", "1,2,3");
  const ParamCollection back(q.string());
  EXPECT_EQ(back.get("list"), "1,2,3");
  // The literal is broken up because a hex escape takes in every hex digit that follows it, here
  // the 2 and the 3.
  EXPECT_EQ(q.string(), "list:1\x01"
                        "2\x01"
                        "3");
}

TEST(ParamCollection, EmptyKeysAreSkippedAndTypedReadsConvert)
{
  // Empty entries and the entry with an empty key are dropped, which leaves n, f and flag.
  const ParamCollection p(",:x,n:42,f:2.5,flag:yes,");
  EXPECT_EQ(p.size(), 3u);
  EXPECT_EQ(p.get<int>("n", 0), 42);
  EXPECT_FLOAT_EQ(p.get<float>("f", 0.f), 2.5f);
  EXPECT_TRUE(p.get<bool>("flag", false));
  EXPECT_EQ(p.get<int>("absent", 7), 7);
  EXPECT_TRUE(ParamCollection("").empty());
}

TEST_F(MacroTest, SetExpandsOnlyWhenInserting)
{
  macros::set("m", "expanded");
  ParamCollection p;
  p.set("k", "##m##", true);
  EXPECT_EQ(p.get("k"), "expanded");
  p.set("k", "##m##", true);
  EXPECT_EQ(p.get("k"), "##m##") << "replacing an existing key stores the raw value";
  // Without the replace flag an existing key keeps its value.
  p.set("k", "other", false);
  EXPECT_EQ(p.get("k"), "##m##");
  EXPECT_EQ(ParamCollection("k:##m##").get("k"), "expanded") << "parse expands values";
}

TEST_F(MacroTest, ExpandsNestedReferencesAndUnknownNames)
{
  macros::set("j", "J");
  // k refers to j, so the replaced text is expanded again: "a##k##b" becomes "a<##j##>b" and then
  // "a<J>b".
  macros::set("k", "<##j##>");
  struct Case {
    const char* text;
    const char* expected;
  };
  // An unknown name is replaced by the bare name, and an opening ## without a partner stays.
  const std::vector<Case> cases = {
      {"a##k##b", "a<J>b"},
      {"##j####j##", "JJ"},
      {"##unknown##", "unknown"},
      {"no refs", "no refs"},
      {"open ##j", "open ##j"},
      {"###j##", "#j"}, // the closing delimiter is searched after the opening one
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(macros::parse(c.text), c.expected) << c.text;
    // The form without a copy gives the same text: the text itself when nothing expands.
    std::string storage = "left over";
    const std::string text = c.text;
    const std::string& expanded = macros::parse(text, storage);
    EXPECT_EQ(expanded, c.expected) << c.text;
    if (text.find("##") == std::string::npos) {
      // The same address shows that nothing was copied, so the returned reference lasts only as
      // long as the input.
      EXPECT_EQ(&expanded, &text) << c.text;
    }
  }
  macros::erase("k");
  EXPECT_EQ(macros::parse("##k##"), "k");
  EXPECT_EQ(macros::get("k"), "k");
}

TEST_F(MacroTest, CyclesEndWithTheBareNameAndOneLogLine)
{
  // Lines logged earlier in the process would not be logged again, which would spoil the count at
  // the end.
  log_once_clear();
  std::vector<std::string> lines;
  auto previous = eng::setLogSink([&](eng::LogLevel, const std::string& line) { lines.push_back(line); });
  macros::set("a", "x##b##");
  macros::set("b", "y##a##");
  macros::set("self", "##self##!");
  // a gives "x##b##", then "xy##a##". As a is already being expanded, its bare name ends the
  // chain.
  EXPECT_EQ(macros::parse("##a##"), "xya");
  EXPECT_EQ(macros::parse("##self##"), "self!");
  EXPECT_EQ(macros::parse("##self##"), "self!");
  macros::set("g", "##h##");
  macros::set("h", "##g##");
  EXPECT_EQ(macros::parse("##g####g##"), "gg");
  // Values that double at every level without a cycle are stopped by the replacement cap.
  for (int i = 0; i < 20; ++i)
    macros::set("d" + std::to_string(i),
                "##d" + std::to_string(i + 1) + "####d" + std::to_string(i + 1) + "##");
  // Each of d0 to d19 holds two references to the next, so a full expansion would make over a
  // million copies of the last name.
  const std::string capped = macros::parse("##d0##");
  // The sink writes to a local vector, so the previous sink must be back before this scope ends.
  eng::setLogSink(previous);
  EXPECT_NE(capped.find("##"), std::string::npos);
  EXPECT_LT(capped.size(), 100000u);
  int selfLines = 0;
  for (const auto& l : lines)
    selfLines += l.find("'self'") != std::string::npos;
  EXPECT_EQ(selfLines, 1);
}

namespace {

// Readers keep what they derived from a collection while its revision stands: every change must move it,
// and a revision must never stand for two different contents.
TEST(ParamCollection, TheRevisionMovesWithEveryChangeAndOnlyThen)
{
  struct Case {
    const char* what;
    std::function<void(ParamCollection&)> change;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"a new key", [](ParamCollection& p) { p.set("c", "3"); }, true},
      {"a replaced value", [](ParamCollection& p) { p.set("a", "9"); }, true},
      {"a value kept (no replace)", [](ParamCollection& p) { p.set("a", "9", false); }, false},
      {"an erased key", [](ParamCollection& p) { p.erase("a"); }, true},
      {"an absent key erased", [](ParamCollection& p) { p.erase("zz"); }, false},
      {"cleared", [](ParamCollection& p) { p.clear(); }, true},
      {"parsed", [](ParamCollection& p) { p.parse("d:4"); }, true},
      {"assigned another's values", [](ParamCollection& p) { p = ParamCollection("x:1"); }, true},
      {"read", [](ParamCollection& p) { (void)p.get("a"); }, false},
  };
  for (const Case& c : cases) {
    ParamCollection p("a:1,b:2");
    const auto before = p.revision();
    // Taken before the change, so the last check shows that altering p leaves the copy's revision
    // alone.
    const ParamCollection copy = p;
    EXPECT_EQ(copy.revision(), before) << c.what << ": a copy holds the same values";
    c.change(p);
    EXPECT_EQ(p.revision() != before, c.moves) << c.what;
    EXPECT_EQ(copy.revision(), before) << c.what << ": the copy did not change";
  }

  ParamCollection a("k:1");
  ParamCollection b = std::move(a);
  EXPECT_EQ(b.get("k"), "1");
  // With an equal revision, a reader would go on using what it derived from "k:1" for the emptied
  // collection.
  EXPECT_NE(a.revision(), b.revision()) << "what was moved away from holds other values now";
  ParamCollection fresh;
  EXPECT_EQ(fresh, ParamCollection()) << "equality compares the values, not the revisions";
  EXPECT_EQ(ParamCollection("k:1"), b);
}

} // namespace
