// @file AdsPlugin: the one facade for interstitials, rewarded videos, the offer wall, analytics and the
// platform's information pages; answers from the platform side come back on the main thread.
#pragma once

#include "foundation/ObServer.h"
#include "foundation/Singlton.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ParamCollection;
class PlatformSide;

class AdsPlugin : public Singlton<AdsPlugin> {
  friend class Singlton<AdsPlugin>;

public:
  enum class Type { interstitial = 0, rewardVideo = 1, offerWall = 2, statistic = 3 };
  enum class Service {
    none = 0,
    admob = 1,
    chartboost = 2,
    vungle = 3,
    analyticsLog = 4,
    supersonic = 5,
    fyber = 6,
    deltaDNA = 7,
    ogury = 8,
    appodeal = 9,
    chartboostAdmob = 10,
    telecomPay = 11,
  };
  enum class Result { ok, failed };

  static Service strToService(const std::string& text);
  static std::string serviceToStr(Service service);

  /// The platform side the facade talks to (the desktop stand-in by default). Not owned when null.
  void setPlatform(std::shared_ptr<PlatformSide> platform);
  PlatformSide* platform() const { return platform_.get(); }

  /// Start-up: statistic → analytics log, offer wall → supersonic, then the three configured services.
  void configure();
  void use(Type type, Service service);
  void use(Type type, const std::string& text);
  const std::vector<Service>& services(Type type) const;

  bool isVideoAvailabled();
  /// `requester` is the listener key of the screen that asks: only it hears the result. 0 asks on behalf
  /// of every listener.
  void showVideo(ObServer<void(bool)>::Key requester = 0);
  void showInterstitialBanner();
  void cacheVideo();
  void cacheInterstitial();
  void showOfferWall();
  void sendStatistic(const ParamCollection& params);

  void openPrivacy();
  void openAgreement();
  void openJindu();
  void openBeian();
  void showMoreApp();
  void isTimeOut();
  void exitApp();

  /// Answer of the ogury service to a pending interstitial decision.
  void oguryAnswer(bool answer);

  // Called by the platform side on any thread.
  void onVideoStarted();
  void onVideoFinihed(Result result);
  void onVideoNoOffers();

  /// Main thread, every frame: delivers the queued answers in arrival order.
  void update(float dt);

  ObServer<void()> observerVideoStarted;
  ObServer<void(bool)> observerVideoResult;

  /// Test helpers: the number of answers still queued.
  std::size_t pendingEvents();

protected:
  AdsPlugin();
  void onCreate() override;

private:
  enum Event { kVideoOk = 0, kVideoFailed = 1, kVideoStarted = 2, kNoOffers = 3 };
  void push(Event event);
  void call(const std::string& method);

  std::map<Type, std::vector<Service>> services_;
  std::shared_ptr<PlatformSide> platform_;
  std::mutex mutex_;
  std::vector<int> events_;
  ObServer<void(bool)>::Key requester_ = 0;
  bool oguryPending_ = false;
  bool oguryShown_ = false;
};
