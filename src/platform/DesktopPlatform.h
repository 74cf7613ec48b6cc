// @file The desktop stand-in for the phone's platform side: simulated videos, logged interstitials,
// information pages opened in the browser only for addresses the configuration holds.
#pragma once

#include "platform/PlatformSide.h"

#include <string>
#include <vector>

/// Configuration keys it reads (ini/config.xml):
///   "desktopVideoResult"  reward | fail | nooffers   (default reward)
///   "desktopVideoSeconds" length of the simulated video in game seconds (default 2)
///   "url_privacy", "url_agreement", "url_jindu", "url_beian", "url_moreapps": page addresses
class DesktopPlatform : public PlatformSide {
public:
  bool isRewardedVideoReady(const std::string& service) override;
  void callActivity(const std::string& method) override;
  void preload(const std::string& service, const std::string& what) override;
  void openOfferWall(const std::string& service) override;
  void recordStatistic(const ParamCollection& event) override;
  std::string engagementValue(const std::string& key) override;

  /// Off by default (headless runs and tests); the window build turns it on.
  static void setBrowserAllowed(bool allowed);
  /// The address a page method opens, or empty when the configuration holds none that is http(s).
  static std::string pageAddress(const std::string& method);
  /// Opens an http(s) address in the desktop browser (when allowed); anything else is refused and logged.
  static void openAddress(const std::string& address);
  /// What the stand-in did, newest last (for tests and the log).
  static const std::vector<std::string>& journal();

private:
  void playVideo();
  void openPage(const std::string& method);
};
