/*
 * host_layers.cpp: finding the host's layer calls. The stand-in host always
 * has them; the module built for Windows looks them up by name in the
 * host's API library when it loads, so that it loads, and draws every part
 * of the box at each paint, in a host that keeps no layers.
 */
#include "pitchstaff.h"

#ifdef _WIN32
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif

namespace {

t_layer_calls found_calls;

#ifdef _WIN32
/* A function of the library that holds gensym, by name, or null. */
template <typename Call>
Call host_call(HMODULE api, const char *name)
{
    FARPROC proc = GetProcAddress(api, name);
    return proc ? reinterpret_cast<Call>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}
#endif

}  // namespace

const t_layer_calls *host_layer_calls_find()
{
#ifdef _WIN32
    HMODULE api = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&gensym), &api))
        return nullptr;
    found_calls = {host_call<t_jbox_start_layer>(api, "jbox_start_layer"),
                   host_call<t_jbox_end_layer>(api, "jbox_end_layer"),
                   host_call<t_jbox_paint_layer>(api, "jbox_paint_layer"),
                   host_call<t_jbox_invalidate_layer>(api, "jbox_invalidate_layer")};
#else
    found_calls = {jbox_start_layer, jbox_end_layer, jbox_paint_layer, jbox_invalidate_layer};
#endif
    if (!found_calls.start || !found_calls.end || !found_calls.paint || !found_calls.invalidate)
        return nullptr;
    return &found_calls;
}
