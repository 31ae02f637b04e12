#include "rtf/RtfParser.h"

namespace RtfParsing {

namespace {

// The address of a HYPERLINK field: HYPERLINK "address" or, for a place
// in the document, HYPERLINK \l "bookmark".
QString linkAddress(const QString &instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
            if (!quoted) {
                words.append(word);
                word.clear();
            }
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    if (words.value(0).compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    for (int i = 1; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("\\l"))
            return words.value(i + 1).isEmpty() ? QString() : u'#' + words.value(i + 1);
        if (!words.at(i).startsWith(u'\\'))
            return words.at(i);
        if (words.at(i) == QLatin1String("\\o") || words.at(i) == QLatin1String("\\t"))
            ++i; // the tip or the target frame
    }
    return {};
}

} // namespace

void Parser::openFieldInstruction()
{
    if (state().dest == Dest::Text) {
        state().dest = Dest::FieldInst;
        m_fieldInstruction.clear();
    } else {
        skipGroup();
    }
}

// The field's result is a link when its instruction named an address.
void Parser::openFieldResult()
{
    if (!m_fieldLink.isEmpty() && m_links.size() < 100000) {
        m_links.append(m_fieldLink);
        chr().link = int(m_links.size());
        m_fieldLink.clear();
    }
}

void Parser::endFieldInstruction()
{
    m_fieldLink = linkAddress(m_decoder.decode(m_fieldInstruction, m_ansiCodePage));
}

void Parser::addFootnoteMark()
{
    if (state().dest == Dest::Text && !chr().hidden) {
        const QByteArray mark = QByteArray::number(++m_footnotes);
        addText(mark.constBegin(), mark.constEnd());
    }
}

} // namespace RtfParsing
