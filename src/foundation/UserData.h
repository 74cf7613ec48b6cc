// @file UserData: the player's progress and settings, one XML file in the writable folder.
#pragma once

#include "foundation/Convert.h"
#include "foundation/ObServer.h"
#include "foundation/Singlton.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

/// Whether the text can be an XML element name (the store's keys are element names).
bool isXmlElementName(const std::string& name);

/// Layout: <root><key value="..."/>...</root>. Writes change the document only; save() writes
/// the file atomically (unique temporary file, flushed, renamed over the old one, folder flushed)
/// and keeps the previous good file as "xmlfile_pugi.xml.bak", which open() falls back to when the
/// main file is missing, empty, does not parse or has another shape (two top elements, keys with
/// elements inside, more than kMaxFileBytes). Such a file is set aside as ".bad" by the next save.
class UserData : public Singlton<UserData> {
public:
  static constexpr const char* kFileName = "xmlfile_pugi.xml";
  static constexpr const char* kBackupSuffix = ".bak";
  static constexpr const char* kBadSuffix = ".bad";
  /// Set-aside unreadable stores kept: "<file>.bad" (the newest), ".bad.1", ".bad.2".
  static constexpr int kKeptBadFiles = 3;
  /// Far above any real progress: larger files are refused on reading and never written.
  static constexpr std::size_t kMaxFileBytes = 8u << 20;

  /// The shared instance opens the store in the folder set with setDefaultFolder() or, when none
  /// was set, the engine's writable folder.
  UserData();
  /// A store in that folder (tests, tools).
  explicit UserData(std::string folder);

  static void setDefaultFolder(const std::string& folder);
  /// Points the shared store at the default folder again, empty, so that a store made for an earlier
  /// folder (another test, an earlier content check) is not written on. Nothing is read or saved.
  static void resetShared();

  /// Which file the data came from: the main file, the backup, or empty when none could be read.
  const std::string& loadedFrom() const { return loadedFrom_; }
  const std::string& filePath() const { return path_; }
  const std::string& folder() const { return folder_; }

  /// Re-reads the store from its folder (start-up runs it once).
  void open();
  /// True when the whole file reached the disk. A failure is logged and leaves the files on disk as
  /// they were; the first of a run of failures also tells the player in a message window.
  bool save();
  /// Whether the last save() failed (the command line's exit status).
  bool lastSaveFailed() const { return lastSaveFailed_; }
  /// Empties the document and saves it.
  void clear();

  /// Refused (logged) when the key is not a valid XML element name.
  void write_string(const std::string& key, const std::string& value);
  /// The stored value; `def` when absent or empty.
  std::string get_string(const std::string& key, const std::string& def = std::string()) const;

  template <class T> T get(const std::string& key, const T& def) const
  {
    // A stored nan, infinity or huge number gives the caller's default, not the reading's 0.
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(strToFloat(get_string(key), static_cast<float>(def)));
    else
      return strTo<T>(get_string(key, toStr(def)));
  }
  template <class T> void write(const std::string& key, const T& value) { write_string(key, toStr(value)); }

  // Levels.
  int level_getCountPassed() const;
  void level_setCountPassed(int count);
  void level_incrementPassed();
  void level_complite(int index);
  bool level_isComplite(int index) const;
  int level_getScoresByIndex(int index) const;
  /// Keeps the best: writes only when `score` is at least the stored one.
  void level_setScoresByIndex(int index, int score);

  // Tower research.
  int tower_upgradeLevel(const std::string& name) const;
  /// Writes, then tells the tower-upgrade listeners unless they are locked.
  void tower_upgradeLevel(const std::string& name, int level);
  float tower_damage(const std::string& name) const;
  void tower_damage(const std::string& name, float value);
  float tower_radius(const std::string& name) const;
  void tower_radius(const std::string& name, float value);
  float tower_rateshoot(const std::string& name) const;
  void tower_rateshoot(const std::string& name, float value);

  // Bonus items (never below 0).
  int bonusitem_count(int index) const;
  void bonusitem_add(int index, int count);
  void bonusitem_sub(int index, int count);

  // Hero squad.
  /// The stored squad without repeats, topped up to "heroesCountSelectMin" with the smallest
  /// hero indices not yet in it (below "heroesCount" when set), cut to "heroesCountSelectMax".
  std::vector<unsigned> hero_getSelected() const;
  void hero_writeArray(const std::vector<unsigned>& heroes);
  void hero_select(unsigned index);
  void hero_unselect(unsigned index);
  void hero_setActiveSlot(int slot) { activeSlot_ = slot; }
  int hero_getActiveSlot() const { return activeSlot_; }

  ObServer<void()>& observerHeroes() { return heroObserver_; }
  ObServer<void(const std::string&)>& observerTowerUpgrade() { return towerObserver_; }

  pugi::xml_document& document() { return doc_; }

private:
  pugi::xml_node root();
  bool saveChecked();
  bool writeFile(const std::string& content);

  std::string folder_;
  std::string path_;
  std::string loadedFrom_;
  pugi::xml_document doc_;
  // The main file on disk holds good data (read back at open or written by us): only then may it
  // become the backup.
  bool mainIsGood_ = false;
  bool lastSaveFailed_ = false;
  bool saveFailureShown_ = false;
  int activeSlot_ = -1;
  ObServer<void()> heroObserver_;
  ObServer<void(const std::string&)> towerObserver_;
};

/// The storage document and its file operations, for code written against them.
namespace UD {
pugi::xml_document& Doc();
void open();
bool save();
} // namespace UD
