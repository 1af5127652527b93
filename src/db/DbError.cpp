#include "DbError.h"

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
    message_ = databaseText_.isEmpty() ? driverText_ : databaseText_;
    what_ = (text() + QStringLiteral("\n") + statement_).toUtf8();
}

DbError DbError::connectionLost(const QSqlError& err, QString statement, QString message) {
    DbError e(err, std::move(statement));
    e.message_ = !message.isEmpty()
                     ? std::move(message)
                     : QStringLiteral(
                           "与数据库服务器的连接已断开，本次操作没有完成，其中的修改都没有保存。"
                           "请重试，程序会重新连接服务器。");
    e.what_ =
        (e.message_ + QStringLiteral("\n") + e.databaseText_ + QStringLiteral("\n") + e.statement_).toUtf8();
    e.connectionLost_ = true;
    return e;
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
