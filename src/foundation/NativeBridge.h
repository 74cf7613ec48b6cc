// @file The values the platform side hands in at start (market, package, device, debug mode, user).
#pragma once

#include <functional>
#include <string>

void nativeSetPhoneID(const std::string& id);
void nativeSetMarket(const std::string& market);
void nativeSetPackageName(const std::string& name);
void nativeSetDebugMode(const std::string& mode);
/// Stores the user information and tells the listener set with setUserInfoListener (the online
/// login of the platform services).
void nativeSetUserInfo(const std::string& info);
void setUserInfoListener(std::function<void(const std::string&)> listener);

/// Default "apple".
std::string getMarketID();
std::string getPackageName();
std::string getDeviceID();
/// Default "debug".
std::string getDebugMode();
std::string getUserInfo();
