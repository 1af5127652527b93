#include "AddressExport.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include "Dataset.h"
#include "DbError.h"

namespace qv {

namespace {

// How often the caller hears of the progress: often enough for the bar to move, seldom enough that
// painting it costs nothing next to the writing.
constexpr int kProgressStep = 2000;

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), why).toStdString());
}

}  // namespace

const AddressExportKind& AddressExportKind::email() {
    static const AddressExportKind k{
        .objectName = "Frm_Email",
        .caption = "导出客户电子信箱",
        .runningCaption = "导出客户电子信箱( %1 )",
        .rangeText = "全部客户记录",
        .field = "email",
        .namePrefix = "",
    };
    return k;
}

const AddressExportKind& AddressExportKind::mobile() {
    static const AddressExportKind k{
        .objectName = "Frm_Mobile",
        .caption = "导出客户手机号码",
        .runningCaption = "导出客户的手机号码( %1 )",
        .rangeText = ".全部客户记录",
        .field = "mobile",
        .namePrefix = "手机号码",
    };
    return k;
}

QString AddressExportKind::proposedName(const QDate& today) const {
    return QString::fromUtf8(namePrefix) + today.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Collects the lines and hands them to the file in large pieces.
class Lines {
public:
    explicit Lines(QSaveFile& file) : file_(file) {}
    void add(const QVariant& v) {
        const QString value = v.toString().trimmed();
        if (value.isEmpty()) return;
        buf_ += value.toUtf8();
        buf_ += "\r\n";
        ++count_;
        if (buf_.size() >= (1 << 16)) flush();
    }
    void flush() {
        file_.write(buf_);
        buf_.clear();
    }
    int count() const { return count_; }

private:
    QSaveFile& file_;
    QByteArray buf_;
    int count_ = 0;
};

// The list as the server gives it: only the one column, in the list's own order (its statement in the
// total order every list is read in), streamed. Far cheaper than the list's rows with all their fields.
void streamColumn(Dataset& customers, int col, Lines& lines, int total,
                  const std::function<void(int, int)>& progress) {
    const Database& db = customers.database();
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select %1 from (%2) qv_list")
                            .arg(customers.fieldName(col), db.dialect().keyOrdered(customers.sql()));
    bool ok = q.prepare(sql);
    if (ok) {
        db.bind(q, customers.params());
        ok = q.exec();
    }
    if (!ok) throw db.statementError(q.lastError(), sql);
    int r = 0;
    while (q.next()) {
        lines.add(q.value(0));
        if (progress && ++r % kProgressStep == 0) progress(r, total);
    }
    // A stream that broke off (the connection was lost) is no complete list.
    if (q.lastError().isValid()) throw db.statementError(q.lastError(), sql);
}

// The list's rows by index, fetching on as the list would while scrolling: for a list sorted here or
// holding changes not yet sent, whose order or rows only the list itself knows.
void readRows(Dataset& customers, int col, Lines& lines, int total,
              const std::function<void(int, int)>& progress) {
    for (int r = 0;; ++r) {
        while (r >= customers.rowCount() && customers.canFetchMore()) customers.fetchMore();
        if (r >= customers.rowCount()) break;
        lines.add(customers.value(r, col));
        if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
    }
}

}  // namespace

int writeAddresses(Dataset& customers, const QString& field, const QString& path,
                   const std::function<void(int, int)>& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) cannotWrite(path, file.errorString());

    const int total = customers.isOpen() ? customers.recordCount() : 0;
    const int col = customers.isOpen() ? customers.fieldIndex(field) : -1;
    Lines lines(file);
    if (col >= 0 && !customers.isCalculated(col)) {
        // The current row never moves: its customer's eight pages would be read again for every row.
        if (customers.sort().isEmpty() && !customers.hasPendingUpdates() &&
            customers.state() == Dataset::State::Browse)
            streamColumn(customers, col, lines, total, progress);
        else
            readRows(customers, col, lines, total, progress);
    }
    lines.flush();
    if (progress) progress(total, total);
    if (!file.commit()) cannotWrite(path, file.errorString());
    return lines.count();
}

}  // namespace qv
