/*
 * Carries bytes and pictures between the program and Qt's clipboard. Going out, a ClipboardContent
 * is wrapped in a ProgramMimeData that renders when Qt asks for a type; coming in, ReadClipboard
 * passes the bytes Qt offers to a callback. Both ways start at Board(), which gives null until a
 * QGuiApplication exists and hooks up the change signal the first time it succeeds. Pictures take
 * their own path: PictureTypes chooses among offered types, DecodedPicture::Decode checks the
 * announced size, decodes and flattens, and View lends out the pixels.
 */
#include "platform/qt/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qtbackend {

namespace {

const QString kBmp = QStringLiteral("image/bmp");
const QString kPng = QStringLiteral("image/png");
// Qt programs ask for this one to get a QImage in-process; across programs
// it carries a PNG.
const QString kQtImage = QStringLiteral("application/x-qt-image");

constexpr int kLargestSide = 32767;  // device bitmaps have 16-bit sizes

// Looked up at each change rather than captured by the connection, so it can be replaced later;
// null means no call.
void (*g_changeHandler)() = nullptr;

QClipboard* Board() {
    if (!qGuiApp)
        return nullptr;
    QClipboard* board = QGuiApplication::clipboard();
    // Connected once: without this flag each call of Board() would add a connection and one change
    // would run the handler several times.
    static bool watched = false;
    if (board && !watched) {
        watched = true;
        QObject::connect(board, &QClipboard::changed, board, [](QClipboard::Mode mode) {
            // The signal also reports the mouse selection, where the platform has one; only the
            // ordinary clipboard counts here.
            if (mode == QClipboard::Clipboard && g_changeHandler)
                g_changeHandler();
        });
    }
    return board;
}

// The result of `work`, or false when an allocation inside Qt failed.
template <typename Work>
bool Guarded(Work work) {
    // Only std::bad_alloc is caught. What `work` had already written to captured variables stays,
    // so a list being filled may come back shortened.
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What the program published, as Qt hands it to other programs. Nothing is
// rendered before one of them asks.
class ProgramMimeData : public QMimeData {
  public:
    explicit ProgramMimeData(std::shared_ptr<const ClipboardContent> content)
        : content_(std::move(content)) {
        // Reads `content_`, because `content` has been moved from by now. The Qt image type is
        // added only next to PNG, since Render makes it from the PNG bytes.
        for (const std::string& type : content_->Types())
            types_ << QString::fromStdString(type);
        if (types_.contains(kPng))
            types_ << kQtImage;
    }

    QStringList formats() const override { return types_; }

    bool hasFormat(const QString& type) const override { return types_.contains(type); }

  protected:
    // Qt asks from its event handling: a failed allocation gives no data.
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        try {
            return Render(type, metaType);
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

  private:
    QByteArray Bytes(const QString& type) const {
        QByteArray bytes;
        const bool ok =
            content_->Render(type.toStdString(), [&](const std::uint8_t* piece, std::size_t count) {
                // Compares with the room left instead of adding first, so the sum cannot overflow;
                // returning false makes the content stop and `ok` false.
                if (count >
                    static_cast<std::size_t>(std::numeric_limits<qsizetype>::max() - bytes.size()))
                    return false;
                bytes.append(reinterpret_cast<const char*>(piece), static_cast<qsizetype>(count));
                return true;
            });
        // Pieces collected before a failure are dropped, so half a rendering is not passed on as a
        // whole one.
        return ok ? bytes : QByteArray();
    }

    QVariant Render(const QString& type, QMetaType metaType) const {
        if (!types_.contains(type))
            return {};
        if (type == kQtImage) {
            const QByteArray png = Bytes(kPng);
            // A request for a QImage gets the decoded picture; a request for another type, such as
            // a byte array, gets the PNG itself.
            if (metaType.id() != QMetaType::QImage)
                return png;
            QImage image;
            if (png.isEmpty() || !image.loadFromData(png, "PNG"))
                return {};
            return image;
        }
        return Bytes(type);
    }

    std::shared_ptr<const ClipboardContent> content_;
    QStringList types_;
};

// Qt's clipboard owns the object and deletes it when it is replaced; the QPointer then turns null
// instead of keeping a stale address.
QPointer<ProgramMimeData> g_published;

const QMimeData* Offered() {
    QClipboard* board = Board();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

// Decodes a picture whose announced size passes the checks; null otherwise.
QImage DecodeBytes(const QByteArray& bytes, std::uint64_t maxBytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Asks for the size before the pixels are decoded. A format that cannot tell its size gives an
    // invalid one and is refused.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kLargestSide ||
        size.height() > kLargestSide) {
        return {};
    }
    // Decoded in the reader's format (up to 8 bytes a pixel for 16-bit
    // channels), then held as 4 bytes a pixel.
    const QImage::Format format = reader.imageFormat();
    const int bits = format == QImage::Format_Invalid
                         ? 32
                         : static_cast<int>(QImage::toPixelFormat(format).bitsPerPixel());
    // 1000 x 1000 pixels count as 4,000,000 bytes at 24 or 32 bits and 8,000,000 at 64. The
    // product is made in 64 bits because the largest sides allowed already pass 32 bits.
    const std::uint64_t perPixel = static_cast<std::uint64_t>(std::max(4, bits / 8));
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(size.width()) *
                                     static_cast<std::uint64_t>(size.height()) * perPixel;
    if (pixelBytes > maxBytes)
        return {};
    // Qt's own limit, in megabytes, is one for every reader: it is raised to
    // what the check allowed, never lowered.
    const auto megabytes =
        static_cast<int>(std::min<std::uint64_t>((pixelBytes >> 20) + 1u, 1u << 30));
    const int current = QImageReader::allocationLimit();  // 0: none
    if (current != 0 && current < megabytes)
        QImageReader::setAllocationLimit(megabytes);
    QImage image = reader.read();
    // The checks covered the announced size only, so a picture that comes out with another size is
    // refused.
    if (image.isNull() || image.size() != size)
        return {};
    return image;
}

// Opaque 0xFFRRGGBB pixels; transparent parts lie over white.
QImage Flatten(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return {};
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Ends painting before the image is returned, while no painter is still active on it.
    painter.end();
    return flat;
}

void Publish(std::shared_ptr<const ClipboardContent> content) {
    QClipboard* board = Board();
    if (!board)
        return;
    if (!content) {
        // Forgotten before the clear, so a change handler run from inside it already finds that
        // ClipboardIsOurs is false.
        g_published = nullptr;
        board->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new ProgramMimeData(std::move(content));
    // Noted before setMimeData, which takes ownership of `data` and may raise the change signal.
    // The object's shared_ptr keeps the content alive for as long as Qt keeps the object.
    g_published = data;
    board->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace

void PublishClipboard(std::shared_ptr<const ClipboardContent> content) {
    try {
        Publish(std::move(content));
    } catch (const std::bad_alloc&) {
        // Nothing new is offered; what the clipboard held stays.
    }
}

bool ClipboardIsOurs() {
    // The first test matters: with nothing published and no clipboard, both sides would be null
    // and compare equal.
    return g_published && Offered() == g_published.data();
}

void SetClipboardChangeHandler(void (*handler)()) {
    g_changeHandler = handler;
    // Called for its side effect of connecting the signal. Before the application object exists it
    // does nothing, and a later call of Board() connects instead.
    Board();
}

std::vector<std::string> ClipboardTypes() {
    std::vector<std::string> out;
    Guarded([&] {
        if (const QMimeData* data = Offered()) {
            for (const QString& type : data->formats())
                out.push_back(type.toStdString());
        }
        return true;
    });
    return out;
}

bool ReadClipboard(const std::string& type,
                   const std::function<bool(const std::uint8_t*, std::size_t)>& use) {
    return Guarded([&] {
        const QMimeData* data = Offered();
        const QString name = QString::fromStdString(type);
        if (!data || !data->hasFormat(name))
            return false;
        const QByteArray bytes = data->data(name);
        // The pointer holds only during the call, since `bytes` is local. An offered type without
        // data still reaches `use`, with a count of 0, and the result is whatever `use` returns.
        return use(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size()));
    });
}

bool IsBmpType(const std::string& type) {
    const QString t = QString::fromStdString(type);
    return t.compare(kBmp, Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("image/x-bmp"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("image/x-ms-bmp"), Qt::CaseInsensitive) == 0;
}

std::vector<std::string> PictureTypes(const std::vector<std::string>& offered) {
    std::vector<std::string> types;
    Guarded([&] {
        static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        for (const std::string& type : offered) {
            const QString t = QString::fromStdString(type);
            // Offering image/bmp, text/plain, image/png and image/png again gives image/png,
            // image/bmp: the text is unknown, PNG goes to the front and the repeat is skipped.
            const bool known =
                t == kQtImage || IsBmpType(type) || readable.contains(t.toLower().toLatin1());
            if (!known || std::find(types.begin(), types.end(), type) != types.end())
                continue;
            if (t == kPng)
                types.insert(types.begin(), type);
            else
                types.push_back(type);
        }
        return true;
    });
    return types;
}

struct DecodedPicture::Image {
    QImage image;
};

// Defined here, where Image is complete, because the unique_ptr member needs the full type to
// delete it.
DecodedPicture::DecodedPicture() = default;
DecodedPicture::~DecodedPicture() = default;

bool DecodedPicture::Decode(const std::uint8_t* bytes, std::size_t count, std::uint64_t maxBytes) {
    return Guarded([&] {
        // Dropped first, so after a failed decode View() reports 0 x 0 and not the picture before.
        image_.reset();
        if (count > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
            return false;
        // The bytes are read where they lie.
        const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes),
                                                       static_cast<qsizetype>(count));
        QImage image = DecodeBytes(raw, maxBytes);
        if (image.isNull())
            return false;
        image = Flatten(image);
        if (image.isNull())
            return false;
        image_ = std::make_unique<Image>(Image{std::move(image)});
        return true;
    });
}

Picture DecodedPicture::View() const {
    if (!image_)
        return {};
    // The pixels stay owned by `image_`: they hold until the next Decode or the destructor.
    // Flatten left 4 bytes a pixel, so a row of 400 bytes is a stride of 100.
    QImage& image = image_->image;
    return Picture{image.width(), image.height(), reinterpret_cast<std::uint32_t*>(image.bits()),
                   static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
}

bool OnX11() {
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

void PostToGuiThread(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even when called on the GUI thread, so the task does not run inside this call.
    // Without an application object it is dropped.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

}  // namespace qtbackend
