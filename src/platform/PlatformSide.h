// @file What the advertising facade needs of the phone's platform side: readiness queries and requests.
#pragma once

#include <string>

class ParamCollection;

/// The platform side answers later, on any thread, through AdsPlugin::onVideoStarted, onVideoFinihed and
/// onVideoNoOffers.
class PlatformSide {
public:
  virtual ~PlatformSide() = default;
  /// Whether the named advertising service has a rewarded video ready.
  virtual bool isRewardedVideoReady(const std::string& service) = 0;
  /// A no-argument method of the main activity ("showVideo", "showInstl", "privacy", "exitApp", ...).
  /// Unknown methods are logged and do nothing.
  virtual void callActivity(const std::string& method) = 0;
  /// Preload requests; only some services act on them.
  virtual void preload(const std::string& service, const std::string& what) = 0;
  virtual void openOfferWall(const std::string& service) = 0;
  /// One analytics event.
  virtual void recordStatistic(const ParamCollection& event) = 0;
  /// An analytics engagement value ("use_Supersonic").
  virtual std::string engagementValue(const std::string& key) = 0;
};
