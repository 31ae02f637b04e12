#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;

// What the text controls hand to the clipboard and to drags, and what they
// take from pastes and drops. Other programs get the words as plain text and
// the formatting as RTF, under every name word processors look for. Incoming
// data is read best first; data that offers nothing usable (no formats, empty
// text, an owner that went away, a bare file list) is refused, never guessed at.
namespace RichMimeData {

// The MIME types RTF travels under, the usual one first.
QStringList rtfTypes();

// The selection of a document as the clipboard offers it.
QMimeData *create(const QByteArray &rtf, const QString &plainText);

struct Content
{
    enum class Kind { Nothing, Rtf, Html, PlainText, Image };
    Kind kind = Kind::Nothing;
    QByteArray rtf;
    QString text; // the HTML, or the plain text
    QImage image;
};

// The best content of data for a control that takes rich text, or only plain
// text. Nothing when data is null or holds nothing usable.
Content read(const QMimeData *data, bool richText);

} // namespace RichMimeData
