// The next bill number as the database gives it: the day's stored numbers are read as a range of the
// unique index, longest and highest first, so hand-made numbers, letter case, blanks and the
// neighbouring days must not lead it astray.
#include <QtTest>

#include "BillNumber.h"
#include "Database.h"
#include "WindowTest.h"

using namespace qv;

// Each row stores its numbers as bare T_sale rows and asks for the day's next number two ways. One
// way reads the database through nextFor, the other applies the rule to the plain list through
// next, and both must give the same answer.
class TestBillNumber : public test::WindowTest {
    Q_OBJECT

private slots:
    void nextForStoredNumbers_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        const QDate d(2024, 3, 15);
        QStringList manyHandMade;
        // Forty numbers of the day, each with an eight-digit zero-padded counter and a "-X" tail.
        // They are all longer than a plain number, so a longest-first read meets them before any
        // real sequence.
        for (int i = 0; i < 40; ++i)
            manyHandMade << QStringLiteral("FH20240315-%1-X").arg(i, 8, 10, QLatin1Char('0'));
        // The lettered tails are skipped, and of the numeric tails 0007 and 0003 the highest wins,
        // giving 0008.
        QTest::newRow("longer hand-made numbers come first")
            << d << QStringList{"FH20240315-ABCDEFG", "FH20240315X0099", "FH202403150007", "FH202403150003"}
            << "FH202403150008";
        QTest::newRow("more hand-made numbers than one read")
            << d << (manyHandMade + QStringList{"FH202403150005"}) << "FH202403150006";
        // With no numeric tail left, the day starts again at sequence 0001.
        QTest::newRow("only hand-made numbers") << d << manyHandMade << "FH202403150001";
        QTest::newRow("letter case of the prefix")
            << d << QStringList{"fh202403150012", "FH202403150004"} << "FH202403150013";
        QTest::newRow("trailing blanks")
            << d << QStringList{"FH202403150020 ", "FH202403150019"} << "FH202403150021";
        // Tails compare as numbers, not text: the five-digit 10000 beats 9999, so the next is
        // 10001.
        QTest::newRow("longer sequence beats higher text")
            << d << QStringList{"FH202403159999", "FH2024031510000"} << "FH2024031510001";
        // The five-digit tail 00005 is only sequence 5. The highest is 10, so the next is 0011,
        // still padded to four digits.
        QTest::newRow("longer tail with leading zeros is a lower sequence")
            << d << QStringList{"FH2024031500005", "FH202403150010", "FH202403150009"} << "FH202403150011";
        QTest::newRow("leading zeros on every longer length")
            << d << QStringList{"FH20240315000012", "FH2024031500007", "FH202403150003"} << "FH202403150013";
        // A two-digit tail 77 counts as sequence 77, and the answer comes back padded to four
        // digits as 0078.
        QTest::newRow("short tails are sequences too")
            << d << QStringList{"FH2024031577"} << "FH202403150078";
        // Numbers of the days just before and after, and a prefix cut short, must all be skipped
        // even where their tails are higher.
        QTest::newRow("neighbouring days, month end")
            << QDate(2024, 3, 31)
            << QStringList{"FH202403300050", "FH202404010060", "FH202403310002", "FH2024033"}
            << "FH202403310003";
        QTest::newRow("neighbouring days, year end")
            << QDate(2024, 12, 31) << QStringList{"FH202501010070", "FH202412310001", "FH20241231"}
            << "FH202412310002";
    }
    void nextForStoredNumbers() {
        QFETCH(QDate, day);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        for (const QString& code : stored)
            ws->db().execute(QStringLiteral("insert into T_sale (BillCode) values (:b)"),
                             {{QStringLiteral("b"), code}});
        // The database route and the pure rule on the same list must agree, so the range read
        // cannot drift from the rule.
        QCOMPARE(billnumber::nextFor(ws->db(), day), expected);
        // The rule on the numbers themselves agrees.
        QCOMPARE(billnumber::next(billnumber::prefix(day), stored), expected);
    }
};

QTEST_MAIN(TestBillNumber)
#include "tst_billnumber.moc"
