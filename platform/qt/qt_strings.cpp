/*
 * Turns byte strings into Qt strings and back, each with its length given, so a view needs no
 * terminating zero.
 */
#include "platform/qt/qt_strings.h"

#include <QByteArray>
#include <QFile>

namespace qtbackend {

namespace {

std::string ToStd(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString WithoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips one mark and copies the next character unexamined: "&File" gives "File", "A&&B"
        // gives "A&B". A '&' at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::string ToUtf8(const QString& text) {
    return ToStd(text.toUtf8());
}

QString FromLocalPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ToLocalPath(const QString& path) {
    return ToStd(QFile::encodeName(path));
}

}  // namespace qtbackend
