#include "webengine/PageStatus.h"

#include <QtTest>

class tst_PageStatus : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

void tst_PageStatus::text_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing going on") << QStringList{} << "";
    QTest::newRow("load started") << QStringList{"start"} << "Cargando página... 0%";
    QTest::newRow("load under way") << QStringList{"start", "40"} << "Cargando página... 40%";
    QTest::newRow("load finished") << QStringList{"start", "40", "finish"} << "";
    QTest::newRow("link under the pointer") << QStringList{"link http://127.0.0.1/a"} << "http://127.0.0.1/a";
    QTest::newRow("link before the progress")
        << QStringList{"start", "40", "link http://127.0.0.1/a"} << "http://127.0.0.1/a";
    QTest::newRow("pointer off the link while loading")
        << QStringList{"start", "40", "link http://127.0.0.1/a", "link ", "75"} << "Cargando página... 75%";
    QTest::newRow("new load after a finished one")
        << QStringList{"start", "100", "finish", "start"} << "Cargando página... 0%";
}

void tst_PageStatus::text()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);

    PageStatus status;
    for (const QString &step : steps) {
        if (step == u"start")
            status.startLoading();
        else if (step == u"finish")
            status.finishLoading();
        else if (step.startsWith(u"link "))
            status.hoverLink(step.mid(5));
        else
            status.showProgress(step.toInt());
    }
    QCOMPARE(status.text(), shown);
}

QTEST_MAIN(tst_PageStatus)
#include "tst_pagestatus.moc"
