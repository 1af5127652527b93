#pragma once
#include <QSet>
#include <QString>

#include "Database.h"

namespace qv {

// The statements of the goods picker's product list. Every value is bound; the operator's "%" and "_"
// keep acting as wildcards. Products the picker has taken off its list (by Product_ID) stay off it
// whichever statement reads the list next.
namespace productfilter {

struct Statement {
    QString sql;
    Params params;
};

// The search boxes: each non-empty box, in the order code, name, model (规格), is one condition on a
// part of the stored text; all must hold. Without a condition: every product in code order.
Statement search(const QString& code, const QString& name, const QString& specific,
                 const QSet<qint64>& hidden = {});

// A category with all its sub-categories (codes beginning with the category's code); an empty code
// (the tree's root) is every product in code order.
Statement category(const QString& categoryCode, const QSet<qint64>& hidden = {});

// The list as "刷新(&R)" reads it again.
Statement all(const QSet<qint64>& hidden = {});

}  // namespace productfilter
}  // namespace qv
