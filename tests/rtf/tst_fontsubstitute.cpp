/*
 * Tests that fonts named in an RTF font table but missing on this machine are drawn with an
 * installed font of the same kind, taken from \froman, \fswiss or \fmodern. A known metric twin
 * comes before the kind, and a \falt alternate is used when the name itself has no match.
 * FontSubstitute::families is also called directly. A document written back by RtfWriter must keep
 * the original name and kind.
 */
#include "rtf/FontSubstitute.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The font text in the first paragraph of rtf is drawn with.
QFont firstFont(const QByteArray &rtf)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    // Takes the first block, then the first fragment in it, which for the documents built below is
    // the word Texto.
    return document.begin().begin().fragment().charFormat().font();
}

QByteArray document(const QByteArray &fontEntry)
{
    // For the entry \froman X, the table holds f0 as serif font X and the paragraph Texto is set
    // in f0.
    return "{\\rtf1{\\fonttbl{\\f0" + fontEntry + ";}}\\f0 Texto\\par}";
}

} // namespace

// Fonts a document names that this machine lacks are drawn with one of the
// same kind. Runs with fonts-liberation and fonts-dejavu-core installed.
class tst_FontSubstitute : public QObject
{
    Q_OBJECT

private slots:
    void kindOfFont_data();
    void kindOfFont();
    void installedFontIsKept();
    void alternateOnlyWhenNeeded();
    void savedDocumentKeepsNameAndKind();
};

void tst_FontSubstitute::kindOfFont_data()
{
    QTest::addColumn<QByteArray>("fontEntry");
    QTest::addColumn<QString>("family");

    QTest::newRow("missing serif") << QByteArray("\\froman Tarvelin Serif Inexistente") << "DejaVu Serif";
    QTest::newRow("missing sans") << QByteArray("\\fswiss Tarvelin Sans Inexistente") << "DejaVu Sans";
    QTest::newRow("missing monospace") << QByteArray("\\fmodern Tarvelin Mono Inexistente") << "DejaVu Sans Mono";
    // Arial is marked serif, yet its metric twin is chosen over a serif font.
    QTest::newRow("metric twin wins over the kind") << QByteArray("\\froman Arial") << "Liberation Sans";
    QTest::newRow("alternate font") << QByteArray("\\fnil Tarvelin Inexistente{\\*\\falt Courier New}")
                                    << "Liberation Mono";
    // When the alternate is missing as well, the kind decides.
    QTest::newRow("alternate that is missing too")
        << QByteArray("\\froman Tarvelin Inexistente{\\*\\falt Otra Inexistente}") << "DejaVu Serif";
}

void tst_FontSubstitute::kindOfFont()
{
    QFETCH(QByteArray, fontEntry);
    QFETCH(QString, family);
    const QFont font = firstFont(document(fontEntry));
    // QFontInfo reports the family actually matched, not the one asked for.
    QCOMPARE(QFontInfo(font).family(), family);
    QVERIFY(!font.families().isEmpty());
    // The document's own name stays first in the list; substitutes only follow it.
    QVERIFY(font.families().first().startsWith(QLatin1String("Tarvelin")) || font.families().first() == "Arial");
}

void tst_FontSubstitute::installedFontIsKept()
{
    QCOMPARE(FontSubstitute::families(QStringLiteral("DejaVu Serif"), QFont::SansSerif), QStringList{"DejaVu Serif"});
    // An installed name is returned as given, even in another case, and the kind is not used.
    QCOMPARE(FontSubstitute::families(QStringLiteral("liberation mono"), QFont::Serif), QStringList{"liberation mono"});
}

void tst_FontSubstitute::alternateOnlyWhenNeeded()
{
    // The name fontconfig knows (a metric twin) is closer than the alternate.
    QCOMPARE(FontSubstitute::families(QStringLiteral("Times New Roman"), QFont::Serif, QStringLiteral("Courier New")),
             (QStringList{"Times New Roman", "Liberation Serif"}));
    // The alternate's twin is added even though the kind asks for sans serif.
    QCOMPARE(FontSubstitute::families(QStringLiteral("Nada"), QFont::SansSerif, QStringLiteral("Times New Roman")),
             (QStringList{"Nada", "Liberation Serif"}));
}

void tst_FontSubstitute::savedDocumentKeepsNameAndKind()
{
    QTextDocument original;
    QTextCursor cursor(&original);
    RtfReader::insert(document("\\froman Tarvelin Serif Inexistente"), cursor);
    const QByteArray saved = RtfWriter::write(&original);
    QVERIFY2(saved.contains("\\froman\\fcharset0 Tarvelin Serif Inexistente;"), saved.constData());
    // Reading the saved bytes again picks the same serif substitute.
    QCOMPARE(QFontInfo(firstFont(saved)).family(), QStringLiteral("DejaVu Serif"));
}

QTEST_MAIN(tst_FontSubstitute)
#include "tst_fontsubstitute.moc"
