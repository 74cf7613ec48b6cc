// @file The reading scope: a number read deep below a reader is reported against the reader's file and
// element, once; outside any scope it is only logged, as before.
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "framework/xmlLoader.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Formats problems in the order they were collected, so a test that compares the whole vector
// checks wording, order and count together.
std::vector<std::string> lines(const std::vector<eng::Problem>& problems)
{
  std::vector<std::string> out;
  for (const auto& p : problems)
    out.push_back(eng::formatProblem(p));
  return out;
}

} // namespace

TEST(ReadingScope, ANumberOutOfRangeIsTheInnermostScopesFaultOnce)
{
  // Numbers such as 99999999999 are read in several tests of this process, so each of those tests
  // first empties the once-only log.
  log_once_clear();
  eng::ProblemCollector collector;
  {
    // A scope holds until its variable goes out of the block, so the braces here decide which file
    // and element a fault is charged to.
    const eng::ReadingScope file("ini/maps/map3.xml");
    // No element is named yet, so the expected line goes straight from the file to the number.
    EXPECT_EQ(strToFloat("nan", 2.f), 2.f);
    {
      // An empty file name leaves the file to the scope outside; this one adds the element alone.
      const eng::ReadingScope element({}, "level/routes/route/main/point[4]");
      pugi::xml_document doc;
      // 1e308 is finite as a double but far beyond the 1e9 limit, so it is refused just like an
      // infinity.
      doc.load_string("<point x=\"1e308\" y=\"-inf\"/>");
      EXPECT_EQ(attrFloat(doc.child("point").attribute("x"), 0), 0.f);
      EXPECT_EQ(attrFloat(doc.child("point").attribute("x"), 0), 0.f); // the same fault again: once
      // The fallback is 5 here, so a result of 0 could not pass for it.
      EXPECT_EQ(attrFloat(doc.child("point").attribute("y"), 5), 5.f);
    }
    {
      // Another file inside: a template read while its user is being read.
      const eng::ReadingScope other("ini/units/base.xml", "unit@health");
      // An integer out of range is clamped, not replaced by a default: 99999999999 is above
      // 2147483647 and becomes INT_MAX.
      EXPECT_EQ(strToInt("99999999999"), INT_MAX);
    }
  }
  // Five faulty reads give four lines, because the second read of x repeats a fault already
  // reported in the same scope.
  EXPECT_EQ(
      lines(collector.take()),
      (std::vector<std::string>{
          "ini/maps/map3.xml: number \"nan\": expected a finite number within +-1e9; the default is used",
          "ini/maps/map3.xml: level/routes/route/main/point[4]: x: number \"1e308\": expected a finite "
          "number within +-1e9; the default is used",
          "ini/maps/map3.xml: level/routes/route/main/point[4]: y: number \"-inf\": expected a finite "
          "number within +-1e9; the default is used",
          "ini/units/base.xml: unit@health: number \"99999999999\": expected a whole number within the "
          "32-bit range; 2147483647 is used",
      }));
  // Outside every scope nothing names a file: the line is logged, and nothing is collected.
  EXPECT_EQ(strToFloat("inf", 1.f), 1.f);
  // The earlier take() emptied the collector, so anything found here would come from the read just
  // above.
  EXPECT_TRUE(collector.take().empty());
  EXPECT_TRUE(eng::currentReading().file.empty());
}

