#include "metafile/EmfRecordCheck.h"
#include "metafile/MetafileRenderer.h"
#include "support/MetafileLogo.h"

#include <QtTest>
#include <QtEndian>

// EMF files whose records reach past themselves or past the file, made by
// tests/data/metafile/make-emf-faults.py from the logo: the check leaves the
// bad record out (or cuts a broken chain there) and the logo still draws.
namespace {

using namespace MetafileLogo;

// A byte at a time, as the sanitizer build's array-bounds check wants it.
quint32 readU32(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The record types in order, walking the sizes.
QList<quint32> recordTypes(const QByteArray &emf)
{
    QList<quint32> types;
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const quint32 size = readU32(emf, at + 4);
        types.append(readU32(emf, at));
        if (size < 8)
            break;
        at += size;
    }
    return types;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
}

QByteArray withHeaderSize(QByteArray emf, quint32 size)
{
    qToLittleEndian(size, emf.data() + 4);
    return emf;
}

} // namespace

class tst_EmfRecordCheck : public QObject
{
    Q_OBJECT

private slots:
    void soundFileUnchanged();
    void badRecordLeftOut_data();
    void badRecordLeftOut();
    void brokenChainCut();
    void nameClosed();
    void unusableHeader_data();
    void unusableHeader();
};

void tst_EmfRecordCheck::soundFileUnchanged()
{
    const QByteArray logo = fixture(QStringLiteral("logo.emf"));
    QVERIFY(!logo.isEmpty());
    const QByteArray checked = EmfRecordCheck::checked(logo);
    QCOMPARE(checked.size(), logo.size());
    QCOMPARE(recordTypes(checked), recordTypes(logo));
    // Only the description, which drawing does not use, is taken out.
    QCOMPARE(checked.mid(88), logo.mid(88));
    QCOMPARE(readU32(checked, 60), 0u);
}

void tst_EmfRecordCheck::badRecordLeftOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("pixels shorter than the bitmap") << QStringLiteral("stretchdibits-short-pixels.emf");
    QTest::newRow("alpha blend with short pixels") << QStringLiteral("alphablend-short-pixels.emf");
    QTest::newRow("text longer than its record") << QStringLiteral("text-longer-than-record.emf");
    // The library read these records' own words as a bitmap header, as
    // fuzzing found.
    QTest::newRow("stretch blit without its bitmap") << QStringLiteral("stretchblt-without-bitmap.emf");
    QTest::newRow("alpha blend without its bitmap") << QStringLiteral("alphablend-without-bitmap.emf");
    QTest::newRow("pattern brush without its bitmap") << QStringLiteral("pattern-brush-without-bitmap.emf");
    QTest::newRow("StretchDIBits without its bitmap") << QStringLiteral("stretchdibits-without-bitmap.emf");
    // Its width overflowed a 32-bit number in the library, as fuzzing found.
    QTest::newRow("arc out of reach") << QStringLiteral("arc-beyond-reach.emf");
    // Its NaN sweep became a whole number in the library, as fuzzing found.
    QTest::newRow("angle that is no number") << QStringLiteral("angle-arc-without-number.emf");
}

void tst_EmfRecordCheck::badRecordLeftOut()
{
    QFETCH(QString, name);
    const QByteArray fault = fixture(QStringLiteral("emf-faults/") + name);
    QVERIFY(!fault.isEmpty());
    const QByteArray logo = EmfRecordCheck::checked(fixture(QStringLiteral("logo.emf")));
    QCOMPARE(recordTypes(fault).size(), recordTypes(logo).size() + 1);
    QCOMPARE(EmfRecordCheck::checked(fault), logo);

    const MetafileRenderer renderer(fault);
    QVERIFY(renderer.isValid());
    const QImage image = renderer.render(QSize(120, 60));
    QVERIFY2(near(image.pixelColor(30, 30), Yellow), qPrintable(image.pixelColor(30, 30).name()));
    QVERIFY2(near(image.pixelColor(75, 30), Red), qPrintable(image.pixelColor(75, 30).name()));
}

// A chain without its end-of-file record, or with a record that runs past
// the file, ends with one: at the file's end, or where the chain breaks.
void tst_EmfRecordCheck::brokenChainCut()
{
    const QList<quint32> logo = recordTypes(fixture(QStringLiteral("logo.emf")));
    const QByteArray withoutEnd = EmfRecordCheck::checked(fixture(QStringLiteral("emf-faults/chain-without-end.emf")));
    QCOMPARE(recordTypes(withoutEnd), logo);
    QCOMPARE(readU32(withoutEnd, 48), quint32(withoutEnd.size()));
    QCOMPARE(readU32(withoutEnd, 52), quint32(logo.size()));

    const QByteArray pastEnd = EmfRecordCheck::checked(fixture(QStringLiteral("emf-faults/record-past-end.emf")));
    QList<quint32> expected = logo;
    expected.remove(expected.size() - 2);
    QCOMPARE(recordTypes(pastEnd), expected);
    QCOMPARE(readU32(pastEnd, 48), quint32(pastEnd.size()));
}

// A font whose name fills its field without a closing zero gets one.
void tst_EmfRecordCheck::nameClosed()
{
    const QByteArray fault = fixture(QStringLiteral("emf-faults/font-name-unterminated.emf"));
    QVERIFY(!fault.isEmpty());
    const QByteArray checked = EmfRecordCheck::checked(fault);
    const QList<quint32> types = recordTypes(checked);
    QCOMPARE(types.at(types.size() - 2), 82u);
    const qsizetype font = checked.size() - 20 - 104;
    QCOMPARE(readU32(checked, font), 82u);
    QCOMPARE(checked.mid(font + 40, 62), fault.mid(font + 40, 62));
    QCOMPARE(checked.mid(font + 102, 2), QByteArray(2, '\0'));
    QVERIFY(MetafileRenderer(fault).isValid());
}

void tst_EmfRecordCheck::unusableHeader_data()
{
    QTest::addColumn<QByteArray>("emf");
    const QByteArray logo = fixture(QStringLiteral("logo.emf"));
    QTest::newRow("header cut short") << logo.left(80);
    QTest::newRow("header larger than the file") << withHeaderSize(logo.left(200), 400);
    QTest::newRow("header size not in words") << withHeaderSize(logo, readU32(logo, 4) + 2);
    QTest::newRow("header smaller than a header") << withHeaderSize(logo, 40);
    QTest::newRow("not an emf") << fixture(QStringLiteral("logo.wmf"));
    // Found by fuzzing: bounds whose width overflows a 32-bit number.
    QTest::newRow("bounds too wide") << fixture(QStringLiteral("emf-faults/fuzzed-header-bounds-overflow.emf"));
    QTest::newRow("bounds too wide, again")
        << fixture(QStringLiteral("emf-faults/fuzzed-header-bounds-overflow-2.emf"));
}

void tst_EmfRecordCheck::unusableHeader()
{
    QFETCH(QByteArray, emf);
    QVERIFY(!emf.isEmpty());
    QVERIFY(EmfRecordCheck::checked(emf).isEmpty());
}

QTEST_MAIN(tst_EmfRecordCheck)
#include "tst_emfrecordcheck.moc"
