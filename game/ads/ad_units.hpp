// The ad network's SDK key and the game's four ad unit ids. They are configuration of each build
// (CMake settings KB_AD_SDK_KEY and KB_AD_*), never constants of the code, and nothing prints,
// logs or draws them.
#pragma once

#include <string>

namespace kickback::ad_units {

const std::string& SdkKey();
const std::string& AndroidInterstitial();
const std::string& AndroidRewarded();
const std::string& IosInterstitial();
const std::string& IosRewarded();

}  // namespace kickback::ad_units
