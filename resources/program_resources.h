// Registers the program's resources by name: the menu "MainMenu", the
// accelerator table "AccTable" and the icon "MainIcon".
#pragma once

void RegisterProgramResources();
