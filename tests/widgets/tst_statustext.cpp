// The status bar's text: a message goes away by itself, a lasting one stays until replaced.

#include <QtTest>

#include "widgets/statustext.h"

using namespace korvan;

class TstStatusText : public QObject
{
    Q_OBJECT

private slots:
    void messagesExpireLastingTextsStay()
    {
        TStatusText status;
        status.SetExpiry(50);
        status.Show(QStringLiteral("Программа №1"));
        QCOMPARE(status.text(), QStringLiteral("Программа №1"));
        QVERIFY(status.Expiring());
        QTRY_VERIFY(status.text().isEmpty());

        // A new message starts its own time; a lasting one is not cleared.
        status.Show(QStringLiteral("Закрытие соединения..."), true);
        QVERIFY(!status.Expiring());
        status.Show(QStringLiteral("Незаписанные изменения возвращены"));
        QVERIFY(status.Expiring());
        status.Show(QStringLiteral("Закрытие соединения..."), true);
        QVERIFY(!status.Expiring());
        QCOMPARE(status.text(), QStringLiteral("Закрытие соединения..."));
    }
};

QTEST_MAIN(TstStatusText)
#include "tst_statustext.moc"
