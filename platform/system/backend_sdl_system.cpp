#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>

#include "platform/system/system.hpp"

namespace kb {

RuntimePlatform SystemService::Platform() const {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__EMSCRIPTEN__)
    return RuntimePlatform::Web;
#elif defined(__APPLE__)
    // The Apple macro is defined for macOS as well as iOS, so the two are told apart at run time.
    std::string p = SDL_GetPlatform();
    return p == "iOS" ? RuntimePlatform::IOS : RuntimePlatform::Other;
#else
    return RuntimePlatform::Other;
#endif
}

bool SystemService::IsWebLink(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) {
        // Below 0x21 lie the control characters and the space; bytes from 0x80 up pass, so
        // unescaped UTF-8 is accepted.
        return c < 0x21 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\';
    });
    return scheme && clean && url.size() < 2048;
}

bool SystemService::OpenLink(const std::string& url) {
    if (!IsWebLink(url)) return false;
    openedLinks_.push_back(url);
    // Each call adds one entry, so dropping one keeps the limit.
    if (openedLinks_.size() > kRecordLimit) openedLinks_.pop_front();
    if (headless_) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

void SystemService::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    vibrations_.push_back(milliseconds);
    if (vibrations_.size() > kRecordLimit) vibrations_.pop_front();
    if (headless_) return;
#if defined(__EMSCRIPTEN__)
    // The browser's own vibration (phones' browsers; elsewhere it is missing or does nothing).
    // clang-format off
    EM_ASM({ if (typeof navigator.vibrate == "function") navigator.vibrate($0); }, milliseconds);
    // clang-format on
    return;
#endif
    // A phone vibrates through its haptic device; a desktop usually has none (a no-op then).
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    if (SDL_NumHaptics() <= 0) return;
    static SDL_Haptic* haptic = nullptr;
    if (!haptic) {
        haptic = SDL_HapticOpen(0);
        if (!haptic || SDL_HapticRumbleInit(haptic) != 0) return;
    }
    SDL_HapticRumblePlay(haptic, 0.6f, static_cast<Uint32>(milliseconds));
}

bool SystemService::CanVibrate() const {
    // An answer set through SetCanVibrate wins, headless or not.
    if (canVibrate_) return *canVibrate_;
#if defined(__EMSCRIPTEN__)
    // clang-format off
    if (!headless_) return EM_ASM_INT({ return typeof navigator.vibrate == "function" ? 1 : 0; });
        // clang-format on
#endif
    return true;
}

bool SystemService::UpdateReady() const {
    if (updateReady_) return *updateReady_;
#if defined(__EMSCRIPTEN__)
    // Set by the page (web/index.html) once the offline copy of a newer version is whole.
    // clang-format off
    if (!headless_) return EM_ASM_INT({ return Module.kbUpdateReady ? 1 : 0; }) != 0;
        // clang-format on
#endif
    return false;
}

void SystemService::RestartIntoUpdate() {
    if (!UpdateReady()) return;
    ++restartsAsked_;
    if (headless_) return;
#if defined(__EMSCRIPTEN__)
    // clang-format off
    EM_ASM({ if (Module.kbRestart) Module.kbRestart(); });
    // clang-format on
#endif
}

}  // namespace kb
