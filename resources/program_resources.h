// Registers the program's resources by name: the menu "MainMenu", the
// accelerator table "AccTable", the icon "MainIcon" and the dialog templates.
#pragma once

void RegisterProgramResources();
