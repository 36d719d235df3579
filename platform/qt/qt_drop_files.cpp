// Files dragged from the desktop onto a window that takes them: the drag is
// taken while it carries a local regular file and the window may have it,
// as a copy (or a link), never a move; the drop reports those files.
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <new>

namespace qtbackend {

namespace {

const QString kFilterName = QStringLiteral("pixmend_drop_filter");

std::vector<std::string> RegularFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    try {
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            if (QFileInfo(path).isFile())
                files.push_back(ToLocalPath(path));
        }
    } catch (const std::bad_alloc&) {
        files.clear();
    }
    return files;
}

// Takes the drag as a copy or a link; false when the source offers neither.
bool TakeAsCopy(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (offered & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else {
        return false;
    }
    event->accept();
    return true;
}

class DropFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const HWND h = WindowOfWidget(object, false);
        const std::vector<std::string> files = h && TheHost().TakesDrops(h)
                                                   ? RegularFiles(drop->mimeData())
                                                   : std::vector<std::string>();
        if (files.empty() || !TakeAsCopy(drop)) {
            drop->ignore();
            return true;
        }
        if (type == QEvent::Drop)
            TheHost().OnNativeDrop(h, files);
        return true;
    }
};

}  // namespace

void ApplyAcceptDrops(const user::WindowView& w) {
    auto* n = static_cast<Native*>(w.native);
    if (!n || !n->frame)
        return;
    if (w.acceptFiles && !n->frame->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) {
        auto* filter = new (std::nothrow) DropFilter(n->frame);
        if (!filter)
            return;
        filter->setObjectName(kFilterName);
        n->frame->installEventFilter(filter);
    }
    n->frame->setAcceptDrops(w.acceptFiles);
}

}  // namespace qtbackend
