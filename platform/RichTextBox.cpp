#include "platform/RichTextBox.h"

#include "platform/DurableSave.h"
#include "platform/PrintModule.h"
#include "platform/RichMimeData.h"
#include "platform/Units.h"
#include "rtf/MetafilePictures.h"
#include "rtf/RtfKeptParts.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "rtf/TextEncoding.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {

// A part of the document kept without being shown reads as what it shows
// (a footnote's number, or nothing); a picture stays as it is.
QString keeperLabel(const QTextDocument *document, int position, QChar character)
{
    QTextCursor after(const_cast<QTextDocument *>(document));
    after.setPosition(position + 1);
    const QTextCharFormat format = after.charFormat();
    if (!RtfKeptParts::isKeeper(format))
        return QString(character);
    return format.stringProperty(RtfKeptParts::KeeperLabel);
}

int alignmentValue(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return RichTextBox::AlignCenter;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return RichTextBox::AlignRight;
    return RichTextBox::AlignLeft;
}

// Reading the file is this much of a load; laying out the text the rest.
constexpr int ReadingPercent = 60;
// A loaded document is laid out in slices of about this long...
constexpr int LayoutSliceMs = 15;
// ...each a few requests for the place of a block this far ahead.
constexpr int LayoutReachCharacters = 2000;
// How often a load looks at how far Qt's own layout steps have come.
constexpr int LayoutWatchIntervalMs = 50;

// Blocks never shown are never laid out; they count as done.
bool isLaidOut(const QTextBlock &block)
{
    return !block.isVisible() || (block.layout() && block.layout()->lineCount() > 0);
}

Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case RichTextBox::AlignRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case RichTextBox::AlignCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// Text from files and other programs ends its lines in CR LF, LF or CR.
QString withLineFeeds(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    return plain;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
    , m_loader(new DocumentLoader(this))
    , m_metafilePictures(new MetafilePictures(this))
{
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selChange);
    connect(m_loader, &DocumentLoader::progressChanged, this,
            [this](int permille) { setLoadPercent(permille * ReadingPercent / 1000); });
    connect(m_loader, &DocumentLoader::loaded, this, &RichTextBox::showLoadedDocument);
    connect(m_loader, &DocumentLoader::failed, this, [this](const QString &reason) {
        m_fileError = reason;
        endLoading(LoadOutcome::Failed);
    });
    connect(&m_layoutWatch, &QTimer::timeout, this, &RichTextBox::followLayout);
}

RichTextBox::~RichTextBox()
{
    if (m_save)
        m_save->finishNow();
}

QString RichTextBox::text() const
{
    return textOf(document());
}

QString RichTextBox::textOf(const QTextDocument *document)
{
    // The raw text keeps no-break spaces and line separators that
    // toPlainText() would turn into ordinary spaces and line breaks; only
    // paragraph and frame boundaries become line breaks.
    const QString raw = document->toRawText();
    QString plain;
    plain.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            plain += QStringLiteral("\r\n");
        else if (c == QChar::ObjectReplacementCharacter)
            plain += keeperLabel(document, int(i), c);
        else
            plain += c;
    }
    return plain;
}

void RichTextBox::setText(const QString &text)
{
    cancelLoading();
    setPlainText(withLineFeeds(text));
    attachDefaultPage();
}

void RichTextBox::setDefaultPageSetup(const std::function<PageSetup()> &source)
{
    auto page = std::make_shared<std::optional<PageSetup>>();
    m_defaultPage = [source, page] {
        if (!*page)
            *page = source();
        return **page;
    };
    attachDefaultPage();
}

PageSetup RichTextBox::pageSetup() const
{
    if (const std::optional<PageSetup> page = PageSetup::of(document()))
        return *page;
    return m_defaultPage ? m_defaultPage() : PageSetup();
}

void RichTextBox::attachDefaultPage()
{
    if (m_defaultPage)
        PageSetup::setFallback(document(), m_defaultPage);
}

QString RichTextBox::selText() const
{
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    selected.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return selected;
}

void RichTextBox::setSelText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textCursor().insertText(plain);
}

int RichTextBox::selStart() const
{
    return textCursor().selectionStart();
}

void RichTextBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(qBound(0, position, end));
    setTextCursor(cursor);
}

