#include "DatabaseRestore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

namespace qv::backup {

namespace {

QString connectionName(const char* role) {
    static QAtomicInt counter;
    return QStringLiteral("qv_restore_%1_%2").arg(QLatin1String(role)).arg(counter.fetchAndAddRelaxed(1));
}

QString sqlitePath(const ConnectionSettings& s) {
    const QString db = s.database.trimmed();
    if (QFileInfo(db).isRelative() && !s.baseDir.isEmpty())
        return QDir::cleanPath(QDir(s.baseDir).absoluteFilePath(db));
    return QDir::cleanPath(QFileInfo(db).absoluteFilePath());
}

// Opens the backup file and checks that it is a database of ours; returns its rows per table.
std::unique_ptr<copy::ReadOnlyFile> openBackup(const QString& file, RowCounts* counts) {
    if (!QFileInfo(file).isFile()) throw DbError(QStringLiteral("备份文件不存在: %1").arg(file));
    auto backup = std::make_unique<copy::ReadOnlyFile>(QFileInfo(file).absoluteFilePath());
    const QStringList missing = copy::missingTables(backup->handle());
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("%1 不是本系统的备份文件（缺少表 %2）")
                          .arg(file, missing.join(QStringLiteral(", "))));
    *counts = copy::rowCounts(backup->handle());
    return backup;
}

}  // namespace

bool DatabaseRestore::targetExists() {
    if (target_.driver != Driver::Postgres) return QFileInfo::exists(sqlitePath(target_));
    Database maint(connectionName("server"));
    ConnectionSettings ms = target_;
    ms.database = QStringLiteral("postgres");
    QString error;
    if (!maint.open(ms, &error))
        throw DbError(QStringLiteral("无法连接数据库服务器: %1").arg(error.trimmed()));
    return maint
               .scalar(QStringLiteral("select count(*) from pg_database where datname = :n"),
                       {{QStringLiteral("n"), target_.database.trimmed()}})
               .toInt() > 0;
}

RowCounts DatabaseRestore::restore(const QString& backupFile, bool force) {
    if (target_.database.trimmed().isEmpty()) throw DbError(QStringLiteral("Config.ini 没有指定数据库"));
    return target_.driver == Driver::Postgres ? toPostgres(backupFile, force) : toSqlite(backupFile, force);
}

namespace {

void settleOldSqlite(const QString& path) {
    Database db(connectionName("old"));
    ConnectionSettings s;
    s.database = path;
    QString error;
    if (!db.open(s, &error)) throw DbError(error);
    db.exec(QStringLiteral("pragma busy_timeout = 2000"));
    QSqlQuery q = db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    const bool busy = q.next() && q.value(0).toInt() != 0;
    q.finish();
    if (busy)
        throw DbError(
            QStringLiteral("数据库文件 %1 正在被其他程序使用，请先关闭所有连接它的工作站再恢复").arg(path));
}

}  // namespace

RowCounts DatabaseRestore::toSqlite(const QString& backupFile, bool force) {
    const QString path = sqlitePath(target_);
    if (QFileInfo::exists(path) && !force)
        throw DbError(QStringLiteral("数据库文件 %1 已存在（用 --force 替换它）").arg(path));
    if (QFileInfo::exists(path) &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(backupFile).canonicalFilePath())
        throw DbError(QStringLiteral("备份文件就是要恢复的数据库文件"));
    if (!QFileInfo(path).dir().exists())
        throw DbError(QStringLiteral("文件夹 %1 不存在").arg(QFileInfo(path).absolutePath()));

    RowCounts expected;
    openBackup(backupFile, &expected);
    const QString temp = copy::temporaryNameFor(path, QStringLiteral("restore"));
    RowCounts found;
    try {
        {
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly))
                throw DbError(QStringLiteral("无法创建文件 %1: %2").arg(temp, f.errorString()));
        }
        Database db(connectionName("target"));
        ConnectionSettings s;
        s.database = temp;
        QString error;
        if (!db.open(s, &error)) throw DbError(error);
        copy::beginBulkSqlite(db);
        copy::createTables(db);
        db.exec(QStringLiteral("attach database :path as bak"),
                {{QStringLiteral("path"), QFileInfo(backupFile).absoluteFilePath()}});
        db.exec(QStringLiteral("begin"));
        copy::copyAttached(db, QStringLiteral("bak"), progress_);
        db.exec(QStringLiteral("commit"));
        db.exec(QStringLiteral("detach database bak"));
        copy::createIndexesAndViews(db);
        found = copy::rowCounts(db.handle());
        copy::verifyCounts(expected, found);
        // The file is complete: from now on it is kept with a journal like any database of ours.
        copy::finishSqliteFile(db);
    } catch (...) {
        copy::removeSqliteFiles(temp);
        throw;
    }
    // The old file's write-ahead log is folded into it first, so that nothing committed lives only in
    // the log when it is removed (a log of the old file must not be applied to the new one): if the file
    // could not be replaced after all, the old database is still whole. A program that is still reading
    // or writing it keeps the log busy; the restore then refuses and leaves everything as it was.
    if (QFileInfo::exists(path)) {
        try {
            settleOldSqlite(path);
        } catch (...) {
            copy::removeSqliteFiles(temp);
            throw;
        }
    }
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QString error;
    if (!copy::replaceFile(temp, path, &error)) {
        copy::removeSqliteFiles(temp);
        throw DbError(QStringLiteral("无法写入 %1: %2").arg(path, error));
    }
    return found;
}

