/*
 * Turns RTF numbering into QTextLists or written labels. Old-style \pn groups are read into
 * m_numbering through the Numbering destinations; the list table fills m_lists with definitions
 * and their levels, and the override table maps list numbers to definition ids. When a paragraph
 * ends, labelParagraph joins its block to a QTextList from one of the two listFor methods, or
 * writes a label made by numberLabel. The run of old-style numbering lives in
 * m_previousNumberLevel, m_numberCounters and m_numberingLists. The list and override tables must
 * be read before the paragraphs that name them, since they are looked up only when those
 * paragraphs end.
 */
#include "rtf/RtfParser.h"

#include <QTextBlock>
#include <QTextList>

#include <algorithm>

namespace RtfParsing {

namespace {

QString romanNumber(int value)
{
    // Values are subtracted greedily from largest to smallest: 1994 takes m, cm, xc and iv, giving
    // "mcmxciv". Zero or a negative value gives an empty string.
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
    // For 28: (28 - 1) / 26 + 1 is 2 copies, and (28 - 1) % 26 is 1, which is 'b', giving "bb".
    return QString((value - 1) / 26 + 1, QChar(u'a' + (value - 1) % 26));
}

} // namespace

void Parser::openNumbering()
{
    // A \pn group starts from a fresh Numbering, so nothing from an earlier group carries over.
    // Outside body text the whole group is skipped.
    if (state().dest == Dest::Text) {
        state().dest = Dest::Numbering;
        m_numbering = Numbering();
    } else {
        skipGroup();
    }
}

void Parser::openNumberingText(Dest dest)
{
    // The text before and after the number is read only inside a numbering group.
    if (state().dest == Dest::Numbering) {
        state().dest = dest;
        m_numberingBytes.clear();
    } else {
        skipGroup();
    }
}

Numbering *Parser::numberingRead()
{
    // This is the target for the control words that describe the numbering; it is null outside a
    // numbering group, so those words are ignored there.
    return state().dest == Dest::Numbering ? &m_numbering : nullptr;
}

void Parser::addNumberingText(const QString &text)
{
    const Dest dest = state().dest;
    if (dest != Dest::NumberingBefore && dest != Dest::NumberingAfter)
        return;
    QString &target = dest == Dest::NumberingBefore ? m_numbering.before : m_numbering.after;
    // Bytes still waiting are decoded with the ANSI code page before text is appended. Once the
    // target reaches 64 characters, further text is dropped. The pending bytes are cleared either
    // way.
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
        // A marker in a symbol font, a middle dot, or a lone character from U+F000 to U+F0FF would
        // not show as intended in another font, so it becomes a plain bullet.
        if (text.isEmpty() || symbolFont || text == QStringView(u"\u00B7")
            || (text.size() == 1 && text.at(0).unicode() >= 0xF000 && text.at(0).unicode() <= 0xF0FF))
            return QStringLiteral("\u2022");
        return text;
    }
    const int level = numbering.level;
    // A counter restarts when no numbered paragraph came before or when the level goes deeper;
    // otherwise it counts on. Levels 0, 1, 1, 0 starting at 1 give 1, 1, 2, 2. The level indexes
    // m_numberCounters, so it must lie within that array.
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
    // With before "(", after ")" and decimal value 3, the label is "(3)".
    return numbering.before + number + numbering.after;
}

// A paragraph that is an item of a list Qt can show becomes an item of a
// QTextList, its label text (for readers that do not number) dropped.
// Old-style numbered paragraphs carry their label in \pntext for readers
// that do not number; where a list cannot be shown as a QTextList and a
// writer left the label out, the label is made here.
void Parser::labelParagraph(const ParaState &para)
{
    const bool labelled = m_paragraphLabelled;
    m_paragraphLabelled = false;
    m_paragraphEnded = true;
    // New-style list paragraphs are handled first. If no QTextList can be made for one, its label
    // text stays as it came.
    if (para.list > 0) {
        if (QTextList *list = listFor(para))
            makeListItem(list, labelled);
        return;
    }
    // A paragraph without valid old-style numbering ends the run, so the next numbered paragraph
    // starts again from its start value.
    if (para.numbering < 0 || para.numbering >= int(m_numberings.size())) {
        m_previousNumberLevel = -1;
        m_numberingLists.fill({});
        return;
    }
    const Numbering &numbering = m_numberings[size_t(para.numbering)];
    // A continuing paragraph neither joins a list nor gets a label, and it leaves the run as it
    // is.
    if (numbering.continues)
        return;
    if (QTextList *list = listFor(numbering)) {
        makeListItem(list, labelled);
        return;
    }
    // The label is already in the text, so only the level is recorded. A bullet resets the level
    // so that a following numbered paragraph restarts.
    if (labelled) {
        m_previousNumberLevel = numbering.bullet ? -1 : numbering.level;
        return;
    }
    const QString label = numberLabel(numbering);
    // The label goes at the block's start, followed by a tab, in the current text format.
    QTextCursor start(m_cursor);
    start.setPosition(m_cursor.block().position());
    start.insertText(label + u'\t', charFormat(m_textState));
}

