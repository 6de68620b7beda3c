/*
 * Checks that formatLogTime writes a time of day as two-digit hours, minutes and seconds on the
 * 24-hour clock, joined by the separator it is given.
 */
#include "core/log/LogTime.h"

#include <QTest>

using core::formatLogTime;
using core::localeTimeSeparator;

class TestLogTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatted_data();
    void formatted();
};

void TestLogTime::formatted_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("midnight") << QTime(0, 0, 0) << QChar(u':') << QStringLiteral("00:00:00");
    QTest::newRow("two digits each") << QTime(9, 5, 7) << QChar(u':') << QStringLiteral("09:05:07");
    QTest::newRow("24-hour clock") << QTime(23, 59, 59) << QChar(u':') << QStringLiteral("23:59:59");
    // The separator is passed in, so the result does not hang on the locale of the test machine:
    // 13:04:00 with a point gives 13.04.00.
    QTest::newRow("locale separator") << QTime(13, 4, 0) << QChar(u'.') << QStringLiteral("13.04.00");
}

void TestLogTime::formatted()
{
    QFETCH(QTime, time);
    QFETCH(QChar, separator);
    QTEST(formatLogTime(time, separator), "expected");
}

QTEST_GUILESS_MAIN(TestLogTime)
#include "tst_logtime.moc"
