// The application object: derives from the framework and fills its hooks. For now it clears every screen
// device on every pass.
#pragma once
#include "saver/SaverShell.h"

class SaverApp : public SaverShell {
public:
    SaverApp();
    ~SaverApp() override;

    HRESULT RunScreenFrame() override;
};

// The one application object; the same object as theShell.
extern SaverApp* theApp;
