/*
 * Reads RTF bytes into a QTextDocument at a cursor in one pass over the input, keeping a stack of
 * groups that each carry a destination and their character and paragraph state. run sorts the
 * input into group openings and closings, control words, control symbols and runs of plain text.
 * Body text collects first as code-page bytes and then as decoded characters, and it goes into the
 * document only when the character state or the table level changes, or when a paragraph begins. A
 * paragraph break is held back until more content follows, and finish settles whatever is still
 * pending. The font and colour tables fill the maps that character formats are built from, and
 * those formats are cached by state.
 */
#include "rtf/RtfReader.h"

#include "rtf/FontSubstitute.h"
#include "rtf/RtfKeptParts.h"
#include "rtf/RtfParser.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace RtfParsing {

namespace {

// Settles the code page from the family name together with the page that \fcharset or \fcpg gave,
// through RtfCodePage::forFont.
void settleCodePage(Font &font)
{
    font.codePage = RtfCodePage::forFont(font.family, font.codePage);
    // Its bytes read as the letters it draws, which the installed Symbol
    // font, being symbol-encoded, cannot draw from Unicode: the
    // surrounding font draws them.
    if (font.codePage == RtfCodePage::Symbol)
        font.family.clear();
}

} // namespace

// The pointers point into rtf's bytes, so rtf must outlive the parser. m_nextReport starts at the
// end, so no progress report is made until reportProgressTo asks for one.
Parser::Parser(const QByteArray &rtf, QTextCursor &cursor)
    : m_begin(rtf.constData())
    , m_pos(rtf.constData())
    , m_end(rtf.constData() + rtf.size())
    , m_nextReport(m_end)
    , m_cursor(cursor)
    , m_document(cursor.document())
{
    m_groups.reserve(64);
    // The root group sits below the document's own {\rtf group, so state() always has a group to
    // return.
    m_groups.push_back(Group());
    // Any selection is removed first, so the read replaces it.
    m_cursor.removeSelectedText();
    // A document holding at most its one implicit character counts as empty, and only then does
    // the read bring a whole document.
    m_wholeDocument = m_document->characterCount() <= 1;
    m_ownsLastBlock = m_cursor.block().length() <= 1;
    QTextCursor end(m_cursor);
    end.movePosition(QTextCursor::End);
    // Whether the cursor stands at the document's end decides, in finish, what a final pending
    // \par does.
    m_atDocumentEnd = end.position() == m_cursor.position();
}

void Parser::reportProgressTo(const RtfReader::Progress *progress)
{
    m_progress = progress;
    // With no report, the next report sits at m_end, which m_pos never reaches inside the loop, so
    // the check never fires. With a report, the first byte triggers one at once.
    m_nextReport = progress ? m_pos : m_end;
}

// Asked every so many bytes, so that the check costs nothing per character.
bool Parser::progressAllowsGoingOn()
{
    constexpr qsizetype ReportEveryBytes = 64 * 1024;
    // With 200 KiB left, the next check comes 64 KiB on; with 10 KiB left, it falls at the end,
    // which the loop never reaches, so no further report comes.
    m_nextReport = m_pos + qMin(ReportEveryBytes, qsizetype(m_end - m_pos));
    return (*m_progress)(m_pos - m_begin);
}

bool Parser::run()
{
    // m_done stops the loop once the document's group closes, so bytes after its final brace are
    // ignored.
    while (m_pos < m_end && !m_done) {
        if (m_pos >= m_nextReport && !progressAllowsGoingOn())
            return false;
        const char c = *m_pos++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            // A backslash that is the last byte is dropped.
            if (m_pos >= m_end)
                break;
            // A letter starts a control word; any other character is a one-character control
            // symbol and is consumed here.
            if (isLetter(*m_pos))
                controlWord();
            else
                controlSymbol(*m_pos++);
            break;
        // Line ends and NUL bytes are never text.
        case '\r':
        case '\n':
        case '\0':
            break;
        default: {
            // Plain bytes are gathered up to the next special byte and handed over as one run.
            const char *run = m_pos - 1;
            while (m_pos < m_end && *m_pos != '{' && *m_pos != '}' && *m_pos != '\\' && *m_pos != '\r' && *m_pos != '\n'
                   && *m_pos != '\0')
                ++m_pos;
            if (m_groups.size() > 1) // not before the document's group opens
                addText(run, m_pos);
            break;
        }
        }
    }
    // A stop asked for by the progress report returns above without reaching this, so text still
    // gathered is not inserted.
    finish();
    return true;
}

