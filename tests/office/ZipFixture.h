#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qv::test {

// Writes content to the file at path (a test failure when it cannot).
void writeFile(const QString& path, const QByteArray& content);

// A zip archive with the given parts, as other programs pack workbooks: parts alternately deflated
// and stored.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts);

}  // namespace qv::test
