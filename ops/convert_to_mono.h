#pragma once

class DibWindow;

// Turns the image into a one-bit black-and-white image.
void ConvertToMono(DibWindow* window);
