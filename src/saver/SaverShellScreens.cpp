// Opening one screen device per monitor (full screen) or for the window (preview and test): device type
// and mode choice, stepping down to smaller modes when creation fails, the mode that worked kept in the
// registry, the current unit for the hooks and the device description texts.
#include <cstdio>
#include <cstring>

#include "base/AppTimer.h"
#include "saver/MonitorApi.h"
#include "saver/SaverShell.h"

namespace {

// StepDownMode treats every format outside these two as the cheaper choice at the same size.
bool Is32BitFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

// Returns an index into adapter.deviceTypes, or -1 when no entry fits. With windowedOnly set, a
// type that cannot run in a window is passed over as if it were absent.
int FindDeviceType(const AdapterRecord& adapter, D3DDEVTYPE wanted, bool windowedOnly) {
    for (unsigned t = 0; t < adapter.deviceTypeCount; ++t) {
        if (adapter.deviceTypes[t].type == wanted && (!windowedOnly || adapter.deviceTypes[t].windowedCapable)) {
            return static_cast<int>(t);
        }
    }
    return -1;
}

// Each name starts with a space because it is appended straight to the frame rate text; an
// unlisted format adds nothing.
const char* DepthFormatName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return " (D16)";
    case D3DFMT_D15S1:
        return " (D15S1)";
    case D3DFMT_D24X8:
        return " (D24X8)";
    case D3DFMT_D24S8:
        return " (D24S8)";
    case D3DFMT_D24X4S4:
        return " (D24X4S4)";
    case D3DFMT_D32:
        return " (D32)";
    default:
        return "";
    }
}

}  // namespace