TEST(ReadingScope, ScopesWithoutAFileNameTheNearestOuterFileAtAnyDepth)
{
  // The node loader nests file, element and attribute scopes, and a template's file in between.
  log_once_clear();
  eng::ProblemCollector collector;
  {
    const eng::ReadingScope file("ini/units/gatling1.xml");
    const eng::ReadingScope element({}, "unit");
    {
      // An inner element replaces the outer one and is not appended to it: the report says
      // "unit@radius", not "unit/unit@radius". Scopes given as text must therefore carry the full
      // path.
      const eng::ReadingScope attribute({}, "unit@radius");
      EXPECT_EQ(strToInt("77777777777"), INT_MAX);
    }
    {
      const eng::ReadingScope templ("ini/units/base.xml");
      // Two files are open at this point. The nearest one counts, so the fault belongs to base.xml
      // although gatling1.xml is still being read further out.
      const eng::ReadingScope inTemplate({}, "unit@maxlevel");
      EXPECT_EQ(strToInt("88888888888"), INT_MAX);
    }
    // The template's scopes have closed, so the nearest file is gatling1.xml again. A scope that
    // failed to restore its predecessor would show up here as base.xml.
    const eng::ReadingScope after({}, "unit@health");
    EXPECT_EQ(strToInt("99999999999"), INT_MAX);
    EXPECT_EQ(eng::currentReading().file, "ini/units/gatling1.xml");
    EXPECT_EQ(eng::currentReading().element, "unit@health");
  }
  const auto got = lines(collector.take());
  // Stops the test on a wrong count, since the lines below index three entries.
  ASSERT_EQ(got.size(), 3u);
  // rfind with position 0 is a starts-with test; the rest of the message is compared in full by
  // the first test.
  EXPECT_EQ(got[0].rfind("ini/units/gatling1.xml: unit@radius: ", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind("ini/units/base.xml: unit@maxlevel: ", 0), 0u) << got[1];
  EXPECT_EQ(got[2].rfind("ini/units/gatling1.xml: unit@health: ", 0), 0u) << got[2];
  EXPECT_TRUE(eng::currentReading().file.empty());
}

TEST(ReadingScope, ALazyElementIsSpelledOnlyForAReportAndNamesItsAttributes)
{
  // The node loader names elements and attributes this way: the same lines as spelled-out scopes, and no
  // path made while nothing is wrong.
  log_once_clear();
  // Static, so the lambda below can count in it without a capture. It keeps its value if the test
  // is repeated in one process, hence the reset on the next line.
  static int spelled = 0;
  spelled = 0;
  const auto name = [](const void* what) {
    ++spelled;
    return std::string(static_cast<const char*>(what));
  };
  eng::ProblemCollector collector;
  {
    const eng::ReadingScope file("ini/units/gatling1.xml");
    // The scope gets a function and a pointer instead of a finished string, so what the pointer
    // refers to must outlive the scope; a string literal does.
    const eng::ReadingScope element(eng::ReadingScope::LazyElement{name, "unit/children/node"});
    {
      // Gives the attribute name alone; the element comes from the scope outside, so
      // "unit/children/node" and "pos" read as "unit/children/node@pos".
      const eng::ReadingScope attribute = eng::ReadingScope::attributeOfOuter("pos");
      EXPECT_EQ(strToInt("12"), 12);
      EXPECT_EQ(spelled, 0) << "nothing reported, nothing spelled";
      EXPECT_EQ(strToInt("77777777777"), INT_MAX);
      // Asking for the current reading spells the path too, not just a report.
      EXPECT_EQ(eng::currentReading().element, "unit/children/node@pos");
    }
    // The attribute scope is closed, so the same element is now reported without "@pos".
    EXPECT_EQ(strToInt("88888888888"), INT_MAX);
  }
  EXPECT_EQ(lines(collector.take()),
            (std::vector<std::string>{
                "ini/units/gatling1.xml: unit/children/node@pos: number \"77777777777\": expected a whole "
                "number within the 32-bit range; 2147483647 is used",
                "ini/units/gatling1.xml: unit/children/node: number \"88888888888\": expected a whole number "
                "within the 32-bit range; 2147483647 is used",
            }));
  // Shows that the counter does work, without which the zero checked above would prove nothing.
  EXPECT_GT(spelled, 0);
}

TEST(ReadingScope, TheNodeLoaderReportsAnAttributeByItsElementPath)
{
  log_once_clear();
  eng::ProblemCollector collector;
  pugi::xml_document doc;
  // The bad number sits two levels below the root, and the test opens a scope for the file alone.
  // The path "unit/children/node@tag" must therefore come from the loader's own scopes.
  doc.load_string("<unit><children><node type=\"node\" name=\"a\" tag=\"99999999999\"/></children></unit>");
  auto node = eng::Node::create();
  {
    const eng::ReadingScope file("ini/units/faulty.xml");
    xmlLoader::load(node.get(), doc.first_child());
  }
  const auto got = lines(collector.take());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("ini/units/faulty.xml: unit/children/node@tag: ", 0), 0u) << got[0];
}

TEST(ReadingScope, NestingDepthIsMeasuredWithoutRecursion)
{
  struct Case {
    const char* xml;
    std::size_t depth;
  };
  // The document itself is not counted, so a lone element has depth 1, and neither comments nor
  // texts add a level. In the last case the deepest branch comes before a shallower one, so the
  // maximum has to be kept when the walk climbs back.
  const Case cases[] = {
      {"<a/>", 1},
      {"<a><b/><c><d/></c></a>", 3},
      {"<a><!-- c --><b>text</b></a>", 2},
      {"<a><b><c/></b><d/></a>", 3},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml)) << c.xml;
    EXPECT_EQ(xmlLoader::nestingDepth(doc), c.depth) << c.xml;
  }
  // With 50,000 levels, a walk that used a call frame for each level could exhaust the stack
  // instead of returning a number.
  std::string deep;
  for (int i = 0; i < 50000; ++i)
    deep += "<n>";
  for (int i = 0; i < 50000; ++i)
    deep += "</n>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(deep.c_str()));
  EXPECT_EQ(xmlLoader::nestingDepth(doc), 50000u);
}

TEST(ReadingScope, ElementPathsNameEveryElementFromTheRoot)
{
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<unit><children><node><actions><action/></actions></node></children>"
                              "<machine_unit>text</machine_unit></unit>"));
  const pugi::xml_node unit = doc.child("unit");
  const pugi::xml_node action = unit.child("children").child("node").child("actions").child("action");
  // The nodes are handles into doc, which must stay alive while the table is used. A text, a null
  // node and the document are not elements and give an empty path.
  const std::pair<pugi::xml_node, const char*> cases[] = {
      {unit, "unit"},
      {unit.child("children"), "unit/children"},
      {action, "unit/children/node/actions/action"},
      {unit.child("machine_unit").first_child(), ""}, // a text is no element
      {pugi::xml_node(), ""},
      {doc, ""},
  };
  for (const auto& [element, path] : cases)
    EXPECT_EQ(xmlLoader::elementPath(element), path) << path;
}
