// @file The advertising facade; the platform's answers cross threads only through the event queue.
#include "platform/AdsPlugin.h"

#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Language.h"
#include "foundation/ParamCollection.h"
#include "platform/DesktopPlatform.h"

#include <utility>

namespace {

// Keeps a list of services per ad type, forwards requests to a replaceable platform object and
// turns its answers into observer notifications. The lists stay empty until configure or use fills
// them, and readiness checks, preloads, the offer wall and statistics walk them, while showing a
// video or banner goes straight to the platform by method name. Answers travel through push into
// events_, which update drains to notify the listeners. The mutex guards events_ and requester_,
// not the lists or the platform pointer.
const std::pair<const char*, AdsPlugin::Service> kServiceNames[] = {
    {"none", AdsPlugin::Service::none},
    {"admob", AdsPlugin::Service::admob},
    {"chartboost", AdsPlugin::Service::chartboost},
    {"vungle", AdsPlugin::Service::vungle},
    {"supersonic", AdsPlugin::Service::supersonic},
    {"fyber", AdsPlugin::Service::fyber},
    {"deltaDNA", AdsPlugin::Service::deltaDNA},
    {"ogury", AdsPlugin::Service::ogury},
    {"appodeal", AdsPlugin::Service::appodeal},
    {"chartboostAdmob", AdsPlugin::Service::chartboostAdmob},
    {"telecomPay", AdsPlugin::Service::telecomPay},
};

} // namespace

AdsPlugin::AdsPlugin() : platform_(std::make_shared<DesktopPlatform>()) {}

// Queued answers reach listeners through update, so until this schedule runs they just pile up in
// events_.
void AdsPlugin::onCreate()
{
  eng::Director::getInstance().getScheduler().schedule([](float dt) { AdsPlugin::shared().update(dt); }, this,
                                                       "adsplugin_updater", 0, false);
}

AdsPlugin::Service AdsPlugin::strToService(const std::string& text)
{
  for (const auto& [name, service] : kServiceNames)
    if (text == name)
      return service;
  return Service::none;
}

// analyticsLog has no row in the table, hence its own branch; a value found in neither place gives
// "none".
std::string AdsPlugin::serviceToStr(Service service)
{
  if (service == Service::analyticsLog)
    return "analyticslog";
  for (const auto& [name, value] : kServiceNames)
    if (value == service)
      return name;
  return "none";
}

void AdsPlugin::setPlatform(std::shared_ptr<PlatformSide> platform)
{
  platform_ = std::move(platform);
}

// Clearing first keeps a repeated call from appending the same services again. The configured
// offer wall service is added after supersonic, not in place of it.
void AdsPlugin::configure()
{
  services_.clear();
  use(Type::statistic, Service::analyticsLog);
  use(Type::offerWall, Service::supersonic);
  auto& config = Config::shared();
  use(Type::interstitial, config.get("adsTypeInterstitial"));
  use(Type::rewardVideo, config.get("adsTypeRewardVideo"));
  use(Type::offerWall, config.get("adsTypeOfferWall"));
}

void AdsPlugin::use(Type type, Service service)
{
  services_[type].push_back(service);
}

void AdsPlugin::use(Type type, const std::string& text)
{
  // Unknown text becomes none and still takes a place in the list; the loops over the lists pass
  // over it.
  const Service service = strToService(text);
  // One configured name can stand for two services: "chartboostAdmob" for interstitials books
  // chartboost, then admob. For another type it stays a single entry.
  if (type == Type::interstitial && service == Service::chartboostAdmob) {
    use(type, Service::chartboost);
    use(type, Service::admob);
    return;
  }
  use(type, service);
}

const std::vector<AdsPlugin::Service>& AdsPlugin::services(Type type) const
{
  // The result is a reference, so a type with no entry needs an empty list that outlives the call.
  // Using find also avoids inserting an entry. Don't call use or configure while looping over the
  // result.
  static const std::vector<Service> none;
  const auto it = services_.find(type);
  return it == services_.end() ? none : it->second;
}

