// @file CurrencyBar: the map's stand-in for the currency bar — gold, fuel and stars in the top-right corner.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Node.h"

#include <map>

class CurrencyBar : public eng::Node {
public:
  ~CurrencyBar() override;
  static eng::IntrusivePtr<CurrencyBar> create();
  bool init();
  void onEnter() override;
  void onExit() override;
  /// The label showing a counter (Counter ids), or null.
  eng::Label* getLabel(int counter) const;

private:
  void refresh(int counter);

  std::map<int, eng::IntrusivePtr<eng::Label>> _labels;
};