int RichTextBox::selLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + length, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QList<QTextCharFormat> RichTextBox::selectedFormats() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {currentCharFormat()};

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() > start && fragment.position() < end)
                formats.append(fragment.charFormat());
        }
    }
    // A selection of empty paragraphs holds no fragment; it takes what typing there would.
    if (formats.isEmpty())
        formats.append(currentCharFormat());
    return formats;
}

RichTextBox::TriState RichTextBox::selectionState(const std::function<bool(const QTextCharFormat &)> &test) const
{
    bool seenOn = false;
    bool seenOff = false;
    for (const QTextCharFormat &format : selectedFormats())
        (test(format) ? seenOn : seenOff) = true;
    if (seenOn && seenOff)
        return TriState::Mixed;
    return seenOn ? TriState::True : TriState::False;
}

QString RichTextBox::familyOf(const QTextCharFormat &format) const
{
    const QString family = format.fontFamilies().toStringList().value(0);
    return family.isEmpty() ? document()->defaultFont().family() : family;
}

double RichTextBox::pointSizeOf(const QTextCharFormat &format) const
{
    const double size = format.fontPointSize();
    return size > 0 ? size : document()->defaultFont().pointSizeF();
}

RichTextBox::TriState RichTextBox::selBold() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(format);
}

RichTextBox::TriState RichTextBox::selItalic() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeCurrentCharFormat(format);
}

RichTextBox::TriState RichTextBox::selUnderline() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeCurrentCharFormat(format);
}

int RichTextBox::selAlignment() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const int first = alignmentValue(block.blockFormat().alignment());
    for (; block.isValid() && block != last.next(); block = block.next()) {
        if (alignmentValue(block.blockFormat().alignment()) != first)
            return AlignMixed;
    }
    return first;
}

void RichTextBox::setSelAlignment(int alignment)
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(alignment));
    textCursor().mergeBlockFormat(format);
}

QString RichTextBox::selFontName() const
{
    const QList<QTextCharFormat> formats = selectedFormats();
    const QString family = familyOf(formats.constFirst());
    const bool same = std::all_of(formats.begin(), formats.end(),
                                  [&](const QTextCharFormat &format) { return familyOf(format) == family; });
    return same ? family : QString();
}

void RichTextBox::setSelFontName(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    mergeCurrentCharFormat(format);
}

double RichTextBox::selFontSize() const
{
    const QList<QTextCharFormat> formats = selectedFormats();
    const double size = pointSizeOf(formats.constFirst());
    const bool same = std::all_of(formats.begin(), formats.end(),
                                  [&](const QTextCharFormat &format) { return pointSizeOf(format) == size; });
    return same ? size : 0.0;
}

void RichTextBox::setSelFontSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCurrentCharFormat(format);
}

QColor RichTextBox::selColor() const
{
    const QColor color = currentCharFormat().foreground().color();
    const TriState same = selectionState([&](const QTextCharFormat &f) { return f.foreground().color() == color; });
    return same == TriState::True ? color : QColor();
}

void RichTextBox::setSelColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeCurrentCharFormat(format);
}

QColor RichTextBox::backColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

void RichTextBox::setBackColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

int RichTextBox::rightMargin() const
{
    return m_rightMarginTwips;
}

void RichTextBox::setRightMargin(int twips)
{
    m_rightMarginTwips = twips;
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(qMax(1, Units::toPixels(twips)));
}

void RichTextBox::moveTwips(int left, int top, int width, int height)
{
    setGeometry(Units::rectToPixels(left, top, width, height));
}

int RichTextBox::find(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const QTextCursor current = textCursor();
    const bool inSelection = current.hasSelection();
    const int end = inSelection ? current.selectionEnd() : document()->characterCount() - 1;
    QTextCursor from(document());
    from.setPosition(inSelection ? current.selectionStart() : 0);
    const QTextCursor match = document()->find(text, from, QTextDocument::FindWholeWords);
    if (match.isNull() || match.selectionEnd() > end)
        return -1;
    setTextCursor(match);
    return match.selectionStart();
}

