// @file SlotMachineLayer: the slot machine — a stake in gold, three reels that spin and stop, and the pay
// table of pairs, three of a kind and sevens.
#pragma once

#include "framework/LayerExt.h"

#include <map>
#include <string>
#include <vector>

namespace eng {
class Label;
}

class SlotMachineLayer : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/slotmachine/layer.xml";
  static constexpr const char* kReelFile = "ini/slotmachine/reel.xml";
  static constexpr const char* kSpinAction = "ini/slotmachine/spin_action.xml";
  static constexpr int kMaxReels = 8;

  /// The screen opener "slotmachine".
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<SlotMachineLayer> create();
  bool init() override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  void update(float dt) override;
  void disappearance() override;

  /// The multiplier of the symbols showing: three of a kind ("777" when they are the seven, else "xxx"),
  /// else a pair ("77x" when the pair is of sevens, else "xx"), else 0. More than three reels count their
  /// three lowest symbols.
  static int multiplierOf(std::vector<int> symbols, int sevenId,
                          const std::map<std::string, int>& combinations);

  /// Chooses the stake for the next spin; short of gold it opens the shop instead. Stakes of 0 or less,
  /// and any stake while spinning, are ignored.
  void setStake(int stake);
  /// Takes the stake (checked again now) and spins; false when nothing was spun.
  bool spin();
  void stop();

  int getReelCount() const { return _reelCount; }
  int getSectionCount() const { return _sectionCount; }
  float getSectionHeight() const { return _sectionHeight; }
  float getReelLength() const { return _reelLength; }
  float getVelocity() const { return _velocity; }
  int getSevenId() const { return _sevenId; }
  const std::map<std::string, int>& getCombinations() const { return _combinations; }
  const std::vector<int>& getSymbols() const { return _symbols; }
  const std::vector<int>& getTravel() const { return _travel; }
  int getStake() const { return _stake; }
  bool isStakeChosen() const { return _stakeChosen; }
  bool isSpinning() const { return _spinning; }
  int getLastWin() const { return _lastWin; }
  /// Tests place the reels where a spin would have left them.
  void setSymbols(const std::vector<int>& symbols);

private:
  void buildMachine();
  void buildReel(int index);
  void generateCombination();
  void placeStrips(int reel, float offset);
  /// The strips' offset at which a reel shows `symbol`.
  float restOffset(int symbol) const;
  void payResult();

  int _reelCount = 3;
  float _sectionHeight = 120;
  int _sectionCount = 3;
  float _reelLength = 360;
  float _velocity = 500;
  int _sevenId = 0;
  std::map<std::string, int> _combinations;
  std::vector<int> _symbols;
  std::vector<int> _travel;
  /// Per reel: the node the spin action moves; the two strips follow it, wrapped round the reel.
  std::vector<eng::Node*> _drivers;
  int _stake = 0;
  bool _stakeChosen = false;
  bool _spinning = false;
  int _lastWin = 0;
  eng::Label* _rewardLabel = nullptr;
};
