// What screen readers are told of the window system's widgets, through Qt's
// accessibility bridge.
#pragma once

#include "platform/win16.h"

class QAction;
class QMenu;
class QString;
class QWidget;

namespace qtbackend {

// Installs the accessible interfaces of frames, client areas and menu items;
// once, after the application object exists.
void InstallAccessibility();

// A window text as a screen reader is told it: without its '&' marks, each
// line break or run of blanks one space, no blanks at either end.
QString SpokenText(const QString& text);

// Tells screen readers the selected entry of a list that has just taken the
// focus or whose selection moved.
void AnnounceSelectedItem(QWidget* list);

// A static text's new text is told: as a new value where it shows a
// percentage.
void TellStaticText(QWidget* label);

// Marks an action of a menu built from a menu resource: it is told by its
// text before the tab, with the key text after the tab as its accelerator.
void MarkMenuItem(QAction* action);
// Marks the popup of menu handle `menu`: an item pressed from outside while it
// is closed gets the popup's WM_INITMENUPOPUP first.
void MarkPopup(QMenu* popup, HMENU menu);

}  // namespace qtbackend