// Returns S_OK even when a device could not be opened: failures are left in errorPending by
// RecordError, and the run loop acts on that. Devices are opened first, then the monitor
// rectangles are read again, and the hooks run last.
HRESULT SaverShell::OpenScreens() {
    if (mode == ModeFullScreen) {
        windowed = 0;
        if (oneScreenOnly) {
            const int primary = PickPrimaryAdapter();
            if (primary < 0) {
                RecordError(ErrorNoCompatibleDevices);
            }
            // When no primary was found it is -1, which equals no index, so every adapter is left
            // black.
            for (unsigned a = 0; a < adapterCount; ++a) {
                if (static_cast<int>(a) != primary) {
                    adapters[a]->leaveBlack = 1;
                }
            }
        }
        for (unsigned m = 0; m < monitorCount; ++m) {
            const int a = monitors[m].adapterIndex;
            // A monitor without a matching adapter gets no device, but its window is still sized
            // further down.
            if (a < 0 || static_cast<unsigned>(a) >= adapterCount) {
                continue;
            }
            AdapterRecord& adapter = *adapters[a];
            // With hardware disabled, an adapter can only be used through a software or an allowed
            // reference device. Without either it stays black, which is not recorded as an error.
            if (adapter.disableHardware && !adapter.softwareUsable && !allowReferenceDevice) {
                adapter.leaveBlack = 1;
            }
            if (adapter.leaveBlack || adapter.deviceTypeCount == 0 || screenCount >= MaxScreenRecords) {
                continue;
            }
            // Must be set before the device is opened, since OpenFullScreenDevice passes it on as
            // the device window.
            adapter.window = monitors[m].window;
            // The slot counts only once its device is open. After a failure it is cleared and the
            // next monitor uses it again, so the open screens stay contiguous from 0 to
            // screenCount - 1.
            ScreenDevice& screen = screens[screenCount];
            screen = ScreenDevice{};
            screen.adapterIndex = static_cast<unsigned>(a);
            if (FAILED(OpenFullScreenDevice(screen))) {
                screen = ScreenDevice{};
                // One failed monitor puts the whole saver in the error state: the hooks below are
                // skipped, and the first AnimateErrorBoxes pass releases the screens that did
                // open.
                RecordError(ErrorCreateDeviceFailed);
            } else {
                screenCount += 1;
            }
        }
    } else {
        windowed = 1;
        GetClientRect(mainWindow, &renderRect);
        const int primary = PickPrimaryAdapter();
        if (primary < 0) {
            RecordError(ErrorCreateDeviceFailed);
        } else {
            adapters[primary]->window = mainWindow;
        }
        // Also protects the cast below, because a negative primary has just recorded an error.
        if (!errorPending) {
            ScreenDevice& screen = screens[0];
            screen = ScreenDevice{};
            screen.adapterIndex = static_cast<unsigned>(primary);
            if (FAILED(OpenWindowedDevice(screen))) {
                screen = ScreenDevice{};
                RecordError(mode == ModePreview ? ErrorNoPreview : ErrorCreateDeviceFailed);
            } else {
                screenCount = 1;
            }
        }
    }

    RECT used = {};
    bool anyUsed = false;
    for (unsigned m = 0; m < monitorCount; ++m) {
        MonitorRecord& record = monitors[m];
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        // Read again after the devices are open, because a full-screen device can change the
        // display mode and with it the monitor's rectangle. If the query fails, the earlier
        // rectangle stays.
        if (record.monitor != nullptr && GetMonitorInfoShim(record.monitor, &info)) {
            record.rect = info.rcMonitor;
        }
        if (mode != ModeFullScreen) {
            continue;
        }
        // Fits the window to the monitor's present size, including the windows of monitors that
        // are left black.
        if (record.window != nullptr) {
            SetWindowPos(record.window, HWND_TOPMOST, record.rect.left, record.rect.top,
                         record.rect.right - record.rect.left, record.rect.bottom - record.rect.top,
                         SWP_NOACTIVATE);
        }
        // Only monitors that have an open screen add to renderRect. Two of 1024x768 side by side
        // give 0 to 2048 across; with none open it stays empty.
        for (unsigned s = 0; s < screenCount; ++s) {
            if (screens[s].monitorIndex == static_cast<int>(m)) {
                if (anyUsed) {
                    UnionRect(&used, &used, &record.rect);
                } else {
                    used = record.rect;
                    anyUsed = true;
                }
                break;
            }
        }
    }
    if (mode == ModeFullScreen) {
        renderRect = used;
    }

    if (!errorPending) {
        for (unsigned s = 0; s < screenCount; ++s) {
            // The hooks work on the current unit, so it has to be selected before they are called.
            SelectUnit(s);
            device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
            if (FAILED(OnDeviceCreated())) {
                RecordError(ErrorNullRefDevice);
                continue;
            }
            // Each flag is set only after its hook succeeded. ReleaseUnitDevice reads them to
            // decide whether OnDeviceLost and OnDeviceDestroyed are due, so a unit that failed
            // halfway is undone only as far as it got.
            screens[s].objectsCreated = 1;
            if (FAILED(OnDeviceRestored())) {
                RecordError(ErrorNullRefDevice);
                continue;
            }
            screens[s].objectsRestored = 1;
        }
        // Fills the text of each screen record; the shell's own deviceText gets it at the next
        // SelectUnit.
        DescribeDevices();
    }
    // Mouse moves counted while the devices were being opened are dropped.
    mouseMoveCount = 0;
    return S_OK;
}

