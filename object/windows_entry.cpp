// The module's Windows entry point. The object starts no threads and keeps
// no per-thread state, so the system need not call in for every thread that
// starts or ends in the host.
#ifdef _WIN32

#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(module);
    return TRUE;
}

#endif
