/*
 * Builds clipboard data for a selection and picks the best usable content from pasted or dropped
 * data. create puts the same RTF bytes under each name rtfTypes gives, plus the plain text. read
 * tries, in turn, non-empty RTF and then non-empty HTML for rich-text controls, plain text for any
 * control, and finally the first image that decodes for rich-text controls. It returns at the
 * first usable result, so Nothing means every step came up empty.
 */
#include "platform/RichMimeData.h"

#include <QMimeData>

namespace RichMimeData {

namespace {

constexpr auto PlainTextType = "text/plain";
constexpr auto HtmlType = "text/html";

bool isPlainTextType(const QString &format)
{
    // Also matches plain text with parameters, such as "text/plain;charset=utf-8".
    return format == QLatin1String(PlainTextType) || format.startsWith(QLatin1String("text/plain;"));
}

QByteArray firstNonEmpty(const QMimeData *data, const QStringList &formats, const QStringList &wanted)
{
    for (const QString &type : wanted) {
        if (!formats.contains(type))
            continue;
        // A listed type may still hand over no bytes, and then the next wanted type is tried.
        const QByteArray bytes = data->data(type);
        if (!bytes.isEmpty())
            return bytes;
    }
    return {};
}

QString plainText(const QMimeData *data, const QStringList &formats)
{
    for (const QString &format : formats) {
        if (isPlainTextType(format))
            return data->text();
    }
    return {};
}

QImage image(const QMimeData *data, const QStringList &formats)
{
    for (const QString &format : formats) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        // Image types are tried in the order the data lists them, and one whose bytes do not
        // decode is skipped.
        const QImage picture = QImage::fromData(data->data(format));
        if (!picture.isNull())
            return picture;
    }
    return {};
}

} // namespace

QStringList rtfTypes()
{
    return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"), QStringLiteral("text/richtext")};
}

QMimeData *create(const QByteArray &rtf, const QString &plainText)
{
    auto *data = new QMimeData;
    // Whichever of these names a receiving program looks for, it finds the same formatting.
    for (const QString &type : rtfTypes())
        data->setData(type, rtf);
    data->setText(plainText);
    return data;
}

Content read(const QMimeData *data, bool richText)
{
    Content content;
    if (!data)
        return content;
    const QStringList formats = data->formats();
    if (richText) {
        content.rtf = firstNonEmpty(data, formats, rtfTypes());
        if (!content.rtf.isEmpty()) {
            content.kind = Content::Kind::Rtf;
            return content;
        }
        if (formats.contains(QLatin1String(HtmlType))) {
            content.text = data->html();
            if (!content.text.isEmpty()) {
                content.kind = Content::Kind::Html;
                return content;
            }
        }
    }
    content.text = plainText(data, formats);
    if (!content.text.isEmpty()) {
        content.kind = Content::Kind::PlainText;
        return content;
    }
    // A plain-text control with no text gets Nothing, because images count only for rich text.
    if (richText) {
        content.image = image(data, formats);
        if (!content.image.isNull())
            content.kind = Content::Kind::Image;
    }
    return content;
}

} // namespace RichMimeData
