// @file TutorialManager: the screens announce game events by name; the manager decides which hint opens.
#pragma once

#include "engine/core/Ref.h"

#include <map>
#include <string>

class Tutorial;

/// Process-wide; every screen (battle, map, laboratory, shop, hero room, box) sends its events here.
/// It keeps at most one hint open, counts each showing in the progress store ("tutorial" + name: +1 when
/// it opens, +1 when it closes) and chains hints one after another.
class TutorialManager {
public:
  static constexpr const char* kListFile = "ini/tutorial/tutorials.xml";
  static constexpr const char* kDelayedOpenKey = "TutorialManagerDelayedOpen";

  struct TutorialInfo {
    std::string filename;
    std::string after;
    int limit = 2;
    bool forced = false;
    float predelay = 0;
  };

  /// Reads the list file the first time it is used.
  static TutorialManager& shared();

  /// Announces a game event; true when a tutorial was opened or closed because of it.
  bool dispatch(const std::string& eventName);
  /// Opens a tutorial when its conditions allow; true when it opened or its deferred opening was scheduled.
  bool open(const std::string& name, bool immediate);
  /// True when the closed layer was not the current one, or when the current one had a successor.
  bool close(Tutorial* tutorial);
  bool checkOpening(const std::string& name) const;
  /// Reads the list and the event table again (from `file`, the shipped list by default).
  void load(const std::string& file = kListFile);
  /// Forgets the open hint and a pending deferred opening without touching the store (a new scene stack).
  void reset();
  /// reset(), and forgets the list and the event table: the next shared() reads the list again, from the
  /// resources set by then, as the first one does (the reset of the process-wide data).
  void forget();

  Tutorial* getCurrent() const { return _current.get(); }
  const std::string& getPending() const { return _pending; }
  const std::map<std::string, TutorialInfo>& getTutorials() const { return _tutorials; }

private:
  TutorialManager();
  static int shown(const std::string& name);
  static void storeShown(const std::string& name, int value);
  bool allowed(const std::string& name, int shownCount) const;
  bool openNow(const std::string& name, bool fromTimer);
  /// Takes the current hint off the screen, counting its close; its successor is not opened.
  std::string closeCurrent();
  void cancelPending();

  eng::IntrusivePtr<Tutorial> _current;
  std::map<std::string, TutorialInfo> _tutorials;
  std::multimap<std::string, std::string> _runEvents;
  std::multimap<std::string, std::string> _closeEvents;
  std::string _pending;
  bool _reloadOnUse = false;
};
