// COM initialisation: counted per thread; the layer's COM objects need nothing from it.
#include <objbase.h>

namespace {
thread_local int t_comInitCount = 0;
}

extern "C" {

HRESULT WINAPI CoInitialize(LPVOID) { return t_comInitCount++ == 0 ? S_OK : S_FALSE; }

void WINAPI CoUninitialize(void) {
    if (t_comInitCount > 0) --t_comInitCount;
}

}  // extern "C"
