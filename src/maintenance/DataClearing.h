#pragma once
#include <QString>
#include <QStringList>

namespace qv {

class Database;

// The data initialisation's steps, kept in Dict_ClearData: each row has the text shown for the step
// (Action), the statement or batch of statements it runs (SQL) and F_Flag; only rows with F_Flag '1'
// are offered, and only offered steps run.
class DataClearing {
public:
    explicit DataClearing(Database& db) : db_(db) {}

    // The Action of every offered step, in the order the table returns them (its ID order).
    QStringList offeredSteps() const;

    // Runs the steps of `actions`, in order, in one transaction: each one the statements of the first
    // offered row (lowest ID) with that Action. Nothing checked runs nothing. Throws DbError after
    // rolling everything back when a step fails or names no offered row.
    void run(const QStringList& actions);

    // The statements of a stored batch: split at ';' and at lines holding only "go", outside quoted
    // text and comments; empty statements dropped.
    static QStringList statements(const QString& batch);

private:
    Database& db_;
};

}  // namespace qv
