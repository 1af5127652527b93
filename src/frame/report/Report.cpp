/*
 * Finds report template files by path, tolerating backslashes and differences in letter case, and
 * loads or saves them. A template is read from the base folder, or from the shared folder when the
 * base folder has none, but it is always saved below the base folder. Datasets are registered by
 * name, matched without regard to case.
 */
#include "Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "DbError.h"

namespace qv {

// Each path component takes an exact match if one exists, else the first directory entry equal to
// it ignoring case. For example, "Rpt\sales.xml" becomes base/rpt/Sales.xml when those are the
// names on disk.
QString resolveReportPath(const QString& baseDir, const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString dir = QDir::isAbsolutePath(p) ? QStringLiteral("/") : baseDir;
    bool found = true;
    for (const QString& part : parts) {
        QString match;
        if (found) {
            const QDir d(dir);
            if (QFileInfo::exists(d.filePath(part))) {
                match = part;
            } else {
                const QStringList entries =
                    d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                for (const QString& e : entries)
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        match = e;
                        break;
                    }
            }
        }
        // After the first component with no match, no further folders are listed, and the rest of
        // the path is kept as given.
        if (match.isEmpty()) found = false;
        dir = QDir(dir).filePath(match.isEmpty() ? part : match);
    }
    return QDir::cleanPath(dir);
}

void Report::loadTemplate(const QString& baseDir, const QString& path, const QString& sharedDir) {
    displayPath_ = path;
    filePath_ = resolveReportPath(baseDir, path);
    tmpl_ = ReportTemplate();
    QString source = filePath_;
    if (!sharedDir.isEmpty() && !QFileInfo::exists(filePath_)) {
        const QString shipped = resolveReportPath(sharedDir, path);
        if (QFileInfo::exists(shipped)) {
            source = shipped;
            // A saved copy goes below the base folder with the shipped file's spelling of the path.
            filePath_ = resolveReportPath(baseDir, QDir(sharedDir).relativeFilePath(shipped));
        }
    }
    QFile f(source);
    // A template found in neither folder leaves an empty template and raises no error.
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral(u"报表模板 %1 无法打开：%2").arg(path, f.errorString()));
    tmpl_ = ReportTemplate::fromXml(f.readAll(), path);
}

void Report::saveTemplate() const {
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // QSaveFile replaces the file only on commit, so a failed write leaves the old template
    // intact.
    QSaveFile f(filePath_);
    if (!f.open(QIODevice::WriteOnly) || f.write(tmpl_.toXml()) < 0 || !f.commit())
        throw DbError(QStringLiteral(u"报表模板 %1 无法保存：%2").arg(displayPath_, f.errorString()));
}

void Report::setSource(const QString& name, Dataset* dataset) {
    // A name registered again keeps its first spelling and its place in sourceNames_, and only its
    // dataset is replaced.
    if (!sources_.contains(name.toLower())) sourceNames_ << name;
    sources_.insert(name.toLower(), dataset);
}

}  // namespace qv
