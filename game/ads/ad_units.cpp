#include "game/ads/ad_units.hpp"

// The build passes these on this file's command line alone (see CMakeLists.txt), which also
// checks their forms.
#if !defined(KB_AD_SDK_KEY) || !defined(KB_AD_ANDROID_INTERSTITIAL) ||      \
    !defined(KB_AD_ANDROID_REWARDED) || !defined(KB_AD_IOS_INTERSTITIAL) || \
    !defined(KB_AD_IOS_REWARDED)
#error "the ad settings come from the build (KB_AD_SDK_KEY and the four KB_AD_* unit ids)"
#endif

namespace kickback::ad_units {

const std::string& SdkKey() {
    static const std::string v = KB_AD_SDK_KEY;
    return v;
}
const std::string& AndroidInterstitial() {
    static const std::string v = KB_AD_ANDROID_INTERSTITIAL;
    return v;
}
const std::string& AndroidRewarded() {
    static const std::string v = KB_AD_ANDROID_REWARDED;
    return v;
}
const std::string& IosInterstitial() {
    static const std::string v = KB_AD_IOS_INTERSTITIAL;
    return v;
}
const std::string& IosRewarded() {
    static const std::string v = KB_AD_IOS_REWARDED;
    return v;
}

}  // namespace kickback::ad_units
