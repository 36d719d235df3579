#pragma once

// The icon "MainIcon": 32 x 32 pixels in 16 colours.
void RegisterMainIcon();
