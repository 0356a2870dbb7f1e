#include "platform/web/backend_web.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/web/backend_web_clock.hpp"

extern "C" void kb_web_follow_visibility();

namespace kb::web {

namespace {

struct Loop {
    std::function<void(float)> frame;
    FrameClock clock;
    bool asking = false;  // an animation callback is asked for
    bool hidden = false;
};

Loop& TheLoop() {
    static Loop loop;
    return loop;
}

std::function<void(bool)>& StorageReady() {
    static std::function<void(bool)> ready;
    return ready;
}

// The display's own time of this frame (when it will be shown, not when the callback began),
// so that the frame times are the display's rate and not the page's scheduling.
EM_BOOL OneFrame(double displayMs, void*) {
    Loop& loop = TheLoop();
    if (loop.hidden) {
        loop.asking = false;
        return EM_FALSE;
    }
    if (loop.frame) loop.frame(loop.clock.Tick(displayMs));
    return EM_TRUE;
}

void Ask() {
    Loop& loop = TheLoop();
    if (loop.asking || loop.hidden) return;
    loop.asking = true;
    emscripten_request_animation_frame_loop(OneFrame, nullptr);
}

}  // namespace

void RunFrames(std::function<void(float dt)> frame) {
    TheLoop().frame = std::move(frame);
    // The browser's animation callback paces us: the display's rate, and nothing while the tab
    // is hidden. No simulated infinite loop: we may be inside a callback of the storage, and
    // nothing after this call waits to run.
    Ask();
    kb_web_follow_visibility();
}

}  // namespace kb::web

// Called from the page's JavaScript when it is hidden or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_web_page_shown(int shown) {
    kb::web::Loop& loop = kb::web::TheLoop();
    loop.hidden = !shown;
    if (shown) {
        loop.clock.Restart();
        kb::web::Ask();
    }
}

// Called from the storage's JavaScript once the stored files are in place.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_web_storage_loaded(int ok) {
    auto ready = std::exchange(kb::web::StorageReady(), nullptr);
    if (ready) ready(ok != 0);
}

// The JavaScript halves. Written with double quotes only: the preprocessor reads these bodies.
// They tell the page (web/index.html) what happens through its hooks on Module: kbOtherTab,
// kbStorageNote and kbStorageReady.
// clang-format off
EM_JS(void, kb_web_mount, (const char* path), {
    var folder = UTF8ToString(path);
    var s = Module.kbStorage ||
        (Module.kbStorage = {busy: false, again: false, writes: 0, failed: 0, off: false});
    // No storage to be had (IndexedDB missing or refused, as in some private windows): the game
    // plays with its save in memory, and the player is told once that it will not be kept. What
    // a failed read left half-loaded goes with the storage's folder, and nothing is ever written
    // over the stored save.
    var inMemory = function() {
        s.off = true;
        try { FS.unmount(folder); } catch (e) {}
        try { FS.mkdirTree(folder); } catch (e) {}
        if (Module.kbStorageNote) Module.kbStorageNote("none");
        _kb_web_storage_loaded(0);
    };
    var mount = function() {
        try {
            if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("no IndexedDB");
            FS.mkdirTree(folder);
            FS.mount(IDBFS, {}, folder);
            FS.syncfs(true, function(err) {
                if (err) { inMemory(); return; }
                if (Module.kbStorageReady) Module.kbStorageReady(true);
                _kb_web_storage_loaded(1);
            });
        } catch (e) {
            inMemory();
        }
    };
    // One page per folder, as one process per folder on the desktop: two tabs would each write
    // their whole record over the other's. A second tab says why it waits, and starts by itself
    // once the first one closes, reading what that one saved. The lock is held as long as the
    // page lives (the promise never settles); the browser drops it when the page goes.
    var name = "kickback " + folder;
    var forever = function() { return new Promise(function() {}); };
    if (navigator.locks && navigator.locks.request) {
        navigator.locks.request(name, {ifAvailable: true}, function(lock) {
            if (lock) {
                mount();
                return forever();
            }
            if (Module.kbOtherTab) Module.kbOtherTab(true);
            navigator.locks.request(name, function() {
                if (Module.kbOtherTab) Module.kbOtherTab(false);
                mount();
                return forever();
            });
            return null;
        });
    } else {
        mount();
    }
});

EM_JS(void, kb_web_sync, (), {
    var s = Module.kbStorage;
    if (!s || s.off) return;
    if (s.busy) {
        // Writing now would race the write in flight; the one queued here carries both saves.
        s.again = true;
        return;
    }
    s.busy = true;
    var write = function() {
        try {
            FS.syncfs(false, done);
        } catch (e) {
            done(e);
        }
    };
    var done = function(err) {
        if (err) {
            // A full quota or a failing database. Said once; every later save writes all that
            // differs again, so the next one that gets through keeps everything.
            s.failed++;
            if (Module.kbStorageNote) Module.kbStorageNote("failed");
        } else {
            s.writes++;
        }
        if (s.again) {
            s.again = false;
            write();
        } else {
            s.busy = false;
        }
    };
    write();
});

// Emscripten itself resumes once, on the first touchstart, which mobile browsers do not count as
// a gesture (they count touchend, pointerup, clicks and keys): on a phone the sound would never
// start. So every gesture of those kinds resumes a context that is not running: the first one
// starts the sound, and a later one brings it back after the browser stopped it (a phone call
// interrupts a page's audio on some phones). Never in a hidden page.
EM_JS(void, kb_web_audio_follow_page, (), {
    var kick = function() {
        var ctx = Module["SDL2"] && Module["SDL2"].audioContext;
        if (!ctx || document.hidden || ctx.state === "running") return;
        var p = ctx.resume();
        if (p && p.catch) p.catch(function() {});
    };
    ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function(k) {
        document.addEventListener(k, kick, true);
    });
});

// A hidden page stands still and is silent, as a phone app in the background: the loop stops
// (the game goes on from where it was when the page comes back) and the sound is suspended,
// whether or not a gesture started it (a browser may let a page play without one). Also at
// start: a second tab may start by itself while it is in the background.
EM_JS(void, kb_web_follow_visibility, (), {
    var follow = function() {
        var hidden = !!document.hidden;
        _kb_web_page_shown(hidden ? 0 : 1);
        var ctx = Module["SDL2"] && Module["SDL2"].audioContext;
        if (!ctx) return;
        var p = hidden ? ctx.suspend() : ctx.resume();
        if (p && p.catch) p.catch(function() {});
    };
    document.addEventListener("visibilitychange", follow);
    if (document.hidden) follow();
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
