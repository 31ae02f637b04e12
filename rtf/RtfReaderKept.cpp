#include "rtf/RtfKeptParts.h"
#include "rtf/RtfParser.h"

#include <QTextDocument>
#include <QTextFrame>

namespace RtfParsing {

namespace {

// Kept parts beyond this size are dropped rather than held in memory.
constexpr qsizetype MaxKeptBytes = 64 * 1024 * 1024;
// An annotation comes in six groups; a footnote in two.
constexpr int MaxKeeperJoins = 8;

} // namespace

// Headers, footers, footnote separators and the document's information
// belong to the whole document: kept when the whole document is read,
// skipped when it is a piece pasted into another.
void Parser::keepForDocument(bool information)
{
    const char *start = state().start;
    const bool keep = m_wholeDocument && state().dest == Dest::Text;
    skipGroup();
    QByteArray &kept = information ? m_informationRtf : m_documentRtf;
    if (keep && start && kept.size() + (m_pos - start) <= MaxKeptBytes) {
        if (information)
            kept.clear();
        kept.append(start, m_pos - start);
    }
}

// How the first section's headers and footers are placed: written back
// before them.
void Parser::keepDocumentWord(const char *word, Parameter parameter)
{
    if (!m_wholeDocument || !m_firstSection || state().dest != Dest::Text || m_documentRtf.size() > MaxKeptBytes)
        return;
    m_documentRtf.append(word);
    if (parameter.given)
        m_documentRtf.append(QByteArray::number(parameter.value));
}

// Footnotes, annotations, bookmarks and index entries stay where they
// stood in the text.
void Parser::keepInline()
{
    const char *start = state().start;
    const bool keep = state().dest == Dest::Text && !chr().hidden && start;
    const CharState outside = m_groups.size() > 1 ? m_groups[m_groups.size() - 2].chr : chr();
    skipGroup();
    if (keep && m_pos - start <= MaxKeptBytes)
        addKeeper(QByteArray(start, m_pos - start), outside, {});
}

// Groups that follow a keeper with nothing between join it, so that a
// footnote stays with its mark and an annotation with its author.
void Parser::addKeeper(const QByteArray &rtf, const CharState &chr, const QString &label)
{
    flushText();
    takeParagraph(state().para);
    beginContent();
    // Each join leaves the keeper's former format behind in the document:
    // a few joins make the groups that belong together, more start anew.
    const QByteArray before = m_lastKeeperFormat.property(RtfKeptParts::KeeperRtf).toByteArray();
    if (m_lastKeeper >= 0 && m_lastKeeper + 1 == m_cursor.position() && m_keeperJoins < MaxKeeperJoins
        && before.size() + rtf.size() <= MaxKeptBytes) {
        ++m_keeperJoins;
        m_lastKeeperFormat.setProperty(RtfKeptParts::KeeperRtf, QByteArray(before + rtf));
        if (!label.isEmpty())
            m_lastKeeperFormat.setProperty(RtfKeptParts::KeeperLabel, label);
        QTextCursor keeper(m_cursor);
        keeper.setPosition(m_lastKeeper);
        keeper.setPosition(m_lastKeeper + 1, QTextCursor::KeepAnchor);
        keeper.setCharFormat(m_lastKeeperFormat);
        return;
    }
    RtfKeptParts::showKeepers(m_document);
    m_lastKeeperFormat = RtfKeptParts::keeperFormat(charFormat(chr), rtf, label);
    addSourceTables(m_lastKeeperFormat);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), m_lastKeeperFormat);
    m_lastKeeper = m_cursor.position() - 1;
    m_keeperJoins = 0;
}

void Parser::addSourceTables(QTextFormat &format) const
{
    if (!m_sourceTablesMade) {
        m_sourceTablesMade = true;
        for (const auto &[number, font] : m_fonts) {
            if (!font.family.isEmpty())
                m_sourceFonts.append(QString::number(number) + u'=' + font.family);
        }
        for (const QColor &color : m_colors)
            m_sourceColors.append(color.isValid() ? color.name() : QString());
    }
    format.setProperty(RtfKeptParts::SourceFonts, m_sourceFonts);
    format.setProperty(RtfKeptParts::SourceColors, m_sourceColors);
}

void Parser::finishKept()
{
    if (m_page)
        m_page->attachTo(m_document);
    if (m_documentRtf.isEmpty() && m_informationRtf.isEmpty())
        return;
    RtfKeptParts::setDocumentRtf(m_document, RtfKeptParts::DocumentRtf, m_documentRtf);
    RtfKeptParts::setDocumentRtf(m_document, RtfKeptParts::InformationRtf, m_informationRtf);
    QTextFrameFormat format = m_document->rootFrame()->frameFormat();
    addSourceTables(format);
    m_document->rootFrame()->setFrameFormat(format);
}

} // namespace RtfParsing
