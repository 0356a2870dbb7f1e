#include "platform/web/backend_web.hpp"

#include <emscripten.h>

#include <utility>

#include "platform/web/backend_web_clock.hpp"

namespace kb::web {

namespace {

struct Loop {
    std::function<void(float)> frame;
    FrameClock clock;
};

Loop& TheLoop() {
    static Loop loop;
    return loop;
}

std::function<void(bool)>& StorageReady() {
    static std::function<void(bool)> ready;
    return ready;
}

void OneFrame(void*) {
    Loop& loop = TheLoop();
    if (loop.frame) loop.frame(loop.clock.Tick(emscripten_get_now()));
}

}  // namespace

void RunFrames(std::function<void(float dt)> frame) {
    TheLoop().frame = std::move(frame);
    // 0 frames per second: the browser's animation callback paces us (the display's rate, and
    // nothing while the tab is hidden). No simulated infinite loop: we may be inside a callback
    // of the storage, and nothing after this call waits to run.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, 0);
}

}  // namespace kb::web

// Called from the storage's JavaScript once the stored files are in place.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_web_storage_loaded(int ok) {
    auto ready = std::exchange(kb::web::StorageReady(), nullptr);
    if (ready) ready(ok != 0);
}

// The JavaScript halves. Written with double quotes only: the preprocessor reads these bodies.
// clang-format off
EM_JS(void, kb_web_mount, (const char* path), {
    var folder = UTF8ToString(path);
    var mount = function() {
        try {
            FS.mkdirTree(folder);
            FS.mount(IDBFS, {}, folder);
        } catch (e) {
            _kb_web_storage_loaded(0);
            return;
        }
        FS.syncfs(true, function(err) { _kb_web_storage_loaded(err ? 0 : 1); });
    };
    // One page per folder, as one process per folder on the desktop: two tabs would each write
    // their whole record over the other's. A second tab waits here until the first one closes,
    // then reads what that one saved. The lock is held as long as the page lives (the promise
    // never settles); the browser drops it when the page goes.
    if (navigator.locks && navigator.locks.request) {
        navigator.locks.request("kickback " + folder, function() {
            mount();
            return new Promise(function() {});
        });
    } else {
        mount();
    }
});

EM_JS(void, kb_web_sync, (), {
    var s = Module.kbStorage || (Module.kbStorage = {busy: false, again: false, writes: 0, failed: 0});
    if (s.busy) {
        // Writing now would race the write in flight; the one queued here carries both saves.
        s.again = true;
        return;
    }
    s.busy = true;
    var done = function(err) {
        if (err) s.failed++; else s.writes++;
        if (s.again) {
            s.again = false;
            FS.syncfs(false, done);
        } else {
            s.busy = false;
        }
    };
    FS.syncfs(false, done);
});

// Emscripten itself resumes once, on the first touchstart, which mobile browsers do not count as
// a gesture (they count touchend, pointerup, clicks and keys): on a phone the sound would never
// start. So every gesture of those kinds resumes a context that is not running: the first one
// starts the sound, and a later one brings it back after the browser stopped it (a phone call
// interrupts a page's audio on some phones).
EM_JS(void, kb_web_audio_follow_page, (), {
    var context = function() { return Module["SDL2"] && Module["SDL2"].audioContext; };
    var started = false;
    var kick = function() {
        var ctx = context();
        if (!ctx || document.hidden) return;
        if (ctx.state === "running") { started = true; return; }
        var p = ctx.resume();
        if (p && p.then) p.then(function() { started = started || ctx.state === "running"; }, function() {});
    };
    ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function(k) {
        document.addEventListener(k, kick, true);
    });
    // A hidden page gets no frames, so the game stands still; its sound stops with it, as a
    // phone app's does in the background, and comes back with the page.
    document.addEventListener("visibilitychange", function() {
        var ctx = context();
        if (!ctx || !started) return;
        if (document.hidden) ctx.suspend(); else ctx.resume();
    });
});
// clang-format on

namespace kb::web {

void MountPersistentFolder(const std::string& folder, std::function<void(bool ok)> ready) {
    StorageReady() = std::move(ready);
    kb_web_mount(folder.c_str());
}

void SyncPersistentFolder() {
    kb_web_sync();
}

void StartAudioOnFirstGesture() {
    kb_web_audio_follow_page();
}

int WindowWidth() {
    return EM_ASM_INT({ return window.innerWidth | 0; });
}

int WindowHeight() {
    return EM_ASM_INT({ return window.innerHeight | 0; });
}

}  // namespace kb::web
