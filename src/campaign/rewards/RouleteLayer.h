// @file RouleteLayer: the ticket roulette — 5 tickets a spin, weighted sectors holding awards — and the
// node that opens it when the tickets reach 5.
#pragma once

#include "battle/Awards.h"
#include "engine/core/Node.h"
#include "foundation/Macros.h"
#include "framework/LayerExt.h"

#include <string>
#include <vector>

class RouleteLayer : public LayerExt {
public:
  static constexpr const char* kDirectory = "ini/roulete";
  static constexpr const char* kDescription = "ini/roulete/layer.xml";
  static constexpr const char* kSpinAction = "ini/roulete/spin_action.xml";
  static constexpr const char* kCongratulation = "ini/roulete/congratulation.xml";
  static constexpr const char* kNotEnough = "ini/roulete/noenought.xml";
  static constexpr const char* kDialog = "ini/dialogs/roulete.xml";
  static constexpr int kSpinPrice = 5;
  static constexpr float kLoopTime = 2.0f;

  struct Sector {
    eng::IntrusivePtr<Award> award; ///< null once claimed
    int probability = 0;
  };

  /// The screen opener "roulete".
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<RouleteLayer> create();
  bool init() override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  void disappearance() override;

  /// The weighted draw: sector s is `probability` times in the pool; claimed sectors and weights of 0 or
  /// less never are. -1 when the pool is empty.
  static int drawSector(const std::vector<Sector>& sectors);
  /// The waits between the ticks of a spin of `duration` seconds: fast in the middle, slow at the ends.
  static std::vector<float> tickWaits(float duration);
  /// Where the wheel stops for a sector, in degrees (the icons sit 360 / n apart).
  float stopAngle(int sector) const;

  /// Takes 5 tickets and turns the wheel; refused while spinning or while a drawn award waits to be taken.
  bool spin();
  void stop();
  void showCongratulationMessage();
  /// The congratulation's "get": hands out the drawn award once.
  void getAward();
  void showNotEnoughtMessage();
  void showNotEnoughtDialog();
  void closeNotEnought();

  const std::vector<Sector>& getSectors() const { return _sectors; }
  int getSelected() const { return _selected; }
  bool isSpinning() const { return _spinning; }
  bool isAwardPending() const { return _pending; }
  float getRadius() const { return _radius; }
  LayerExt* getCongratulation() const { return _congratulation.get(); }

private:
  void buildWheel();
  /// The description file and macros of an award's picture; false for a kind without one.
  static bool iconOf(const Award& award, bool congratulation, std::string& file, macros::Map& values);

  std::vector<Sector> _sectors;
  float _radius = 0;
  int _selected = -1;
  bool _spinning = false;
  bool _pending = false;
  bool _useDialog = false;
  eng::Node* _wheel = nullptr;
  eng::IntrusivePtr<LayerExt> _congratulation;
  eng::IntrusivePtr<LayerExt> _notEnough;
};

/// Placed by a description ("rouleteactivator"): opens the roulette when the tickets rise to 5 or more.
class RouleteActivatorNode : public eng::Node, public NodeExt {
public:
  RouleteActivatorNode();
  ~RouleteActivatorNode() override;
  eng::Node* as_node_pointer() override { return this; }
  bool init() override;
  void onEnter() override;
  void onChangeTicketsCount(int count);
  bool isPending() const { return _pending; }

private:
  bool _pending = false;
  int _lastCount = 0;
};
