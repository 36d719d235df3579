#pragma once

class DibWindow;

// Inverts every entry of the colour table.
void InvertColors(DibWindow* window);
