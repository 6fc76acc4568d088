// The screen-saver framework: modes from the command line, the windows, the message and drawing loop,
// stop requests with the Windows 9x password check, the password change, and the recorded error with its
// message box or bouncing error boxes. The application class derives from it and fills the hooks.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include "saver/ScreenDevice.h"

enum SaverMode {
    ModeSettings = 0,
    ModePreview = 1,
    ModeFullScreen = 2,
    ModeTest = 3,
    ModePasswordChange = 4,
};

// The program's own failure codes.
constexpr HRESULT ErrorNoDirect3D = (HRESULT)0x82000001L;
constexpr HRESULT ErrorNoCompatibleDevices = (HRESULT)0x82000003L;
constexpr HRESULT ErrorNoHardwareDevice = (HRESULT)0x82000005L;
constexpr HRESULT ErrorMissingFunctionality = (HRESULT)0x82000006L;
constexpr HRESULT ErrorInitFailed = (HRESULT)0x82000007L;
constexpr HRESULT ErrorMissingFunctionalityAtMode = (HRESULT)0x82000009L;
constexpr HRESULT ErrorMediaNotFound = (HRESULT)0x8200000bL;
constexpr HRESULT ErrorResetFailed = (HRESULT)0x8200000cL;
constexpr HRESULT ErrorNullRefDevice = (HRESULT)0x8200000dL;  // a device hook failed
constexpr HRESULT ErrorCreateDeviceFailed = (HRESULT)0x8200000eL;
constexpr HRESULT ErrorNoPreview = (HRESULT)0x8200000fL;

typedef BOOL(WINAPI* VerifyPasswordFunction)(HWND);
typedef DWORD(WINAPI* ChangePasswordFunction)(LPCSTR, HWND, DWORD, LPVOID);

class SaverShell {
public:
    SaverShell();
    virtual ~SaverShell();
    SaverShell(const SaverShell&) = delete;
    SaverShell& operator=(const SaverShell&) = delete;

    virtual HRESULT Start(HINSTANCE instance);
    virtual INT Execute();
    virtual void ShowSettings() {}
    virtual void OnReady(int adapterIndex) {}
    virtual void PaintMessage(HWND window, HDC dc);
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void DescribeDevices();
    virtual void UpdateFrameRateText();
    virtual BOOL ErrorText(HRESULT code, char* buffer, int size);
    virtual HRESULT OnScreenSelected(unsigned unit) { return S_OK; }
    virtual HRESULT OnDirect3DCreated() { return S_OK; }
    virtual HRESULT AcceptDeviceCaps(const D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) { return S_OK; }
    virtual HRESULT AcceptCreatedDevice(IDirect3DDevice9* created) { return S_OK; }
    virtual HRESULT OneTimeSetup() { return S_OK; }
    virtual HRESULT OnDeviceCreated() { return S_OK; }
    virtual HRESULT OnDeviceRestored() { return S_OK; }
    virtual HRESULT StepFrame() { return S_OK; }
    virtual HRESULT SpareHook() { return S_OK; }
    virtual HRESULT OnDeviceLost() { return S_OK; }
    virtual HRESULT OnDeviceDestroyed() { return S_OK; }
    virtual HRESULT OnQuit() { return S_OK; }
    // The application's frame for the current screen device, once per unit and pass.
    virtual HRESULT RunScreenFrame() { return S_OK; }
    // Whether the application's exit action is held; the run loop then stops the saver.
    virtual bool ExitActionDown() { return false; }

    // Modes and windows.
    SaverMode ReadCommandLine(const char* commandLine);
    HRESULT OpenWindows();
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The run loop and the way out of it.
    HRESULT RunLoop();
    // Whether the platform is Windows 9x and, in full screen there, the password check when the user set one.
    void PreparePasswordCheck();
    void DrawAllScreens();
    void RequestStop();
    void Quit();
    void ReleaseScreens();
    void RunPasswordChange();

    // Errors.
    void RecordError(HRESULT code);
    HRESULT ShowErrorBox(HRESULT code);
    void AnimateErrorBoxes();
    RECT ErrorBoxBounds(const MonitorRecord& record) const;

