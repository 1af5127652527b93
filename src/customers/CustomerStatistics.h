#pragma once
#include <QString>
#include <QVector>

namespace qv {

class Database;

// How the customers divide by one of five columns, for the statistics chart. Every customer counts,
// whichever operator owns him.
struct StatisticDimension {
    const char* radioName;  // the option button of the window
    const char* option;     // its caption (the inner blanks belong to it)
    const char* column;     // the column of custom counted
    const char* title;      // the chart's title
};
const QVector<StatisticDimension>& statisticDimensions();

struct StatisticSlice {
    QString label;  // the column's value; empty for the customers without one
    int count = 0;
};

// One grouped count over the column: a slice per distinct value (compared as the database compares
// text, without case), in ascending order of their counts (equal counts in the order of their values).
// Customers with an empty text and customers with no value at all are counted together in one slice.
// `column` must be one of the dimensions' columns.
QVector<StatisticSlice> countCustomers(const Database& db, const QString& column);

// The share of a slice as the chart shows it: "75%", "33.33%" (two decimals at most); "0%" of nothing.
QString percentText(int count, int total);

}  // namespace qv
