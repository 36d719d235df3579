// The program's application object: its icon, its accelerator table and its
// main window.
#pragma once

#include "framework/application.h"

class DibApp : public Application {
  public:
    DibApp(HINSTANCE hInstance, HINSTANCE hPrevInstance, SHORT nCmdShow, LPCSTR name);

    void InitApplication() override;
    void InitInstance() override;
};
