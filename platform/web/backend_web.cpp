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
    var s = Module.kbStorage || (Module.kbStorage = {
        busy: false, again: false, writes: 0, failed: 0, off: false, pending: false,
        lastError: null, db: null, retryTimer: null, retryMs: 0});
    s.folder = folder;
    // The stored folder is one IndexedDB database named after it, with one object store of
    // entries keyed by absolute path, {timestamp: Date, mode, contents: Uint8Array (files only)},
    // indexed by timestamp: the layout emscripten's IDBFS kept it in, so what an earlier build
    // stored is read as it was. Our own code reads and writes it, because the browser may abort a
    // write (a full quota, an evicted origin) and IDBFS never hears of an abort: its write would
    // stay unfinished for good and no later save would be written.
    var STORE = "FILE_DATA";
    // Every step of the storage ends, with a result or with the reason it failed, never neither:
    // one the browser leaves hanging (an open that stays blocked) fails after `ms`.
    var once = function(ms, callback) {
        var done = false;
        var timer = setTimeout(function() {
            finish(new Error("no answer from the browser storage in " + ms / 1000 + " s"));
        }, ms);
        var finish = function(err, value) {
            if (done) return false;
            done = true;
            clearTimeout(timer);
            callback(err, value);
            return true;
        };
        return finish;
    };
    var open = function(callback) {
        if (s.db) return callback(null, s.db);
        var finish = once(10000, callback);
        var req;
        try {
            req = indexedDB.open(s.folder, 21);
        } catch (e) {
            return finish(e);
        }
        req.onupgradeneeded = function() {
            var db = req.result;
            var store = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE) :
                db.createObjectStore(STORE);
            if (!store.indexNames.contains("timestamp"))
                store.createIndex("timestamp", "timestamp", {unique: false});
        };
        req.onsuccess = function() {
            var db = req.result;
            // The browser closes it when the site's data is cleared or evicted: the next step
            // opens it anew and writes everything that is not there any more.
            db.onclose = function() { if (s.db === db) s.db = null; };
            db.onversionchange = function() {
                db.close();
                if (s.db === db) s.db = null;
            };
            s.db = db;
            if (!finish(null, db)) {
                s.db = null;
                db.close();
            }
        };
        req.onerror = function(e) {
            e.preventDefault();
            finish(req.error || new Error("the browser storage could not be opened"));
        };
    };
    var transaction = function(db, mode) {
        try {
            return db.transaction([STORE], mode);
        } catch (e) {
            // A connection closed under us: the next step opens a new one.
            if (s.db === db) s.db = null;
            throw e;
        }
    };
    // The folder as it is now: path -> {timestamp, mode}, folders and regular files.
    var local = function() {
        var entries = {};
        var walk = function(dir) {
            FS.readdir(dir).forEach(function(name) {
                if (name === "." || name === "..") return;
                var p = dir + "/" + name;
                var st = FS.stat(p);
                if (!FS.isDir(st.mode) && !FS.isFile(st.mode)) return;
                entries[p] = {timestamp: st.mtime, mode: st.mode};
                if (FS.isDir(st.mode)) walk(p);
            });
        };
        walk(s.folder);
        return entries;
    };
    // Reads every stored entry into the folder, with its stored time, so that the first write
    // finds nothing to do but what changed since.
    var read = function(callback) {
        open(function(err, db) {
            if (err) return callback(err);
            var finish = once(20000, callback);
            try {
                var tx = transaction(db, "readonly");
                var found = [];
                tx.oncomplete = function() {
                    try {
                        found.forEach(function(f) {
                            var p = f[0], e = f[1];
                            if (FS.isDir(e.mode)) {
                                FS.mkdirTree(p, e.mode);
                            } else if (FS.isFile(e.mode)) {
                                FS.mkdirTree(p.slice(0, p.lastIndexOf("/")));
                                FS.writeFile(p, e.contents, {canOwn: true});
                            }
                        });
                        // Times last: a file made in a folder changes the folder's time.
                        found.forEach(function(f) {
                            var t = f[1].timestamp.getTime();
                            FS.chmod(f[0], f[1].mode);
                            FS.utime(f[0], t, t);
                        });
                    } catch (x) {
                        return finish(x);
                    }
                    finish(null);
                };
                tx.onabort = function() {
                    finish(tx.error || new Error("reading the browser storage was aborted"));
                };
                // Keys come in order, so a folder comes before what is in it.
                tx.objectStore(STORE).openCursor().onsuccess = function(e) {
                    var c = e.target.result;
                    if (!c) return;
                    var v = c.value;
                    if (typeof c.key === "string" && c.key.indexOf(s.folder + "/") === 0 && v &&
                        v.timestamp instanceof Date && (FS.isDir(v.mode) || FS.isFile(v.mode)))
                        found.push([c.key, v]);
                    c.continue();
                };
            } catch (x) {
                finish(x);
            }
        });
    };
    // Writes what differs between the folder and what is stored, in one transaction: all of it
    // or none. Compared with what the storage holds now, not with the last write made, so after
    // a write that failed the next one carries everything that failed with it.
    var write = function(callback) {
        open(function(err, db) {
            if (err) return callback(err);
            var finish = once(20000, callback);
            var tx;
            try {
                tx = transaction(db, "readwrite");
            } catch (x) {
                return finish(x);
            }
            tx.oncomplete = function() { finish(null); };
            // A full quota aborts the transaction as it commits, after every request succeeded.
            tx.onabort = function() {
                finish(tx.error || new Error("the write to the browser storage was aborted"));
            };
            var store = tx.objectStore(STORE);
            var stored = {};
            store.index("timestamp").openKeyCursor().onsuccess = function(e) {
                var c = e.target.result;
                if (c) {
                    stored[c.primaryKey] = c.key instanceof Date ? c.key.getTime() : NaN;
                    c.continue();
                    return;
                }
                try {
                    var now = local();
                    Object.keys(now).sort().forEach(function(p) {
                        var l = now[p];
                        if (stored[p] === l.timestamp.getTime()) return;
                        var entry = {timestamp: l.timestamp, mode: l.mode};
                        if (FS.isFile(l.mode)) entry.contents = FS.readFile(p);
                        store.put(entry, p);
                    });
                    Object.keys(stored).forEach(function(p) {
                        if (!now[p]) store.delete(p);
                    });
                } catch (x) {
                    finish(x);
                    try { tx.abort(); } catch (y) {}
                }
            };
        });
    };
    // One write at a time; a save during a write asks for one more, which carries both. A failed
    // write is told once and tried again by itself, 5 s later and then less and less often (at
    // least once a minute), until one gets through: saving goes on once there is room again,
    // whether or not the player saves anything more.
    s.sync = function() {
        if (s.off) return;
        if (s.busy) {
            s.again = true;
            return;
        }
        s.busy = true;
        s.again = false;
        clearTimeout(s.retryTimer);
        s.retryTimer = null;
        write(function(err) {
            s.busy = false;
            if (err) {
                s.failed++;
                s.pending = true;
                s.lastError = (err.name || "Error") + ": " + (err.message || String(err));
                if (Module.kbStorageNote) Module.kbStorageNote("failed");
            } else {
                s.writes++;
                s.pending = false;
                s.retryMs = 0;
            }
            if (s.again) {
                s.sync();
            } else if (s.pending) {
                s.retryMs = Math.min(60000, s.retryMs ? s.retryMs * 2 : 5000);
                s.retryTimer = setTimeout(s.sync, s.retryMs);
            }
        });
    };
    // A phone may end a page it has hidden: what is still unsaved is tried once more at once.
    document.addEventListener("visibilitychange", function() {
        if (document.hidden && s.pending && !s.busy) s.sync();
    });
    // No storage to be had (IndexedDB missing or refused, as in some private windows): the game
    // plays with its save in memory, and the player is told once that it will not be kept. What
    // a failed read left half-loaded goes with the folder's own file system, and nothing is ever
    // written over the stored save.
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
            // A file system of the folder's own, so that a failed read is dropped whole.
            FS.mkdirTree(folder);
            FS.mount(MEMFS, {}, folder);
        } catch (e) {
            return inMemory();
        }
        read(function(err) {
            if (err) {
                s.lastError = (err.name || "Error") + ": " + (err.message || String(err));
                inMemory();
                return;
            }
            if (Module.kbStorageReady) Module.kbStorageReady(true);
            _kb_web_storage_loaded(1);
        });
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
    if (Module.kbStorage && Module.kbStorage.sync) Module.kbStorage.sync();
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
