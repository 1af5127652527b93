/*
 * Readies a first-start program folder in steps that each stop on failure: create the folder,
 * write a default Config.ini if absent, then create the SQLite database file it names when that
 * file is missing.
 */
#include "UserFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "ConnectionSequence.h"
#include "DbError.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Schema.h"

namespace qv {

QString creatingDatabaseText() { return QStringLiteral("正在创建数据库,请稍候..."); }

bool prepareUserFolder(const QString& home, QString* error,
                       const std::function<void(const QString&)>& status) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(home))
        return fail(QStringLiteral("无法创建用户数据目录 %1").arg(QDir::toNativeSeparators(home)));

    const QString configPath = QDir(home).filePath(QStringLiteral("Config.ini"));
    // An existing Config.ini is kept as it is, whatever it contains.
    if (!QFileInfo::exists(configPath)) {
        QSaveFile f(configPath);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves no half-written Config.ini.
        if (!f.open(QIODevice::WriteOnly) || f.write(defaultConfigText()) < 0 || !f.commit())
            return fail(QStringLiteral("无法写入配置文件 %1：%2")
                            .arg(QDir::toNativeSeparators(configPath), f.errorString()));
    }

    const IniFile ini(configPath);
    ConnectionSettings settings;
    QString ignored;
    // An unknown driver or a missing database name is the connection sequence's to report.
    if (!ConnectionSequence::readSettings(ini, home, &settings, &ignored)) return true;
    // Settings naming a server database or no database are not errors here; they are simply left
    // alone.
    if (settings.driver != Driver::Sqlite || settings.database.trimmed().isEmpty()) return true;
    const QString dbFile = QDir::cleanPath(QDir(home).absoluteFilePath(settings.database.trimmed()));
    // An existing database file is never recreated or touched.
    if (QFileInfo::exists(dbFile)) return true;
    if (status) status(creatingDatabaseText());
    try {
        schema::createSqliteFile(dbFile);
    } catch (const DbError& e) {
        return fail(QStringLiteral("无法创建数据库 %1：%2").arg(QDir::toNativeSeparators(dbFile), e.text()));
    }
    return true;
}

}  // namespace qv
