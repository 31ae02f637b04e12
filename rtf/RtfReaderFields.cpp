#include "rtf/RtfKeptParts.h"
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

void Parser::openField()
{
    state().field = true;
    m_fieldLink.clear();
    m_fieldInstructionGroup.clear();
}

// The field's result is a link when its instruction named an address;
// any other field's result carries the instruction, so that the field is
// written again as a field.
void Parser::openFieldResult()
{
    Group *field = m_groups.size() > 2 && m_groups[m_groups.size() - 2].field ? &m_groups[m_groups.size() - 2] : nullptr;
    if (!m_fieldLink.isEmpty() && m_links.size() < 100000) {
        m_links.append(m_fieldLink);
        chr().link = int(m_links.size());
        m_fieldLink.clear();
        if (field)
            field->fieldResult = -1;
        return;
    }
    if (!field || m_fieldInstructionGroup.isEmpty() || state().dest != Dest::Text || m_fields.size() >= 100000)
        return;
    m_fields.push_back(KeptField{RtfKeptParts::newFieldId(), m_fieldInstructionGroup, false});
    m_fieldInstructionGroup.clear();
    chr().field = int(m_fields.size());
    field->fieldResult = chr().field;
}

// A field whose result showed nothing is kept whole, in its place.
void Parser::endField(const char *start, int field)
{
    flushText();
    if (field < 0 || (field > 0 && m_fields[size_t(field - 1)].shown) || state().dest != Dest::Text)
        return;
    if (field == 0 && m_fieldInstructionGroup.isEmpty())
        return;
    addKeeper(QByteArray(start, m_pos - start), state().chr, {});
}

void Parser::endFieldInstruction()
{
    m_fieldLink = linkAddress(m_decoder.decode(m_fieldInstruction, m_ansiCodePage));
}

// The mark shows the footnote's number; the footnote that follows it joins
// its keeper.
void Parser::addFootnoteMark()
{
    if (state().dest == Dest::Text && !chr().hidden)
        addKeeper("\\chftn ", chr(), QString::number(++m_footnotes));
}

} // namespace RtfParsing
