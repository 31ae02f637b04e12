/*
 * Keeps a page setup as eight integer properties at consecutive numbers in a document's root frame
 * format, reads it back, and otherwise offers a fallback page computed on first use and held by a
 * child object of the document. of() prefers the stored page and only then asks the fallback.
 * pageLayout() converts the twips to a printable layout in points, and forPaper() turns a paper
 * size into twips with the struct's default margins.
 */
#include "rtf/PageSetup.h"

#include <QLocale>
#include <QTextDocument>
#include <QTextFrame>

#include <array>
#include <cmath>

namespace {

// Offsets from FirstProperty; their order must match the order in which fields() lists its values,
// because attachTo() writes the i-th value at FirstProperty + i and of() reads each field by its
// enumerator. FieldCount sizes that array.
enum Field { PaperWidth, PaperHeight, LeftMargin, RightMargin, TopMargin, BottomMargin, Gutter, Landscape, FieldCount };

// Property numbers in the root frame's format; the first one tells that the
// document has a page setup at all.
constexpr int FirstProperty = QTextFormat::UserProperty + 0x5200;

constexpr double TwipsPerPoint = 20.0;
// 1440 twips to the inch over 25.4 millimetres to the inch, about 56.69 twips per millimetre.
constexpr double TwipsPerMillimetre = 1440 / 25.4;

// landscape becomes 0 or 1 so that all fields fit one int array, which serves both comparison and
// storing.
std::array<int, FieldCount> fields(const PageSetup &page)
{
    return {page.paperWidth, page.paperHeight, page.leftMargin, page.rightMargin,
            page.topMargin,  page.bottomMargin, page.gutter,    page.landscape ? 1 : 0};
}

// Holds a document's fallback page as a child of the document, so that it
// goes with it.
class FallbackPage : public QObject
{
public:
    static constexpr auto Name = "pageSetupFallback";

    // Parenting to the document hands it ownership: the fallback is deleted with the document, and
    // setFallback() keeps no pointer to it.
    FallbackPage(QTextDocument *document, const std::function<PageSetup()> &source)
        : QObject(document)
        , m_source(source)
    {
        setObjectName(QLatin1String(Name));
    }

    // Found by object name among the document's direct children only; null when there is none.
    static FallbackPage *of(const QTextDocument *document)
    {
        return dynamic_cast<FallbackPage *>(
            document->findChild<QObject *>(QLatin1String(Name), Qt::FindDirectChildrenOnly));
    }

    // The source runs at most once, on the first read; later reads return the kept result, which
    // is why m_page is mutable in a const method.
    PageSetup page() const
    {
        if (!m_page)
            m_page = m_source();
        return *m_page;
    }

private:
    std::function<PageSetup()> m_source;
    mutable std::optional<PageSetup> m_page;
};

// Territories whose default paper forPaper() takes as Letter; every other territory gets A4.
bool usesLetter(QLocale::Territory territory)
{
    switch (territory) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::CostaRica:
    case QLocale::Guatemala:
        return true;
    default:
        return false;
    }
}

} // namespace

// Compares all eight fields as one array, landscape included.
bool PageSetup::operator==(const PageSetup &other) const
{
    return fields(*this) == fields(other);
}

std::optional<PageSetup> PageSetup::of(const QTextDocument *document)
{
    const QTextFrameFormat format = document->rootFrame()->frameFormat();
    // The first property alone marks a stored page; when it is present, every field is read from
    // the format and the fallback is not consulted.
    if (!format.hasProperty(FirstProperty)) {
        if (const FallbackPage *fallback = FallbackPage::of(document))
            return fallback->page();
        return std::nullopt;
    }
    const auto value = [&](Field field) { return format.intProperty(FirstProperty + field); };
    PageSetup page;
    page.paperWidth = value(PaperWidth);
    page.paperHeight = value(PaperHeight);
    page.leftMargin = value(LeftMargin);
    page.rightMargin = value(RightMargin);
    page.topMargin = value(TopMargin);
    page.bottomMargin = value(BottomMargin);
    page.gutter = value(Gutter);
    page.landscape = value(Landscape) != 0;
    return page;
}

void PageSetup::attachTo(QTextDocument *document) const
{
    // The frame format is a copy: the properties are set on it and then written back, else the
    // document would not change.
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    const std::array<int, FieldCount> values = fields(*this);
    for (int field = 0; field < FieldCount; ++field)
        format.setProperty(FirstProperty + field, values[size_t(field)]);
    document->rootFrame()->setFrameFormat(format);
}

void PageSetup::setFallback(QTextDocument *document, const std::function<PageSetup()> &source)
{
    // Removing the old fallback first leaves at most one child with this name, so
    // FallbackPage::of() finds the new one.
    clearFallback(document);
    new FallbackPage(document, source);
}

void PageSetup::clearFallback(QTextDocument *document)
{
    delete FallbackPage::of(document);
}

QPageLayout PageSetup::pageLayout() const
{
    // QPageSize is given the portrait extent, short side by long side, and orientation is set
    // apart below; Letter at 12240 x 15840 twips gives 612 x 792 points.
    const double shortSide = qMin(paperWidth, paperHeight) / TwipsPerPoint;
    const double longSide = qMax(paperWidth, paperHeight) / TwipsPerPoint;
    const QPageSize paper(QSizeF(shortSide, longSide), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    // A page marked landscape, or wider than it is high, is laid out landscape.
    const bool wide = landscape || paperWidth > paperHeight;
    // With the defaults the margins come to 90, 72, 90 and 72 points; a gutter of 360 twips would
    // make the left one 108.
    const QMarginsF margins((leftMargin + gutter) / TwipsPerPoint, topMargin / TwipsPerPoint,
                            rightMargin / TwipsPerPoint, bottomMargin / TwipsPerPoint);
    QPageLayout layout(paper, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // Margins beyond the paper would be refused whole; they shrink to fit.
    layout.setMode(QPageLayout::StandardMode);
    // The bounds use the oriented full rectangle, so in landscape the side limit comes from the
    // long side. Each margin is capped at half the extent less 36 points: on Letter portrait, 612
    // wide, a 400-point left margin becomes 288, so opposite margins stay at least 36 points
    // apart.
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const double side = qMax(0.0, full.width() - 36);
    const double height = qMax(0.0, full.height() - 36);
    layout.setMargins(QMarginsF(qBound(0.0, margins.left(), side / 2), qBound(0.0, margins.top(), height / 2),
                                qBound(0.0, margins.right(), side / 2), qBound(0.0, margins.bottom(), height / 2)));
    return layout;
}

PageSetup PageSetup::forPaper(const QPageSize &paper, const QLocale &locale)
{
    // An invalid size stands for no paper given.
    QPageSize size = paper;
    if (!size.isValid())
        size = QPageSize(usesLetter(locale.territory()) ? QPageSize::Letter : QPageSize::A4);
    // From millimetres, as word processors round them: A4 is 11906 x 16838.
    const QSizeF millimetres = size.size(QPageSize::Millimeter);
    PageSetup page;
    // Letter's 215.9 x 279.4 mm give 12240 x 15840 twips; the margins keep the struct's defaults.
    page.paperWidth = int(std::lround(millimetres.width() * TwipsPerMillimetre));
    page.paperHeight = int(std::lround(millimetres.height() * TwipsPerMillimetre));
    return page;
}
