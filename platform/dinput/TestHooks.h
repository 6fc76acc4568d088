// Test hooks of platform/dinput: what the layer cannot be made to do by real input (a failing
// DirectInput8Create or CreateDevice, a device that keeps answering input-lost) is reached by standing in
// for DirectInput8Create as a whole.
#pragma once
#include <dinput.h>

namespace plat::dinput {

typedef HRESULT (*DirectInputFactory)(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                                      LPUNKNOWN outer);

// While set, DirectInput8Create answers through `factory`; null restores the layer's own.
void SetDirectInputFactory(DirectInputFactory factory);

// The DirectInput scan code of an SDL scancode (a key position); 0 for keys without one.
unsigned DikOfSdlScancode(int sdlScancode);

}  // namespace plat::dinput
