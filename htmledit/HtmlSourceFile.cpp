#include "htmledit/HtmlSourceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes that
// code page leaves undefined keep their C1 control code point.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString HtmlSourceFile::templateText()
{
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QString(),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>") + QStringLiteral("Web Page</TITLE>"),
        QStringLiteral("</HEAD>"),
        QString(),
        QStringLiteral("<BODY>"),
        QString(),
        QStringLiteral("</BODY>"),
        QString(),
        QStringLiteral("</HTML>"),
        // A comment left open up to the end of the file, closed by a bare ">".
        QStringLiteral("<!-- Creado con Tarvelin Editor HTML >"),
    };
    return lines.join(QLatin1String(CrLf));
}

QString HtmlSourceFile::decodeWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(Windows1252High[value - 0x80]) : QChar(value);
    }
    return text;
}

QString HtmlSourceFile::decode(const QByteArray &bytes)
{
    // A byte order mark stays in the text, so that saving writes it back.
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QStringList HtmlSourceFile::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

QString HtmlSourceFile::firstLineEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return QStringLiteral("\n");
        if (text.at(i) == u'\r')
            return text.mid(i, 2) == QLatin1String(CrLf) ? QLatin1String(CrLf) : QStringLiteral("\r");
    }
    return QLatin1String(CrLf);
}

std::optional<HtmlSourceFile::Content> HtmlSourceFile::parse(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    const QStringList lines = splitLines(text);
    if (lines.isEmpty())
        return std::nullopt;
    return Content{lines.join(QLatin1String(CrLf)), firstLineEnd(text)};
}

QByteArray HtmlSourceFile::format(const QString &editorText, const QString &lineEnd)
{
    QString text = editorText;
    if (lineEnd != QLatin1String(CrLf))
        text.replace(QLatin1String(CrLf), lineEnd);
    text += lineEnd;
    return text.toUtf8();
}

QByteArray HtmlSourceFile::formatForBrowser(const QString &editorText, const QString &lineEnd)
{
    const bool ascii = std::all_of(editorText.cbegin(), editorText.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii || editorText.startsWith(QChar::ByteOrderMark))
        return format(editorText, lineEnd);
    return format(QChar(QChar::ByteOrderMark) + editorText, lineEnd);
}

HtmlSourceFile::ReadResult HtmlSourceFile::read(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return {QStringLiteral("Es una carpeta."), std::nullopt};
    if (!file.open(QIODevice::ReadOnly))
        return {file.errorString(), std::nullopt};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {file.errorString(), std::nullopt};
    return {QString(), parse(bytes)};
}

QString HtmlSourceFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}
