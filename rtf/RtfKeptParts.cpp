/*
 * Stores RTF kept verbatim on character formats and on the root frame, draws keepers' labels
 * through a text object handler, and rewrites font and colour numbers inside kept RTF.
 * keeperFormat() builds the character format an inline keeper carries, and showKeepers() registers
 * KeeperPainter on a document's layout, which then asks it for each keeper's size and drawing.
 * renumbered() scans kept RTF control word by control word and changes only the parameters of font
 * and colour words.
 */
#include "rtf/RtfKeptParts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>

#include <atomic>

namespace RtfKeptParts {

namespace {

// Draws a keeper's label, raised and smaller when it is a superscript as
// footnote marks are; a keeper without a label takes no room.
class KeeperPainter : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // Width is the label's advance in the label font and height the ascent of the run's own font,
    // so a 12-point superscript label is measured at 8 points yet stands as tall as 12-point text.
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        const QString label = format.stringProperty(KeeperLabel);
        if (label.isEmpty())
            return QSizeF(0, 0);
        // As high as the text's capitals, so that a small label drawn at
        // its top stands raised.
        const QTextCharFormat character = format.toCharFormat();
        const QFontMetricsF text(character.font());
        const QFontMetricsF small(labelFont(character));
        return QSizeF(small.horizontalAdvance(label), text.ascent());
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        // Formats from keeperFormat() without a label lack the property, so the empty string here
        // matches the zero size given by intrinsicSize().
        const QString label = format.stringProperty(KeeperLabel);
        if (label.isEmpty())
            return;
        const QTextCharFormat character = format.toCharFormat();
        painter->save();
        painter->setFont(labelFont(character));
        // Without a foreground brush the painter's current pen is kept.
        if (character.hasProperty(QTextFormat::ForegroundBrush))
            painter->setPen(character.foreground().color());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, label);
        painter->restore();
    }

private:
    static QFont labelFont(const QTextCharFormat &format)
    {
        QFont font = format.font();
        // Only fonts sized in points report a positive point size; pixel-sized fonts report -1 and
        // stay as they are. Example: 12 pt becomes 8 pt.
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript && font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 2 / 3);
        return font;
    }
};

} // namespace

QTextCharFormat keeperFormat(const QTextCharFormat &base, const QByteArray &rtf, const QString &label)
{
    QTextCharFormat format = base;
    // The object type routes layout to the handler registered for KeeperObject.
    format.setObjectType(KeeperObject);
    format.setProperty(KeeperRtf, rtf);
    if (!label.isEmpty())
        format.setProperty(KeeperLabel, label);
    return format;
}

bool isKeeper(const QTextFormat &format)
{
    // Both checks are needed: an object of this type without kept RTF is not a keeper.
    return format.objectType() == KeeperObject && format.hasProperty(KeeperRtf);
}

int newFieldId()
{
    // One counter for the whole process, so ids start at 1 and never repeat across documents; the
    // atomic increment keeps them distinct across threads too.
    static std::atomic<int> last{0};
    return ++last;
}

QByteArray documentRtf(const QTextDocument *document, Property property)
{
    // A missing property gives an invalid QVariant, which converts to an empty QByteArray.
    return document->rootFrame()->frameFormat().property(property).toByteArray();
}

void setDocumentRtf(QTextDocument *document, Property property, const QByteArray &rtf)
{
    // frameFormat() returns a copy, so it is changed and then written back.
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setProperty(property, rtf);
    document->rootFrame()->setFrameFormat(format);
}

QByteArray renumbered(const QByteArray &rtf, const std::function<int(int)> &font, const std::function<int(int)> &color)
{
    static const QByteArrayList colorWords = {"cf",    "cb",      "highlight", "chcbpat", "chcfpat", "cbpat",  "cfpat",
                                              "brdrcf", "clcbpat", "clcfpat",  "trcbpat", "trcfpat", "ulc"};
    QByteArray result;
    result.reserve(rtf.size());
    const char *p = rtf.constData();
    const char *const end = p + rtf.size();
    while (p < end) {
        // Anything but a backslash followed by a letter is copied as it stands.
        if (*p != '\\' || p + 1 >= end || !((p[1] >= 'a' && p[1] <= 'z') || (p[1] >= 'A' && p[1] <= 'Z'))) {
            // An escaped character goes with its backslash.
            const int length = *p == '\\' && p + 1 < end ? 2 : 1;
            result.append(p, length);
            p += length;
            continue;
        }
        const char *word = ++p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            ++p;
        const QByteArray name(word, p - word);
        const char *digits = p;
        // At most nine digits are read, so toInt() stays within int range.
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 9)
            ++p;
        result.append('\\');
        result.append(name);
        // A word without a number keeps its delimiter, which the next pass copies as plain text.
        if (digits == p)
            continue;
        const int number = QByteArray(digits, p - digits).toInt();
        // The \bin count is kept and the raw bytes after it are copied untouched, up to the end of
        // input, so binary data that holds backslashes is never scanned as RTF.
        if (name == "bin") {
            result.append(digits, p - digits);
            if (p < end && *p == ' ') // the data starts after one space
                result.append(*p++);
            const qsizetype length = qMin<qsizetype>(number, end - p);
            result.append(p, length);
            p += length;
        } else if (name == "f" || name == "af") {
            result.append(QByteArray::number(font(number)));
        } else if (colorWords.contains(name)) {
            result.append(QByteArray::number(color(number)));
        } else {
            result.append(digits, p - digits);
        }
    }
    return result;
}

void showKeepers(QTextDocument *document)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // Registering only when no handler exists keeps one painter per layout; the painter is
    // parented to the document and is deleted with it.
    if (!layout->handlerForObject(KeeperObject))
        layout->registerHandler(KeeperObject, new KeeperPainter(document));
}

} // namespace RtfKeptParts

#include "RtfKeptParts.moc"