int RichTextBox::getLineFromChar(int position) const
{
    QTextDocument *doc = document();
    const QTextBlock target = doc->findBlock(qBound(0, position, doc->characterCount() - 1));
    // Asking for the block's place lays out the text up to it.
    doc->documentLayout()->blockBoundingRect(target);
    int line = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && block != target; block = block.next()) {
        if (block.isVisible() && block.layout())
            line += qMax(1, block.layout()->lineCount());
    }
    if (const QTextLayout *layout = target.layout()) {
        const QTextLine within = layout->lineForTextPosition(qMax(0, position - target.position()));
        if (within.isValid())
            line += within.lineNumber();
    }
    return line;
}

bool RichTextBox::selPrint(QPagedPaintDevice *printer) const
{
    if (!PrintModule::isReady(printer))
        return false;
    // A copy keeps the pictures and formatting; cutting it down to the
    // selection leaves the document on screen alone.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    // Laid out in pages of the printer's printable area, so that the
    // printer's margins are the page's and nothing adds its own.
    const QSizeF area = printer->pageLayout().paintRect(QPageLayout::Inch).size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    copy->setDocumentMargin(0);
    // Pictures still being drawn for the screen are drawn for the paper now.
    MetafilePictures::drawNow(copy.get());
    RtfKeptParts::showKeepers(copy.get());
    copy->setPageSize(QSizeF(area.width() * dpi, area.height() * dpi));
    const QTextCursor selection = textCursor();
    if (selection.hasSelection()) {
        QTextCursor cut(copy.get());
        cut.setPosition(selection.selectionEnd());
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.setPosition(0);
        cut.setPosition(selection.selectionStart(), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    copy->print(printer);
    return !PrintModule::hasFailed(printer);
}

bool RichTextBox::insertPicture(const QString &path)
{
    const QImage picture(path);
    if (picture.isNull())
        return false;
    insertImage(picture);
    return true;
}

void RichTextBox::insertImage(const QImage &picture)
{
    // A name of its own, so that the document never looks for it on disk.
    const QUrl name(QStringLiteral("picture:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    document()->addResource(QTextDocument::ImageResource, name, picture);
    QTextImageFormat format;
    format.setName(name.toString());
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.insertImage(format);
    setTextCursor(cursor);
}

namespace {

// RTF handed over as a string: characters that do not fit in a byte
// become \u escapes, so nothing is lost on the way to the reader.
QByteArray rtfBytes(const QString &rtf)
{
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar c : rtf) {
        const char16_t u = c.unicode();
        if (u < 0x100)
            bytes.append(char(u));
        else
            bytes.append("\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + "\\'3f");
    }
    return bytes;
}

} // namespace

void RichTextBox::replaceContent(const QByteArray &data)
{
    cancelLoading();
    m_metafilePictures->cancel();
    // Undo history of a replaced document would only hold the old content.
    document()->setUndoRedoEnabled(false);
    if (RtfReader::isRtf(data)) {
        // Read from RTF, the document has the page the file gives, or none.
        PageSetup::clearFallback(document());
        clear();
        QTextCursor cursor(document());
        RtfReader::insert(data, cursor);
    } else {
        setPlainText(m_plainTextFile.decode(data));
        attachDefaultPage();
    }
    document()->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(document()));
    drawWaitingPictures();
}

void RichTextBox::drawWaitingPictures()
{
    m_metafilePictures->drawPending(document());
}

bool RichTextBox::loadFile(const QString &path)
{
    cancelLoading();
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_fileError = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    if (!m_fileError.isEmpty())
        return false;
    m_fileFormat = RtfReader::isRtf(data) ? RtfFormat : TextFormat;
    m_plainTextFile = m_fileFormat == TextFormat ? PlainTextFile::detect(data) : PlainTextFile();
    replaceContent(data);
    document()->setModified(false);
    return true;
}

void RichTextBox::restoreRtfPieces(const QList<QByteArray> &pieces)
{
    cancelLoading();
    m_metafilePictures->cancel();
    document()->setUndoRedoEnabled(false);
    PageSetup::clearFallback(document());
    clear();
    QTextCursor cursor(document());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        cursor.movePosition(QTextCursor::End);
        // A piece's final \par ends its last paragraph; the next starts anew.
        if (i > 0)
            cursor.insertBlock();
        RtfReader::insert(pieces.at(i), cursor);
    }
    document()->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(document()));
    m_fileFormat = RtfFormat;
    m_plainTextFile = PlainTextFile();
    drawWaitingPictures();
}

void RichTextBox::startLoadingFile(const QString &path)
{
    cancelLoading();
    m_loading = true;
    m_readOnlyBeforeLoading = m_save ? m_readOnlyBeforeSave : isReadOnly();
    setReadOnly(true);
    m_loadPercent = -1;
    setLoadPercent(0);
    const double width = lineWrapMode() == FixedPixelWidth ? lineWrapColumnOrWidth() : viewport()->width();
    m_loader->start(path, document(), width);
}

// The loaded document is shown at once; QTextDocumentLayout lays out a
// document it gets whole a step at a time between events, where text
// inserted into a shown document would be laid out in one go.
void RichTextBox::showLoadedDocument(QTextDocument *loaded, const DocumentLoader::Result &result)
{
    m_loadResult = result;
    m_replacedCursor = textCursor();
    m_replacedDocument = document();
    // Out of the control's hands, which would delete it with the switch.
    m_replacedDocument->setParent(this);
    loaded->setParent(this);
    loaded->setModified(false);
    setDocument(loaded);
    emit loadShown();
    // A slot may have ended the load already.
    if (!m_loading)
        return;
    // Qt's own lazy layout grows its steps to 200,000 characters, each a
    // long stall on a busy machine: its timer is held back, and the text is
    // laid out in timed slices instead.
    m_slicedLayout = document()->documentLayout();
    m_slicedLayout->installEventFilter(this);
    m_layoutWatch.start(0);
    followLayout();
}

bool RichTextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slicedLayout && event->type() == QEvent::Timer)
        return true;
    return QTextEdit::eventFilter(watched, event);
}