void Parser::openGroup()
{
    m_unicodeSkip = 0;
    m_starPending = false;
    // Past the depth limit, a group is only counted, and its words act on the deepest kept group.
    // closeGroup and skipGroup pay the count off before popping anything.
    if (int(m_groups.size()) >= MaxGroupDepth) {
        ++m_overflowDepth;
        return;
    }
    // The child inherits all of its parent's state, except the field marks, which belong only to
    // the group that opened the field.
    Group child = state();
    child.start = m_pos - 1;
    child.field = false;
    child.fieldResult = 0;
    if (child.dest == Dest::Upr)
        child.dest = Dest::UprChild;
    m_groups.push_back(child);
    // A group boundary may change the character state, so noteFormat compares it again before the
    // next text.
    m_formatChanged = true;
}

void Parser::closeGroup()
{
    m_unicodeSkip = 0;
    m_starPending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    // These values are read before the pop, since the steps below need both the closing group and
    // its parent.
    const Dest closing = state().dest;
    const char *closingStart = state().start;
    const int closingField = state().field ? state().fieldResult : -1;
    // A font entry ended by its brace rather than by a semicolon is still committed.
    if (closing == Dest::FontTable)
        commitFont();
    if (closing == Dest::ShapeName)
        m_shapeProperty = m_shapeName.trimmed();
    const bool instructionEnds = closing == Dest::FieldInst;
    if (closing == Dest::FontAlternate && m_fontNumber >= 0)
        m_fonts[m_fontNumber].alternate = m_decoder.decode(m_fontAlternate, fontCodePage()).trimmed();
    if (closing == Dest::NumberingBefore || closing == Dest::NumberingAfter)
        addNumberingText({});
    if (closing == Dest::LevelText)
        endLevelText();
    // Closing the root group pops nothing.
    if (m_groups.size() <= 1) {
        m_done = true; // the document's own group has ended
        return;
    }
    m_groups.pop_back();
    m_formatChanged = true;
    // Only the outermost picture group finishes the picture; nested groups inside it add to the
    // same data.
    if (closing == Dest::Picture && state().dest != Dest::Picture)
        finishPicture();
    // A {\pn} group that ends in body text gives its paragraph a numbering. Once MaxNumberings are
    // kept, later paragraphs reuse the last one.
    if (closing == Dest::Numbering && state().dest == Dest::Text) {
        if (m_numberings.size() < MaxNumberings)
            m_numberings.push_back(m_numbering);
        state().para.numbering = int(m_numberings.size()) - 1;
    }
    // The instruction is handled once its outermost group closes, with its raw text kept from the
    // opening brace up to here.
    if (instructionEnds && state().dest != Dest::FieldInst) {
        m_fieldInstructionGroup = QByteArray(closingStart, m_pos - closingStart);
        endFieldInstruction();
    }
    // closingField is -1 for groups that are not fields; a field group passes its kept result,
    // which is 0 when no result opened.
    if (closingField >= 0)
        endField(closingStart, closingField);
    // Popping back down to the root means the document's group has ended.
    if (m_groups.size() == 1)
        m_done = true;
}

// Passes over the rest of the current group without looking at it: only
// braces, escapes and the length of binary data matter.
void Parser::skipGroup()
{
    // The current group's opening brace is already read, so the count starts at one.
    int depth = 1;
    while (m_pos < m_end) {
        const char c = *m_pos++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                break;
        } else if (c == '\\' && m_pos < m_end) {
            // Control symbols, \' included, take one character here; the hex digits after \' hold
            // no braces, so they pass harmlessly as plain bytes.
            if (!isLetter(*m_pos)) {
                ++m_pos;
                continue;
            }
            const char *word = m_pos;
            while (m_pos < m_end && isLetter(*m_pos))
                ++m_pos;
            const bool bin = m_pos - word == 3 && qstrncmp(word, "bin", 3) == 0;
            qint64 length = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                // Digits are added only while the length is below the bytes left, so the sum
                // cannot overflow and still reaches any length that fits.
                if (length < m_end - m_pos)
                    length = length * 10 + (*m_pos - '0');
                ++m_pos;
            }
            if (m_pos < m_end && *m_pos == ' ')
                ++m_pos;
            // \bin data may contain braces, so its bytes are stepped over, never past the end.
            if (bin)
                m_pos += qMin<qint64>(length, m_end - m_pos);
        }
    }
    m_unicodeSkip = 0;
    m_starPending = false;
    // A group past the depth limit has no state of its own to pop.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_groups.size() > 1) {
        m_groups.pop_back();
        m_formatChanged = true;
    }
    if (m_groups.size() <= 1)
        m_done = true;
}

