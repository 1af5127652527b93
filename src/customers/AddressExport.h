#pragma once
#include <QString>
#include <functional>

class QDate;

namespace qv {

class Dataset;

// The two address exports of the customer list: e-mail addresses ("Frm_Email") and mobile numbers
// ("Frm_Mobile"), each written to Export/{name}.txt for mass-mailing and text-message tools.
struct AddressExportKind {
    const char* objectName;
    const char* caption;
    const char* runningCaption;  // "%1" is the number of customers handled so far
    const char* rangeText;       // the one option of the range group
    const char* field;           // the customer column read
    const char* namePrefix;      // before today's date in the proposed file name

    static const AddressExportKind& email();
    static const AddressExportKind& mobile();

    QString proposedName(const QDate& today) const;
};

// Writes the field of every row of the list, in the list's order, to `path`: UTF-8 without a byte-order
// mark, one value per line ended by CR LF, each value trimmed of surrounding blanks, empty values left
// out, repeated values as often as they occur. The list's current row stays where it is: the column is
// read on its own from the list's statement, in the list's order (or, for a list sorted here or holding
// unsent changes, from the list's rows by index). `progress` is told the number of rows handled now and
// then (and at the end).
// Returns the number of lines written; throws DbError when the file cannot be written (nothing is
// then left behind under that name).
int writeAddresses(Dataset& customers, const QString& field, const QString& path,
                   const std::function<void(int handled, int total)>& progress = {});

}  // namespace qv
