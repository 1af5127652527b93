/*
 * Builds each OfficeError from a kind and a message that names the file with the platform's native
 * separators, optionally followed by a detail in parentheses; the text is also kept as UTF-8. The
 * message texts are fixed here.
 */
#include "OfficeError.h"

#include <QDir>

namespace qv {

namespace {
QString withDetail(QString text, const QString& detail) {
    // An empty detail adds nothing; otherwise " (detail)" follows the message.
    if (!detail.isEmpty()) text += QStringLiteral(" (%1)").arg(detail);
    return text;
}
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }
}  // namespace

OfficeError::OfficeError(Kind kind, QString text)
    : kind_(kind), text_(std::move(text)), what_(text_.toUtf8()) {}

OfficeError OfficeError::fileNotFound(const QString& path) {
    return {Kind::FileNotFound, QStringLiteral("文件%1不存在!").arg(shown(path))};
}

OfficeError OfficeError::cannotRead(const QString& path, const QString& detail) {
    return {Kind::CannotRead, withDetail(QStringLiteral("无法读取文件%1!").arg(shown(path)), detail)};
}

OfficeError OfficeError::notAWorkbook(const QString& path, const QString& detail) {
    return {Kind::NotAWorkbook,
            withDetail(
                QStringLiteral(
                    "无法读取文件%1: 只能读取Excel 97-2003工作簿(.xls)、Excel工作簿(.xlsx)和CSV文件(.csv)!")
                    .arg(shown(path)),
                detail)};
}

OfficeError OfficeError::damaged(const QString& path, const QString& detail) {
    // Damaged files and old Excel versions share the NotAWorkbook kind with notAWorkbook, so only
    // their texts tell them apart.
    return {Kind::NotAWorkbook,
            withDetail(QStringLiteral("文件%1已损坏,无法读取!").arg(shown(path)), detail)};
}

OfficeError OfficeError::oldExcelVersion(const QString& path) {
    return {Kind::NotAWorkbook, QStringLiteral("文件%1是Excel 5.0/95工作簿,无法读取! 请在Excel中另存为Excel "
                                               "97-2003工作簿(.xls)或Excel工作簿(.xlsx)后再试。")
                                    .arg(shown(path))};
}

OfficeError OfficeError::encrypted(const QString& path) {
    return {Kind::Encrypted, QStringLiteral("文件%1设有密码保护,无法读取!").arg(shown(path))};
}

OfficeError OfficeError::cannotWrite(const QString& path, const QString& detail) {
    return {Kind::CannotWrite, withDetail(QStringLiteral("无法写入文件%1!").arg(shown(path)), detail)};
}

}  // namespace qv