void RichTextBox::layOutSlice()
{
    QTextDocument *doc = document();
    const int total = doc->characterCount();
    int done = laidOutCharacters();
    QElapsedTimer slice;
    slice.start();
    while (done < total && slice.elapsed() < LayoutSliceMs) {
        // Asking where a block lies lays the text out up to it.
        m_slicedLayout->blockBoundingRect(doc->findBlock(qMin(total - 1, done + LayoutReachCharacters)));
        const int reached = laidOutCharacters();
        if (reached <= done) {
            // A block the layout does not place: Qt's own steps go on.
            stopSlicing();
            return;
        }
        done = reached;
    }
    // The scroll bars follow the text laid out so far, as with Qt's steps.
    const QRectF last = m_slicedLayout->blockBoundingRect(doc->findBlock(qMax(0, done - 1)));
    emit m_slicedLayout->documentSizeChanged(QSizeF(doc->textWidth(), last.bottom()));
}

void RichTextBox::stopSlicing()
{
    if (m_slicedLayout)
        m_slicedLayout->removeEventFilter(this);
    m_slicedLayout = nullptr;
    if (m_layoutWatch.isActive())
        m_layoutWatch.start(LayoutWatchIntervalMs);
}

int RichTextBox::laidOutCharacters() const
{
    const QTextDocument *doc = document();
    if (isLaidOut(doc->lastBlock()))
        return doc->characterCount();
    // The layout goes from the start on: find the last block it reached.
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (isLaidOut(doc->findBlockByNumber(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    return doc->findBlockByNumber(low).position();
}

void RichTextBox::followLayout()
{
    if (m_slicedLayout)
        layOutSlice();
    const int total = qMax(1, document()->characterCount());
    const int done = laidOutCharacters();
    setLoadPercent(ReadingPercent + int(qint64(100 - ReadingPercent) * done / total));
    if (done < total)
        return;
    // The document it replaces is being saved: it stays until the save ends.
    if (m_save) {
        stopSlicing();
        return;
    }
    m_layoutWatch.stop();
    stopSlicing();
    m_replacedCursor = QTextCursor();
    delete m_replacedDocument;
    m_fileFormat = m_loadResult.rtf ? RtfFormat : TextFormat;
    m_plainTextFile = m_loadResult.rtf ? PlainTextFile() : m_loadResult.textFile;
    // As with smaller files: RTF brings its own page or none, text gets the default.
    if (!m_loadResult.rtf)
        attachDefaultPage();
    m_fileError.clear();
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    emit documentReplaced();
    drawWaitingPictures();
    endLoading(LoadOutcome::Loaded);
}

void RichTextBox::cancelLoading()
{
    if (!m_loading)
        return;
    m_loader->cancel();
    m_layoutWatch.stop();
    stopSlicing();
    if (m_replacedDocument) {
        QTextDocument *loaded = document();
        setDocument(m_replacedDocument);
        setTextCursor(m_replacedCursor);
        m_replacedCursor = QTextCursor();
        delete loaded;
    }
    endLoading(LoadOutcome::Cancelled);
}

void RichTextBox::setLoadPercent(int percent)
{
    if (percent == m_loadPercent)
        return;
    m_loadPercent = percent;
    emit loadProgressChanged(percent);
}

void RichTextBox::endLoading(LoadOutcome outcome)
{
    m_loading = false;
    setReadOnly(m_save || m_readOnlyBeforeLoading);
    emit loadEnded(outcome);
}

void RichTextBox::restorePlainText(const QByteArray &bytes)
{
    m_plainTextFile = PlainTextFile::detect(bytes);
    m_fileFormat = TextFormat;
    replaceContent(bytes);
}

// While a file loads, the file name and the format still belong to the
// document it is to replace, and so does what a save writes.
bool RichTextBox::savePlainText(const QString &path)
{
    if (const std::optional<bool> joined = joinSave(path, TextFormat))
        return *joined;
    return saveEncoded(path, TextFormat,
                       [text = committedDocument()->toPlainText(), file = m_plainTextFile] { return file.encode(text); });
}

bool RichTextBox::saveFile(const QString &path, int format)
{
    const FileFormat written = format == TextFormat ? TextFormat : RtfFormat;
    if (const std::optional<bool> joined = joinSave(path, written))
        return *joined;
    QTextDocument *content = committedDocument();
    if (written == TextFormat)
        return saveEncoded(path, written,
                           [text = textOf(content)] { return TextEncoding::encodeWindows1252(text); });
    if (content->characterCount() < BackgroundSaveCharacters)
        return noteSaved(writeFile(path, RtfWriter::write(content)), written, content);
    return runSave(new DocumentSave(path, content, this), written);
}

std::optional<bool> RichTextBox::joinSave(const QString &path, FileFormat format)
{
    if (!m_save)
        return std::nullopt;
    const bool same = m_save->path() == path && m_saveFormat == format;
    const bool saved = waitForSave();
    return same ? std::optional<bool>(saved) : std::nullopt;
}

bool RichTextBox::saveEncoded(const QString &path, FileFormat format, const std::function<QByteArray()> &encode)
{
    QTextDocument *content = committedDocument();
    if (content->characterCount() < BackgroundSaveCharacters)
        return noteSaved(writeFile(path, encode()), format, content);
    return runSave(new DocumentSave(path, encode, this), format);
}

bool RichTextBox::noteSaved(bool saved, FileFormat format, QTextDocument *content)
{
    m_lastSaveOutcome = saved ? SaveOutcome::Saved : SaveOutcome::Failed;
    if (!saved)
        return false;
    m_fileFormat = format;
    content->setModified(false);
    return true;
}

bool RichTextBox::runSave(DocumentSave *save, FileFormat format)
{
    m_save = save;
    m_saveFormat = format;
    m_readOnlyBeforeSave = m_loading ? m_readOnlyBeforeLoading : isReadOnly();
    setReadOnly(true);
    connect(save, &DocumentSave::progressChanged, this, &RichTextBox::saveProgressChanged);
    // Ended here first, so that whoever waits for the save finds it done.
    connect(save, &DocumentSave::finished, this,
            [this, save, format, content = QPointer<QTextDocument>(committedDocument())] {
                endSave(save, format, content);
            });
    // The control may be gone when the loop returns: nothing of it is read then.
    bool saved = false;
    QEventLoop loop;
    connect(save, &DocumentSave::finished, &loop, [&saved, &loop, save] {
        saved = save->outcome() == DocumentSave::Outcome::Saved;
        loop.quit();
    });
    const QPointer<DocumentSave> running(save);
    save->start(m_lastWrite);
    if (!save->isFinished())
        loop.exec();
    // The program is ending: no loop runs to wait in.
    if (running && !running->isFinished())
        running->finishNow();
    return saved;
}

void RichTextBox::endSave(DocumentSave *save, FileFormat format, QTextDocument *content)
{
    m_save = nullptr;
    m_lastWrite = save->writing();
    setReadOnly(m_loading || m_readOnlyBeforeSave);
    m_fileError = save->reason();
    switch (save->outcome()) {
    case DocumentSave::Outcome::Saved:
        m_lastSaveOutcome = SaveOutcome::Saved;
        m_fileFormat = format;
        // Changed by code on the way: the file holds the document as it was.
        if (content && !save->documentChangedSince())
            content->setModified(false);
        break;
    case DocumentSave::Outcome::Failed:
        m_lastSaveOutcome = SaveOutcome::Failed;
        break;
    case DocumentSave::Outcome::Cancelled:
        m_lastSaveOutcome = SaveOutcome::Cancelled;
        break;
    }
    save->deleteLater();
    emit saveEnded(m_lastSaveOutcome);
}

bool RichTextBox::waitForSave()
{
    if (!m_save)
        return true;
    const QPointer<DocumentSave> save = m_save;
    bool saved = false;
    QEventLoop loop;
    connect(save, &DocumentSave::finished, &loop, [&saved, &loop, save] {
        saved = save->outcome() == DocumentSave::Outcome::Saved;
        loop.quit();
    });
    loop.exec();
    if (save && !save->isFinished())
        save->finishNow();
    return saved;
}

void RichTextBox::cancelSaving()
{
    if (m_save)
        m_save->cancel();
}

bool RichTextBox::writeFile(const QString &path, const QByteArray &data)
{
    const DurableSave::Outcome outcome = DurableSave::write(path, data);
    m_fileError = outcome.reason;
    return outcome.saved;
}

QString RichTextBox::textRtf() const
{
    return QString::fromLatin1(RtfWriter::write(document()));
}

void RichTextBox::setTextRtf(const QString &text)
{
    const QByteArray data = rtfBytes(text);
    if (RtfReader::isRtf(data))
        replaceContent(data);
    else
        setText(text);
}

QString RichTextBox::selRtf() const
{
    const QTextCursor cursor = textCursor();
    return QString::fromLatin1(RtfWriter::write(document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void RichTextBox::setSelRtf(const QString &rtf)
{
    QTextCursor cursor = textCursor();
    const QByteArray data = rtfBytes(rtf);
    if (!RtfReader::insert(data, cursor))
        setSelText(rtf);
    setTextCursor(cursor);
    drawWaitingPictures();
}

bool RichTextBox::event(QEvent *event)
{
    // The menus' Ctrl+letter shortcuts win over the control's own keys
    // (Ctrl+C is "save as" and Ctrl+I "copy" in the main window).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    if (m_save && event->key() == Qt::Key_Escape) {
        cancelSaving();
        event->accept();
        return;
    }
    if (m_loading && event->key() == Qt::Key_Escape) {
        cancelLoading();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

QMimeData *RichTextBox::selectionMimeData() const
{
    const QTextCursor cursor = textCursor();
    return RichMimeData::create(RtfWriter::write(document(), cursor.selectionStart(), cursor.selectionEnd()),
                                cursor.selection().toPlainText());
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    return selectionMimeData();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return RichMimeData::read(source, acceptRichText()).kind != RichMimeData::Content::Kind::Nothing;
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    const RichMimeData::Content content = RichMimeData::read(source, acceptRichText());
    QTextCursor cursor = textCursor();
    switch (content.kind) {
    case RichMimeData::Content::Kind::Nothing:
        return;
    case RichMimeData::Content::Kind::Rtf:
        if (!RtfReader::insert(content.rtf, cursor))
            return;
        drawWaitingPictures();
        break;
    case RichMimeData::Content::Kind::Html:
        cursor.insertFragment(QTextDocumentFragment::fromHtml(content.text, document()));
        break;
    case RichMimeData::Content::Kind::PlainText:
        // What older copies of this program put on the clipboard: RTF markup as text.
        if (acceptRichText() && RtfReader::insert(rtfBytes(content.text), cursor)) {
            drawWaitingPictures();
            break;
        }
        textCursor().insertText(withLineFeeds(content.text));
        ensureCursorVisible();
        return;
    case RichMimeData::Content::Kind::Image:
        cursor.removeSelectedText();
        setTextCursor(cursor);
        insertImage(content.image);
        return;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}