void Parser::controlWord()
{
    const char *word = m_pos;
    while (m_pos < m_end && isLetter(*m_pos))
        ++m_pos;
    const int wordLength = int(m_pos - word);

    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // A minus counts only when a digit follows it; otherwise it stays in the input and is read as
    // text.
    if (m_pos < m_end && *m_pos == '-' && m_pos + 1 < m_end && isDigit(m_pos[1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_end && isDigit(*m_pos)) {
        hasParam = true;
        // Digits past this bound are consumed but ignored, so the value cannot overflow before it
        // is clamped to the int range.
        if (value < 100000000000LL)
            value = value * 10 + (*m_pos - '0');
        ++m_pos;
    }
    // One space after a control word is its delimiter, not text.
    if (m_pos < m_end && *m_pos == ' ')
        ++m_pos;
    value = qBound<qint64>(-2147483647LL, negative ? -value : value, 2147483647LL);

    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        if (wordLength == 3 && qstrncmp(word, "bin", 3) == 0)
            m_pos += qBound(qint64(0), value, qint64(m_end - m_pos));
        return;
    }

    const bool star = m_starPending;
    m_starPending = false;
    // A word longer than any known one is not looked up.
    const Keyword *found = wordLength <= MaxKeywordLength ? findKeyword(word, wordLength) : nullptr;

    if (state().dest == Dest::UprChild) {
        if (found && found->kind == KeywordKind::UnicodeAlternative) {
            state().dest = state().uprOuter;
            return;
        }
        skipGroup();
        return;
    }
    if (!found) {
        // An unknown word after \* marks a group to ignore, while one without \* is ignored alone.
        // In the document's own group, two deep counting the root, a skip would drop the rest of
        // the document.
        if (star && m_groups.size() > 2)
            skipGroup();
        return;
    }
    const bool destination = found->kind == KeywordKind::Destination || found->kind == KeywordKind::UnicodeAlternative;
    // A known formatting word after \* still stands for a destination this reader does not know,
    // so the group is skipped.
    if (star && !destination && m_groups.size() > 2) {
        skipGroup();
        return;
    }
    // A destination word loose in the document's own group would swallow
    // the whole document: ignore it there.
    if (m_groups.size() <= 2 && m_overflowDepth == 0 && found->kind != KeywordKind::Value)
        return;
    // Any handled word may change the state, so the format is compared again before more text.
    found->handle(*this, Parameter{hasParam, int(value)});
    m_formatChanged = true;
}

void Parser::controlSymbol(char symbol)
{
    if (symbol == '\'') {
        int byte = -1;
        if (m_end - m_pos >= 2) {
            const int high = hexValue(m_pos[0]);
            const int low = hexValue(m_pos[1]);
            if (high >= 0 && low >= 0) {
                byte = high * 16 + low;
                m_pos += 2;
            }
        }
        if (m_unicodeSkip > 0) {
            --m_unicodeSkip;
            return;
        }
        if (byte >= 0)
            addByte(char(byte));
        return;
    }
    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        return;
    }
    if (state().dest == Dest::UprChild) {
        if (symbol != '*')
            skipGroup();
        return;
    }
    switch (symbol) {
    case '*':
        m_starPending = true;
        break;
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are text bytes, decoded with the rest of the run.
        addByte(symbol);
        break;
    // Non-breaking space, non-breaking hyphen and soft hyphen become their Unicode characters.
    case '~':
        addChar(0x00A0);
        break;
    case '_':
        addChar(0x2011);
        break;
    case '-':
        addChar(0x00AD);
        break;
    // A backslash before a line end is a paragraph break.
    case '\r':
    case '\n':
        paragraphBreak();
        break;
    case '\t':
        addChar(u'\t');
        break;
    default:
        break; // \: index subentry, \| formula
    }
}

