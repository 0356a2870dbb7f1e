// The browser as a device: frames from its animation callback, a data folder that survives a
// reload, and sound that may only start once the player has touched the page.
//
// Only the web build compiles this (with emscripten); the game knows nothing of it.
#pragma once

#include <functional>
#include <string>

namespace kb::web {

// Calls `frame` once per displayed frame from the browser's animation callback, with the frame
// time in seconds (see FrameClock). Returns at once: the browser owns the loop, and a blocking
// loop would freeze the page. While the page is hidden the loop stands still and the sound is
// suspended; both go on from where they were when it is shown again.
void RunFrames(std::function<void(float dt)> frame);

// Mounts the browser's persistent storage (IndexedDB) at `folder`, creating the folder, and loads
// what an earlier visit stored there. `ready` runs once the files are in place, with false when
// the storage could not be read (private browsing, storage switched off): the folder then
// still works, but only until the page closes, and the page is told so once. A write that fails
// later (a full quota, an evicted origin, a failing database) is told once too; the next write,
// whether the next save's or the retry that follows by itself, writes everything not yet stored.
//
// Only one page of the site holds the folder at a time: while another tab has it, the page says so
// and `ready` waits until that tab closes (where the browser offers locks; a page served over plain
// http from another machine gets none, and goes ahead).
void MountPersistentFolder(const std::string& folder, std::function<void(bool ok)> ready);

// Writes the folder's changes back to persistent storage, in the background. A call while a
// write is still going on is not lost: one more write follows the current one. No write is left
// unfinished for good: one the browser aborts, or never answers, counts as failed.
void SyncPersistentFolder();

// Browsers start an audio context suspended and let a page resume it only inside a user
// gesture. Resumes it on the first press, tap or key, and on any later one that finds it
// stopped, never while the page is hidden.
void StartAudioOnFirstGesture();

// The inner size of the browser window, in CSS pixels.
int WindowWidth();
int WindowHeight();

}  // namespace kb::web