// Qt's lists count from 1 and know three bullets: other lists keep their
// labels as text.
bool Parser::listFormat(bool bullet, NumberStyle style, const QString &text, const QString &font,
                        QTextListFormat &format)
{
    // The paragraphs' own indents place the items and their labels.
    format.setIndent(0);
    // A single character in a Symbol font counts as a disc, and one in a Wingdings font as a
    // square. Any other mark returns false, so the caller falls back to text labels.
    if (bullet) {
        const bool symbols = font.startsWith(QLatin1String("Symbol"), Qt::CaseInsensitive);
        const bool wingdings = font.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive);
        const QString mark = text.trimmed();
        if (mark.isEmpty() || mark == QStringView(u"\u2022") || mark == QStringView(u"\u00B7")
            || mark == QStringView(u"\uF0B7") || (symbols && mark.size() == 1))
            format.setStyle(QTextListFormat::ListDisc);
        else if (mark == QLatin1String("o") || mark == QStringView(u"\u25E6") || mark == QStringView(u"\u25CB"))
            format.setStyle(QTextListFormat::ListCircle);
        else if (mark == QStringView(u"\u25AA") || mark == QStringView(u"\u25A0") || mark == QStringView(u"\uF0A7")
                 || (wingdings && mark.size() == 1))
            format.setStyle(QTextListFormat::ListSquare);
        else
            return false;
        return true;
    }
    // Every number style has a Qt list style, so numbered levels always succeed.
    switch (style) {
    case NumberStyle::Decimal:
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    case NumberStyle::UpperLetter:
        format.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case NumberStyle::LowerLetter:
        format.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    case NumberStyle::UpperRoman:
        format.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case NumberStyle::LowerRoman:
        format.setStyle(QTextListFormat::ListLowerRoman);
        break;
    }
    return true;
}

// Old-style numbering runs while numbered paragraphs follow one another;
// a deeper level starts its own list, a shallower one goes on with its own.
QTextList *Parser::listFor(const Numbering &numbering)
{
    QTextListFormat format;
    const auto font = m_fonts.find(numbering.font);
    const QString family = font == m_fonts.end() ? QString() : font->second.family;
    // A font with the symbol code page is passed on as "Symbol", so that listFormat treats it like
    // the Symbol family.
    const bool symbolFont = font != m_fonts.end() && font->second.codePage == RtfCodePage::Symbol;
    if ((!numbering.bullet && numbering.start != 1)
        || !listFormat(numbering.bullet, numbering.style, numbering.before,
                       symbolFont ? QStringLiteral("Symbol") : family, format))
        return nullptr;
    if (!numbering.bullet) {
        format.setNumberPrefix(numbering.before);
        format.setNumberSuffix(numbering.after);
    }
    const int level = numbering.level;
    QPointer<QTextList> &list = m_numberingLists[size_t(level)];
    const bool restart = m_previousNumberLevel < 0 || level > m_previousNumberLevel;
    m_previousNumberLevel = level;
    // A new list is made on a restart, when the held list has gone (the QPointer is then null), or
    // when the format differs; otherwise items continue the same list.
    if (restart || !list || list->format() != format)
        list = QTextCursor(m_cursor.block()).createList(format);
    return list;
}

