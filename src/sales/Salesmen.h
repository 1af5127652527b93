#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

#include "Database.h"

namespace qv {
class Frm_Data;
}

namespace qv::salesmen {

// The rules of the salesman and commission windows that need no widgets.

// --- dates that count as none ----------------------------------------------------------------------
// A date not later than 30 January 1905, 00:00 (the zero dates of older data) means "no date", as does
// a null one.
bool isNoDate(const QDateTime& value);
// A stored date as a date box shows it: null when it counts as no date.
QDateTime shownDate(const QVariant& stored);
// A date box's value as it is stored: a null date when it counts as no date.
QVariant storedDate(const QDateTime& value);

// --- commission rates --------------------------------------------------------------------------------
// The rate box's text for a stored rate: the text before its first "%" ("3%" -> "3", "5%%" -> "5").
QString rateBoxText(const QString& stored);
// The rate as stored: the box's text followed by "%" ("2.5" -> "2.5%", "5%" -> "5%%").
QString storedRate(const QString& boxText);
// The number a rate text stands for: the text before its first "%" (all of it without one), blanks
// around it allowed, as an unsigned decimal number ("2.5", "3", ".5"); nothing for any other text
// ("abc", "", "1e3", "-2", "2,5").
std::optional<double> rateNumber(const QString& text);

// --- the shared salesman list -----------------------------------------------------------------------
// Reads the shared list Qry_PeopleData again with `sql` (salesmen other workstations added meanwhile
// appear) and returns to the salesman that was selected, when he is still there.
void reloadPeople(Frm_Data& data, const QString& sql);

// --- lookups made when a commission is saved --------------------------------------------------------
// The code of the product of that name; when several products share the name, the first one's
// (lowest Product_ID); empty when none has it.
QString productCodeOf(const Database& db, const QString& productName);
// The department of the salesman of that name (the first one's, lowest ID); empty when none.
QString branchOf(const Database& db, const QString& people);
// A salesman of that name exists already.
bool salesmanExists(const Database& db, const QString& people);
// The salesman has a commission row for that product name already.
bool commissionExists(const Database& db, const QString& people, const QString& goodsName);

// --- statements of the windows ------------------------------------------------------------------------
struct Statement {
    QString sql;
    Params params;
};

// The commission list as it opens: every row.
inline const QString kAllCommissions = QStringLiteral("select * from  T_PeopleTC");
// The commission rows of the salesmen whose name begins with the text ("%" and "_" stay wildcards).
Statement commissionList(const QString& nameStart);
// The salesman chooser of the commission editor: every salesman, or those whose name contains the text.
Statement salesmanChoice(const QString& text);
// The product chooser of the commission editor: every product, or those whose code contains the text.
Statement productChoice(const QString& text);

// The conditions of the commission analysis. An empty box matches every row in which its column is
// filled; the period is the whole days from `from` to `to`.
struct CountFilter {
    QString people;
    QString goodsCode;
    QString billCode;
    QDate from;
    QDate to;
};
Statement commissionAnalysis(const CountFilter& filter);

}  // namespace qv::salesmen
