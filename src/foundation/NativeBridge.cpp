// @file The platform side's start-up values.
#include "foundation/NativeBridge.h"

#include <mutex>

namespace {

// Holds the platform's start-up strings in one mutex-guarded object that lives as long as the
// process. The setters and getters go through store() and load(), which pick the field by member
// pointer and copy the string under the lock, so no caller keeps a reference into shared data.
// User information takes its own path because it also notifies a listener.
struct Values {
  std::mutex mutex;
  std::string market = "apple";
  std::string package;
  std::string device;
  std::string debug = "debug";
  std::string user;
  std::function<void(const std::string&)> userListener;
};

// The platform side may call in from its own thread.
Values& values()
{
  static Values* v = new Values();
  return *v;
}

void store(std::string Values::*field, const std::string& value)
{
  auto& v = values();
  std::lock_guard lock(v.mutex);
  v.*field = value;
}

std::string load(std::string Values::*field)
{
  auto& v = values();
  std::lock_guard lock(v.mutex);
  return v.*field;
}

} // namespace

void nativeSetPhoneID(const std::string& id)
{
  store(&Values::device, id);
}

void nativeSetMarket(const std::string& market)
{
  store(&Values::market, market);
}

void nativeSetPackageName(const std::string& name)
{
  store(&Values::package, name);
}

void nativeSetDebugMode(const std::string& mode)
{
  store(&Values::debug, mode);
}

void nativeSetUserInfo(const std::string& info)
{
  std::function<void(const std::string&)> listener;
  {
    auto& v = values();
    std::lock_guard lock(v.mutex);
    v.user = info;
    // Copied under the lock but called after it is released, so a listener may call getUserInfo()
    // or setUserInfoListener() without deadlocking.
    listener = v.userListener;
  }
  if (listener)
    listener(info);
}

void setUserInfoListener(std::function<void(const std::string&)> listener)
{
  auto& v = values();
  std::lock_guard lock(v.mutex);
  // Information stored earlier is not replayed; the listener hears from the next
  // nativeSetUserInfo() on.
  v.userListener = std::move(listener);
}

std::string getMarketID()
{
  return load(&Values::market);
}

std::string getPackageName()
{
  return load(&Values::package);
}

std::string getDeviceID()
{
  return load(&Values::device);
}

std::string getDebugMode()
{
  return load(&Values::debug);
}

std::string getUserInfo()
{
  return load(&Values::user);
}
