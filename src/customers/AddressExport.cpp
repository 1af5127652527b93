#include "AddressExport.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <stdexcept>

#include "Dataset.h"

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

int writeAddresses(Dataset& customers, const QString& field, const QString& path,
                   const std::function<void(int, int)>& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) cannotWrite(path, file.errorString());

    const int total = customers.isOpen() ? customers.recordCount() : 0;
    const int col = customers.isOpen() ? customers.fieldIndex(field) : -1;
    int lines = 0;
    QByteArray out;
    // Rows by index, fetching on as the list would while scrolling: a large list is read in windows and
    // the current customer (whose pages follow it) never moves.
    for (int r = 0; col >= 0; ++r) {
        while (r >= customers.rowCount() && customers.canFetchMore()) customers.fetchMore();
        if (r >= customers.rowCount()) break;
        const QString value = customers.value(r, col).toString().trimmed();
        if (!value.isEmpty()) {
            out += value.toUtf8();
            out += "\r\n";
            ++lines;
        }
        if (out.size() >= (1 << 16)) {
            file.write(out);
            out.clear();
        }
        if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
    }
    file.write(out);
    if (progress) progress(total, total);
    if (!file.commit()) cannotWrite(path, file.errorString());
    return lines;
}

}  // namespace qv