// Picks a device type in the order hardware, software, reference, picks a starting mode, then
// tries ever smaller modes until a device is created and accepted. The caller clears the record on
// failure, since some of its fields are filled before creation succeeds.
HRESULT SaverShell::OpenFullScreenDevice(ScreenDevice& screen) {
    if (screen.adapterIndex >= adapterCount || adapters[screen.adapterIndex]->deviceTypeCount == 0) {
        return E_FAIL;
    }
    AdapterRecord& adapter = *adapters[screen.adapterIndex];
    int typeIndex = adapter.disableHardware ? -1 : FindDeviceType(adapter, D3DDEVTYPE_HAL, false);
    if (typeIndex < 0) {
        typeIndex = FindDeviceType(adapter, D3DDEVTYPE_SW, false);
    }
    if (typeIndex < 0 && allowReferenceDevice) {
        typeIndex = FindDeviceType(adapter, D3DDEVTYPE_REF, false);
    }
    if (typeIndex < 0) {
        return ErrorNoHardwareDevice;
    }
    adapter.currentDeviceType = typeIndex;
    DeviceTypeRecord& type = adapter.deviceTypes[typeIndex];

    // The stored mode when it still exists, else the desktop's size (32-bit preferred) for hardware.
    unsigned chosen = ModeBeingChosen;
    // A 0 in any of the three fields means no stored mode. Width, height and format must all match
    // a listed mode, otherwise the stored one is ignored.
    if (adapter.storedWidth != 0 && adapter.storedHeight != 0 && adapter.storedFormat != 0) {
        for (unsigned k = 0; k < type.modeCount && chosen == ModeBeingChosen; ++k) {
            if (type.modes[k].width == adapter.storedWidth && type.modes[k].height == adapter.storedHeight &&
                static_cast<DWORD>(type.modes[k].format) == adapter.storedFormat) {
                chosen = k;
            }
        }
    }
    if (chosen == ModeBeingChosen && type.type != D3DDEVTYPE_SW) {
        for (unsigned k = 0; k < type.modeCount; ++k) {
            if (type.modes[k].width == adapter.desktopMode.Width &&
                type.modes[k].height == adapter.desktopMode.Height) {
                // The first mode of the desktop's size is held as a fallback until a 32-bit one
                // turns up. If mode 3 is R5G6B5 and mode 5 is X8R8G8B8, both at that size, 3 is
                // chosen first and 5 ends the search.
                if (chosen == ModeBeingChosen) {
                    chosen = k;
                }
                if (Is32BitFormat(type.modes[k].format)) {
                    chosen = k;
                    break;
                }
            }
        }
    }
    // Reached when neither the stored nor the desktop mode is listed, and for a software device
    // without a usable stored mode.
    if (chosen == ModeBeingChosen) {
        chosen = 0;
    }
    type.currentMode = chosen;

    bool steppedDown = false;
    // Ends with an accepted device, or with the last error once StepDownMode has nothing lower to
    // offer.
    for (;;) {
        const DisplayModeEntry& entry = type.modes[type.currentMode];
        // Built afresh on each pass: the mode differs, and CreateDevice may write to the
        // structure.
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = entry.width;
        parameters.BackBufferHeight = entry.height;
        parameters.BackBufferFormat = entry.format;
        parameters.BackBufferCount = 1;
        parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
        parameters.SwapEffect = fullScreenSwapEffect;
        parameters.hDeviceWindow = adapter.window;
        parameters.Windowed = FALSE;
        parameters.EnableAutoDepthStencil = useDepthBuffer;
        parameters.AutoDepthStencilFormat = entry.depthFormat;
        parameters.Flags = 0;
        parameters.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        screen.deviceType = type.type;
        screen.behavior = entry.behavior;
        screen.monitorIndex = adapter.monitorIndex;

        IDirect3DDevice9* created = nullptr;
        HRESULT hr = direct3d->CreateDevice(screen.adapterIndex, type.type, mainWindow, entry.behavior,
                                            &parameters, &created);
        if (SUCCEEDED(hr)) {
            // A device that was created can still be turned down here. It is then released before
            // the next attempt and handled like a failed creation.
            hr = AcceptCreatedDevice(created);
            if (SUCCEEDED(hr)) {
                screen.device = created;
                // Kept because the same parameters are used again to reset a lost device and to
                // recreate it after the password dialog.
                screen.presentParameters = parameters;
                break;
            }
            created->Release();
        }
        if (!StepDownMode(type)) {
            return hr;
        }
        steppedDown = true;
    }
    // A mode that worked at the first attempt is not written. Without a registry path the
    // stepped-down mode is not remembered in the adapter record either.
    if (steppedDown && registryKeyPath[0] != '\0') {
        StoreSteppedDownMode(screen, type.modes[type.currentMode]);
    }
    return S_OK;
}

