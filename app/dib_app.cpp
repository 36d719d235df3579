/*
 * Registers the main and scroll window classes, loads the accelerator table and creates the main
 * window.
 */
#include "app/dib_app.h"

#include "app/dib_window.h"
#include "framework/startup_failure.h"
#include "framework/window_classes.h"

#include <new>

DibApp::DibApp(HINSTANCE hInstance, HINSTANCE hPrevInstance, SHORT nCmdShow, LPCSTR name)
    : Application(hInstance, hPrevInstance, nCmdShow, name) {
    // A missing table is not reported: no keys are translated then.
    hAccel = LoadAccelerators(this->hInstance, "AccTable");
}

void DibApp::InitApplication() {
    RegisterMainClass(LoadIcon(hInstance, "MainIcon"));
    RegisterScrollClass();
}

void DibApp::InitInstance() {
    // The nothrow form yields null when memory runs out, so the failure reaches the test below
    // instead of throwing.
    mainWindow = new (std::nothrow) DibWindow(name);
    if (mainWindow == nullptr) {
        StartupFailure("Out of memory", name);
    }
}
