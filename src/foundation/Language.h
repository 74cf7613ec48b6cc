// @file Language: text keys in the player's language, from "lang/lang.xml" and one property-list pack each.
#pragma once

#include "foundation/Singlton.h"

#include <map>
#include <memory>
#include <string>

class Language : public Singlton<Language> {
public:
  static constexpr const char* kListFile = "lang/lang.xml";

  struct Pack {
    std::map<std::string, std::string> texts;
    bool onlySystemFont = false;
    std::string systemFont;
    /// The pack file whose texts are read when the pack is first made current, as the list names it and
    /// where it was found when the list was read; empty once read (or for a pack built in memory).
    std::string unreadFile;
    std::string unreadPath;
  };

  /// The device's language code (for example "de" from de_DE.UTF-8); set before the first shared().
  static void setDeviceLanguage(const std::string& isoCode);
  static const std::string& getDeviceLanguage();
  /// A language chosen on the command line: wins over "forced" and the device language.
  static void setLanguageOverride(const std::string& identifier);
  /// The desktop's preferred language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order
  /// ("C" and "POSIX" count as unset); "en" when none is set. Reads the environment only.
  static std::string deviceLanguageFromEnvironment();
  /// The game's identifier for a device language code ("ko" is "kr"); empty for languages without
  /// a fixed mapping.
  static std::string identifierForDeviceLanguage(const std::string& isoCode);

  /// Translation of the key in the current language (the shared instance).
  static std::string string(const std::string& key);

  /// Reads the language list, then chooses the language and reads its pack. The other packs are read
  /// when first chosen: a player reads one language, and every pack is the size of the game's texts.
  void load();
  /// Makes that pack current (reading it on its first choice); an identifier without a pack falls back
  /// to "en" once, and with no "en" pack either no pack is current.
  void set(const std::string& identifier);
  std::string translate(const std::string& key) const;

  bool useOnlySystemFont() const { return current_ && current_->onlySystemFont; }
  std::string getUsingSystemFontDefault() const { return current_ ? current_->systemFont : std::string(); }
  const std::string& getCurrentLanguage() const { return currentId_; }
  bool hasPack(const std::string& identifier) const { return packs_.count(identifier) != 0; }
  /// Adds or replaces a pack (tools and tests).
  void addPack(const std::string& identifier, std::shared_ptr<Pack> pack)
  {
    packs_[identifier] = std::move(pack);
  }

protected:
  void onCreate() override { load(); }

private:
  std::string translate(const std::string& key, int depth) const;

  std::map<std::string, std::shared_ptr<Pack>> packs_;
  std::shared_ptr<Pack> current_;
  std::string currentId_;
};
