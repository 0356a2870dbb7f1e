#include "platform/ads/ad_sdk.hpp"

namespace kb {

void AdSdk::BeginFrame(Host&) {
    DeliverPosted();
}

void AdSdk::DeliverPosted() {
    // A handler may call the SDK, which may post again: those wait for the next frame, so one
    // frame never loops on its own events.
    std::vector<std::function<void()>> now;
    now.swap(posted_);
    for (auto& e : now)
        e();
}

AdSdk& InstallAdSdk(Host& host, std::unique_ptr<AdSdk> sdk) {
    return host.AddService<AdSdkService>(std::move(sdk)).Sdk();
}

AdSdk* FindAdSdk(const Host& host) {
    AdSdkService* s = host.FindService<AdSdkService>();
    return s ? &s->Sdk() : nullptr;
}

}  // namespace kb