void Parser::addUnicode(Parameter parameter)
{
    if (!parameter.given)
        return;
    if (parameter.value >= -32768 && parameter.value <= 65535)
        addChar(unicodeChar(parameter.value));
    m_unicodeSkip = state().uc;
}

void Parser::readBinary(Parameter parameter)
{
    // The length is clamped to the bytes left; outside a picture, the data is stepped over.
    const qint64 length = qBound(qint64(0), qint64(parameter.given ? parameter.value : 0), qint64(m_end - m_pos));
    if (state().dest == Dest::Picture)
        m_picture.data.append(m_pos, length);
    m_pos += length;
}

void Parser::addTabStop(int position)
{
    ParaState &paragraph = para();
    // Once MaxTabs stops are set, further stops are dropped, but the kind chosen for them still
    // resets to left.
    if (paragraph.tabCount < ParaState::MaxTabs) {
        paragraph.tabs[paragraph.tabCount] = twips(position);
        paragraph.tabKinds[paragraph.tabCount] = paragraph.nextTabKind;
        ++paragraph.tabCount;
    }
    paragraph.nextTabKind = QTextOption::LeftTab;
}

void Parser::openUpr()
{
    state().uprOuter = state().dest;
    state().dest = Dest::Upr;
}

void Parser::markListLabel()
{
    state().listLabel = true;
    // Notes that the file's own text gave this body paragraph its label.
    if (state().dest == Dest::Text)
        m_paragraphLabelled = true;
}

void Parser::addText(const char *begin, const char *end)
{
    if (m_unicodeSkip > 0) {
        const qsizetype skipped = qMin<qsizetype>(m_unicodeSkip, end - begin);
        m_unicodeSkip -= int(skipped);
        begin += skipped;
    }
    if (begin == end)
        return;
    const Group &g = state();
    if (g.dest == Dest::UprChild) {
        skipGroup();
        return;
    }
    // Body text is appended as raw bytes in bulk. A change of code page first decodes what was
    // gathered under the old one.
    if (g.dest == Dest::Text && !g.chr.hidden) {
        takeParagraph(g.para);
        noteFormat();
        const int page = codePage();
        if (page != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = page;
        }
        m_bytes.append(begin, end - begin);
        return;
    }
    // Other destinations take the bytes one at a time.
    for (const char *p = begin; p != end; ++p)
        addByte(*p);
}

void Parser::addByte(char byte)
{
    Group &g = state();
    switch (g.dest) {
    case Dest::Text:
        if (g.chr.hidden)
            return;
        // A tab byte becomes a tab character rather than a byte for the code page.
        if (byte == '\t') {
            addChar(u'\t');
            return;
        }
        takeParagraph(g.para);
        noteFormat();
        if (codePage() != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = codePage();
        }
        m_bytes.append(byte);
        break;
    case Dest::FontTable:
        // A semicolon ends a font entry; the name is capped at 256 bytes.
        if (byte == ';')
            commitFont();
        else if (m_fontNumber >= 0 && m_fontName.size() < 256)
            m_fontName.append(byte);
        break;
    case Dest::ColorTable:
        // Colour components come from control words, and a semicolon ends each entry.
        if (byte == ';')
            commitColor();
        break;
    case Dest::Picture: {
        // Hex digits pair into bytes, high digit first. Other characters, such as line breaks, are
        // passed over, and a lone digit waits in highNibble for its partner across calls.
        const int nibble = hexValue(byte);
        if (nibble < 0)
            break;
        if (m_picture.highNibble < 0) {
            m_picture.highNibble = nibble;
        } else {
            m_picture.data.append(char(m_picture.highNibble * 16 + nibble));
            m_picture.highNibble = -1;
        }
        break;
    }
    case Dest::UprChild:
        skipGroup();
        break;
    case Dest::ShapeName:
        if (m_shapeName.size() < 64)
            m_shapeName.append(byte);
        break;
    case Dest::FieldInst:
        if (m_fieldInstruction.size() < 4096)
            m_fieldInstruction.append(byte);
        break;
    case Dest::FontAlternate:
        if (m_fontAlternate.size() < 256)
            m_fontAlternate.append(byte);
        break;
    case Dest::NumberingBefore:
    case Dest::NumberingAfter:
        if (m_numberingBytes.size() < 64)
            m_numberingBytes.append(byte);
        break;
    case Dest::LevelText:
        // Bytes below 0x20 are kept as characters of the same value rather than decoded; the
        // others are decoded one at a time in the document's code page.
        if (m_levelText.size() < 64)
            m_levelText += static_cast<unsigned char>(byte) < 0x20 ? QString(QChar(static_cast<unsigned char>(byte)))
                                                                  : m_decoder.decode(QByteArray(1, byte), m_ansiCodePage);
        break;
    // These destinations take no text.
    case Dest::Upr:
    case Dest::Shape:
    case Dest::Numbering:
    case Dest::ListTable:
    case Dest::ListOverrides:
        break;
    }
}

