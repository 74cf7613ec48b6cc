// @file Tests of the unit's machine: what it is built with and what its description's parameters set.
#include "battle/MachineUnit.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

// Sends events through a machine and loads XML parameters into one, then compares what it reports
// with what was put in. The derived machine overrides four hooks to append a word to one list, so
// the order of entries and exits can be checked as a single vector. Transitions have to be added
// before the events that use them are pushed. The tests build their own machines, so nothing
// carries over between them.
struct Machine : MachineUnit {
  std::vector<std::string> heard;
  void on_sleep() override { heard.push_back("sleep"); }
  void on_cocking() override { heard.push_back("cocking"); }
  void on_die() override { heard.push_back("die"); }
  void on_die_finish() override { heard.push_back("die_finish"); }
};

TEST(MachineUnit, StartsAsleepWithEveryStateAndEventNamed)
{
  Machine m;
  EXPECT_EQ(m.current_state_id(), MachineUnit::state_sleep);
  // The ids are walked as integers, so the states have to be numbered without gaps from
  // state_enter to state_death. A state numbered outside that range would go unchecked here.
  for (int s = MachineUnit::state_enter; s <= MachineUnit::state_death; ++s) {
    ASSERT_NE(m.state(s), nullptr) << s;
    EXPECT_EQ(m.state(s)->get_string_name(), MachineUnit::stateName(s));
    EXPECT_EQ(m.state(MachineUnit::stateName(s)), m.state(s));
  }
  for (int e = MachineUnit::event_seetarget; e <= MachineUnit::event_die; ++e) {
    ASSERT_NE(m.event(e), nullptr) << e;
    EXPECT_EQ(m.event(MachineUnit::eventName(e)), m.event(e));
  }
  EXPECT_EQ(m.event(MachineUnit::event_live), nullptr);
  // Entries and the death's exit run their hooks.
  m.state(MachineUnit::state_sleep)->add_transition(MachineUnit::event_charge, MachineUnit::state_cocking);
  m.state(MachineUnit::state_cocking)->add_transition(MachineUnit::event_die, MachineUnit::state_death);
  m.state(MachineUnit::state_death)->add_transition(MachineUnit::event_stop, MachineUnit::state_sleep);
  // Three events give four words: charge enters cocking, die enters death, and stop first leaves
  // death, which adds die_finish, and then enters sleep.
  for (int e : {MachineUnit::event_charge, MachineUnit::event_die, MachineUnit::event_stop})
    m.pushAndProcess(e);
  // (The first entry into sleep ran while the machine was being built, before the hooks were ours.)
  EXPECT_EQ(m.heard, (std::vector<std::string>{"cocking", "die", "die_finish", "sleep"}));
}

TEST(MachineUnit, ParametersTakeTheFirstElementOfEachNameWhereverItStands)
{
  pugi::xml_document doc;
  // The elements stand out of state order, and the second state_cocking and state_readyfire carry
  // 9, 7 and 9, values that must not show up below.
  ASSERT_TRUE(doc.load_string(R"(<machine_unit start_state="sleep"><params>
      <state_death duration="0.75"/>
      <!-- a comment between -->
      <state_cocking duration="0.5"/>
      <state_readyfire charge_volume="3" delay="0.25" havetarget="no"/>
      <state_cocking duration="9"/>
      <state_enter duration="2"/>
      <state_readyfire charge_volume="7" delay="9"/>
      <state_waittarget duration="1.5"/>
      <state_charging duration="3"/>
      <state_relaxation duration="4"/>
    </params></machine_unit>)"));
  Machine m;
  m.load(doc.first_child());
  EXPECT_EQ(m.getStartState(), "sleep");
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_death), 0.75f);
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_cocking), 0.5f) << "the first one counts";
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_enter), 2.f);
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_waittarget), 1.5f);
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_charging), 3.f);
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_relaxation), 4.f);
  EXPECT_FLOAT_EQ(m.getDuration(MachineUnit::state_readyfire), 0.f) << "not a duration of its own";
  EXPECT_EQ(m.getChargeVolume(), 3);
  EXPECT_FLOAT_EQ(m.getDelay(), 0.25f);
  EXPECT_FALSE(m.getHaveTarget());

  // Nothing written: the defaults stay.
  pugi::xml_document empty;
  // The element is present without attributes, which tests the default of each attribute;
  // state_cocking is absent altogether and reads as 0.
  ASSERT_TRUE(empty.load_string("<machine_unit><params><state_readyfire/></params></machine_unit>"));
  Machine d;
  d.load(empty.first_child());
  EXPECT_TRUE(d.getHaveTarget());
  EXPECT_EQ(d.getChargeVolume(), 0);
  EXPECT_FLOAT_EQ(d.getDuration(MachineUnit::state_cocking), 0.f);
}

} // namespace
