/*
 * Puts MIME data directly on Qt's clipboard, and reads it back through ReadClipboard by gathering
 * the bytes its callback is given.
 */
#include "platform/qt/testing/foreign_clipboard.h"

#include "platform/qt/qt_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace qtbackend::testing {

void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types) {
    QClipboard* board = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!board)
        return;
    // Created only once a clipboard exists, because setMimeData below takes ownership and nothing
    // here deletes it.
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : types) {
        data->setData(QString::fromStdString(type),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size())));
    }
    board->setMimeData(data, QClipboard::Clipboard);
}

std::vector<std::uint8_t> ClipboardBytes(const std::string& type) {
    std::vector<std::uint8_t> out;
    ReadClipboard(type, [&](const std::uint8_t* bytes, std::size_t count) {
        // Replaces rather than appends, so only the latest chunk handed over is kept.
        out.assign(bytes, bytes + count);
        return true;
    });
    return out;
}

}  // namespace qtbackend::testing