void Parser::addChar(char16_t c)
{
    const Group &g = state();
    // The bytes gathered before a character in a font name are decoded first, so the name keeps
    // its order.
    if (g.dest == Dest::FontTable && m_fontNumber >= 0 && m_fontNameText.size() < 256) {
        m_fontNameText += m_decoder.decode(m_fontName, fontCodePage()) + QChar(c);
        m_fontName.clear();
        return;
    }
    if (g.dest == Dest::NumberingBefore || g.dest == Dest::NumberingAfter) {
        addNumberingText(QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::LevelText) {
        if (m_levelText.size() < 64)
            m_levelText += QChar(c);
        return;
    }
    if (g.dest != Dest::Text || g.chr.hidden)
        return;
    // Bullets of list labels often come as private-use symbol-font
    // characters that other fonts cannot show.
    if (g.listLabel && c >= 0xF000 && c <= 0xF0FF)
        c = 0x2022;
    // A character bypasses the byte buffer, so the pending bytes are decoded first to keep their
    // place.
    takeParagraph(g.para);
    noteFormat();
    flushBytes();
    m_text.append(QChar(c));
}

void Parser::noteFormat()
{
    // The state can differ only after a group boundary or a control word, so the comparison is
    // otherwise skipped.
    if (!m_formatChanged)
        return;
    m_formatChanged = false;
    const CharState &chr = state().chr;
    // A new state writes out the text gathered under the old one.
    if (chr != m_textState) {
        flushText();
        m_textState = chr;
    }
}

int Parser::codePage() const
{
    // Text with no font chosen uses the default font. A font without its own code page uses the
    // document's.
    const int number = state().chr.font >= 0 ? state().chr.font : m_defaultFont;
    const auto found = m_fonts.find(number);
    if (found != m_fonts.end() && found->second.codePage > 0)
        return found->second.codePage;
    return m_ansiCodePage;
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text.append(m_decoder.decode(m_bytes, m_bytesCodePage));
    m_bytes.resize(0); // keeps the buffer for the next run
}

void Parser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // A \u pair may have lost one half; lone surrogates are not text.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_text[i] = QChar::ReplacementCharacter;
    }
    // The paragraph or table cell the text belongs in is opened before the text goes in.
    beginContent();
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.resize(0);
    // Notes that the kept field has shown result text.
    if (m_textState.field > 0)
        m_fields[size_t(m_textState.field - 1)].shown = true;
}

// Paragraph breaks wait until something follows them, so that the final
// \par of a file does not leave an empty paragraph behind.
void Parser::beginContent()
{
    // Text waiting to be inserted belongs to the paragraph it came in;
    // anything else to the paragraph being read.
    if (!m_finishing)
        enterTables(m_text.isEmpty() ? state().para.tableLevel : m_lastPara.tableLevel);
    if (!m_parPending)
        return;
    m_parPending = false;
    // The paragraph that just ended gets its own settings, then the new one opens with the current
    // settings.
    setParagraphFormat(blockFormat(m_pendingPara));
    m_cursor.insertBlock(blockFormat(state().para), charFormat(state().chr));
    // The paragraph this read opened is its own to reformat in finish.
    m_ownsLastBlock = true;
}

