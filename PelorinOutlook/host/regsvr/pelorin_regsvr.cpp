// pelorin-regsvr [-u] LIBRARY: runs a library's self-registration
// (DllRegisterServer, or DllUnregisterServer with -u), as the installer does
// for the add-in. PELORIN_HOME names the home whose registry is written.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else
            library = argv[i];
    }
    if (!library) {
        std::fprintf(stderr, "usage: pelorin-regsvr [-u] LIBRARY\n");
        return 2;
    }
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "pelorin-regsvr: %s\n", dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<long (*)()>(dlsym(handle, entry));
    if (!call) {
        std::fprintf(stderr, "pelorin-regsvr: %s has no %s\n", library, entry);
        return 1;
    }
    const long result = call();
    if (result != 0) {
        std::fprintf(stderr, "pelorin-regsvr: %s failed (0x%08lx)\n", entry, result);
        return 1;
    }
    return 0;
}
