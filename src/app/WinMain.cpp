// The process entry: the one application object lives on this stack frame for the whole run.
#include <windows.h>

#include "app/SaverApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    SaverApp app;
    if (FAILED(app.Start(instance))) {
        return 0;
    }
    return app.Execute();
}
