#include "BillNumber.h"

#include <QSqlQuery>

#include "Database.h"

namespace qv::billnumber {

QString prefix(const QDate& day) { return QStringLiteral("FH") + day.toString(QStringLiteral("yyyyMMdd")); }

QString next(const QString& dayPrefix, const QStringList& codesOfDay) {
    qint64 highest = 0;
    for (const QString& code : codesOfDay) {
        const QString c = code.trimmed();
        if (!c.startsWith(dayPrefix, Qt::CaseInsensitive)) continue;
        const QString tail = c.mid(dayPrefix.size());
        // A tail of digits only: signs, blanks and letters make it a hand-made number, not a sequence.
        if (tail.isEmpty() || tail.size() > 15) continue;
        bool digits = true;
        for (QChar ch : tail) digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (digits) highest = qMax(highest, tail.toLongLong());
    }
    return dayPrefix + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

QString nextFor(const Database& db, const QDate& day) {
    const QString head = prefix(day);
    // The numbers of the day lie between the day's prefix and the next day's (both digits only, so
    // that every collation orders them alike). A longer digit tail without a leading zero is a higher
    // sequence than any shorter one, so the numbers are read by length, longest first, and within a
    // length backwards: the first sequence met of a length is that length's highest, and once it has
    // no leading zero no shorter number can beat it. A tail with leading zeros ("00005", typed or
    // imported by hand) is kept as a candidate and the shorter lengths are read on. The index on
    // (length(trim(BillCode)), BillCode) serves each read without going through the day's other
    // numbers. Hand-made numbers (letters, signs) met before the first sequence are skipped; only a
    // length with many of them reads the whole day.
    const Params range{
        {QStringLiteral("lo"), head},
        {QStringLiteral("hi"),
         QStringLiteral("FH") + QString::number(day.toString(QStringLiteral("yyyyMMdd")).toLongLong() + 1)}};
    const QString inRange = QStringLiteral(" from T_sale where BillCode >= :lo and BillCode < :hi");
    const QString length = db.dialect().len(QStringLiteral("trim(BillCode)"));
    const int usual = int(head.size()) + 4;
    // Numbers longer than the usual four-digit sequence are few: only they are read to find the longest.
    Params longer = range;
    longer.insert(QStringLiteral("n"), usual);
    const QVariant found = db.scalar(
        QStringLiteral("select max(%1)").arg(length) + inRange + QStringLiteral(" and %1 > :n").arg(length),
        longer);
    const int longest = found.isNull() ? usual : found.toInt();
    const QString ofLength = QStringLiteral("select BillCode") + inRange +
                             QStringLiteral(" and %1 = :n order by BillCode desc").arg(length);
    constexpr int kPage = 32;
    QStringList met;  // the highest sequence of each length read so far
    for (int n = longest; n > head.size(); --n) {
        Params p = range;
        p.insert(QStringLiteral("n"), n);
        QSqlQuery q = db.exec(db.dialect().top(kPage, ofLength), p);
        int read = 0;
        bool sequence = false;
        for (; !sequence && q.next(); ++read) {
            const QString code = q.value(0).toString();
            if (next(head, {code}) == next(head, {})) continue;
            sequence = true;
            met << code;
            if (code.trimmed().at(head.size()) != QLatin1Char('0')) return next(head, met);
        }
        if (sequence || read < kPage) continue;
        // A page of hand-made numbers: the day's numbers are read all.
        q = db.exec(QStringLiteral("select BillCode") + inRange, range);
        QStringList codes;
        while (q.next()) codes << q.value(0).toString();
        return next(head, codes);
    }
    return next(head, met);
}

}  // namespace qv::billnumber
