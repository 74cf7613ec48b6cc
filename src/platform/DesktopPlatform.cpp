// @file The desktop stand-in for the phone's platform side.
#include "platform/DesktopPlatform.h"

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/ParamCollection.h"
#include "platform/AdsPlugin.h"

#include <spawn.h>
#include <sys/wait.h>

#include <map>

// Answers platform requests with journal lines, browser launches and a simulated video.
// callActivity sorts method names into these paths, and a name it does not know ends as a note. A
// page method is turned into an address through pageKeys and Config, and openAddress then decides
// whether the browser starts. The journal and the browser switch are shared by the whole process,
// so setBrowserAllowed(true) has to come before a page can really open. A video reports to
// AdsPlugin twice: started at once, finished later from the scheduler.
extern char** environ;

namespace {

bool g_browserAllowed = false;

std::vector<std::string>& journalList()
{
  // Allocated once and never deleted, so a note made while other statics are being destroyed still
  // finds a live list.
  static auto* list = new std::vector<std::string>();
  return *list;
}

void note(const std::string& line)
{
  journalList().push_back(line);
  // The 257th line pushes out the oldest, so an index into journal() does not keep pointing at the
  // same entry.
  if (journalList().size() > 256)
    journalList().erase(journalList().begin());
  eng::log("platform: %s", line.c_str());
}

const std::map<std::string, std::string>& pageKeys()
{
  // Maps a page method to its configuration key. callActivity treats a name found here as a page,
  // so a new page needs only an entry here and its address in the configuration.
  static const std::map<std::string, std::string> keys = {
      {"privacy", "url_privacy"}, {"agreement", "url_agreement"}, {"jindu", "url_jindu"},
      {"beian", "url_beian"},     {"showMoreApp", "url_moreapps"},
  };
  return keys;
}

/// Starts the desktop's opener without a shell, so an address can never become a command.
void openInBrowser(const std::string& address)
{
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself; on failure there is no child to wait for, hence
  // the early return.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    note("could not start xdg-open for " + address);
    return;
  }
  // xdg-open hands over to the browser and returns at once; reap it so it leaves no zombie.
  int status = 0;
  waitpid(pid, &status, 0);
}

} // namespace

void DesktopPlatform::setBrowserAllowed(bool allowed) { g_browserAllowed = allowed; }

const std::vector<std::string>& DesktopPlatform::journal() { return journalList(); }

std::string DesktopPlatform::pageAddress(const std::string& method)
{
  const auto it = pageKeys().find(method);
  if (it == pageKeys().end())
    return {};
  const std::string address = Config::shared().get(it->second);
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
    return {};
  return address;
}

bool DesktopPlatform::isRewardedVideoReady(const std::string&)
{
  // Uses the same key and default as playVideo, so the two agree. "fail" still counts as ready,
  // because that video plays and only withholds its reward.
  return Config::shared().get("desktopVideoResult", "reward") != "nooffers";
}

void DesktopPlatform::callActivity(const std::string& method)
{
  if (method == "showVideo")
    return playVideo();
  if (method == "showInstl")
    return note("interstitial shown");
  if (method == "exitApp") {
    note("exit requested");
    eng::Director::getInstance().end();
    return;
  }
  if (method == "isTimeOut")
    return note("result window opened");
  if (pageKeys().count(method))
    return openPage(method);
  note("unknown platform method " + method);
}

void DesktopPlatform::preload(const std::string& service, const std::string& what)
{
  note("preload " + what + " from " + service);
}

void DesktopPlatform::openOfferWall(const std::string& service) { note("offer wall of " + service); }

void DesktopPlatform::recordStatistic(const ParamCollection& event)
{
  // Goes to the debug log and not to the journal, so frequent events cannot push out the notes
  // kept there.
  eng::logLevel(eng::LogLevel::Debug, "statistic: %s", event.string().c_str());
}

std::string DesktopPlatform::engagementValue(const std::string&) { return {}; }

void DesktopPlatform::openAddress(const std::string& address)
{
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
    return note("refused to open '" + address + "': not an http(s) address");
  if (!g_browserAllowed)
    return note("would open " + address);
  note("opening " + address);
  openInBrowser(address);
}

void DesktopPlatform::openPage(const std::string& method)
{
  const std::string address = pageAddress(method);
  if (address.empty())
    return note("no http(s) address configured for page " + method);
  openAddress(address);
}

void DesktopPlatform::playVideo()
{
  auto& config = Config::shared();
  const std::string result = config.get("desktopVideoResult", "reward");
  if (result == "nooffers") {
    note("no video offers");
    AdsPlugin::shared().onVideoNoOffers();
    return;
  }
  float seconds = config.get<float>("desktopVideoSeconds", 2.0f);
  // Written as a negated comparison so that NaN is caught along with negative lengths; 0 is
  // accepted.
  if (!(seconds >= 0))
    seconds = 2;
  note("video started");
  AdsPlugin::shared().onVideoStarted();

  // A dark overlay with a caption stands for the advert while it "plays".
  auto& director = eng::Director::getInstance();
  // Stays null when no scene is running; the video then has no picture but still finishes and
  // reports.
  eng::IntrusivePtr<eng::Node> overlay;
  if (eng::Scene* scene = director.getRunningScene()) {
    const eng::Size size = director.getWinSize();
    auto layer = eng::LayerColor::create(eng::Color4B{0, 0, 0, 200});
    layer->setContentSize(size);
    auto caption = eng::Label::createWithSystemFont("Advertisement", "DejaVuSans-Bold", 40);
    caption->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
    caption->setPosition(size.width / 2, size.height / 2);
    layer->addChild(caption);
    scene->addChild(layer, 100000);
    overlay = layer;
  }
  const bool reward = result != "fail";
  // Captures by value: the counted pointer keeps the layer alive until the callback runs, even if
  // its scene has gone by then.
  auto finish = [overlay, reward](float) {
    if (overlay)
      overlay->removeFromParent();
    note(reward ? "video finished with reward" : "video finished without reward");
    AdsPlugin::shared().onVideoFinihed(reward ? AdsPlugin::Result::ok : AdsPlugin::Result::failed);
  };
  director.getScheduler().schedule(finish, this, "desktop_video", 0, 0, seconds, false);
}