QTextList *Parser::listFor(const ParaState &para)
{
    // Lists are cached per pair of list number and level, so paragraphs of the same list and level
    // share one QTextList.
    const std::pair<int, int> key{para.list, para.listLevel};
    const auto made = m_listsMade.find(key);
    if (made != m_listsMade.end() && made->second)
        return made->second;
    const auto named = m_listOverrides.find(para.list);
    // The override table maps the paragraph's list number to a definition id; 0 stands for no
    // override.
    const int id = named == m_listOverrides.end() ? 0 : named->second;
    const auto definition = std::find_if(m_lists.begin(), m_lists.end(),
                                         [id](const ListDefinition &list) { return list.id == id; });
    if (id == 0 || definition == m_lists.end() || definition->levels.empty())
        return nullptr;
    // A level beyond those defined uses the last one: level 5 of a three-level definition uses
    // index 2.
    const ListLevel &level = definition->levels[size_t(qMin(para.listLevel, int(definition->levels.size()) - 1))];
    QTextListFormat format;
    if (!level.numbered || (!level.bullet && level.start != 1)
        || !listFormat(level.bullet, level.style, level.before, QString(), format))
        return nullptr;
    if (!level.bullet) {
        format.setNumberPrefix(level.before);
        format.setNumberSuffix(level.after);
    }
    // Once MaxNumberings lists have been made, further lists fall back to their text labels.
    if (m_listsMade.size() >= MaxNumberings)
        return nullptr;
    QTextList *list = QTextCursor(m_cursor.block()).createList(format);
    m_listsMade[key] = list;
    return list;
}

void Parser::makeListItem(QTextList *list, bool labelled)
{
    const QTextBlock block = m_cursor.block();
    // The written label runs up to the first tab within the first 64 characters and is removed
    // with that tab; with no tab there, the text stays.
    if (labelled) {
        const int tab = int(block.text().left(64).indexOf(u'\t'));
        if (tab >= 0) {
            QTextCursor label(m_cursor);
            label.setPosition(block.position());
            label.setPosition(block.position() + tab + 1, QTextCursor::KeepAnchor);
            label.removeSelectedText();
        }
    }
    list->add(m_cursor.block());
}

void Parser::openListTable(Dest dest)
{
    // The destination is set without checking the current one.
    state().dest = dest;
}

void Parser::addListDefinition()
{
    if (state().dest != Dest::ListTable) {
        skipGroup();
        return;
    }
    // At most MaxNumberings definitions are held.
    if (m_lists.size() < MaxNumberings)
        m_lists.emplace_back();
}

void Parser::addListLevel()
{
    if (state().dest != Dest::ListTable || m_lists.empty()) {
        skipGroup();
        return;
    }
    // At most nine levels are held for each definition.
    if (m_lists.back().levels.size() < 9)
        m_lists.back().levels.emplace_back();
}

ListLevel *Parser::listLevelRead()
{
    // This is the target for level control words; it is null outside the list table or before any
    // level has begun.
    if (state().dest != Dest::ListTable || m_lists.empty() || m_lists.back().levels.empty())
        return nullptr;
    return &m_lists.back().levels.back();
}

void Parser::openLevelText()
{
    // Level text is read only while a level is being read.
    if (!listLevelRead()) {
        skipGroup();
        return;
    }
    state().dest = Dest::LevelText;
    m_levelText.clear();
}

// The level's text starts with its length; characters below 9 stand for
// the numbers of the levels. What stands before the first and after the
// last is the label's text around the number.
void Parser::endLevelText()
{
    if (m_lists.empty() || m_lists.back().levels.empty())
        return;
    ListLevel *level = &m_lists.back().levels.back();
    // The first character is the length. In "(", placeholder 0, ")" and ";", the part before is
    // "(" and the part after is ")".
    QString text = m_levelText.mid(1);
    if (text.endsWith(u';'))
        text.chop(1);
    const auto placeholder = [](QChar c) { return c.unicode() < 9; };
    const auto first = std::find_if(text.cbegin(), text.cend(), placeholder);
    // Text without placeholders, such as a bullet's character, is all the text before.
    if (first == text.cend()) {
        level->before = text;
        return;
    }
    const auto last = std::find_if(text.crbegin(), text.crend(), placeholder);
    level->before = QString(text.cbegin(), first - text.cbegin());
    // text.crend() - last is one past the index of the last placeholder: for "A", 0, ".", 1, ":"
    // it is 4, leaving ":" as the text after.
    level->after = text.mid(text.crend() - last);
}

void Parser::setListId(int id)
{
    // Inside the list table the id names the definition being read; in the override table it is
    // remembered for the override that follows.
    if (state().dest == Dest::ListTable && !m_lists.empty())
        m_lists.back().id = id;
    else if (state().dest == Dest::ListOverrides)
        m_overrideListId = id;
}

void Parser::setList(int number)
{
    // In the override table, the number is mapped to the id remembered last. Anywhere else, it
    // names the paragraph's list.
    if (state().dest == Dest::ListOverrides) {
        if (m_listOverrides.size() < MaxNumberings)
            m_listOverrides[number] = m_overrideListId;
    } else {
        para().list = number;
    }
}

} // namespace RtfParsing