RowCounts DatabaseRestore::toPostgres(const QString& backupFile, bool force) {
    const QString name = target_.database.trimmed();
    Database maint(connectionName("server"));
    ConnectionSettings ms = target_;
    ms.database = QStringLiteral("postgres");
    QString error;
    if (!maint.open(ms, &error))
        throw DbError(QStringLiteral("无法连接数据库服务器: %1").arg(error.trimmed()));
    const bool exists = maint
                            .scalar(QStringLiteral("select count(*) from pg_database where datname = :n"),
                                    {{QStringLiteral("n"), name}})
                            .toInt() > 0;
    if (exists && !force) throw DbError(QStringLiteral("数据库 %1 已存在（用 --force 替换它）").arg(name));

    RowCounts expected;
    const std::unique_ptr<copy::ReadOnlyFile> backup = openBackup(backupFile, &expected);

    // Database names cannot be bound; they are quoted as identifiers and so taken literally.
    const QString tempName =
        name.left(40) + QStringLiteral("_restore_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString quotedTemp = maint.dialect().quoteIdentifier(tempName);
    const QString quoted = maint.dialect().quoteIdentifier(name);
    maint.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(quotedTemp));
    RowCounts found;
    try {
        Database db(connectionName("target"));
        ConnectionSettings s = target_;
        s.database = tempName;
        if (!db.open(s, &error)) throw DbError(error);
        // The new database is of no use until it is complete and checked: nothing is lost by not waiting
        // for each commit to reach the disk, and the indexes are built in memory where they fit.
        db.exec(QStringLiteral("set synchronous_commit = off"));
        db.exec(QStringLiteral("set maintenance_work_mem = '256MB'"));
        // One transaction from the empty tables to the finished indexes: a server that keeps only the
        // write-ahead log it needs for crash recovery then writes none for the rows at all.
        db.begin();
        copy::createTables(db);
        copy::copyRows(backup->handle(), Driver::Sqlite, db, progress_);
        if (progress_) progress_(QStringLiteral("building the indexes"));
        copy::createIndexesAndViews(db);
        copy::moveIdentitiesPastKeys(db);
        db.commit();
        if (progress_) progress_(QStringLiteral("counting the rows"));
        found = copy::rowCounts(db.handle());
        copy::verifyCounts(expected, found);
        db.close();
        // Fails while another program is still connected to the old database: it is then left as it was.
        if (exists) maint.exec(QStringLiteral("drop database %1").arg(quoted));
    } catch (...) {
        try {
            maint.exec(QStringLiteral("drop database if exists %1").arg(quotedTemp));
        } catch (const DbError&) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    try {
        maint.exec(QStringLiteral("alter database %1 rename to %2").arg(quotedTemp, quoted));
    } catch (const DbError& e) {
        // The old database is gone already: the complete new one is kept under its temporary name.
        throw DbError(
            QStringLiteral("新数据库已建成，但无法改名为 %1，它保留在 %2: %3").arg(name, tempName, e.text()));
    }
    return found;
}

}  // namespace qv::backup
