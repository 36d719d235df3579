/*
 * Starts the program and pumps its messages. Run registers the window classes when needed, creates
 * and shows the main window, then loops until WM_QUIT. The constructor must finish first: it sets
 * theApp, which FrameWindow reads while creating its window.
 */
#include "framework/application.h"

#include "framework/frame_window.h"
#include "framework/startup_failure.h"
#include "framework/window_classes.h"

#include <cstring>
#include <new>

Application* theApp = nullptr;

Application::Application(HINSTANCE hInstance, HINSTANCE hPrevInstance, SHORT nCmdShow, LPCSTR name)
    : hAccel(nullptr),
      hInstance(hInstance),
      hPrevInstance(hPrevInstance),
      nCmdShow(0),
      mainWindow(nullptr),
      name(nullptr) {
    std::size_t length = std::strlen(name);
    this->name = new (std::nothrow) char[length + 1];
    if (this->name == nullptr) {
        // The caption is the caller's string, since the member is still null here.
        StartupFailure("Out of memory", name);
    }
    std::memcpy(this->name, name, length + 1);
    theApp = this;
    this->nCmdShow = nCmdShow;
}

Application::~Application() {
    delete mainWindow;
    mainWindow = nullptr;
    delete[] name;
    name = nullptr;
    // Another object constructed later may have replaced theApp; its pointer is left alone.
    if (theApp == this) {
        theApp = nullptr;
    }
}

void Application::InitApplication() {
    RegisterMainClass(LoadIcon(nullptr, IDI_APPLICATION));
    RegisterScrollClass();
}

void Application::InitInstance() {
    mainWindow = new (std::nothrow) FrameWindow(name, nullptr);
    if (mainWindow == nullptr) {
        StartupFailure("Out of memory", name);
    }
}

SHORT Application::Run() {
    // Later instances use the classes the first one registered.
    if (hPrevInstance == nullptr) {
        InitApplication();
    }
    InitInstance();
    mainWindow->Show(nCmdShow);

    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // A translated key message is still dispatched to its window.
        if (hAccel == nullptr || TranslateAccelerator(mainWindow->hwnd, hAccel, &msg) == 0) {
            // A key taken as an accelerator must not also produce a WM_CHAR.
            TranslateMessage(&msg);
        }
        DispatchMessage(&msg);
    }
    return static_cast<SHORT>(msg.wParam);
}
