// The Linux entry point of the program: builds the Windows command line from argv and calls WinMain with
// the arguments after the program name, as the Windows start-up code does.
#include <windows.h>

#include "kernel/CommandLine.h"

int main(int argc, char** argv) {
    char* arguments = plat::SetProgramCommandLine(argc, argv);
    constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
    return WinMain(GetModuleHandleA(nullptr), nullptr, arguments, kShowNormal);
}
