#pragma once

// The menu "MainMenu": File, Edit, View and Help.
void RegisterMainMenu();
