// Pastes and drops into every kind of text box, from every kind of source a
// desktop hands over: each ends with the program alive and the text as the
// table says. An empty clipboard is the usual state right after login.
#include "editor/frmDocument.h"
#include "htmledit/frmEditor.h"
#include "platform/RichTextBox.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Lists formats it can no longer deliver, as a clipboard does whose owner
// quit after copying.
class VanishedOwner : public QMimeData
{
public:
    // Lists three text formats, so a paste or drop that checks formats before reading finds them;
    // hasFormat answers from this same list, so the two never disagree.
    QStringList formats() const override
    {
        return {QStringLiteral("text/rtf"), QStringLiteral("text/html"), QStringLiteral("text/plain")};
    }
    bool hasFormat(const QString &type) const override { return formats().contains(type); }

protected:
    // Every read returns an empty QVariant, whatever the format is, so the table expects nothing
    // inserted for "vanished owner" in either window.
    QVariant retrieveData(const QString &, QMetaType) const override { return {}; }
};

// A real 8 by 8 PNG, so there is actual image data to decode. The document is expected to gain one
// object replacement character, and the HTML editor nothing.
QByteArray pngBytes()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Builds the mime data for a kind named in the table. A kind not listed, such as "nothing", gets
// an empty QMimeData. The caller owns the result: on paste the clipboard takes it, and on drop a
// unique_ptr holds it.
QMimeData *source(const QString &kind)
{
    if (kind == QLatin1String("vanished owner"))
        return new VanishedOwner;
    auto *data = new QMimeData;
    if (kind == QLatin1String("empty text"))
        data->setText(QString());
    else if (kind == QLatin1String("text"))
        data->setText(QStringLiteral("pegado"));
    else if (kind == QLatin1String("rtf"))
        data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi {\\b pegado}}");
    else if (kind == QLatin1String("html"))
        data->setHtml(QStringLiteral("<b>pegado</b>"));
    else if (kind == QLatin1String("image"))
        data->setData(QStringLiteral("image/png"), pngBytes());
    else if (kind == QLatin1String("file list"))
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    return data;
}

// An embedded image appears in the plain text as this one character, which is how the "image" row
// checks that a picture went in.
QString objectReplacement()
{
    return QString(QChar::ObjectReplacementCharacter);
}

} // namespace

class tst_PasteAndDrop : public QObject
{
    Q_OBJECT

private slots:
    void pasteAndDrop_data();
    void pasteAndDrop();

private:
    // The window under test and its text box.
    std::unique_ptr<QWidget> makeWindow(const QString &window, RichTextBox *&text);
};

// Returns the window as its owner and sets text to its text box through the reference. Any name
// other than "document" gives the HTML editor.
std::unique_ptr<QWidget> tst_PasteAndDrop::makeWindow(const QString &window, RichTextBox *&text)
{
    if (window == QLatin1String("document")) {
        auto document = std::make_unique<frmDocument>();
        text = document->rtfText();
        return document;
    }
    auto editor = std::make_unique<frmEditor>();
    // The editor must not delete itself on close, so that only the unique_ptr deletes it.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    text = editor->richTextBox();
    return editor;
}

void tst_PasteAndDrop::pasteAndDrop_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("bold");

    // What goes in: into a document, and into the HTML editor's source,
    // which takes plain text only.
    struct Row
    {
        const char *kind;
        // What the document's text box should gain in place of the selection or after the last
        // word; empty means nothing goes in.
        QString document;
        bool documentBold;
        // The same for the HTML editor, which is never expected to show bold.
        QString editor;
    };
    const QString word = QStringLiteral("pegado");
    const Row rows[] = {
        {"nothing", {}, false, {}},
        {"empty text", {}, false, {}},
        {"vanished owner", {}, false, {}},
        {"text", word, false, word},
        {"rtf", word, true, {}},
        {"html", word, true, {}},
        {"image", objectReplacement(), false, {}},
        {"file list", {}, false, {}},
    };
    // Each of the eight kinds is tried both ways in both windows, which makes 32 rows.
    for (const char *way : {"Ctrl+V", "drop"}) {
        for (const Row &row : rows) {
            QTest::addRow("document, %s, %s", way, row.kind)
                << "document" << way << row.kind << row.document << row.documentBold;
            QTest::addRow("HTML editor, %s, %s", way, row.kind) << "editor" << way << row.kind << row.editor << false;
        }
    }
}

void tst_PasteAndDrop::pasteAndDrop()
{
    QFETCH(QString, window);
    QFETCH(QString, way);
    QFETCH(QString, kind);
    QFETCH(QString, inserted);
    QFETCH(bool, bold);

    RichTextBox *text = nullptr;
    const std::unique_ptr<QWidget> form = makeWindow(window, text);
    form->resize(400, 300);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // A known starting text, with "dos" at positions 4 to 7, which both ways below measure from.
    text->setText(QStringLiteral("uno dos tres"));

    QString expected = QStringLiteral("uno dos tres");
    if (way == QLatin1String("Ctrl+V")) {
        // The pasted text takes the selected word's place.
        text->setSelStart(4);
        text->setSelLength(3);
        if (!inserted.isEmpty())
            expected = QStringLiteral("uno ") + inserted + QStringLiteral(" tres");
        QApplication::clipboard()->setMimeData(source(kind));
        QWidget *typing = TestSupport::focusForTyping(text);
        QVERIFY(typing);
        QTest::keyClick(typing, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Dropped right of the last word, where the pointer lands.
        expected += inserted;
        const std::unique_ptr<QMimeData> data(source(kind));
        QWidget *area = text->viewport();
        // Start 12 is the end of the text, so cursorRect gives the spot the pointer is then moved
        // 40 pixels right of.
        text->setSelStart(12);
        const QPoint at = text->cursorRect().center() + QPoint(40, 0);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        // A drop that puts nothing in must also be refused, so the source learns that no copy took
        // place.
        QCOMPARE(drop.isAccepted(), !inserted.isEmpty());
    }

    QCOMPARE(text->text(), expected);
    // Selects the inserted text where it landed and requires the whole selection to be bold.
    if (bold) {
        text->setSelStart(int(expected.indexOf(inserted)));
        text->setSelLength(int(inserted.size()));
        QCOMPARE(text->selBold(), RichTextBox::TriState::True);
    }
}

QTEST_MAIN(tst_PasteAndDrop)
#include "tst_pasteanddrop.moc"