    // Monitors, adapters and screen devices.
    void EnumerateMonitors();
    HRESULT SurveyAdapters();
    bool PickDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT backBufferFormat, D3DFORMAT* depthFormat);
    int PickPrimaryAdapter();
    HRESULT OpenScreens();
    HRESULT OpenFullScreenDevice(ScreenDevice& screen);
    bool StepDownMode(DeviceTypeRecord& type);
    HRESULT OpenWindowedDevice(ScreenDevice& screen);
    HRESULT ChooseWindowedBehavior(UINT adapter, D3DFORMAT backBufferFormat, DWORD* behavior,
                                   D3DFORMAT* depthFormat);
    HRESULT SelectUnit(unsigned unit);

    // Display settings per monitor and their dialogs (SaverShellDisplaySettings.cpp).
    void LoadScreenSettings(HKEY key);
    // Returns the first failure of its writes (ERROR_SUCCESS when all were stored).
    LONG SaveScreenSettings(HKEY key);
    void ShowDisplaySettings(HWND owner);
    static INT_PTR CALLBACK StaticDisplaySettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR DisplaySettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void RefreshScreenPage(HWND dialog);
    // The monitor the display-settings dialog shows: the selected tab's, or the primary adapter's with
    // oneScreenOnly; -1 when there is none.
    int DisplaySettingsMonitor(HWND dialog);
    // The adapter records' settings while the display-settings dialog is open, for its Cancel.
    struct DisplaySettingsBackup* displaySettingsBackup = nullptr;

    // Fields, in the order the framework documents them.
    int mode = ModeSettings;
    DWORD allScreensSame = 0;
    HWND mainWindow = nullptr;
    HWND parentWindow = nullptr;
    HINSTANCE instance = nullptr;
    int mouseMoveCount = 0;
    int isWindows9x = 0;
    HMODULE passwordLibrary = nullptr;
    VerifyPasswordFunction verifyPassword = nullptr;
    int checkingPassword = 0;
    int windowed = 0;
    int errorPending = 0;
    HRESULT errorCode = S_OK;
    char errorText[400] = {};
    MonitorRecord monitors[MaxScreenRecords] = {};
    unsigned monitorCount = 0;
    ScreenDevice screens[MaxScreenRecords] = {};
    unsigned screenCount = 0;
    AdapterRecord* adapters[MaxScreenRecords] = {};
    unsigned adapterCount = 0;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    RECT renderRect = {};
    D3DSURFACE_DESC backBufferDesc = {};
    char windowTitle[200] = "Screen Saver";
    int allowReferenceDevice = 0;
    int useDepthBuffer = 0;
    int multithreadedDevice = 0;
    int oneScreenOnly = 0;
    char registryKeyPath[200] = {};
    int minDepthBits = 16;
    int minStencilBits = 0;
    D3DSWAPEFFECT fullScreenSwapEffect = D3DSWAPEFFECT_DISCARD;
    D3DSWAPEFFECT windowedSwapEffect = D3DSWAPEFFECT_COPY;
    float appTime = 0.0f;
    float frameTime = 0.0f;
    float framesPerSecond = 0.0f;
    char deviceText[90] = {};
    char frameRateText[42] = {};
    int quitRequested = 0;
    int inputDisabled = 0;
    float fieldOfView = 1.0471976f;
    int frameCount = 0;

    // The last mouse position the window procedure saw; (-1, -1) until the first move.
    POINT lastMousePosition = {-1, -1};

private:
    void ReleaseUnitDevice(ScreenDevice& screen);
    // Deletes the adapter records and releases Direct3D.
    void ReleaseAdapters();
    // Frees "PASSWORD.CPL" when it is loaded and forgets its export.
    void FreePasswordLibrary();
    void StoreSteppedDownMode(const ScreenDevice& screen, const DisplayModeEntry& entry);
    bool ChooseBehavior(UINT adapter, D3DDEVTYPE type, const D3DCAPS9& caps, D3DFORMAT format,
                        DWORD* behavior, D3DFORMAT* depthFormat);
    bool quitDone = false;
    bool errorClockStarted = false;
    DWORD errorClockLast = 0;
};

// The one framework object of the process; the window procedure reaches it through this pointer.
extern SaverShell* theShell;