bool AdsPlugin::isVideoAvailabled()
{
  if (!platform_)
    return false;
  bool available = false;
  // Services are asked in booking order and the first one ready ends the search.
  for (const Service service : services(Type::rewardVideo)) {
    if (available)
      break;
    switch (service) {
    case Service::chartboost:
    case Service::fyber:
    case Service::supersonic:
    case Service::vungle:
    case Service::appodeal: available = platform_->isRewardedVideoReady(serviceToStr(service)); break;
    // deltaDNA is not asked itself: its engagement value picks whether supersonic or vungle is
    // checked.
    case Service::deltaDNA: {
      const bool useSupersonic = strTo<bool>(platform_->engagementValue("use_Supersonic"));
      available = platform_->isRewardedVideoReady(useSupersonic ? "supersonic" : "vungle");
      break;
    }
    default: break;
    }
  }
  return available;
}

// Without a platform the request is dropped silently, and no answer gets queued.
void AdsPlugin::call(const std::string& method)
{
  if (platform_)
    platform_->callActivity(method);
}

void AdsPlugin::showVideo(ObServer<void(bool)>::Key requester)
{
  {
    // The key is stored before the platform is called, so an early answer finds it. The lock ends
    // before the call because the platform may answer at once through push, which takes the same
    // non-recursive mutex. A newer request replaces the stored key.
    std::lock_guard lock(mutex_);
    requester_ = requester;
  }
  call("showVideo");
}

void AdsPlugin::showInterstitialBanner()
{
  eng::log("AdsPlugin::showInterstitialBanner()");
  call("showInstl");
}

void AdsPlugin::cacheVideo()
{
  for (const Service service : services(Type::rewardVideo))
    if (service == Service::fyber && platform_)
      platform_->preload("fyber", "video");
}

void AdsPlugin::cacheInterstitial()
{
  for (const Service service : services(Type::interstitial))
    if (service == Service::fyber && platform_)
      platform_->preload("fyber", "interstitial");
}

void AdsPlugin::showOfferWall()
{
  for (const Service service : services(Type::offerWall))
    if (service == Service::supersonic && platform_)
      platform_->openOfferWall("supersonic");
}

void AdsPlugin::sendStatistic(const ParamCollection& params)
{
  for (const Service service : services(Type::statistic))
    if (service == Service::analyticsLog && platform_)
      platform_->recordStatistic(params);
}

void AdsPlugin::openPrivacy() { call("privacy"); }
void AdsPlugin::openAgreement() { call("agreement"); }
void AdsPlugin::openJindu() { call("jindu"); }
void AdsPlugin::openBeian() { call("beian"); }
void AdsPlugin::showMoreApp() { call("showMoreApp"); }
void AdsPlugin::isTimeOut() { call("isTimeOut"); }
void AdsPlugin::exitApp() { call("exitApp"); }

// A refusal falls back to the ordinary interstitial.
void AdsPlugin::oguryAnswer(bool answer)
{
  if (!answer)
    showInterstitialBanner();
  oguryPending_ = false;
  oguryShown_ = answer;
}

void AdsPlugin::push(Event event)
{
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

void AdsPlugin::onVideoStarted() { push(kVideoStarted); }

void AdsPlugin::onVideoFinihed(Result result) { push(result == Result::ok ? kVideoOk : kVideoFailed); }

// The message box belongs to the main thread, so the notice is queued like any other answer.
void AdsPlugin::onVideoNoOffers() { push(kNoOffers); }

std::size_t AdsPlugin::pendingEvents()
{
  std::lock_guard lock(mutex_);
  return events_.size();
}

void AdsPlugin::update(float)
{
  // Swapped out under the lock and run outside it, so a callback may ask for the next video at once.
  std::vector<int> events;
  ObServer<void(bool)>::Key requester = 0;
  {
    std::lock_guard lock(mutex_);
    events.swap(events_);
    requester = requester_;
  }
  for (const int event : events) {
    switch (event) {
    case kVideoStarted: observerVideoStarted.notify(); break;
    // Running out of offers also counts as a result: after the message, control falls through and
    // reward becomes false, so the waiting screen still hears an answer.
    case kNoOffers: eng::messageBox(Language::string("novideoads_now"), ""); [[fallthrough]];
    case kVideoOk:
    case kVideoFailed: {
      const bool reward = event == kVideoOk;
      if (requester != 0) {
        // Only the screen that asked is paid; another screen's listener must not reward it too.
        observerVideoResult.notifyOne(requester, reward);
      } else {
        observerVideoResult.notify(reward);
      }
      std::lock_guard lock(mutex_);
      // A callback may have stored another key through showVideo. If 5 was answered and requester_
      // is now 7, the 7 stays for its own result.
      if (requester_ == requester)
        requester_ = 0;
      requester = 0;
      break;
    }
    default: break;
    }
  }
}
