// Threads in the browser build.
//
// The browser build has none: they need SharedArrayBuffer, which browsers give only to pages
// served with cross-origin isolation headers, and the site is meant for any static file server.
// Emscripten's stand-in refuses every thread, and libc++ (built without exceptions) answers the
// refusal by aborting, so one std::thread anywhere would stop the page before its first frame.
//
// Here a thread instead runs its work to the end at once, on the caller's thread, and joining
// it hands back the result. That is right for work that needs nothing from its starter while
// it runs, such as making the sound clips ahead of their first use (their builders are the
// same either way). A thread that waited for its starter would wait forever: the browser test
// would show that as a page that never draws.
//
// These replace the weak stand-ins of emscripten's libc; only the browser build links this.
#include <pthread.h>

#include <cerrno>
#include <new>

namespace {

// What a finished thread leaves for its joiner.
struct Finished {
    void* result = nullptr;
};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* /*attr*/,
                              void* (*start)(void*), void* arg) {
    if (!thread || !start) return EINVAL;
    auto* done = new (std::nothrow) Finished;
    if (!done) return EAGAIN;
    done->result = start(arg);
    *thread = reinterpret_cast<pthread_t>(done);
    return 0;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
    auto* done = reinterpret_cast<Finished*>(thread);
    if (!done) return EINVAL;
    if (result) *result = done->result;
    delete done;
    return 0;
}

extern "C" int pthread_detach(pthread_t thread) {
    delete reinterpret_cast<Finished*>(thread);
    return 0;
}
