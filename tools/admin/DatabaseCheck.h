#pragma once
#include <QString>
#include <functional>

namespace qv {
class Database;
}

namespace qv::admin {

// A rule of the data that a row breaks.
struct Violation {
    QString table;
    // The row: its key as "CustID=17" (a table without a key: its first column and value); for a code
    // held by several rows, each of them; empty when the table as a whole breaks the rule.
    QString row;
    QString text;  // what is wrong, with the values concerned

    // "table row: text" on one line.
    QString line() const;
};

// Verifies a database of either server against the rules that the program keeps when it writes:
// - every contact, schedule entry, follow-up record and bill belongs to an existing customer (by code);
// - every bill line belongs to an existing bill and carries that bill's customer code;
// - codes are unique wherever the schema has a unique index, compared as that index compares them;
// - every category code is two digits per level, at most five levels, under an existing parent;
// - a customer's MainContact is empty or names one of his main contacts;
// - every line amount is price × quantity × discount, four places, as the bill editor computes it;
// - every operator holds one rights row for each right of the catalogue;
// - no text is longer than the schema's width of its column.
// Every check is one statement over the whole table (anti-joins, groups), read forward only, so that a
// database of a million customers is checked without holding its rows in memory; all of them run in one
// read-only snapshot, so workstations may go on writing meanwhile.
class DatabaseCheck {
public:
    using Report = std::function<void(const Violation&)>;

    // The catalogue's number of rights, which every operator holds a copy of.
    static constexpr int kRights = 92;

    explicit DatabaseCheck(const Database& db) : db_(db) {}

    // Runs every check; `report` receives each violation as soon as it is found, the checks in the
    // order above and the rows of one check in key order. Returns the number of violations. Throws
    // DbError when a statement fails.
    qint64 run(const Report& report);

private:
    void customerRows();
    void billLines();
    void uniqueCodes();
    void categoryCodes();
    void mainContacts();
    void lineAmounts();
    void operatorRights();
    void textWidths();

    void found(const QString& table, const QString& row, const QString& text);

    const Database& db_;
    Report report_;
    qint64 count_ = 0;
};

}  // namespace qv::admin