// A paragraph's format, set again when its paragraph ends, keeps the list
// the paragraph is an item of.
void Parser::setParagraphFormat(QTextBlockFormat format)
{
    // Without this, setting the format would take the block out of its list.
    if (const QTextList *list = m_cursor.block().textList())
        format.setObjectIndex(list->objectIndex());
    m_cursor.setBlockFormat(format);
}

void Parser::paragraphBreak()
{
    if (state().dest != Dest::Text)
        return;
    // Text so far goes into the paragraph being ended, after any break pending from before has
    // opened it; the label is settled before the new break waits.
    flushText();
    beginContent();
    labelParagraph(state().para);
    m_parPending = true;
    // The ended paragraph's settings are copied, since group state may change before the next
    // content arrives.
    m_pendingPara = state().para;
}

void Parser::softBreak()
{
    if (state().dest != Dest::Text)
        return;
    flushText();
    // Ends the paragraph only when no break is pending and the current one is not empty, so
    // repeated breaks leave no empty paragraphs.
    if (!m_parPending && !m_cursor.atBlockStart())
        paragraphBreak();
}

void Parser::setPage(int PageSetup::*field, Parameter parameter)
{
    // Only the first section's settings count, and only words that carry a number.
    if (!m_firstSection || !parameter.given)
        return;
    if (!m_page)
        m_page = PageSetup();
    // Paper of at most a few metres, margins inside it.
    const bool paper = field == &PageSetup::paperWidth || field == &PageSetup::paperHeight;
    (*m_page).*field = paper ? qBound(144, parameter.value, 31680 * 4) : qBound(0, parameter.value, 31680);
}

void Parser::setLandscape()
{
    if (!m_firstSection)
        return;
    if (!m_page)
        m_page = PageSetup();
    m_page->landscape = true;
}

void Parser::endSection()
{
    // Only a section break in body text ends the first section; one inside another destination
    // does not.
    if (state().dest == Dest::Text)
        m_firstSection = false;
}

void Parser::finish()
{
    // Any text still gathered is written before the pending paragraph and the tables are settled.
    flushText();
    if (m_wholeDocument)
        finishKept();
    // A last paragraph with text and no break after it gets its label here.
    if (!m_paragraphEnded && !m_cursor.block().text().isEmpty())
        labelParagraph(m_lastPara);
    // m_finishing keeps beginContent from entering tables while they are closed.
    m_finishing = true;
    while (!m_tables.empty())
        closeTable();
    // At the end of the document a final \par ends the last paragraph;
    // inside other text it is a break of its own.
    if (m_parPending && !m_atDocumentEnd)
        beginContent();
    // Either the pending break's paragraph or the last paragraph written gets its format, keeping
    // its list.
    if (m_parPending)
        setParagraphFormat(blockFormat(m_pendingPara));
    else if (m_ownsLastBlock)
        setParagraphFormat(blockFormat(m_lastPara));
}

// A change of table level ends the text run: the two parts go to
// different cells.
void Parser::takeParagraph(const ParaState &para)
{
    if (para.tableLevel != m_lastPara.tableLevel)
        flushText();
    // Clears the mark that the last paragraph ended, since text has now come after the break.
    m_lastPara = para;
    m_paragraphEnded = false;
}

void Parser::openFontTable()
{
    state().dest = Dest::FontTable;
    // No entry is open until \f names one, so text before it is not kept.
    m_fontNumber = -1;
}

void Parser::selectFont(int number)
{
    // In the font table, \f ends the previous entry and starts a new one; elsewhere it picks the
    // font for text.
    if (state().dest == Dest::FontTable) {
        commitFont();
        m_fontNumber = number;
    } else {
        chr().font = number;
    }
}

void Parser::setFontCharset(int charset)
{
    // A charset sets the page only when none is set yet, so a \fcpg given earlier is kept.
    if (state().dest == Dest::FontTable && m_fontNumber >= 0 && !m_fonts[m_fontNumber].codePage)
        m_fonts[m_fontNumber].codePage = RtfCodePage::fromCharset(charset);
}

void Parser::setFontCodePage(int page)
{
    if (state().dest == Dest::FontTable && m_fontNumber >= 0 && page > 0)
        m_fonts[m_fontNumber].codePage = page;
}

