// The device around the game: which platform it runs on, the system browser, vibration, updates.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/host/host.hpp"

namespace kb {

enum class RuntimePlatform { Android, IOS, Web, Other };

// One service per host. Headless, nothing reaches the device: links and vibrations are recorded.
class SystemService : public HostService {
public:
    explicit SystemService(bool headless) : headless_(headless) {}

    RuntimePlatform Platform() const;

    // Opens an http(s) link in the system browser. Any other scheme is refused: a link is never
    // a way to start a program or open a local file.
    bool OpenLink(const std::string& url);
    // A short vibration; a no-op where the device has none.
    void Vibrate(int milliseconds);
    // Whether the device can vibrate at all, so that a switch for it is worth showing: a browser
    // without navigator.vibrate cannot. Elsewhere true (a phone's haptics are found on first use).
    bool CanVibrate() const;
    // Decides the answer instead of asking the device (a test, or a launcher that knows better).
    void SetCanVibrate(bool can) { canVibrate_ = can; }

    // A newer version of the game is installed and runs from the next start: the browser's
    // offline copy took it in while this one played. Never where the game updates otherwise.
    bool UpdateReady() const;
    // Starts again in the newer version (the page reloads once what is being saved is stored).
    // Nothing where no update is ready; headless, it is only counted.
    void RestartIntoUpdate();
    // Decides the answer instead of asking the device (a test, a picture).
    void SetUpdateReady(bool ready) { updateReady_ = ready; }
    int RestartsAsked() const { return restartsAsked_; }

    // The latest links opened and vibrations asked for, oldest first. Bounded: a game fires
    // thousands of shots in a long session, and each one vibrates.
    static constexpr std::size_t kRecordLimit = 256;
    const std::deque<std::string>& OpenedLinks() const { return openedLinks_; }
    const std::deque<int>& Vibrations() const { return vibrations_; }

    static bool IsWebLink(const std::string& url);

private:
    bool headless_;
    std::optional<bool> canVibrate_;
    std::optional<bool> updateReady_;
    int restartsAsked_ = 0;
    std::deque<std::string> openedLinks_;
    std::deque<int> vibrations_;
};

}  // namespace kb
