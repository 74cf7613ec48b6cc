// @file Config: the game-wide configuration, read from "ini/config.xml" with built-in defaults.
#pragma once

#include "foundation/ParamCollection.h"
#include "foundation/Singlton.h"

#include <string>

/// One child element per key under the root (any root name), the text being the value; children
/// of root/"platforms"/"android" replace the general values.
class Config : public Singlton<Config>, public ParamCollection {
public:
  static constexpr const char* kFileName = "ini/config.xml";
  /// The desktop build stands in for the phone build, so it reads the phone's overrides.
  static constexpr const char* kPlatformName = "android";

  /// The value, or empty text when absent.
  std::string get(const std::string& key) const { return ParamCollection::get(key, std::string()); }
  std::string get(const std::string& key, const std::string& def) const
  {
    return ParamCollection::get(key, def);
  }
  /// strTo<T> of the value (of empty text when absent).
  template <class T> T get(const std::string& key) const { return strTo<T>(get(key)); }
  template <class T>
  requires(!std::is_convertible_v<T, std::string>) T get(const std::string& key, const T& def)
  const { return ParamCollection::get<T>(key, def); }
  std::string get_string(const std::string& key) const { return get(key); }
  bool get_bool(const std::string& key) const { return get<bool>(key); }
  int get_int(const std::string& key) const { return get<int>(key); }
  float get_float(const std::string& key) const { return get<float>(key); }

  /// Stores the value only when the key is absent.
  void setDefaultValue(const std::string& key, const std::string& value) { set(key, value, false); }

  /// Reads "ini/config.xml" through the resource search paths. A missing or broken file is logged
  /// and leaves the collection as it was; returns whether the file was read.
  bool load();
  /// Reads one configuration file given by its full path (`source` names it in log lines).
  bool loadFile(const std::string& fullPath, const std::string& source);
  /// Reads configuration text (`source` names it in log lines).
  bool loadText(const std::string& xml, const std::string& source);

  /// "isometricValue": the vertical squash of distances; absent or not above 0 reads as 1.
  float isometricValue() const;

protected:
  void onCreate() override;
};
