// One way in for a press. Once a frame, when the input is in (HostService::DecideInput, right
// after the services' BeginFrame), the dispatcher raycasts the UI canvases once and decides who
// gets the frame's press:
//
//   - the topmost interactable element under it: the nearest Button above the topmost raycast
//     target. A press and a release over the same button click it (the button calls its
//     bindings in its own frame tick); a non-interactable button swallows the press;
//   - an overlay, when one is up: a graphic with `capturesPointer` set that is active and a
//     raycast target (UiGraphic). It takes every press wherever it lands; only what is drawn
//     above it can still be pressed. The transition cover, the ad card and the pause panel are
//     overlays;
//   - the world, when no overlay is up: the gun's "any press fires" reads WorldPress(), so an
//     overlay blocks the gun here, in one place. A press on a button that keeps its presses from
//     the world (the run's pause button) is that button's alone.
//
// The back key follows the same rule: the topmost overlay gets it, else the scene.
//
// Game code reads presses only here, never Host::Input() (which the backends, the bot and tests
// write). A replay injects its presses into the input before the frame, and they are decided here
// like a finger's.
#pragma once

#include "platform/host/host.hpp"

namespace kb {

class Button;

class PressDispatcher : public HostService {
public:
    // The host's dispatcher, added on first use (a canvas adds it as it is attached).
    static PressDispatcher& Of(Host& host);

    void DecideInput(Host& host) override { Decide(host); }

    // ---- this frame's press -----------------------------------------------------------------
    // The primary pointer went down this frame, no overlay is up and it did not go down on a
    // button that keeps its presses from the world: a press in the world.
    bool WorldPress();
    // The button clicked this frame (pressed, then released over it), or nullptr.
    Button* Clicked();
    // What this frame's press or release met: the target of the raycast (an element, or the
    // overlay that captured it), or nullptr when nothing was pressed or nothing is there.
    GameObject* Target();
    // The topmost overlay up now, or nullptr: a walk of the UI trees at each call (for tools and
    // tests; the frame's own decision walks them only when something was pressed).
    GameObject* Overlay() const;
    // The back key (Esc, Android back) went down this frame, for the scene (no argument): only
    // while no overlay is up; for an overlay's panel: only while the topmost overlay is the
    // panel or lies under it.
    bool BackPressed(const GameObject* panel = nullptr);
    // The window lost the focus or was hidden this frame, or the app went to the background:
    // no press, but the game reads it here too rather than from the raw input.
    bool FocusLost() const { return host_->Input().focusLost; }

    // ---- a watcher's input ---------------------------------------------------------------------
    // What the device wrote this frame, taken away before the frame's press is decided, for a
    // frame that someone only watches (a replay presses in the recording's presses after it):
    // the back key and the focus, and the pointer unless `pointer` is false (the watcher's
    // pointer then stays theirs). Called from a service's BeginFrame; the frame then decides only
    // what is left and what is written after.
    struct Taken {
        bool pressed = false;  // the pointer went down (and was taken)
        bool back = false;     // the back key went down
    };
    Taken TakeDeviceInput(bool pointer = true);

    // The button held down since the press went down on it, or nullptr (drawn pressed).
    Button* Pressing() const { return pressing_.Get(); }
    // A button that is switched off or on lets go of a press it held.
    void Forget(const Button& button);

    explicit PressDispatcher(Host& host) : host_(&host) {}

private:
    void Decide(Host& host);
    void Ensure() {
        if (frame_ != host_->FrameCount()) Decide(*host_);
    }

    Host* host_;
    uint64_t frame_ = ~uint64_t{0};
    bool worldPress_ = false;
    bool back_ = false;
    Ref<Button> pressing_;
    Ref<Button> clicked_;
    Ref<GameObject> target_;
    Ref<GameObject> overlay_;
};

}  // namespace kb