void Parser::openFontAlternate()
{
    // Outside an open font entry, \falt has nothing to belong to, so its group is skipped.
    if (state().dest == Dest::FontTable && m_fontNumber >= 0) {
        state().dest = Dest::FontAlternate;
        m_fontAlternate.clear();
    } else {
        skipGroup();
    }
}

void Parser::openColorTable()
{
    state().dest = Dest::ColorTable;
    m_colors.clear();
    // A component of -1 has not been given in the current entry.
    m_red = m_green = m_blue = -1;
}

void Parser::setFontHint(QFont::StyleHint hint)
{
    if (state().dest == Dest::FontTable && m_fontNumber >= 0)
        m_fonts[m_fontNumber].hint = hint;
}

int Parser::fontCodePage()
{
    // operator[] adds an empty entry for a font number not yet seen.
    const int page = m_fontNumber >= 0 ? m_fonts[m_fontNumber].codePage : 0;
    // A symbol font's own name is spelt in ANSI letters.
    if (page == RtfCodePage::Symbol || page == RtfCodePage::Pictographs)
        return RtfCodePage::Ansi;
    return page > 0 ? page : m_ansiCodePage;
}

char16_t Parser::unicodeChar(int param) const
{
    const auto c = char16_t(param < 0 ? param + 65536 : param);
    return codePage() == RtfCodePage::Symbol ? RtfCodePage::fromSymbolPrivateUse(c) : c;
}

void Parser::commitFont()
{
    // Nothing is committed without an open entry and some name.
    if (m_fontNumber < 0 || (m_fontName.isEmpty() && m_fontNameText.isEmpty()))
        return;
    const QString name = m_fontNameText + m_decoder.decode(m_fontName, fontCodePage());
    Font &font = m_fonts[m_fontNumber];
    font.family = name.trimmed();
    settleCodePage(font);
    // An empty family, such as a Symbol font's, gets no families, so the surrounding font draws
    // its text.
    font.families =
        font.family.isEmpty() ? QStringList() : FontSubstitute::families(font.family, font.hint, font.alternate);
    // Cached formats hold the old families, so the cache is cleared.
    m_formatCache.clear();
    m_fontName.clear();
    m_fontNameText.clear();
}

void Parser::commitColor()
{
    // Past 4096 entries, colours are dropped, though their components still reset.
    if (m_colors.size() < 4096) {
        // An entry with no components is the automatic colour, kept as an invalid QColor so that
        // color() falls back.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back();
        else
            m_colors.emplace_back(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0));
    }
    m_red = m_green = m_blue = -1;
    m_formatCache.clear();
}

QColor Parser::color(int index, const QColor &fallback) const
{
    // Index 0 and any index out of range or naming the automatic colour give the fallback.
    if (index > 0 && index < int(m_colors.size()) && m_colors[size_t(index)].isValid())
        return m_colors[size_t(index)];
    return fallback;
}

