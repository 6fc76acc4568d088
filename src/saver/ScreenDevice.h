// The shell's view of the hardware: one record per monitor, per Direct3D adapter (with its usable device
// types and display modes) and per opened screen device. Plain structures, zeroed on creation.
#pragma once
#include <windows.h>
#include <d3d9.h>

// Capacity of the monitor, adapter and screen-device arrays.
constexpr unsigned MaxScreenRecords = 9;
constexpr unsigned MaxDeviceTypes = 3;
constexpr unsigned MaxModesPerType = 150;
// The survey keeps at most this many distinct display modes and formats.
constexpr unsigned MaxSurveyModes = 99;
constexpr unsigned MaxSurveyFormats = 19;
// "current mode" while a device type's mode is being chosen.
constexpr unsigned ModeBeingChosen = 0xFFFF;

struct MonitorRecord {
    char adapterDescription[128];
    char monitorDescription[128];
    HMONITOR monitor;  // null when the display device is not attached to the desktop
    RECT rect;         // desktop rectangle
    int adapterIndex;  // -1 when no Direct3D adapter drives it
    HWND window;       // the saver window on this monitor
    // The bouncing error box and its velocity in pixels per second.
    float boxX, boxY, boxWidth, boxHeight;
    float boxVelocityX, boxVelocityY;
};

struct DisplayModeEntry {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
    DWORD behavior;           // D3DCREATE_* vertex-processing flags that work with the format
    D3DFORMAT depthFormat;    // depth-stencil format that matches the format
};

struct DeviceTypeRecord {
    D3DDEVTYPE type;
    D3DCAPS9 caps;
    const char* name;     // "HAL", "REF" or "SW"
    int windowedCapable;  // the desktop format is usable with this type
    unsigned modeCount;
    DisplayModeEntry modes[MaxModesPerType];
    unsigned currentMode;
};

struct AdapterRecord {
    int monitorIndex;  // -1 when no monitor
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode;
    unsigned deviceTypeCount;
    DeviceTypeRecord deviceTypes[MaxDeviceTypes];
    int hardwareAvailable;
    int hardwareUsable;
    int softwareAvailable;
    int softwareUsable;
    // Per-screen settings; 0 means automatic.
    DWORD storedWidth;
    DWORD storedHeight;
    DWORD storedFormat;
    int leaveBlack;
    int disableHardware;
    int currentDeviceType;
    HWND window;  // window the adapter's device renders to
};

struct ScreenDevice {
    unsigned adapterIndex;
    int monitorIndex;
    D3DDEVTYPE deviceType;
    DWORD behavior;
    IDirect3DDevice9* device;
    D3DPRESENT_PARAMETERS presentParameters;  // kept for Reset and re-creation
    int objectsCreated;
    int objectsRestored;
    char deviceText[90];
    char frameRateText[42];
};
