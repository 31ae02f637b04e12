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
        const QString label = format.stringProperty(KeeperLabel);
        if (label.isEmpty())
            return;
        const QTextCharFormat character = format.toCharFormat();
        painter->save();
        painter->setFont(labelFont(character));
        if (character.hasProperty(QTextFormat::ForegroundBrush))
            painter->setPen(character.foreground().color());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, label);
        painter->restore();
    }

private:
    static QFont labelFont(const QTextCharFormat &format)
    {
        QFont font = format.font();
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript && font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 2 / 3);
        return font;
    }
};

} // namespace

QTextCharFormat keeperFormat(const QTextCharFormat &base, const QByteArray &rtf, const QString &label)
{
    QTextCharFormat format = base;
    format.setObjectType(KeeperObject);
    format.setProperty(KeeperRtf, rtf);
    if (!label.isEmpty())
        format.setProperty(KeeperLabel, label);
    return format;
}

bool isKeeper(const QTextFormat &format)
{
    return format.objectType() == KeeperObject && format.hasProperty(KeeperRtf);
}

int newFieldId()
{
    static std::atomic<int> last{0};
    return ++last;
}

QByteArray documentRtf(const QTextDocument *document, Property property)
{
    return document->rootFrame()->frameFormat().property(property).toByteArray();
}

void setDocumentRtf(QTextDocument *document, Property property, const QByteArray &rtf)
{
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setProperty(property, rtf);
    document->rootFrame()->setFrameFormat(format);
}

void showKeepers(QTextDocument *document)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (!layout->handlerForObject(KeeperObject))
        layout->registerHandler(KeeperObject, new KeeperPainter(document));
}

} // namespace RtfKeptParts

#include "RtfKeptParts.moc"
