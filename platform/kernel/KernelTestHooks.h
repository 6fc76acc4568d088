// Test hooks of the kernel layer: tests include this header to stage what a machine would report.
// Program code never includes it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "kernel/ResourceTable.h"

namespace plat::test {

// GetVersionExA reports Windows 98 SE (platform VER_PLATFORM_WIN32_WINDOWS) while set, the NT family else.
void SetReportWindows9x(bool windows9x);

// QueryPerformanceFrequency and QueryPerformanceCounter fail (FALSE, zero) while set: no counter.
void SetNoPerformanceCounter(bool none);

// Sets the test clock as ORVANEL_FIXED_STEP_MS would (null or "": off) and starts it again from its start.
void SetFixedClockStep(const char* milliseconds);

// Replaces the program's resource table (null: back to the linked one).
void SetResourceTable(const ResourceTable* table);

// The command line GetCommandLineA returns, built from these arguments as main builds it.
void SetCommandLine(const std::vector<std::string>& arguments);

}  // namespace plat::test
