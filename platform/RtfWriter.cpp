/*
 * Converts a QTextDocument, or a character range of it, into RTF bytes. One Writer walks the
 * blocks in the range and writes into a body buffer: paragraph properties first, then any list
 * label, then each fragment's formatted text or picture. Fonts and colours are added to tables as
 * the body meets them, so the header holding those tables can only be built once the body is done,
 * and it is put in front at the end. Character-format markup is cached per format index. Pictures
 * go out as hex, either as PNG or as a metafile passed through unchanged.
 */
#include "platform/RtfWriter.h"

#include "platform/RtfMetafile.h"
#include "platform/TextEncoding.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace {

// RTF lengths are in twips, 1440 to the inch; at 96 pixels per inch one pixel is 1440 / 96 = 15
// twips.
constexpr double TwipsPerPixel = 15.0;
// Hex digits per line of picture data; at two digits a byte that is 64 bytes a line.
constexpr int HexLineLength = 128;
// Widest hanging indent, in pixels, that a list label gets when its block sets no first-line
// indent of its own.
constexpr double ListLabelWidth = 24.0;

// Pixels are clamped to ±100000 before scaling, so the result stays within ±1.5 million twips and
// fits an int; e.g. 10.4 pixels gives lround(156.0) = 156.
int twips(double pixels)
{
    return int(std::lround(qBound(-1.0e5, pixels, 1.0e5) * TwipsPerPixel));
}

// One Writer serves a single write call: its font and colour tables grow as the body is built, and
// the header reads them afterwards.
class Writer
{
public:
    explicit Writer(const QTextDocument *document);
    QByteArray write(int start, int end);

private:
    void paragraph(const QTextBlock &block);
    void listLabel(const QTextBlock &block);
    void fragment(const QTextFragment &fragment, int from, int to);
    void characterFormat(const QTextCharFormat &format);
    void text(QStringView text);
    void picture(const QTextImageFormat &format);
    void metafilePicture(const RtfMetafile &metafile);
    void hexLines(const QByteArray &bytes);
    QImage image(const QString &name) const;
    int fontIndex(const QTextCharFormat &format);
    int colorIndex(const QColor &color);
    QByteArray header() const;

    void number(const char *word, int value)
    {
        m_body.append(word);
        m_body.append(QByteArray::number(value));
    }

    const QTextDocument *m_document;
    double m_defaultPoints;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QHash<int, QByteArray> m_formatMarkup;
    QByteArray m_body;
};

Writer::Writer(const QTextDocument *document)
    : m_document(document)
{
    const QFont font = document->defaultFont();
    // Size for groups that set none: the point size, else pixels × 0.75 (16 px gives 12 pt), else
    // 12 pt.
    m_defaultPoints = font.pointSizeF() > 0 ? font.pointSizeF()
        : font.pixelSize() > 0                ? font.pixelSize() * 0.75
                                              : 12.0;
    // Entry 0 is always the document's default family, which matches \deff0 and the 0 that
    // fontIndex falls back to.
    m_fonts.append(font.family());
    m_fontIndex.insert(font.family(), 0);
}

QByteArray Writer::write(int start, int end)
{
    // The last valid position leaves out the document's final separator; an empty document gives
    // 0. The clamps keep 0 <= start <= end <= last.
    const int last = qMax(0, m_document->characterCount() - 1);
    start = qBound(0, start, last);
    end = qBound(start, end, last);
    // Stops at the first block that starts at or after end. The one exception is a block starting
    // exactly at last when the range runs to last, which is an empty final paragraph that still
    // needs its \par. An empty range writes no body at all.
    for (QTextBlock block = m_document->findBlock(start);
         block.isValid() && start < end && (block.position() < end || (block.position() == last && end == last));
         block = block.next()) {
        paragraph(block);
        // The label goes out only when the block starts inside the range, so a range that begins
        // midway through a list item gets no label.
        if (block.textList() && block.position() >= start)
            listLabel(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            // Each fragment is clipped to [start, end); fragments wholly outside the range are
            // skipped.
            const int from = qMax(start, piece.position());
            const int to = qMin(end, piece.position() + piece.length());
            if (from < to)
                fragment(piece, from, to);
        }
        // Readers take a final \par as the end of the last paragraph, not
        // as the start of another one: an empty last paragraph needs one.
        const int separator = block.position() + block.length() - 1;
        // A separator before end is part of the range. An empty final paragraph (length 1, not the
        // first block) also gets its \par even though its separator sits at last, which equals
        // end.
        if (separator < end || (separator == last && block.length() == 1 && block.position() > 0))
            m_body.append("\\par\n");
    }
    // The header comes last in the work but first in the output, because it lists the fonts and
    // colours that the body added.
    QByteArray rtf = header();
    rtf.append(m_body);
    rtf.append("}\n");
    return rtf;
}

