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
    // that every collation orders them alike), which the unique index on BillCode reads as a range.
    // A longer digit tail is a higher sequence: the longest numbers come first, then the highest, and
    // the first that is a sequence at all is the day's highest. Hand-made numbers (letters, signs)
    // that sort before it are skipped; only a day with many of them reads all of its numbers.
    const QString range = QStringLiteral(
        "select BillCode from T_sale where BillCode >= :lo and BillCode < :hi "
        "order by %1 desc, BillCode desc");
    const Params p{
        {QStringLiteral("lo"), head},
        {QStringLiteral("hi"),
         QStringLiteral("FH") + QString::number(day.toString(QStringLiteral("yyyyMMdd")).toLongLong() + 1)}};
    const QString sql = range.arg(db.dialect().len(QStringLiteral("trim(BillCode)")));
    constexpr int kPage = 32;
    QSqlQuery q = db.exec(db.dialect().top(kPage, sql), p);
    QStringList codes;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (next(head, {code}) != next(head, {})) return next(head, {code});
        codes << code;
    }
    if (codes.size() < kPage) return next(head, {});
    // Not one sequence among the first numbers: read them all.
    q = db.exec(sql, p);
    codes.clear();
    while (q.next()) codes << q.value(0).toString();
    return next(head, codes);
}

}  // namespace qv::billnumber