QTextCharFormat Parser::charFormat(const CharState &chr) const
{
    // A linear search is enough for at most FormatCacheSize entries.
    for (const auto &[state, format] : m_formatCache) {
        if (state == chr)
            return format;
    }
    QTextCharFormat format;
    const auto font = m_fonts.find(chr.font >= 0 ? chr.font : m_defaultFont);
    if (font != m_fonts.end() && !font->second.families.isEmpty()) {
        format.setFontFamilies(font->second.families);
        format.setFontStyleHint(font->second.hint);
    }
    // The size counts half points, so the default of 24 gives 12 pt.
    format.setFontPointSize(chr.halfPoints / 2.0);
    if (chr.bold)
        format.setFontWeight(QFont::Bold);
    if (chr.italic)
        format.setFontItalic(true);
    if (chr.underline)
        format.setFontUnderline(true);
    if (chr.strike)
        format.setFontStrikeOut(true);
    if (chr.capitals)
        format.setFontCapitalization(chr.capitals == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    // A link index outside the list of addresses makes no anchor.
    if (chr.link > 0 && chr.link <= m_links.size()) {
        format.setAnchor(true);
        format.setAnchorHref(m_links.at(chr.link - 1));
    }
    if (chr.field > 0) {
        const KeptField &field = m_fields[size_t(chr.field - 1)];
        format.setProperty(RtfKeptParts::FieldId, field.id);
        format.setProperty(RtfKeptParts::FieldInstruction, field.instruction);
        addSourceTables(format);
    }
    if (chr.vertical)
        format.setVerticalAlignment(chr.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                     : QTextCharFormat::AlignSubScript);
    if (chr.foreground > 0 && chr.foreground < int(m_colors.size()) && m_colors[chr.foreground].isValid())
        format.setForeground(m_colors[chr.foreground]);
    if (chr.background > 0 && chr.background < int(m_colors.size()) && m_colors[chr.background].isValid())
        format.setBackground(m_colors[chr.background]);
    // A full cache is emptied whole rather than losing one entry.
    if (m_formatCache.size() >= FormatCacheSize)
        m_formatCache.clear();
    m_formatCache.emplace_back(chr, format);
    return format;
}

QTextBlockFormat Parser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat format;
    switch (para.alignment) {
    case 1:
        // AlignAbsolute keeps left and right from swapping in right-to-left text.
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 2:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        format.setAlignment(Qt::AlignJustify);
        break;
    default:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
    // 15 twips make a pixel, so 1440 twips give 96 pixels.
    const auto pixels = [](int length) { return length / TwipsPerPixel; };
    if (para.leftIndent)
        format.setLeftMargin(pixels(para.leftIndent));
    if (para.rightIndent)
        format.setRightMargin(pixels(para.rightIndent));
    if (para.firstIndent)
        format.setTextIndent(pixels(para.firstIndent));
    if (para.spaceBefore)
        format.setTopMargin(pixels(para.spaceBefore));
    if (para.spaceAfter)
        format.setBottomMargin(pixels(para.spaceAfter));
    // For a multiple, \sl counts 240ths of a line: 360 gives 150 percent.
    if (para.lineSpacing > 0 && para.lineMultiple)
        format.setLineHeight(para.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (para.lineSpacing > 0)
        format.setLineHeight(pixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (para.lineSpacing < 0)
        format.setLineHeight(pixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);

    // Qt measures tab stops from where the first line starts; a hanging
    // indent has an implicit stop where the other lines start.
    const int lineStart = para.leftIndent + para.firstIndent;
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < para.tabCount; ++i) {
        // Stops at or before the first line's start are dropped. With \li720 \fi-360, a stop at
        // 1440 lies 1080 twips, or 72 pixels, past that start.
        if (para.tabs[i] > lineStart)
            tabs.append(QTextOption::Tab(pixels(para.tabs[i] - lineStart), QTextOption::TabType(para.tabKinds[i])));
    }
    // The implicit stop falls at the left indent, -firstIndent past the first line's start, unless
    // a set stop already lies between. With \li720 \fi-360, it is added at 360 twips, or 24
    // pixels.
    if (para.firstIndent < 0 && para.leftIndent > 0 && lineStart >= 0
        && std::none_of(para.tabs.begin(), para.tabs.begin() + para.tabCount,
                        [&](int tab) { return tab > lineStart && tab <= para.leftIndent; }))
        tabs.append(QTextOption::Tab(pixels(-para.firstIndent), QTextOption::LeftTab));
    if (!tabs.isEmpty()) {
        // The added implicit stop may lie before stops already listed, so the list is sorted.
        std::sort(tabs.begin(), tabs.end(),
                  [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        format.setTabPositions(tabs);
    }
    return format;
}

} // namespace RtfParsing

bool RtfReader::isRtf(const QByteArray &data)
{
    // A UTF-8 byte order mark and leading whitespace may come before {\rtf.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool RtfReader::insert(const QByteArray &rtf, QTextCursor &cursor)
{
    return insert(rtf, cursor, Progress());
}

bool RtfReader::insert(const QByteArray &rtf, QTextCursor &cursor, const Progress &progress)
{
    // Nothing is read unless the data starts like RTF and the cursor has a document.
    if (!isRtf(rtf) || cursor.isNull())
        return false;
    // One edit block makes the whole read a single undo step.
    cursor.beginEditBlock();
    RtfParsing::Parser parser(rtf, cursor);
    // A Progress that tests false is never called.
    parser.reportProgressTo(progress ? &progress : nullptr);
    const bool whole = parser.run();
    cursor.endEditBlock();
    // False when the report asked to stop; what was inserted until then stays in the document.
    return whole;
}
