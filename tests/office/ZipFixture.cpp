/*
 * Builds zip archives by hand so the reader is tested on archives it did not write itself.
 * writeZip deflates every other part and stores the rest. For each part it appends a local header
 * and the data, and collects the matching central directory entry in a separate buffer. It then
 * appends that directory and the end record, and hands the whole buffer to writeFile. Times,
 * dates, flags and extra fields are all zero, and there are no zip64 records.
 */
#include "ZipFixture.h"

#include <zlib.h>

#include <QFile>
#include <QtTest>

namespace qv::test {

// If the open fails, QVERIFY records the failure and returns before anything is written.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    QByteArray zip, directory;
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    int i = 0;
    for (const auto& [name, data] : parts) {
        // Parts 0, 2, 4… are deflated (method 8) and parts 1, 3, 5… are stored (method 0).
        const bool packIt = i++ % 2 == 0;
        QByteArray packed = data;
        if (packIt) {
            // Sized for the worst case plus slack so that one deflate call with Z_FINISH always
            // completes; the buffer is cut back to total_out afterwards.
            packed.resize(qsizetype(compressBound(uLong(data.size()))) + 64);
            z_stream z{};
            // Negative window bits give raw deflate data without the zlib header and trailer,
            // which is the form zip entries hold.
            QCOMPARE(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
            z.avail_in = uInt(data.size());
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = uInt(packed.size());
            QCOMPARE(deflate(&z, Z_FINISH), Z_STREAM_END);
            packed.resize(qsizetype(z.total_out));
            deflateEnd(&z);
        }
        // The checksum covers the uncompressed bytes, for both stored and deflated parts.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const QByteArray n = name.toUtf8();
        const quint32 offset = quint32(zip.size());
        le32(zip, 0x04034b50);
        le16(zip, 20), le16(zip, 0), le16(zip, packIt ? 8 : 0), le16(zip, 0), le16(zip, 0);
        le32(zip, crc), le32(zip, quint32(packed.size())), le32(zip, quint32(data.size()));
        le16(zip, quint16(n.size())), le16(zip, 0);
        zip.append(n).append(packed);
        le32(directory, 0x02014b50);
        le16(directory, 20), le16(directory, 20), le16(directory, 0), le16(directory, packIt ? 8 : 0);
        le16(directory, 0), le16(directory, 0);
        le32(directory, crc), le32(directory, quint32(packed.size())), le32(directory, quint32(data.size()));
        le16(directory, quint16(n.size())), le16(directory, 0), le16(directory, 0), le16(directory, 0),
            le16(directory, 0);
        le32(directory, 0), le32(directory, offset);
        directory.append(n);
    }
    const quint32 dirOffset = quint32(zip.size());
    zip.append(directory);
    le32(zip, 0x06054b50);
    le16(zip, 0), le16(zip, 0), le16(zip, quint16(parts.size())), le16(zip, quint16(parts.size()));
    le32(zip, quint32(directory.size())), le32(zip, dirOffset), le16(zip, 0);
    writeFile(path, zip);
}

}  // namespace qv::test
