// The Linux entry point of the program: catches the signals that ask it to end, makes sure the X display can
// be reached (nothing of the program works without one), builds the Windows command line from argv and calls
// WinMain with the arguments after the program name, as the Windows start-up code does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "internal/termination.h"
#include "internal/window_seam.h"
#include "kernel/CommandLine.h"

int main(int argc, char** argv) {
    plat::CatchTerminationSignals();
    if (!plat::DisplayReachable()) {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0') {
            std::fprintf(stderr, "orvanel: cannot open the X display \"%s\"\n", display);
        } else {
            std::fprintf(stderr, "orvanel: cannot open the X display: DISPLAY is not set\n");
        }
        return 1;
    }
    char* arguments = plat::SetProgramCommandLine(argc, argv);
    constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
    return WinMain(GetModuleHandleA(nullptr), nullptr, arguments, kShowNormal);
}