void SaverShell::StoreSteppedDownMode(const ScreenDevice& screen, const DisplayModeEntry& entry) {
    AdapterRecord& adapter = *adapters[screen.adapterIndex];
    // The adapter record is updated before the registry, so it holds the new mode even if the key
    // cannot be opened.
    adapter.storedWidth = entry.width;
    adapter.storedHeight = entry.height;
    adapter.storedFormat = static_cast<DWORD>(entry.format);
    char path[260];
    // Subkeys count from 1: monitor index 0 is stored under "Screen 1".
    std::snprintf(path, sizeof(path), "%s\\Screen %d", registryKeyPath, adapter.monitorIndex + 1);
    HKEY key = nullptr;
    // Created when missing: a first start that had to step down has no subkey yet.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD format = static_cast<DWORD>(entry.format);
    RegSetValueExA(key, "Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.width), sizeof(DWORD));
    RegSetValueExA(key, "Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.height), sizeof(DWORD));
    RegSetValueExA(key, "Format", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&format), sizeof(DWORD));
    RegSetValueExA(key, "Adapter ID", 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(&adapter.identifier.DeviceIdentifier), sizeof(GUID));
    RegCloseKey(key);
}

// Moves currentMode to a cheaper mode and returns true, or leaves it alone and returns false. A
// 32-bit mode first gives up its format and then its size: 1024x768 in X8R8G8B8 can go to 1024x768
// in R5G6B5, and from there to 800x600.
bool SaverShell::StepDownMode(DeviceTypeRecord& type) {
    if (type.currentMode >= type.modeCount) {
        return false;
    }
    const DisplayModeEntry current = type.modes[type.currentMode];
    if (Is32BitFormat(current.format)) {
        for (unsigned k = 0; k < type.modeCount; ++k) {
            if (k != type.currentMode && type.modes[k].width == current.width &&
                type.modes[k].height == current.height && !Is32BitFormat(type.modes[k].format)) {
                type.currentMode = k;
                return true;
            }
        }
        // No other format at this size: go on to the smaller modes below.
    }
    // The 1ull makes the multiplication 64 bits wide, so a large size cannot overflow.
    const unsigned long long currentArea = 1ull * current.width * current.height;
    unsigned long long bestArea = 0;
    bool best32 = false;
    unsigned best = ModeBeingChosen;
    for (unsigned k = 0; k < type.modeCount; ++k) {
        const unsigned long long area = 1ull * type.modes[k].width * type.modes[k].height;
        // Modes of equal area are skipped too. Each step therefore either shrinks the area or
        // leaves 32-bit at the same size, which is what makes the retry loop in
        // OpenFullScreenDevice end.
        if (area >= currentArea) {
            continue;
        }
        const bool is32 = Is32BitFormat(type.modes[k].format);
        // A larger area wins, and a 32-bit mode also displaces a best that is not 32-bit. From
        // 1024x768, a list with 800x600 in R5G6B5 followed by 640x480 in X8R8G8B8 ends on 640x480.
        if (area > bestArea || (!best32 && is32)) {
            best = k;
            bestArea = area;
            best32 = is32;
        }
    }
    if (best == ModeBeingChosen) {
        return false;
    }
    type.currentMode = best;
    return true;
}

// Makes a single attempt with no stepping down, since a windowed device runs in the desktop's
// mode. Only device types that can run in a window are considered.
HRESULT SaverShell::OpenWindowedDevice(ScreenDevice& screen) {
    if (screen.adapterIndex >= adapterCount) {
        return E_FAIL;
    }
    AdapterRecord& adapter = *adapters[screen.adapterIndex];
    int typeIndex = adapter.disableHardware ? -1 : FindDeviceType(adapter, D3DDEVTYPE_HAL, true);
    if (typeIndex < 0) {
        typeIndex = FindDeviceType(adapter, D3DDEVTYPE_SW, true);
    }
    if (typeIndex < 0 && allowReferenceDevice) {
        typeIndex = FindDeviceType(adapter, D3DDEVTYPE_REF, true);
    }
    if (typeIndex < 0) {
        return ErrorNoHardwareDevice;
    }
    // Must be set before the format search, because ChooseWindowedBehavior reads the device type
    // from the adapter record.
    adapter.currentDeviceType = typeIndex;
    const DeviceTypeRecord& type = adapter.deviceTypes[typeIndex];

    // Tried in order, the desktop's own format first; the first one that passes is used for the
    // back buffer.
    const D3DFORMAT formats[] = {adapter.desktopMode.Format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5,
                                 D3DFMT_R5G6B5};
    DWORD behavior = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    for (D3DFORMAT format : formats) {
        if (SUCCEEDED(ChooseWindowedBehavior(screen.adapterIndex, format, &behavior, &depthFormat))) {
            backBufferFormat = format;
            break;
        }
    }
    if (backBufferFormat == D3DFMT_UNKNOWN) {
        return E_FAIL;
    }

    D3DPRESENT_PARAMETERS parameters = {};
    // With a size of 0 in windowed mode, Direct3D takes the client area of the device window.
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    parameters.BackBufferFormat = backBufferFormat;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = windowedSwapEffect;
    parameters.hDeviceWindow = adapter.window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = useDepthBuffer;
    parameters.AutoDepthStencilFormat = depthFormat;
    parameters.Flags = 0;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    screen.deviceType = type.type;
    screen.behavior = behavior;
    screen.monitorIndex = adapter.monitorIndex;

    IDirect3DDevice9* created = nullptr;
    const HRESULT hr =
        direct3d->CreateDevice(screen.adapterIndex, type.type, mainWindow, behavior, &parameters, &created);
    if (FAILED(hr)) {
        return hr;
    }
    screen.device = created;
    screen.presentParameters = parameters;
    return S_OK;
}

// Expects the adapter's currentDeviceType to be set. The format must first work in a window on the
// present desktop format, then ChooseBehavior must find vertex processing and a depth format for
// it. The two outputs count only when S_OK is returned.
HRESULT SaverShell::ChooseWindowedBehavior(UINT adapterIndex, D3DFORMAT backBufferFormat, DWORD* behavior,
                                           D3DFORMAT* depthFormat) {
    const AdapterRecord& adapter = *adapters[adapterIndex];
    const DeviceTypeRecord& type = adapter.deviceTypes[adapter.currentDeviceType];
    if (FAILED(direct3d->CheckDeviceType(adapterIndex, type.type, adapter.desktopMode.Format, backBufferFormat,
                                         TRUE))) {
        return E_FAIL;
    }
    return ChooseBehavior(adapterIndex, type.type, type.caps, backBufferFormat, behavior, depthFormat) ? S_OK
                                                                                                      : E_FAIL;
}

// Makes one unit current by loading its device, back buffer description and texts into the shell's
// own members, then tells the hook. It must run before any code that uses device for that unit. An
// index out of range clears device, and the hook is still called.
HRESULT SaverShell::SelectUnit(unsigned unit) {
    if (unit >= MaxScreenRecords) {
        device = nullptr;
        return OnScreenSelected(unit);
    }
    ScreenDevice& screen = screens[unit];
    device = screen.device;
    if (device != nullptr) {
        IDirect3DSurface9* backBuffer = nullptr;
        // GetBackBuffer adds a reference, which has to be dropped at once: Direct3D refuses to
        // reset a device while a back buffer is still held. For a unit without a device the
        // previous description remains.
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
            backBuffer->GetDesc(&backBufferDesc);
            backBuffer->Release();
        }
    }
    // The sizes are those of the shell's buffers, so the arrays in ScreenDevice must be at least
    // as large.
    std::memcpy(deviceText, screen.deviceText, sizeof(deviceText));
    std::memcpy(frameRateText, screen.frameRateText, sizeof(frameRateText));
    return OnScreenSelected(unit);
}

