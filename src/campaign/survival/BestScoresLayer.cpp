// @file BestScoresLayer: one row per survival level (and the asked level) with its best score.
#include "campaign/survival/BestScoresLayer.h"

#include "campaign/survival/SurvivalLayer.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "platform/Leaderboard.h"

#include <charconv>

namespace {

// An empty result and one equal to the key both count as untranslated, so the caller's fallback is
// shown instead of a raw key.
std::string translated(const std::string& key, const std::string& fallback)
{
  const std::string text = Language::string(key);
  return text.empty() || text == key ? fallback : text;
}

// Levels count from 0 in the code and from 1 on screen: level 0 reads "Level 1" when
// "scores_level" has no translation.
std::string levelCaption(int level)
{
  const std::string number = std::to_string(level + 1);
  return translated("scores_level", "Level") + " " + number;
}

} // namespace

bool BestScoresLayer::open(const std::string& argument)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  int level = -1;
  if (!argument.empty()) {
    // The whole argument has to be a non-negative number: "3" selects level 3, while "3a" stops
    // short of the end and "-2" is below 0, so both fall back to -1, which selects no row.
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), level);
    if (error != std::errc() || end != argument.data() + argument.size() || level < 0)
      level = -1;
  }
  auto layer = create(level);
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

eng::IntrusivePtr<BestScoresLayer> BestScoresLayer::create(int selectedLevel)
{
  auto layer = eng::make<BestScoresLayer>();
  if (!layer->init(selectedLevel))
    return nullptr;
  return layer;
}

std::vector<BestScoresLayer::Row> BestScoresLayer::rowsFor(int selectedLevel)
{
  std::vector<Row> rows;
  // Tracks whether the asked level came up in the list, so that it is appended below only when it
  // is missing.
  bool listed = false;
  for (const SurvivalLayer::Level& level : SurvivalLayer::readLevels()) {
    // A number listed twice in the level file keeps its first row only.
    bool repeated = false;
    for (const Row& row : rows)
      repeated = repeated || row.level == level.number;
    if (repeated)
      continue;
    // Level 4 looks up "survival_map_5"; without that text the row gets the numbered caption.
    const std::string key = "survival_map_" + std::to_string(level.number + 1);
    rows.push_back({level.number, translated(key, levelCaption(level.number)),
                    Leaderboard::getScoreLevel(level.number), level.number == selectedLevel});
    listed = listed || level.number == selectedLevel;
  }
  if (selectedLevel >= 0 && !listed)
    rows.push_back(
        {selectedLevel, levelCaption(selectedLevel), Leaderboard::getScoreLevel(selectedLevel), true});
  return rows;
}

bool BestScoresLayer::init(int selectedLevel)
{
  if (!LayerExt::init())
    return false;
  auto& files = eng::FileUtils::getInstance();
  // A missing row file is noticed here, before the layer is filled, and create() then returns
  // null.
  for (const char* file : {kDescription, kRowFile})
    if (!files.isFileExist(file)) {
      eng::log("%s: missing; the score table is not shown", file);
      return false;
    }
  setName("leaderboard");
  NodeExt::load(kDescription);
  _rows = rowsFor(selectedLevel);
  eng::Node* holder = getChildByName("rows");
  if (!holder) {
    eng::log("%s: expected a node \"rows\"", kDescription);
    // Without the holder the rows hang on the layer itself, so the table still shows.
    holder = this;
  }
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    const Row& row = _rows[i];
    auto node = xmlLoader::load_node(
        kRowFile, {{"level_score", toStr(row.score)}, {"row_selected", row.selected ? "yes" : "no"}});
    if (!node)
      continue;
    node->setName("row" + std::to_string(i + 1));
    // Rows go downwards by list index: the third one (i = 2) sits at y = -88. A row whose node
    // failed to load leaves its place empty.
    node->setPosition({0, -kRowStep * static_cast<float>(i)});
    // The caption comes from code: campaign levels have no name key of their own.
    if (auto* caption = dynamic_cast<eng::Label*>(node->getChildByName("caption")))
      caption->setString(row.caption);
    holder->addChild(node);
  }
  setDisapparanceOnBackButton();
  runEvent("show");
  return true;
}
