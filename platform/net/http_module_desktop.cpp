// The desktop's HTTP client lives in a module beside the game's program (http_desktop.cpp), so
// that cpp-httplib and the TLS stack under it are loaded only by a game that talks to a board:
// mapping and starting them is a fifth of the start of a headless game, which never does.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/net/http.hpp"

namespace kb {

namespace {

using NewClient = HttpClient* (*)();

// Beside the program that runs, never through a search path or the environment: the module
// is part of the game.
std::string ModulePath() {
    char exe[PATH_MAX];
    // A bare name would send dlopen down the library search path: without the program's own
    // folder there is no module.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1) + KB_HTTP_MODULE;
}

struct Module {
    NewClient make = nullptr;
    std::string error;  // why it could not be opened
};

// Opened once, and kept open for the process: clients made from it may live until the end.
const Module& TheModule() {
    static const Module module = [] {
        Module m;
        const std::string path = ModulePath();
        void* lib = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) m.make = reinterpret_cast<NewClient>(::dlsym(lib, "KbNewDesktopHttp"));
        if (!m.make) {
            const char* why = path.empty() ? nullptr : ::dlerror();
            m.error = path.empty() ? "the game's own folder, where its network module lies, "
                                     "could not be found"
                                   : "the network module " + path + " could not be opened" +
                                         (why ? std::string(": ") + why : std::string());
            std::fprintf(stderr, "kickback: %s; the board cannot be reached\n", m.error.c_str());
        }
        return m;
    }();
    return module;
}

// Without the module every request fails, saying why, as one to a board that is not there.
class NoHttp final : public HttpClient {
public:
    explicit NoHttp(std::string why) : why_(std::move(why)) {}
    void Send(HttpRequest, std::function<void(HttpResponse)> done) override {
        failed_.push_back(std::move(done));
    }
    void Poll() override {
        auto failed = std::move(failed_);
        failed_.clear();
        for (auto& done : failed) {
            HttpResponse r;
            r.error = why_;
            if (done) done(std::move(r));
        }
    }
    int InFlight() const override { return static_cast<int>(failed_.size()); }

private:
    std::string why_;
    std::vector<std::function<void(HttpResponse)>> failed_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
    const Module& m = TheModule();
    if (m.make)
        if (HttpClient* client = m.make()) return std::unique_ptr<HttpClient>(client);
    return std::make_unique<NoHttp>(m.error.empty() ? "no network client" : m.error);
}

}  // namespace kb
