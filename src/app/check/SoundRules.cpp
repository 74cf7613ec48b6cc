// @file Content check rules for sounds and the files the code opens by name.
#include "app/check/Checker.h"

#include "foundation/Macros.h"
#include "framework/AudioEngine.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

namespace check {

namespace {

/// Files the code opens by name with no check that they exist.
constexpr const char* kCodeFiles[] = {
    "ini/gamescene/scene.xml",
    "ini/gamescene/scene_actions.xml",
    "ini/gamescene/victory.xml",
    "ini/gamescene/defeat.xml",
    "ini/gamescene/pause.xml",
    "ini/gamescene/gearforwave.xml",
    "ini/gamescene/scorefly.xml",
    "ini/gamescene/scorenode.xml",
    "ini/gamescene/loading.xml",
    "ini/maings/mainlayer.xml",
    "ini/map/maplayer.xml",
    "ini/new_wave_alert.xml",
    "ini/loadprogress.xml",
    "ini/realgold.xml",
    "ini/map/flag.xml",
    "ini/map/flag2.xml",
    "ini/map/flag_locked.xml",
    "ini/map/flag_survival.xml",
    "ini/map/level_locked.xml",
    "ini/map/unlock.xml",
    "ini/map/choose.xml",
    "ini/map/choose2.xml",
    "ini/map/choose2_survival.xml",
    "ini/map/fog_of_war.xml",
    "ini/shop/shop.xml",
    "ini/shop2/layer1.xml",
    "ini/itemshop/itemshop.xml",
    "ini/itemshop/item.xml",
    "ini/dialogs/shop_gold.xml",
    "ini/maings/settings.xml",
    "ini/laboratory/itemDescription.xml",
    "ini/laboratory2/layer.xml",
    "ini/laboratory2/itemDescription.xml",
    "ini/dialogs/towerunlock.xml",
    "ini/dialogs/towerupgrade.xml",
    "ini/scorelayer.xml",
    "ini/scorelayer_fuel.xml",
    "ini/daily_reward/gifts.xml",
    "ini/daily_reward/popup.xml",
    "ini/daily_reward/roulette.xml",
    "ini/roulete/layer.xml",
    "ini/roulete/spin_action.xml",
    "ini/roulete/congratulation.xml",
    "ini/roulete/noenought.xml",
    "ini/dialogs/roulete.xml",
    "ini/slotmachine/layer.xml",
    "ini/slotmachine/reel.xml",
    "ini/slotmachine/spin_action.xml",
    "ini/survival/levels.xml",
    "ini/survival/base_ui.xml",
    "ini/survival/level_panel_ui.xml",
    "ini/survival/scores.xml",
    "ini/survival/score_row.xml",
    "images/square.png",
    "images/loading.png",
    "images/logo.plist",
    "images/maings/progbar1.png",
    "images/maings/progbar2.png",
    "images/map/point.png",
    "fonts/font.fnt",
    "fonts/DejaVuSans.ttf",
    "fonts/DejaVuSans-Bold.ttf",
};

} // namespace

// Aliases are gathered on the way through the table, and the fixed lists are compared with the
// disk afterwards. When the XML does not open, the whole rule ends here, so neither the required
// aliases nor the files opened by name are looked at in that run.
void Checker::checkSounds()
{
  const std::string file = "ini/sounds.xml";
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return;
  std::set<std::string> aliases;
  for (const pugi::xml_node e : doc.document_element().children()) {
    // pugixml hands out text nodes as children too, and those carry no alias.
    if (e.type() != pugi::node_element)
      continue;
    // Key and value are each looked up on their own, attribute first. Both <sound name="music_map"
    // value="a.mp3"/> and <music_map>a.mp3</music_map> therefore give the key music_map and the
    // value a.mp3.
    const std::string key = e.attribute("name") ? e.attribute("name").value() : e.name();
    const std::string raw = e.attribute("value") ? e.attribute("value").value() : e.text().get();
    // Recorded before the value is judged, so an alias whose file is missing is reported for that
    // file alone and not a second time as a missing alias.
    aliases.insert(key);
    // Macros are expanded first because the path on disk is the expanded one. A value that is
    // empty or still holds a macro is reported as no sound file at all, and the lookup on disk is
    // left to the values that remain.
    const std::string value = macros::parse(raw);
    if (value.empty() || unresolved(value))
      add(file, xmlLoader::elementPath(e), "expected a sound file, got \"" + value + "\"");
    else if (!exists(value))
      add(file, xmlLoader::elementPath(e), "sound \"" + value + "\": file not found");
  }
  // A missing alias has no element of its own to point at, so it is placed on the root element.
  for (const char* alias :
       {"music_mainmenu", "music_map", "music_gamepeace", "music_gamebattle", "music_victory", "music_defeat",
        "sound_gameplayerdamage", "sound_button", "sound_waveicon"})
    if (!aliases.count(alias))
      add(file, doc.document_element().name(), std::string("expected the alias \"") + alias + "\"");
  // Sounds the code plays by their file name.
  for (const std::string& path : soundEffectPaths())
    if (!exists(path))
      add(path, "", "file not found (the code plays it by name)");
  // No XML element names these paths, so the missing file itself is given as the place and the
  // element stays empty.
  for (const char* path : kCodeFiles)
    if (!exists(path))
      add(path, "", "file not found (the game opens it by name)");
  // Here the finding is the file's presence, the reverse of the checks above.
  if (exists("audio/sound/.mp3"))
    add("audio/sound/.mp3", "", "must not exist: the buy-cancel sound is meant to stay silent");
}

} // namespace check