QByteArray Writer::header() const
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        rtf.append("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ");
        QString name = m_fonts.at(i);
        // A semicolon ends a font-table entry, so it cannot stay inside a name.
        name.remove(u';');
        // A separate Writer escapes the name into its own m_body, so this const header leaves the
        // real body untouched.
        Writer escaper(m_document);
        escaper.text(name);
        rtf.append(escaper.m_body);
        rtf.append(";}");
    }
    // The colour table opens with an empty entry, so index 0 means the reader's automatic colour;
    // colorIndex numbers real colours from 1.
    rtf.append("}\n{\\colortbl;");
    for (const QColor &color : m_colors) {
        rtf.append("\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green())
                   + "\\blue" + QByteArray::number(color.blue()) + ";");
    }
    rtf.append("}\n");
    return rtf;
}

void Writer::paragraph(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    m_body.append("\\pard");
    const Qt::Alignment alignment = format.alignment();
    // Centre wins over justify, and justify over right. Trailing alignment counts as right only
    // when it is not absolute and the block reads left to right; anything else is left.
    if (alignment & Qt::AlignHCenter)
        m_body.append("\\qc");
    else if (alignment & Qt::AlignJustify)
        m_body.append("\\qj");
    else if (alignment & Qt::AlignRight
             || ((alignment & Qt::AlignTrailing) && !(alignment & Qt::AlignAbsolute)
                 && block.textDirection() == Qt::LeftToRight))
        m_body.append("\\qr");
    else
        m_body.append("\\ql");
    // Left indent in pixels: the margin plus the indent levels times the document's indent width.
    double left = format.leftMargin() + format.indent() * m_document->indentWidth();
    double first = format.textIndent();
    // List items hang their label in the list's indent.
    if (const QTextList *list = block.textList()) {
        // Example: a level-1 list with indentWidth 40 and no text indent gives left 40 and first
        // -24, written as \li600\fi-360.
        left += list->format().indent() * m_document->indentWidth();
        if (first == 0)
            first = -qMin(left, ListLabelWidth);
    }
    // Zero lengths are left out; readers take zero as the default.
    if (twips(left))
        number("\\li", twips(left));
    if (const int right = twips(format.rightMargin()))
        number("\\ri", right);
    if (twips(first))
        number("\\fi", twips(first));
    if (const int before = twips(format.topMargin()))
        number("\\sb", before);
    if (const int after = twips(format.bottomMargin()))
        number("\\sa", after);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // A proportional line height is a percentage, and with \slmult1 \sl counts 240ths of a
        // line, so 150% becomes 360.
        if (format.lineHeight() > 0)
            number("\\sl", int(std::lround(format.lineHeight() * 2.4)));
        m_body.append("\\slmult1");
        break;
    case QTextBlockFormat::MinimumHeight:
        // A minimum height is a positive \sl in twips. A fixed height is the same value negated,
        // which means exactly that height.
        number("\\sl", twips(format.lineHeight()));
        m_body.append("\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        number("\\sl", -twips(format.lineHeight()));
        m_body.append("\\slmult0");
        break;
    // Single spacing and any other height type write nothing.
    default:
        break;
    }
    // Tab stops are placed at the first line's start plus the tab position, so a hanging first
    // line moves them too; a left tab writes only \tx.
    const double lineStart = left + first;
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            m_body.append("\\tqr");
        else if (tab.type == QTextOption::CenterTab)
            m_body.append("\\tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            m_body.append("\\tqdec");
        number("\\tx", twips(lineStart + tab.position));
    }
    // The space ends the last control word so that the text after it is not read as part of it.
    m_body.append(' ');
}

// The label as text that any reader shows, and the numbering for readers
// that number paragraphs themselves (they leave the label text out).
void Writer::listLabel(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    const QTextListFormat::Style style = list->format().style();
    // The three bullet styles all get the same bullet character.
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
    m_body.append("{\\pntext\\f0 ");
    // The visible label is followed by a tab, which carries the text to the end of the hanging
    // indent.
    text(bullet ? QStringView(u"\u2022") : QStringView(list->itemText(block)));
    m_body.append("\\tab}");
    if (bullet) {
        m_body.append("{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\u8226\\'95}}");
        return;
    }
    // Decimal numbering covers every style not named in the switch.
    const char *numbering = "\\pndec";
    switch (style) {
    case QTextListFormat::ListLowerAlpha: numbering = "\\pnlcltr"; break;
    case QTextListFormat::ListUpperAlpha: numbering = "\\pnucltr"; break;
    case QTextListFormat::ListLowerRoman: numbering = "\\pnlcrm"; break;
    case QTextListFormat::ListUpperRoman: numbering = "\\pnucrm"; break;
    default: break;
    }
    // Numbering starts at 1 and puts a "." after each number.
    m_body.append("{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1");
    m_body.append(numbering);
    m_body.append("{\\pntxta .}}");
}

