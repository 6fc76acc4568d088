// The drawing passes that presents make, and what happens when one begins. A pass presents each screen
// device once: it begins with the first present after a device was made, or with a present by a device that
// has already presented in the pass. When a pass begins, the test clock steps if it runs (and nothing is
// paced); otherwise, when the pass before presented with D3DPRESENT_INTERVAL_ONE on devices whose driver
// cannot wait for the display itself (Xvfb, llvmpipe, drivers without swap control), the present sleeps
// until the next refresh of the slowest of their monitors. So the screens of a pass share one refresh
// between them rather than taking one each, and a saver on such a driver never draws faster than its
// monitors show.
#pragma once
#include <d3d9.h>

#include <cstdint>

namespace d3d9gl {

// A device's part in the passes; the device owns it.
struct PresentPass {
    uint64_t last = 0;   // the pass of the device's last present (0: none yet)
    UINT refreshHz = 0;  // the monitor rate its presents are paced to; 0 for none (IMMEDIATE, or the driver waits)
};

// Called by every present before it shows its image: begins a pass when this present is the first of one,
// sleeping until the refresh that is due.
void BeginPresent(PresentPass& device);

// A new device: the next present begins a pass.
void StartNewPass();

}  // namespace d3d9gl
