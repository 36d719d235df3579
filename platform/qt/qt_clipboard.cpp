/*
 * Puts the program's picture content on the desktop clipboard through Qt and reads back what other
 * programs offer there. Publishing wraps the content in a QMimeData object that lists its types at
 * once but renders bytes only when one is requested. Reading goes the other way: the offered types
 * are filtered, and the bytes are either handed over raw as a BMP file or size-checked, decoded
 * and flattened to opaque 32-bit pixels. Both directions reach the clipboard through one accessor,
 * which also hooks up the change handler on first use and gives null before the application object
 * exists.
 */
#include "platform/qt/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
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

// Looked up at each change rather than bound into the connection, so it can be replaced or set to
// null at any time.
void (*g_changeHandler)() = nullptr;

QClipboard* Board() {
    if (!qGuiApp)
        return nullptr;
    QClipboard* board = QGuiApplication::clipboard();
    // Set only once a clipboard was obtained: calls made before the application exists leave it
    // false, and a later call still makes the single connection.
    static bool watched = false;
    if (board && !watched) {
        watched = true;
        QObject::connect(board, &QClipboard::changed, board, [](QClipboard::Mode mode) {
            // Qt reports changes of the mouse selection and the find buffer through the same
            // signal; those are ignored.
            if (mode == QClipboard::Clipboard && g_changeHandler)
                g_changeHandler();
        });
    }
    return board;
}

// The picture of the program's content; null when it has none.
QImage PictureOf(const ClipboardContent& content) {
    int width = 0;
    int height = 0;
    if (!content.PictureSize(&width, &height))
        return {};
    // Four bytes a pixel, so dividing bytesPerLine by 4 gives the exact stride in pixels.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Picture out{width, height, reinterpret_cast<std::uint32_t*>(image.bits()),
                static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
    if (!content.DrawPicture(out))
        return {};
    return image;
}

// Writes the image with the first Qt writer that serves the MIME type. Every failure, including a
// null image or a type without a writer, gives an empty array.
QByteArray Encode(const QImage& image, const QString& type) {
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.toLatin1());
    if (image.isNull() || formats.isEmpty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, formats.first());
    // A clipboard transfer is short-lived: fast compression before small.
    // Qt's PNG writer turns quality 80 into zlib level 1.
    if (formats.first() == "png")
        writer.setQuality(80);
    if (!writer.write(image))
        return {};
    return bytes;
}

// What the program published, as Qt hands it to other programs. Nothing is
// rendered before one of them asks.
class ProgramMimeData : public QMimeData {
  public:
    explicit ProgramMimeData(std::shared_ptr<const ClipboardContent> content)
        : content_(std::move(content)) {}

