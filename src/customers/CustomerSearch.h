#pragma once
#include <QDate>
#include <QString>
#include <optional>

#include "Dialect.h"
#include "WorkbenchQueries.h"

namespace qv::customersearch {

// The conditions of the combined customer search, one per box. A text that is empty gives no
// condition; any other text (blanks included, it is not trimmed) is one. A null date is an unticked
// date picker.
struct Criteria {
    QString category;  // a category code: the category and every category below it
    QString company;
    QString address;
    QString postCode;
    QString country;
    QString custType;
    QString province;
    QString city;
    QString introduce;
    QString custFrom;
    QString fax;
    QString tel;
    QString email;
    QString url;
    QString income;
    QString user;  // the owning operator, matched exactly
    QDate from;    // added on or after this day
    QDate to;      // added on or before this day (the whole day)
    QString mainContact;
};

// The customer list of the conditions (shown in CustID order, the order the list reads the customer
// table in); nothing when no box gives a condition.
// The conditions are joined in one fixed order (category, company, address, post code, customer
// type, country, province, customer source, city, company profile, telephone, fax, web site,
// e-mail, from date, to date, operator, annual income, main contact). Every value is bound: the
// texts match anywhere in their column with the operator's "%" and "_" as wildcards, the dates as a
// half-open range of whole days.
std::optional<workbench::Statement> statement(const Dialect& dialect, const Criteria& criteria);

}  // namespace qv::customersearch
