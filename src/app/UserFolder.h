#pragma once
#include <QString>
#include <functional>

namespace qv {

// Makes the user's own program folder of an installed program ready, as on his first start: creates the
// folder, writes the default Config.ini (the SQLite database quorvan.db in that folder) when there is
// none, and creates the SQLite database that Config.ini names, with its tables and initial content, when
// that file does not exist yet. A server database (Driver=postgres) is its administrator's to create
// (quorvan-admin init) and is left alone. `status` is told creatingDatabaseText() before a database is
// created. Returns false with a message for the operator when the folder, Config.ini or the database could
// not be made.
bool prepareUserFolder(const QString& home, QString* error,
                       const std::function<void(const QString&)>& status = {});

// The splash status shown while the database is created.
QString creatingDatabaseText();

}  // namespace qv