    // Worked out from the content at each call. A picture gives PNG, BMP and the Qt image type, in
    // that order; a DIB that cannot be drawn gives BMP alone.
    QStringList formats() const override {
        int width = 0;
        int height = 0;
        const bool picture = content_->PictureSize(&width, &height);
        QStringList types;
        if (picture)
            types << kPng;
        if (picture || content_->HasDib())
            types << kBmp;
        if (picture)
            types << kQtImage;
        return types;
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

  protected:
    // Qt asks from its event handling: a failed allocation gives no data.
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        // The caller is Qt's event handling, which an exception must not pass through.
        try {
            return Render(type, metaType);
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

  private:
    QVariant Render(const QString& type, QMetaType metaType) const {
        // A DIB is passed on as it is. Without one, BMP falls through to the general image branch
        // below and is encoded from the drawn picture.
        if (type == kBmp && content_->HasDib())
            return BmpFile();
        if (type == kQtImage) {
            const QImage image = PictureOf(*content_);
            // A request for a QImage is answered with the image itself; any other target type gets
            // PNG bytes.
            if (metaType.id() == QMetaType::QImage)
                return image.isNull() ? QVariant() : QVariant(image);
            return Encode(image, kPng);
        }
        if (type.startsWith(QLatin1String("image/")))
            return Encode(PictureOf(*content_), type);
        return {};
    }

    // Joins file header and DIB into one array: a DIB of 1064 bytes gives 1078, with the DIB
    // starting at offset 14. Empty when the content delivers nothing or the size cannot be held.
    QByteArray BmpFile() const {
        QByteArray bytes;
        content_->ReadBmpFile(
            [&](const std::uint8_t* fileHeader, const std::uint8_t* dib, std::size_t dibBytes) {
                constexpr std::size_t kHeader = 14;
                // Compared by subtracting from the limit, so that adding the header to the size
                // below cannot overflow.
                if (dibBytes >
                    static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()) - kHeader) {
                    return;
                }
                // Caught here, where the block is locked, so that it is unlocked.
                try {
                    bytes.resize(static_cast<qsizetype>(kHeader + dibBytes));
                } catch (const std::bad_alloc&) {
                    return;
                }
                std::memcpy(bytes.data(), fileHeader, kHeader);
                if (dibBytes != 0)
                    std::memcpy(bytes.data() + kHeader, dib, dibBytes);
            });
        return bytes;
    }

    std::shared_ptr<const ClipboardContent> content_;
};

// Becomes null by itself when the object is deleted, so a replaced publication leaves no dangling
// pointer to compare with.
QPointer<ProgramMimeData> g_published;

bool IsBmpType(const QString& type) {
    return type.compare(kBmp, Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("image/x-bmp"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("image/x-ms-bmp"), Qt::CaseInsensitive) == 0;
}

// The MIME types of pictures Qt reads, PNG first, among those offered.
QStringList PictureTypes(const QMimeData& data) {
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList types;
    for (const QString& type : data.formats()) {
        const bool known =
            type == kQtImage || IsBmpType(type) || readable.contains(type.toLower().toLatin1());
        // A type announced twice is kept once, so the same data is not decoded twice.
        if (!known || types.contains(type))
            continue;
        // PNG moves to the front and the others keep their order: BMP, PNG, JPEG becomes PNG, BMP,
        // JPEG.
        if (type == kPng)
            types.prepend(type);
        else
            types.append(type);
    }
    return types;
}

// The clipboard owns the returned object, so it is fetched anew for each operation and never
// stored.
const QMimeData* Offered() {
    QClipboard* board = Board();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

// Decodes a picture whose announced size passes the checks; null otherwise.
QImage Decode(const QByteArray& bytes, std::uint64_t maxBytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The bytes decide the format, whatever MIME type they were announced under.
    reader.setDecideFormatFromContent(true);
    // Asked before any pixel is decoded. A format that cannot tell its size in advance gives an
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
    // At least 4 bytes, because the flattened result needs that many: an 8-bit image of 1000 by
    // 1000 counts as 4,000,000 bytes, one with 64 bits a pixel as 8,000,000. With both sides
    // capped at 32767 the 64-bit product cannot overflow.
    const std::uint64_t perPixel = static_cast<std::uint64_t>(std::max(4, bits / 8));
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(size.width()) *
                                     static_cast<std::uint64_t>(size.height()) * perPixel;
    if (pixelBytes > maxBytes)
        return {};
    // Qt's own limit, in megabytes, is raised to what the check allowed.
    const std::uint64_t megabytes = (pixelBytes >> 20) + 1u;
    // 4,000,000 bytes shift down to 3, plus 1 gives 4 megabytes. The added 1 covers the part cut
    // off and keeps the value from being 0, which Qt takes as no limit. The setting is static in
    // QImageReader, so it holds for other readers in the process too.
    reader.setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(megabytes, 1u << 30)));
    QImage image = reader.read();
    // The checks covered the announced size only, so a decoded image of another size is dropped.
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
    // Ends painting before the image is handed back, as a painter must not outlive work on its
    // device.
    painter.end();
    return flat;
}

// The result of `read`, or false when an allocation inside Qt failed.
template <typename Read>
bool Guarded(Read read) {
    // Also covers the caller's `use` function where `read` runs it; exceptions other than a failed
    // allocation pass through.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Publish(std::shared_ptr<const ClipboardContent> content) {
    QClipboard* board = Board();
    if (!board)
        return;
    // The pointer is reset before the clearing, so a change handler run by it already finds
    // nothing published.
    if (!content) {
        g_published = nullptr;
        board->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new ProgramMimeData(std::move(content));
    // Recorded before the hand-over, since the change signal may arrive during setMimeData. The
    // clipboard then owns the object, and with it a share of the content.
    g_published = data;
    board->setMimeData(data, QClipboard::Clipboard);
}

bool ReadBmpOffered(const std::function<bool(const std::uint8_t*, std::size_t)>& use) {
    const QMimeData* data = Offered();
    if (!data)
        return false;
    for (const QString& type : data->formats()) {
        if (!IsBmpType(type))
            continue;
        // Held in a local so that the pointer given to `use` stays valid during the call. The
        // first BMP type decides the result; later ones are not tried.
        const QByteArray bytes = data->data(type);
        return use(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size()));
    }
    return false;
}

bool ReadPictureOffered(std::uint64_t maxBytes, const std::function<bool(const Picture&)>& use) {
    const QMimeData* data = Offered();
    if (!data)
        return false;
    QImage image;
    // A type that fails to decode or is refused for its size gives way to the next one.
    for (const QString& type : PictureTypes(*data)) {
        image = Decode(data->data(type), maxBytes);
        if (!image.isNull())
            break;
    }
    if (image.isNull())
        return false;
    image = Flatten(image);
    if (image.isNull())
        return false;
    // Points into the local image, so `use` must copy whatever it wants to keep.
    Picture picture{image.width(), image.height(), reinterpret_cast<std::uint32_t*>(image.bits()),
                    static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
    return use(picture);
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
    // Compares object identity, not contents: equal data put there by someone else does not count.
    return g_published && Offered() == g_published.data();
}

void SetClipboardChangeHandler(void (*handler)()) {
    g_changeHandler = handler;
    // Called for its side effect of connecting the change signal, which otherwise waits for the
    // first clipboard access.
    Board();
}

bool OffersBmp() {
    return Guarded([] {
        const QMimeData* data = Offered();
        if (!data)
            return false;
        const QStringList types = data->formats();
        return std::any_of(types.begin(), types.end(), IsBmpType);
    });
}

// Judges by the announced types without fetching data, so ReadPicture can still fail after a true
// answer.
bool OffersPicture() {
    return Guarded([] {
        const QMimeData* data = Offered();
        return data && !PictureTypes(*data).isEmpty();
    });
}

bool ReadBmp(const std::function<bool(const std::uint8_t* bytes, std::size_t count)>& use) {
    return Guarded([&] { return ReadBmpOffered(use); });
}

bool ReadPicture(std::uint64_t maxBytes, const std::function<bool(const Picture&)>& use) {
    return Guarded([&] { return ReadPictureOffered(maxBytes, use); });
}

void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types) {
    QClipboard* board = Board();
    if (!board)
        return;
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : types) {
        data->setData(QString::fromStdString(type),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size())));
    }
    // Replaces the published object without touching g_published, so ClipboardIsOurs turns false
    // as it would for a real foreign owner.
    board->setMimeData(data, QClipboard::Clipboard);
}

std::vector<std::string> ClipboardTypes() {
    std::vector<std::string> out;
    if (const QMimeData* data = Offered()) {
        for (const QString& type : data->formats())
            out.push_back(type.toStdString());
    }
    return out;
}

// An absent type and one announced without data both give an empty vector.
std::vector<std::uint8_t> ClipboardBytes(const std::string& type) {
    const QMimeData* data = Offered();
    if (!data)
        return {};
    const QByteArray bytes = data->data(QString::fromStdString(type));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace qtbackend
