// The application object: the root of the program's objects and the owner of
// its one message loop.
#pragma once

#include "platform/win16.h"

class Window;

class Application {
  public:
    Application(HINSTANCE hInstance, HINSTANCE hPrevInstance, SHORT nCmdShow, LPCSTR name);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Registers the window classes; run for the first instance only.
    virtual void InitApplication();
    // Creates the main window; ends the process itself on failure.
    virtual void InitInstance();

    // Pumps messages until WM_QUIT and returns its wParam.
    SHORT Run();

    HACCEL hAccel;
    HINSTANCE hInstance;
    HINSTANCE hPrevInstance;
    SHORT nCmdShow;
    Window* mainWindow;  // owned
    char* name;          // owned copy
};

// The one application object; null outside its lifetime.
extern Application* theApp;
