/*
 * Builds database errors that carry a message for the user, the driver and database texts, the
 * native code and the failing statement. Built from a QSqlError, the message is a width message
 * when tooLongMessage recognises one, else the database text or, if that is empty, the driver
 * text. connectionLost swaps in its own message and sets the lost-connection flag; what_ holds the
 * UTF-8 text followed by the statement.
 */
#include "DbError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qv {

DbError::DbError(QString message, QString statement)
    : message_(std::move(message)), statement_(std::move(statement)) {
    what_ = text().toUtf8();
}

DbError::DbError(const QSqlError& err, QString statement)
    : statement_(std::move(statement)),
      driverText_(err.driverText()),
      databaseText_(err.databaseText()),
      nativeCode_(err.nativeErrorCode()) {
    // tooLongMessage reads nativeCode_ and databaseText_, which the initialiser list has already
    // set; it returns empty when the text does not match.
    message_ = tooLongMessage();
    if (message_.isEmpty()) message_ = databaseText_.isEmpty() ? driverText_ : databaseText_;
    what_ = (text() + QStringLiteral("\n") + statement_).toUtf8();
}

DbError DbError::connectionLost(const QSqlError& err, QString statement, QString message) {
    DbError e(err, std::move(statement));
    e.message_ = !message.isEmpty()
                     ? std::move(message)
                     : QStringLiteral(
                           "与数据库服务器的连接已断开，本次操作没有完成，其中的修改都没有保存。"
                           "请重试，程序会重新连接服务器。");
    // what_ is rebuilt because the constructor built it from the replaced message; the database
    // text stays in it so the cause is kept.
    e.what_ =
        (e.message_ + QStringLiteral("\n") + e.databaseText_ + QStringLiteral("\n") + e.statement_).toUtf8();
    e.connectionLost_ = true;
    return e;
}

// The only check constraints of the schema are the widths of the text columns: SQLite names the
// rule (length(Company) <= 200), PostgreSQL the constraint (custom_company_check) and then the whole
// row, which may be thousands of characters long.
QString DbError::tooLongMessage() const {
    // For "length(Company) <= 200" the groups are "Company" and "200".
    if (nativeCode_ == QLatin1String("275")) {
        static const QRegularExpression rule(QStringLiteral("length\\((\\w+)\\)\\s*<=\\s*(\\d+)"));
        const QRegularExpressionMatch m = rule.match(databaseText_);
        if (m.hasMatch())
            return QStringLiteral("输入的内容太长：“%1”最多只能保存%2个字符，没有保存。")
                .arg(m.captured(1), m.captured(2));
    } else if (nativeCode_ == QLatin1String("23514")) {
        static const QRegularExpression rule(
            QStringLiteral("relation \"(\\w+)\" violates check constraint \"(\\w+)_check\""));
        const QRegularExpressionMatch m = rule.match(databaseText_);
        if (m.hasMatch()) {
            // Constraint "custom_company_check" on relation "custom" gives "custom_company",
            // trimmed to "company".
            QString column = m.captured(2);
            if (column.startsWith(m.captured(1) + QLatin1Char('_'), Qt::CaseInsensitive))
                column = column.mid(m.captured(1).size() + 1);
            return QStringLiteral("输入的内容太长：超出了“%1”的宽度，没有保存。").arg(column);
        }
    }
    return {};
}

QString DbError::text() const {
    if (!message_.isEmpty()) return message_;
    return driverText_;
}

bool DbError::isUniqueViolation() const {
    return nativeCode_ == QLatin1String("23505") || nativeCode_ == QLatin1String("2067") ||
           nativeCode_ == QLatin1String("1555");
}

}  // namespace qv
