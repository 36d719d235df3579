// Paste into Qt's own text fields (the file dialogs', the colour chooser's).
// Qt would read the clipboard itself and, with another program slow to
// answer, hold every window still for seconds; these fields take the
// clipboard's text through the window system's wait instead, as its own
// edit controls do.
#pragma once

class QObject;

namespace qtbackend {

// Filters the events of every text field of Qt's that is not a control of a
// window: its paste keys, its context menu and the selection's middle-click
// paste.
void InstallFieldPaste(QObject* application);

}  // namespace qtbackend
