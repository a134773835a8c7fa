/*
 * Opens a libmpv shared library with dlopen and fills one table of function pointers from it,
 * trying candidates in turn until one has all the needed symbols. load() runs that search inside a
 * static initialiser, so it happens once whichever thread asks first, and loadInBackground()
 * merely gets it started early. After a failed search the pointers in the table are null, so
 * callers check load() before they use api().
 */
#include "playback/MpvLibrary.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <dlfcn.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace MpvLibrary {
namespace {

Api g_api;

template<typename Fn>
bool resolve(void *handle, Fn &slot, const char *name)
{
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    return slot != nullptr;
}

bool resolveAll(void *handle)
{
    bool ok = true;
// The lookup stands before `&& ok`, so each symbol is tried even after one has failed, and a
// single miss still makes the result false. For `free` it looks up "mpv_free" and fills
// g_api.free.
#define PELMOX_MPV_RESOLVE(member) ok = resolve(handle, g_api.member, "mpv_" #member) && ok
    PELMOX_MPV_RESOLVE(client_api_version);
    PELMOX_MPV_RESOLVE(error_string);
    PELMOX_MPV_RESOLVE(free);
    PELMOX_MPV_RESOLVE(create);
    PELMOX_MPV_RESOLVE(initialize);
    PELMOX_MPV_RESOLVE(terminate_destroy);
    PELMOX_MPV_RESOLVE(set_option_string);
    PELMOX_MPV_RESOLVE(command_async);
    PELMOX_MPV_RESOLVE(command_node_async);
    PELMOX_MPV_RESOLVE(set_property_async);
    PELMOX_MPV_RESOLVE(get_property_string);
    PELMOX_MPV_RESOLVE(observe_property);
    PELMOX_MPV_RESOLVE(request_log_messages);
    PELMOX_MPV_RESOLVE(wait_event);
    PELMOX_MPV_RESOLVE(set_wakeup_callback);
    PELMOX_MPV_RESOLVE(render_context_create);
    PELMOX_MPV_RESOLVE(render_context_set_update_callback);
    PELMOX_MPV_RESOLVE(render_context_render);
    PELMOX_MPV_RESOLVE(render_context_free);
#undef PELMOX_MPV_RESOLVE
    return ok;
}

bool tryLoad(const QByteArray &file)
{
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // A library that lacks a function we call, or speaks another major API, is as good as missing.
    if (!resolveAll(handle) || (g_api.client_api_version() >> 16) < 1) {
        // Cleared before the library is closed: the pointers could otherwise lead into unmapped
        // code, and the next candidate starts from nulls.
        g_api = {};
        dlclose(handle);
        return false;
    }
    return true;
}

void printBanner()
{
    const char *lines[] = {
        "Pelmox cannot start: libmpv was not found.",
        "It is not at LIBMPV_LIBRARY_PATH nor in the usual places",
        "(libmpv.so, libmpv.so.2, libmpv.so.1).",
        "Install your distribution's libmpv package",
        "(on Debian and Ubuntu: sudo apt install libmpv2).",
    };
    // Text is padded to 62 characters, which with its two borders makes 66, the same as 64 dashes
    // between two plus signs.
    const int width = 64;
    std::fprintf(stderr, "\n+%s+\n", std::string(width, '-').c_str());
    for (const char *line : lines)
        std::fprintf(stderr, "| %-*s |\n", width - 2, line);
    std::fprintf(stderr, "+%s+\n\n", std::string(width, '-').c_str());
}

} // namespace

bool load()
{
    // Magic-static initialisation: a second caller waits for the first one's outcome.
    static const bool outcome = [] {
        const QByteArray fromEnv = qgetenv("LIBMPV_LIBRARY_PATH");
        bool loaded = !fromEnv.isEmpty() && tryLoad(fromEnv);
        for (const char *name : {"libmpv.so", "libmpv.so.2", "libmpv.so.1"}) {
            if (!loaded)
                loaded = tryLoad(name);
        }
        if (!loaded)
            printBanner();
        return loaded;
    }();
    return outcome;
}

// The thread is a function-local static, so a later call starts nothing and its callback is never
// called.
void loadInBackground(std::function<void(bool)> loaded)
{
    // Joined at exit; by then it has long finished.
    static std::jthread loader([loaded = std::move(loaded)] {
        const bool outcome = load();
        if (loaded)
            loaded(outcome);
    });
}

const Api &api()
{
    return g_api;
}

} // namespace MpvLibrary