// Builds texts such as "HAL (pure hw vp): " followed by the adapter's description. Other device
// types get no description, and their hardware or mixed processing is called simulated.
void SaverShell::DescribeDevices() {
    for (unsigned s = 0; s < screenCount; ++s) {
        ScreenDevice& screen = screens[s];
        const bool hardware = screen.deviceType == D3DDEVTYPE_HAL;
        const char* name = hardware ? "HAL" : screen.deviceType == D3DDEVTYPE_REF ? "REF" : "SW";
        const char* processing = "";
        if (screen.behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
            if (screen.behavior & D3DCREATE_PUREDEVICE) {
                processing = hardware ? " (pure hw vp)" : " (simulated pure hw vp)";
            } else {
                processing = hardware ? " (hw vp)" : " (simulated hw vp)";
            }
        } else if (screen.behavior & D3DCREATE_MIXED_VERTEXPROCESSING) {
            processing = hardware ? " (mixed vp)" : " (simulated mixed vp)";
        } else if (screen.behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
            processing = " (sw vp)";
        }
        const char* description = "";
        if (hardware && screen.adapterIndex < adapterCount) {
            description = adapters[screen.adapterIndex]->identifier.Description;
        }
        // The 64 extra bytes hold the type, the processing note and the separator; the longest of
        // these, "REF (simulated pure hw vp)", takes 26. The copy below then cuts the text to the
        // record's size and always ends it.
        char text[sizeof(adapters[0]->identifier.Description) + 64];
        std::snprintf(text, sizeof(text), "%s%s%s%s", name, processing, hardware ? ": " : "", description);
        lstrcpynA(screen.deviceText, text, sizeof(screen.deviceText));
    }
}

