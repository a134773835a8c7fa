#pragma once

#include <functional>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <QString>

/// libmpv, loaded at run time so the program can say clearly when it is missing instead of failing
/// to start in the dynamic loader. Calls go through the function table of `MpvLibrary::api()`.
namespace MpvLibrary {

struct Api
{
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_command_node_async) command_node_async = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
};

/// Loads libmpv once: $LIBMPV_LIBRARY_PATH when set and loadable, else "libmpv.so", "libmpv.so.2",
/// "libmpv.so.1" through the normal search. Returns false (after printing a framed banner) when none
/// loads. Later calls return the first outcome at once.
bool load();
/// Starts load() on a thread of its own, so the loading overlaps the program's other work; load()
/// then waits for that outcome. `loaded` is called with it on that thread. Only the first call starts
/// a load.
void loadInBackground(std::function<void(bool)> loaded = {});
/// The loaded functions; only valid after load() returned true.
const Api &api();

} // namespace MpvLibrary
