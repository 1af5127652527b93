#include "DatabaseBackup.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::backup {

namespace {

// Connection names of their own, so that a backup never touches another connection.
QString connectionName(const char* role) {
    static QAtomicInt counter;
    return QStringLiteral("qv_backup_%1_%2").arg(QLatin1String(role)).arg(counter.fetchAndAddRelaxed(1));
}

QString sqlitePath(const ConnectionSettings& s) {
    const QString db = s.database.trimmed();
    if (QFileInfo(db).isRelative() && !s.baseDir.isEmpty()) return QDir(s.baseDir).absoluteFilePath(db);
    return QFileInfo(db).absoluteFilePath();
}

}  // namespace

RowCounts DatabaseBackup::write(const QString& file) {
    const QFileInfo target(file);
    if (target.fileName().isEmpty()) throw DbError(QStringLiteral("没有指定备份文件名"));
    if (target.exists() && !target.isFile()) throw DbError(QStringLiteral("%1 不是文件").arg(file));
    if (!target.dir().exists()) throw DbError(QStringLiteral("文件夹 %1 不存在").arg(target.absolutePath()));

    const QString temp = copy::temporaryNameFor(target.absoluteFilePath(), QStringLiteral("part"));
    RowCounts counts;
    try {
        {
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly))
                throw DbError(QStringLiteral("无法创建文件 %1: %2").arg(temp, f.errorString()));
        }
        Database out(connectionName("file"));
        ConnectionSettings s;
        s.database = temp;
        QString error;
        if (!out.open(s, &error)) throw DbError(error);
        copy::beginBulkSqlite(out);
        copy::createTables(out);
        counts = source_.driver == Driver::Postgres ? copyPostgres(out) : copySqlite(out);
        copy::createIndexesAndViews(out);
        copy::finishSqliteFile(out);
    } catch (...) {
        copy::removeSqliteFiles(temp);
        throw;
    }
    QString error;
    if (!copy::replaceFile(temp, target.absoluteFilePath(), &error)) {
        copy::removeSqliteFiles(temp);
        throw DbError(QStringLiteral("无法写入 %1: %2").arg(target.absoluteFilePath(), error));
    }
    return counts;
}

RowCounts DatabaseBackup::copySqlite(Database& target) {
    const QString path = sqlitePath(source_);
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("数据库文件不存在: %1").arg(path));
    {
        // The source must be a database of ours; checked on a short connection of its own.
        copy::ReadOnlyFile src(path);
        const QStringList missing = copy::missingTables(src.handle());
        if (!missing.isEmpty())
            throw DbError(
                QStringLiteral("数据库 %1 缺少表 %2").arg(path, missing.join(QStringLiteral(", "))));
    }
    target.exec(QStringLiteral("attach database :path as src"), {{QStringLiteral("path"), path}});
    RowCounts counts;
    try {
        // A deferred transaction: its first read fixes the state of the source that every table is
        // copied from, and it takes no write lock on the source, so other programs go on working.
        target.exec(QStringLiteral("begin"));
        try {
            counts = copy::copyAttached(target, QStringLiteral("src"), progress_);
            target.exec(QStringLiteral("commit"));
        } catch (...) {
            try {
                target.exec(QStringLiteral("rollback"));
            } catch (const DbError&) {
            }
            throw;
        }
    } catch (...) {
        try {
            target.exec(QStringLiteral("detach database src"));
        } catch (const DbError&) {
        }
        throw;
    }
    target.exec(QStringLiteral("detach database src"));
    return counts;
}

RowCounts DatabaseBackup::copyPostgres(Database& target) {
    Database src(connectionName("source"));
    QString error;
    if (!src.open(source_, &error)) throw DbError(error);
    const QStringList missing = copy::missingTables(src.handle());
    if (!missing.isEmpty())
        throw DbError(
            QStringLiteral("数据库 %1 缺少表 %2").arg(source_.database, missing.join(QStringLiteral(", "))));
    // One snapshot for every table: the copy is the database as it was at one moment.
    src.exec(QStringLiteral("begin isolation level repeatable read read only"));
    target.begin();
    const RowCounts counts = copy::copyRows(src.handle(), Driver::Postgres, target, progress_);
    target.commit();
    src.exec(QStringLiteral("commit"));
    return counts;
}

}  // namespace qv::backup
