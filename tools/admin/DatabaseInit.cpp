/*
 * Creates an empty database with the program's schema, for SQLite or PostgreSQL depending on the
 * driver. For SQLite it resolves the file path, refuses to replace an existing file unless forced,
 * creates missing folders and builds the file. For PostgreSQL it connects to the server's
 * "postgres" database, drops an existing database only when forced, and creates the new one. It
 * then installs the schema over a second connection and drops the new database again if that step
 * fails. Failures reach the caller as AdminError carrying the DbError text.
 */
#include "DatabaseInit.h"

#include <QDir>
#include <QFileInfo>

#include "Schema.h"

namespace qv::admin {

namespace {

// Turns a DbError into an AdminError, so the caller gets one error type with context.
void installInto(Database& db) {
    try {
        schema::install(db);
    } catch (const DbError& e) {
        throw AdminError(QStringLiteral("installing the schema failed: %1").arg(e.text()));
    }
}

QString initSqlite(const ConnectionSettings& settings, bool force) {
    if (settings.database.trimmed().isEmpty())
        throw AdminError(QStringLiteral("Config.ini: section DBConn names no Database file"));
    const QString path = sqliteFilePath(settings);
    const QFileInfo target(path);
    // The force check comes first, so even with --force a folder or other non-file at the path is
    // still refused on the next line.
    if (target.exists() && !force)
        throw AdminError(QStringLiteral("the database file %1 already exists (use --force to replace it)").arg(path));
    if (target.exists() && !target.isFile())
        throw AdminError(QStringLiteral("%1 exists and is not a file").arg(path));
    // Creates any missing parent folders.
    if (!target.dir().exists() && !QDir().mkpath(target.absolutePath()))
        throw AdminError(QStringLiteral("cannot create the folder %1").arg(target.absolutePath()));

    // Built under a temporary name, so that a failure leaves any old file untouched.
    try {
        schema::createSqliteFile(path);
    } catch (const DbError& e) {
        throw AdminError(QStringLiteral("creating the database %1 failed: %2").arg(path, e.text()));
    }
    return QStringLiteral("created SQLite database %1").arg(path);
}

QString initPostgres(const ConnectionSettings& settings, bool force) {
    const QString name = settings.database.trimmed();
    if (name.isEmpty()) throw AdminError(QStringLiteral("Config.ini: section DBConn names no Database"));

    // This connection is named apart from the one that installs the schema, so it stays open to
    // drop the new database if installing fails.
    Database maint(QStringLiteral("qv_admin_maint"));
    ConnectionSettings ms = settings;
    // The target database may not exist yet, so the server's maintenance database is used instead.
    ms.database = QStringLiteral("postgres");
    QString error;
    if (!maint.open(ms, &error))
        throw AdminError(QStringLiteral("cannot connect to the PostgreSQL server %1: %2")
                             .arg(settings.server.isEmpty() ? QStringLiteral("(default)") : settings.server,
                                  error.trimmed()));
    // Database names cannot be bound; the name is quoted as an identifier and so taken literally.
    const QString quoted = maint.dialect().quoteIdentifier(name);
    try {
        const bool exists = maint.scalar(QStringLiteral("select count(*) from pg_database where datname = :name"),
                                         {{QStringLiteral("name"), name}})
                                .toInt() > 0;
        if (exists && !force)
            throw AdminError(
                QStringLiteral("the database %1 already exists (use --force to drop and recreate it)").arg(name));
        if (exists) {
            try {
                maint.exec(QStringLiteral("drop database ") + quoted);
            } catch (const DbError& e) {
                // Typically another program is still connected to it.
                throw AdminError(QStringLiteral("dropping the database %1 failed: %2").arg(name, e.text()));
            }
        }
        // Using template0 lets the UTF8 encoding be set whatever encoding template1 has.
        maint.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(quoted));
    } catch (const DbError& e) {
        throw AdminError(QStringLiteral("creating the database %1 failed: %2").arg(name, e.text()));
    }

    try {
        Database db(QStringLiteral("qv_admin_init"));
        if (!db.open(settings, &error))
            throw AdminError(QStringLiteral("cannot connect to the new database %1: %2").arg(name, error.trimmed()));
        installInto(db);
        db.close();
    } catch (...) {
        try {
            maint.exec(QStringLiteral("drop database if exists ") + quoted);
        } catch (const DbError&) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    return QStringLiteral("created PostgreSQL database %1").arg(name);
}

}  // namespace

QString sqliteFilePath(const ConnectionSettings& settings) {
    const QString db = settings.database.trimmed();
    // A relative name is resolved against baseDir when it is set, and against the current folder
    // otherwise; e.g. "../db/q.db" under "/srv/app" becomes "/srv/db/q.db".
    if (QFileInfo(db).isRelative() && !settings.baseDir.isEmpty())
        return QDir::cleanPath(QDir(settings.baseDir).absoluteFilePath(db));
    return QDir::cleanPath(QFileInfo(db).absoluteFilePath());
}

QString initDatabase(const ConnectionSettings& settings, bool force) {
    // Every driver other than Postgres is treated as SQLite.
    return settings.driver == Driver::Postgres ? initPostgres(settings, force) : initSqlite(settings, force);
}

}  // namespace qv::admin