// Counts one frame per call, so it has to be called once a frame. The count and the time are
// static and shared by all screens, which therefore show the same rate.
void SaverShell::UpdateFrameRateText() {
    static float lastTime = 0.0f;
    static DWORD frames = 0;
    const float now = AppTimer(TimerAbsoluteTime);
    ++frames;
    // The text changes at most about once a second. With 61 frames in 1.02 seconds it shows 59.80
    // fps.
    if (now - lastTime <= 1.0f) {
        return;
    }
    framesPerSecond = static_cast<float>(frames) / (now - lastTime);
    lastTime = now;
    frames = 0;
    for (unsigned s = 0; s < screenCount; ++s) {
        ScreenDevice& screen = screens[s];
        // Inside this loop the name hides the shell's own mode member.
        D3DDISPLAYMODE mode = {};
        direct3d->GetAdapterDisplayMode(screen.adapterIndex, &mode);
        // The last number is 32 for X8R8G8B8 and 16 for every other display format.
        int written = std::snprintf(screen.frameRateText, sizeof(screen.frameRateText), "%.02f fps (%dx%dx%d)",
                                    framesPerSecond, static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                                    mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16);
        // snprintf returns the length the whole text would need. If that does not fit, the offset
        // would lie past the buffer and the remaining size would wrap around, so the depth format
        // is left off.
        if (useDepthBuffer && written > 0 && static_cast<size_t>(written) < sizeof(screen.frameRateText) &&
            screen.adapterIndex < adapterCount) {
            const AdapterRecord& adapter = *adapters[screen.adapterIndex];
            const DeviceTypeRecord& type = adapter.deviceTypes[adapter.currentDeviceType];
            if (type.currentMode < type.modeCount) {
                std::snprintf(screen.frameRateText + written, sizeof(screen.frameRateText) - written, "%s",
                              DepthFormatName(type.modes[type.currentMode].depthFormat));
            }
        }
    }
}
