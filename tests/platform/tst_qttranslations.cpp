/*
 * Checks that QtTranslations::install loads Qt's own translations for a locale, by reading a
 * standard OK button's text and one QFileDialog string before and after switching to Spanish.
 */
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

namespace {

QString okButtonText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    // The & mnemonic marker is removed so that only the words are compared.
    return box.button(QMessageBox::Ok)->text().remove(u'&');
}

} // namespace

class tst_QtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void standardTextsFollowTheUsersLanguage();
};

void tst_QtTranslations::standardTextsFollowTheUsersLanguage()
{
    // English needs no catalogue and keeps Qt's own texts.
    QtTranslations::install(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(okButtonText(), QStringLiteral("OK"));

    // Unlike the English call, the Spanish install must report success, because a catalogue is
    // needed for it.
    QVERIFY(QtTranslations::install(QLocale(QLocale::Spanish, QLocale::Spain)));
    QCOMPARE(okButtonText(), QStringLiteral("Aceptar"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Abrir"));
}

QTEST_MAIN(tst_QtTranslations)
#include "tst_qttranslations.moc"