void Writer::fragment(const QTextFragment &piece, int from, int to)
{
    const QTextCharFormat format = piece.charFormat();
    if (format.isImageFormat()) {
        // Every position of an image fragment that lies in the range writes the picture once.
        for (int i = from; i < to; ++i)
            picture(format.toImageFormat());
        return;
    }
    // An anchor that is only a named target, with no href, gets no hyperlink field.
    const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
    if (link) {
        m_body.append("{\\field{\\*\\fldinst HYPERLINK \"");
        // A quote would end the field's quoted URL, so each one becomes %22; everything else is
        // escaped by text().
        text(QString(format.anchorHref()).replace(u'"', QStringLiteral("%22")));
        m_body.append("\"}{\\fldrslt ");
    }
    m_body.append('{');
    // Documents reuse a few formats for many fragments.
    const auto cached = m_formatMarkup.constFind(piece.charFormatIndex());
    if (cached != m_formatMarkup.constEnd()) {
        m_body.append(*cached);
    } else {
        const qsizetype markupStart = m_body.size();
        characterFormat(format);
        // What is cached is exactly the bytes that characterFormat just appended.
        m_formatMarkup.insert(piece.charFormatIndex(), m_body.mid(markupStart));
    }
    m_body.append(' ');
    // The fragment's text is sliced from (from - position), for (to - from) characters.
    text(QStringView(piece.text()).mid(from - piece.position(), to - from));
    m_body.append('}');
    // Closes the \fldrslt group and then the \field group.
    if (link)
        m_body.append("}}");
}

void Writer::characterFormat(const QTextCharFormat &format)
{
    // Font and size are written for every format, so each group stands on its own.
    number("\\f", fontIndex(format));
    double points = m_defaultPoints;
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        points = format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    // \fs counts half points, clamped to 1..3276; e.g. 10.5 pt gives 21.
    number("\\fs", qBound(1, int(std::lround(points * 2)), 3276));
    // Only weights above Medium count as bold, which means DemiBold and heavier.
    if (format.fontWeight() > QFont::Medium)
        m_body.append("\\b");
    if (format.fontItalic())
        m_body.append("\\i");
    if (format.fontUnderline())
        m_body.append("\\ul");
    if (format.fontStrikeOut())
        m_body.append("\\strike");
    if (format.fontCapitalization() == QFont::AllUppercase)
        m_body.append("\\caps");
    else if (format.fontCapitalization() == QFont::SmallCaps)
        m_body.append("\\scaps");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body.append("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body.append("\\sub");
    // Colours are written only for brushes set explicitly and not NoBrush.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        number("\\cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        number("\\highlight", colorIndex(format.background().color()));
}

// ASCII goes as it is; everything else as \uN with its windows-1252 byte,
// or "?", for readers that do not know \u.
void Writer::text(QStringView text)
{
    // Backslash and braces are RTF syntax, so they are not plain even though they are printable
    // ASCII.
    const auto plain = [](char16_t c) { return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (plain(c)) {
            // A run of plain characters is copied with one resize. The loop leaves i on the first
            // non-plain character, which falls through to the switch, and the for loop's ++i then
            // moves past it.
            qsizetype end = i + 1;
            while (end < text.size() && plain(text[end].unicode()))
                ++end;
            const qsizetype at = m_body.size();
            m_body.resize(at + (end - i));
            char *out = m_body.data() + at;
            for (; i < end; ++i)
                *out++ = char(text[i].unicode());
            if (i == text.size())
                break;
            c = text[i].unicode();
        }
        switch (c) {
        case u'\\': m_body.append("\\\\"); continue;
        case u'{': m_body.append("\\{"); continue;
        case u'}': m_body.append("\\}"); continue;
        case u'\t': m_body.append("\\tab "); continue;
        case 0x2028: m_body.append("\\line "); continue;
        case 0x00A0: m_body.append("\\~"); continue;
        case 0x00AD: m_body.append("\\-"); continue;
        case 0x2011: m_body.append("\\_"); continue;
        // The object replacement character is dropped here; fragment() writes pictures separately.
        case 0xFFFC: continue;
        default: break;
        }
        // Any other control characters are dropped.
        if (c < 0x20)
            continue;
        // Every other ASCII character was handled above, so only DEL (0x7F) gets here.
        if (c < 0x80) {
            m_body.append(char(c));
            continue;
        }
        number("\\u", c > 32767 ? int(c) - 65536 : int(c));
        char ansi;
        if (TextEncoding::toWindows1252(c, &ansi)) {
            static const char hex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(ansi);
            m_body.append("\\'");
            m_body.append(hex[byte >> 4]);
            m_body.append(hex[byte & 15]);
        } else {
            m_body.append('?');
        }
    }
}

QImage Writer::image(const QString &name) const
{
    // Images the document holds as a resource come first, whether stored as a QImage, a QPixmap or
    // encoded bytes.
    const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(name));
    QImage result;
    switch (resource.typeId()) {
    case QMetaType::QImage: result = resource.value<QImage>(); break;
    case QMetaType::QPixmap: result = resource.value<QPixmap>().toImage(); break;
    case QMetaType::QByteArray: result = QImage::fromData(resource.toByteArray()); break;
    default: break;
    }
    // Otherwise the name is read as a file: a file: URL is turned into its local path, and
    // anything else is used as a path as it stands.
    if (result.isNull()) {
        const QUrl url(name);
        result = QImage(url.isLocalFile() ? url.toLocalFile() : name);
    }
    return result;
}

