#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

#include "PreparedReport.h"

namespace qv {

class Report;

struct PrepareOptions {
    QDate today;  // what [DATE] prints
    // Called now and then with the rows printed so far and the rows in all; false cancels.
    std::function<bool(int done, int total)> progress;
    // Texts that replace, for this preparation only, the text of the objects of that name (compared
    // without case), printed as they are: a computed text such as a bill's amount in words. The
    // template itself keeps its own text, so a later designer save never stores them.
    QHash<QString, QString> texts;
    // Values that replace, for this preparation only, the current row's value of a source's field,
    // keyed "Source.Field" (compared without case): the header of a bill that is shown but not stored
    // (the band's own rows are never replaced).
    QHash<QString, QVariant> fields;
};

// Prepares the pages of a report from its template and data sources. The master band's rows are read by
// index, fetching more as needed, so the source's current row never moves. Throws DbError naming the
// template file and the object when an expression names an unknown source or field.
PreparedReport prepareReport(const Report& report, const PrepareOptions& options = {});

}  // namespace qv
