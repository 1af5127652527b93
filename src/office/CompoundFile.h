#pragma once
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

namespace qv {

// Writes an OLE2 compound file (version 3, 512-byte sectors) that holds one stream, the container
// of Excel 97-2003 workbooks. The stream lives in regular sectors: a stream shorter than 4096 bytes
// is padded with zeros to 4096 so that no mini stream is needed. The sector allocation table grows
// into extension sectors when it needs more than the 109 sectors the header lists, so streams of any
// size up to 2 GB can be written.
class CompoundFileWriter {
public:
    static constexpr quint32 kSectorSize = 512;
    static constexpr quint64 kMiniStreamCutoff = 4096;

    // Writes the whole file to `out`: the header, then the stream through `writeStream`, which must
    // write exactly `streamSize` bytes to the device it is given, then the directory and the tables.
    // Returns false when the device refuses a write or the stream did not have the announced size.
    static bool write(QIODevice& out, const QString& streamName, quint64 streamSize,
                      const std::function<bool(QIODevice&)>& writeStream);

    // The sector layout of a file with a stream of `streamSize` bytes (after padding).
    struct Layout {
        quint32 streamSectors = 0;
        quint32 directorySector = 0;
        quint32 fatSectors = 0;
        quint32 difatSectors = 0;
        quint32 firstFatSector() const { return directorySector + 1; }
        quint32 firstDifatSector() const { return firstFatSector() + fatSectors; }
        quint32 totalSectors() const { return firstDifatSector() + difatSectors; }
    };
    static Layout layoutFor(quint64 streamSize);
    static quint64 paddedStreamSize(quint64 streamSize);
};

// Reads the streams of an OLE2 compound file (versions 3 and 4): the header, the sector allocation
// table with its extension sectors, the directory, and the mini stream with its own allocation table
// for streams shorter than the cut-off. Every offset, length and chain is checked against the file:
// a damaged file throws OfficeError (damaged), never reads outside the file and never loops, since a
// chain that comes back to a sector it passed is refused.
class CompoundFileReader {
public:
    // Throws OfficeError: cannot read the file, not a compound file, or damaged.
    explicit CompoundFileReader(const QString& path);
    ~CompoundFileReader();
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    // Whether the root storage holds a stream of that name (names compare without case).
    bool hasStream(const QString& name) const { return findStream(name) >= 0; }
    // The whole stream of that name in the root storage; throws OfficeError when it is missing or damaged.
    QByteArray stream(const QString& name) const;

private:
    struct Entry {
        QString name;
        quint8 type = 0;  // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    const uchar* sector(quint32 id) const;
    std::vector<quint32> readTable(const std::vector<quint32>& sectors) const;
    std::vector<quint32> chain(const std::vector<quint32>& table, quint32 start, quint64 limit) const;
    QByteArray readChain(quint32 start, quint64 size) const;
    QByteArray readMiniChain(quint32 start, quint64 size) const;
    int findStream(const QString& name) const;
    [[noreturn]] void damaged(const QString& detail) const;

    QString path_;
    QFile file_;
    QByteArray content_;  // the file when it cannot be mapped
    const uchar* data_ = nullptr;
    qint64 size_ = 0;
    quint32 sectorShift_ = 9, miniShift_ = 6;
    quint32 sectorCount_ = 0;  // sectors the file holds after the header
    std::vector<quint32> fat_;
    std::vector<Entry> entries_;
    // Read when a short stream is first asked for.
    mutable std::vector<quint32> miniFat_;
    mutable QByteArray miniStream_;
};

}  // namespace qv
