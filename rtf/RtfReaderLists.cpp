#include "rtf/RtfParser.h"

#include <QTextBlock>

namespace RtfParsing {

namespace {

QString romanNumber(int value)
{
    static const std::pair<int, const char *> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                          {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                          {5, "v"},    {4, "iv"},   {1, "i"}};
    QString result;
    for (const auto &[step, text] : digits) {
        for (; value >= step; value -= step)
            result += QLatin1String(text);
    }
    return result;
}

// 1 a, 26 z, 27 aa, 28 bb: letters repeat as word processors count them.
QString letterNumber(int value)
{
    if (value <= 0)
        return QString::number(value);
    return QString((value - 1) / 26 + 1, QChar(u'a' + (value - 1) % 26));
}

} // namespace

void Parser::openNumbering()
{
    if (state().dest == Dest::Text) {
        state().dest = Dest::Numbering;
        m_numbering = Numbering();
    } else {
        skipGroup();
    }
}

void Parser::openNumberingText(Dest dest)
{
    if (state().dest == Dest::Numbering) {
        state().dest = dest;
        m_numberingBytes.clear();
    } else {
        skipGroup();
    }
}

Numbering *Parser::numberingRead()
{
    return state().dest == Dest::Numbering ? &m_numbering : nullptr;
}

void Parser::addNumberingText(const QString &text)
{
    const Dest dest = state().dest;
    if (dest != Dest::NumberingBefore && dest != Dest::NumberingAfter)
        return;
    QString &target = dest == Dest::NumberingBefore ? m_numbering.before : m_numbering.after;
    if (target.size() < 64) {
        target += m_decoder.decode(m_numberingBytes, m_ansiCodePage) + text;
    }
    m_numberingBytes.clear();
}

QString Parser::numberLabel(const Numbering &numbering)
{
    if (numbering.bullet) {
        const auto font = m_fonts.find(numbering.font);
        const bool symbolFont = font != m_fonts.end()
                                && (font->second.codePage == RtfCodePage::Symbol
                                    || font->second.family.startsWith(QLatin1String("Symbol"), Qt::CaseInsensitive)
                                    || font->second.family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive));
        const QString text = numbering.before.trimmed();
        if (text.isEmpty() || symbolFont || text == QStringView(u"\u00B7")
            || (text.size() == 1 && text.at(0).unicode() >= 0xF000 && text.at(0).unicode() <= 0xF0FF))
            return QStringLiteral("\u2022");
        return text;
    }
    const int level = numbering.level;
    if (m_previousNumberLevel < 0 || level > m_previousNumberLevel)
        m_numberCounters[size_t(level)] = numbering.start;
    else
        ++m_numberCounters[size_t(level)];
    m_previousNumberLevel = level;
    const int value = m_numberCounters[size_t(level)];
    QString number;
    switch (numbering.style) {
    case NumberStyle::Decimal:
        number = QString::number(value);
        break;
    case NumberStyle::UpperLetter:
        number = letterNumber(value).toUpper();
        break;
    case NumberStyle::LowerLetter:
        number = letterNumber(value);
        break;
    case NumberStyle::UpperRoman:
        number = romanNumber(value).toUpper();
        break;
    case NumberStyle::LowerRoman:
        number = romanNumber(value);
        break;
    }
    return numbering.before + number + numbering.after;
}

// Old-style numbered paragraphs carry their label in \pntext for readers
// that do not number; where a writer left it out, the label is made here.
void Parser::labelParagraph(const ParaState &para)
{
    const bool labelled = m_paragraphLabelled;
    m_paragraphLabelled = false;
    m_paragraphEnded = true;
    if (para.numbering < 0 || para.numbering >= int(m_numberings.size())) {
        m_previousNumberLevel = -1;
        return;
    }
    const Numbering &numbering = m_numberings[size_t(para.numbering)];
    if (numbering.continues)
        return;
    if (labelled) {
        m_previousNumberLevel = numbering.bullet ? -1 : numbering.level;
        return;
    }
    const QString label = numberLabel(numbering);
    QTextCursor start(m_cursor);
    start.setPosition(m_cursor.block().position());
    start.insertText(label + u'\t', charFormat(m_textState));
}

} // namespace RtfParsing
