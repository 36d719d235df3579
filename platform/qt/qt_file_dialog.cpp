#include "platform/qt/qt_file_dialog.h"

#include "platform/qt/qt_modal_state.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/widget_of.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QMimeType>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <new>
#include <utility>

namespace qtbackend {

namespace {

// Qt reads a filter's patterns from the last parenthesised group of its text,
// so a description that already ends with one loses it.
QString QtFilter(const FileDialogRequest::Filter& filter) {
    QString description = FromUtf8(filter.description).trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::string& p : filter.patterns) {
        patterns << FromUtf8(p);
    }
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Large enough that every column of the detail view reads whole: about 140
// characters by 36 lines within the screen, and the columns after the name as
// wide as their contents once the folder is read.
void FitToContents(QFileDialog* dialog) {
    const QFontMetrics fm(dialog->font());
    QSize size(fm.averageCharWidth() * 140, fm.height() * 36);
    if (const QScreen* screen = dialog->screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        size = size.boundedTo(room);
    }
    dialog->resize(size.expandedTo(dialog->sizeHint()));
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!tree || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
        for (int column = 1; column < tree->header()->count(); ++column)
            tree->resizeColumnToContents(column);
    });
}

// Types and icons from the name alone. Qt's own provider reads a file whose
// name says too little, and a read of a FIFO, a device or a file under /proc
// may never return: listing a folder must not open its files.
class NameOnlyIcons : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        return QIcon::fromTheme(MimeOf(info).iconName(), icon(File));
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = MimeOf(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

  private:
    QMimeType MimeOf(const QFileInfo& info) const {
        return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimes_;
};

// While a path is typed, Qt selects in its list each folder the text names
// on the way, the shown folder's own entry included, and deselects through a
// list of selected rows that can miss that entry: it stays selected, counts
// as the first choice, and the Open button (grayed) and Enter act on the
// shown folder instead of the typed file. Only entries of the shown folder
// may stay selected.
void KeepSelectionInFolder(QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!edit || !list || !list->selectionModel())
        return;
    QObject::connect(edit, &QLineEdit::textChanged, dialog, [list]() {
        QItemSelectionModel* selection = list->selectionModel();
        const QModelIndex shown = list->rootIndex();
        for (const QModelIndex& index : selection->selectedIndexes()) {
            if (index.parent() != shown)
                selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    });
}

}  // namespace

struct QtFileDialog::Impl : ModalState {
    // The file model asks the icon provider until it is deleted with the
    // dialog: the dialog goes first.
    ~Impl() { DeleteDialog(); }

    std::unique_ptr<NameOnlyIcons> icons;
    QString directory;
    bool loaded = false;
    std::optional<std::string> choice;
};

QtFileDialog::QtFileDialog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

QtFileDialog::~QtFileDialog() = default;

std::unique_ptr<QtFileDialog> QtFileDialog::Open(const FileDialogRequest& request,
                                                 std::function<void()> finished) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->onFinished = std::move(finished);
        auto* dialog = new QFileDialog(TopLevelWidgetOf(request.owner));
        impl->Watch(dialog);
        // Qt's own dialog matches patterns in any letter case; the desktop's
        // native one may not, and it runs its own event loop.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        // The replace question and the existence checks are the caller's.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        impl->icons = std::make_unique<NameOnlyIcons>();
        dialog->setIconProvider(impl->icons.get());
        KeepSelectionInFolder(dialog);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!request.title.empty()) {
            dialog->setWindowTitle(FromUtf8(request.title));
        } else {
            dialog->setWindowTitle(request.save ? QStringLiteral("Save As")
                                                : QStringLiteral("Open"));
        }
        QStringList filters;
        for (const auto& f : request.filters)
            filters << QtFilter(f);
        if (!filters.isEmpty()) {
            dialog->setNameFilters(filters);
            const std::size_t index =
                request.filterIndex < request.filters.size() ? request.filterIndex : 0;
            dialog->selectNameFilter(filters.at(static_cast<qsizetype>(index)));
        }

        Impl* state = impl.get();
        impl->directory = QDir(FromLocalPath(request.directory)).absolutePath();
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                             [state](const QString& path) {
                                 if (QFileInfo(path) == QFileInfo(state->directory)) {
                                     state->loaded = true;
                                 }
                             });
        }
        QObject::connect(dialog, &QDialog::finished, dialog, [state, dialog](int code) {
            if (code == QDialog::Accepted) {
                const QStringList files = dialog->selectedFiles();
                if (!files.isEmpty())
                    state->choice = ToLocalPath(files.first());
            }
            state->Finish();
        });

        FitToContents(dialog);
        dialog->setDirectory(impl->directory);
        if (!request.fileName.empty())
            dialog->selectFile(FromLocalPath(request.fileName));
        dialog->open();
        dialog->activateWindow();
        return std::unique_ptr<QtFileDialog>(new QtFileDialog(std::move(impl)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool QtFileDialog::Finished() const {
    return impl_->Finished();
}

std::optional<std::string> QtFileDialog::Choice() const {
    return impl_->choice;
}

void QtFileDialog::Cancel() {
    if (impl_->Open())
        impl_->dialog->reject();
}

void QtFileDialog::Accept(const std::string& name) {
    if (!impl_->Open())
        return;
    if (auto* edit = impl_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        edit->setText(FromLocalPath(name));
    }
    // Through the base class: the file dialog's own accept() is not public.
    impl_->dialog->accept();
}

std::optional<std::vector<std::string>> QtFileDialog::ListedFiles() const {
    if (!impl_->dialog || !impl_->loaded)
        return std::nullopt;
    auto* model = impl_->dialog->findChild<QFileSystemModel*>();
    if (!model)
        return std::nullopt;
    std::vector<std::string> names;
    const QModelIndex folder = model->index(impl_->directory);
    const int rows = model->rowCount(folder);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex item = model->index(row, 0, folder);
        if (model->isDir(item))
            continue;
        names.push_back(ToLocalPath(model->fileName(item)));
    }
    return names;
}

}  // namespace qtbackend