void Writer::picture(const QTextImageFormat &format)
{
    // A metafile attached to the format is written in preference to the image.
    if (const std::optional<RtfMetafile> metafile = RtfMetafile::from(format)) {
        metafilePicture(*metafile);
        return;
    }
    const QImage picture = image(format.name());
    // An image that cannot be loaded or encoded writes nothing at all.
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return;

    // Display size is the explicit size, else the natural one. When only one side is given, the
    // other keeps the picture's aspect ratio; e.g. a 200×100 picture with width 100 gets height
    // 50.
    double width = format.width() > 0 ? format.width() : picture.width();
    double height = format.height() > 0 ? format.height() : picture.height();
    if (format.width() > 0 && format.height() <= 0 && picture.width() > 0)
        height = picture.height() * width / picture.width();
    else if (format.height() > 0 && format.width() <= 0 && picture.height() > 0)
        width = picture.width() * height / picture.height();

    m_body.append("{\\pict\\pngblip");
    // \picw and \pich carry the pixel size, and the goal values carry the display size in twips.
    number("\\picw", picture.width());
    number("\\pich", picture.height());
    number("\\picwgoal", twips(width));
    number("\\pichgoal", twips(height));
    hexLines(png);
    m_body.append('}');
}

// The metafile goes back as it came, so that other word processors get
// their vector picture rather than our drawing of it.
void Writer::metafilePicture(const RtfMetafile &metafile)
{
    if (metafile.kind == RtfMetafile::Kind::Emf) {
        m_body.append("{\\pict\\emfblip");
    } else {
        m_body.append("{\\pict\\wmetafile");
        // The mapping mode number is appended straight after \wmetafile, with no separator.
        if (metafile.mappingMode > 0)
            m_body.append(QByteArray::number(metafile.mappingMode));
    }
    // A scale of 100 percent is the default, so it is left out.
    if (metafile.scaleX != 100)
        number("\\picscalex", metafile.scaleX);
    if (metafile.scaleY != 100)
        number("\\picscaley", metafile.scaleY);
    number("\\picw", metafile.width);
    number("\\pich", metafile.height);
    // Goal sizes are written only when both are positive.
    if (metafile.goalWidth > 0 && metafile.goalHeight > 0) {
        number("\\picwgoal", metafile.goalWidth);
        number("\\pichgoal", metafile.goalHeight);
    }
    hexLines(metafile.data);
    m_body.append('}');
}

void Writer::hexLines(const QByteArray &bytes)
{
    // The data starts on a new line, and readers skip the newlines inside hex data.
    m_body.append('\n');
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += HexLineLength) {
        m_body.append(hex.constData() + i, qMin<qsizetype>(HexLineLength, hex.size() - i));
        m_body.append('\n');
    }
}

int Writer::fontIndex(const QTextCharFormat &format)
{
    // The first entry of fontFamilies wins, then the FontFamily property; with neither, the group
    // uses the default font 0.
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        return 0;
    const auto found = m_fontIndex.constFind(family);
    if (found != m_fontIndex.constEnd())
        return *found;
    // A new family is appended, and its position in the table becomes its index.
    m_fonts.append(family);
    m_fontIndex.insert(family, int(m_fonts.size() - 1));
    return int(m_fonts.size() - 1);
}

int Writer::colorIndex(const QColor &color)
{
    // Alpha is dropped, so colours that differ only in transparency share one entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto found = m_colorIndex.constFind(rgb);
    if (found != m_colorIndex.constEnd())
        return *found;
    m_colors.append(QColor(rgb));
    // Entry 0 is the table's empty automatic entry, so the index equals the size after appending:
    // the first colour gets 1.
    m_colorIndex.insert(rgb, int(m_colors.size()));
    return int(m_colors.size());
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument *document)
{
    // characterCount() - 1 is the last position that Writer::write accepts, so the whole document
    // except its final separator is written.
    return write(document, 0, document->characterCount() - 1);
}

QByteArray RtfWriter::write(const QTextDocument *document, int start, int end)
{
    Writer writer(document);
    return writer.write(start, end);
}
