/*
 * Opens a compound file, maps it into memory or reads it whole, checks the header, builds the
 * sector allocation table from the sectors the header lists and any extension sectors, and reads
 * every directory entry up front. Streams are read on demand: stream() finds the entry by walking
 * the tree under the root, then follows either the allocation table through regular sectors or the
 * mini table through the mini stream, which is loaded and cached on the first short stream asked
 * for. Every sector access goes through sector(), which bounds the id, and every chain walk
 * refuses a sector seen twice.
 */
#include <QtEndian>
#include <cstring>

#include "CompoundFile.h"
#include "OfficeError.h"

namespace qv {

namespace {
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kDirectoryEntrySize = 128;
constexpr quint64 kNoLimit = ~quint64(0);
constexpr quint8 kStreamEntry = 2, kRootEntry = 5;

quint16 get16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 get32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
quint64 get64(const uchar* p) { return qFromLittleEndian<quint64>(p); }
}  // namespace

CompoundFileReader::CompoundFileReader(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::ReadOnly)) throw OfficeError::cannotRead(path, file_.errorString());
    size_ = file_.size();
    // The header fills the first 512 bytes (the listed table sectors end at 76 + 109 × 4 = 512),
    // so shorter files are refused before any header field is read.
    if (size_ < 512) throw OfficeError::damaged(path, QStringLiteral("文件头不完整"));
    // When mapping fails, the whole file is read into content_; either way data_ points at bytes
    // that live as long as the reader.
    data_ = file_.map(0, size_);
    if (!data_) {
        content_ = file_.readAll();
        if (content_.size() != size_) throw OfficeError::cannotRead(path, file_.errorString());
        data_ = reinterpret_cast<const uchar*>(content_.constData());
    }
    static const uchar kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::memcmp(data_, kSignature, 8) != 0) throw OfficeError::notAWorkbook(path);

    const quint16 major = get16(data_ + 26);
    sectorShift_ = get16(data_ + 30);
    miniShift_ = get16(data_ + 32);
    if (get16(data_ + 28) != 0xFFFE || (major != 3 && major != 4) ||
        (sectorShift_ != 9 && sectorShift_ != 12) || miniShift_ != 6)
        throw OfficeError::damaged(path, QStringLiteral("文件头无效"));
    const qint64 sectorSize = qint64(1) << sectorShift_;
    // The last sector may be cut short by some writers: keep a copy padded to a whole sector.
    if (const qint64 rest = size_ % sectorSize; rest != 0 && size_ > sectorSize) {
        // A mapped file is copied first, since padding cannot be appended to a mapping. For
        // example, 1000 bytes with 512-byte sectors leave 488, so 24 zeros make 1024.
        if (content_.isEmpty()) content_ = QByteArray(reinterpret_cast<const char*>(data_), size_);
        content_.append(QByteArray(sectorSize - rest, '\0'));
        data_ = reinterpret_cast<const uchar*>(content_.constData());
        size_ = content_.size();
    }
    if (size_ < sectorSize) throw OfficeError::damaged(path, QStringLiteral("文件头不完整"));
    // The header takes one sector's place, so a 4608-byte file with 512-byte sectors holds (4608 −
    // 512) >> 9 = 8 sectors; the cap keeps every valid id below kEndOfChain and kNoStream.
    sectorCount_ = quint32(qMin<qint64>((size_ - sectorSize) >> sectorShift_, 0xFFFFFFF0));

    // The sectors of the allocation table: up to 109 in the header, the rest in a chain of
    // extension sectors, each listing as many as it holds but one and linking to the next.
    const quint32 fatSectors = get32(data_ + 44);
    // Bounding the count by the sectors present limits the reserve below and the extension loop
    // that follows.
    if (fatSectors == 0 || fatSectors > sectorCount_) damaged(QStringLiteral("分配表大小无效"));
    std::vector<quint32> fatIds;
    fatIds.reserve(fatSectors);
    for (quint32 i = 0; i < kHeaderDifatEntries && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(get32(data_ + 76 + i * 4));
    const quint32 idsPerSector = quint32(sectorSize / 4);
    std::vector<bool> seen(sectorCount_, false);
    for (quint32 next = get32(data_ + 68); fatIds.size() < fatSectors;) {
        if (next >= sectorCount_) damaged(QStringLiteral("分配表扩展链无效"));
        if (seen[next]) damaged(QStringLiteral("分配表扩展链有循环"));
        seen[next] = true;
        const uchar* s = sector(next);
        // The last four bytes of an extension sector link to the next one, so a 512-byte sector
        // lists 127 table sectors.
        for (quint32 i = 0; i + 1 < idsPerSector && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(get32(s + i * 4));
        next = get32(s + (idsPerSector - 1) * 4);
    }
    // fat_ gives, for each sector, the next sector of its chain.
    fat_ = readTable(fatIds);

    // The directory: 128-byte entries in a chain of sectors.
    const QByteArray directory = readChain(get32(data_ + 48), kNoLimit);
    const auto* dir = reinterpret_cast<const uchar*>(directory.constData());
    // The directory's length is not recorded, so its chain is read to the end marker and cut into
    // 128-byte entries.
    for (qsizetype at = 0; at + kDirectoryEntrySize <= directory.size(); at += kDirectoryEntrySize) {
        const uchar* e = dir + at;
        Entry entry;
        // The stored length counts the terminating null and is capped at the 64-byte field; the
        // loop stops before that null, so "Workbook" stored as 18 bytes yields 8 characters.
        const quint16 nameBytes = qMin<quint16>(get16(e + 64), 64);
        for (int i = 0; i + 2 < nameBytes; i += 2) entry.name.append(QChar(get16(e + i)));
        entry.type = e[66];
        entry.left = get32(e + 68);
        entry.right = get32(e + 72);
        entry.child = get32(e + 76);
        entry.start = get32(e + 116);
        // Version 3 files may leave garbage in the upper half of the size.
        entry.size = major == 3 ? get32(e + 120) : get64(e + 120);
        entries_.push_back(std::move(entry));
    }
    // Entry 0 must be the root: findStream starts from its child, and readMiniChain takes the mini
    // stream from its start and size.
    if (entries_.empty() || entries_[0].type != kRootEntry) damaged(QStringLiteral("目录无效"));
}

CompoundFileReader::~CompoundFileReader() = default;

void CompoundFileReader::damaged(const QString& detail) const { throw OfficeError::damaged(path_, detail); }

const uchar* CompoundFileReader::sector(quint32 id) const {
    if (id >= sectorCount_) damaged(QStringLiteral("扇区%1超出文件").arg(id));
    // The header occupies the first sector's place, so with 512-byte sectors id 0 starts at byte
    // 512.
    return data_ + ((qint64(id) + 1) << sectorShift_);
}

std::vector<quint32> CompoundFileReader::readTable(const std::vector<quint32>& sectors) const {
    // A sector of 2^shift bytes holds 2^(shift − 2) four-byte ids: 128 for 512-byte sectors.
    const quint32 idsPerSector = 1u << (sectorShift_ - 2);
    std::vector<quint32> table;
    table.reserve(sectors.size() * idsPerSector);
    for (quint32 id : sectors) {
        const uchar* s = sector(id);
        for (quint32 i = 0; i < idsPerSector; ++i) table.push_back(get32(s + i * 4));
    }
    return table;
}

// The sectors of a chain, `limit` at most; a chain that ends early, leaves the table or comes back
// to a sector it passed is damage.
std::vector<quint32> CompoundFileReader::chain(const std::vector<quint32>& table, quint32 start,
                                               quint64 limit) const {
    std::vector<quint32> ids;
    std::vector<bool> seen(table.size(), false);
    quint32 id = start;
    while (ids.size() < limit) {
        if (id == kEndOfChain) {
            // Without a limit the end marker ends the chain normally; with one, the chain must
            // supply every sector the size needs.
            if (limit == kNoLimit) break;
            damaged(QStringLiteral("扇区链过短"));
        }
        // This range check comes before indexing seen, which has one flag per table entry.
        if (id >= table.size()) damaged(QStringLiteral("扇区链无效"));
        if (seen[id]) damaged(QStringLiteral("扇区链有循环"));
        seen[id] = true;
        ids.push_back(id);
        id = table[id];
    }
    return ids;
}

QByteArray CompoundFileReader::readChain(quint32 start, quint64 size) const {
    const quint64 sectorSize = quint64(1) << sectorShift_;
    // A size larger than all the file's sectors is refused before the buffer is allocated.
    if (size != kNoLimit && size > quint64(sectorCount_) * sectorSize)
        damaged(QStringLiteral("流的长度超出文件"));
    // Rounded up: 1000 bytes in 512-byte sectors need 2 sectors, and the second copy below takes
    // only 488 bytes.
    const quint64 needed = size == kNoLimit ? kNoLimit : (size + sectorSize - 1) / sectorSize;
    const std::vector<quint32> ids = chain(fat_, start, needed);
    const quint64 total = size == kNoLimit ? ids.size() * sectorSize : size;
    QByteArray out(qsizetype(total), Qt::Uninitialized);
    quint64 at = 0;
    for (quint32 id : ids) {
        const quint64 n = qMin(sectorSize, total - at);
        std::memcpy(out.data() + at, sector(id), n);
        at += n;
    }
    return out;
}

QByteArray CompoundFileReader::readMiniChain(quint32 start, quint64 size) const {
    if (miniStream_.isNull()) {
        // A null miniStream_ means not yet loaded; QByteArray("") is empty but not null, so an
        // empty root stream is not read again.
        const quint32 firstMiniFat = get32(data_ + 60);
        const QByteArray table =
            firstMiniFat == kEndOfChain ? QByteArray() : readChain(firstMiniFat, kNoLimit);
        // Four bytes per entry; trailing bytes that do not make a whole entry are dropped.
        miniFat_.resize(size_t(table.size() / 4));
        for (size_t i = 0; i < miniFat_.size(); ++i)
            miniFat_[i] = get32(reinterpret_cast<const uchar*>(table.constData()) + i * 4);
        miniStream_ = entries_[0].size ? readChain(entries_[0].start, entries_[0].size) : QByteArray("");
    }
    const quint64 miniSize = quint64(1) << miniShift_;
    if (size > quint64(miniStream_.size())) damaged(QStringLiteral("流的长度超出小流"));
    // Mini sectors are 64 bytes (shift 6) and are offsets into the mini stream, not the file: 100
    // bytes take 2 of them.
    const std::vector<quint32> ids = chain(miniFat_, start, (size + miniSize - 1) / miniSize);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    quint64 at = 0;
    for (quint32 id : ids) {
        const quint64 offset = quint64(id) * miniSize;
        if (offset + miniSize > quint64(miniStream_.size())) damaged(QStringLiteral("小扇区超出小流"));
        const quint64 n = qMin(miniSize, size - at);
        std::memcpy(out.data() + at, miniStream_.constData() + offset, n);
        at += n;
    }
    return out;
}

// Streams of the root storage are the root's child and the siblings around it in the directory's tree.
int CompoundFileReader::findStream(const QString& name) const {
    // Depth-first over left and right siblings; seen stops a tree that links back to an entry, and
    // kNoStream marks an absent link.
    std::vector<quint32> pending{entries_[0].child};
    std::vector<bool> seen(entries_.size(), false);
    while (!pending.empty()) {
        const quint32 id = pending.back();
        pending.pop_back();
        if (id == kNoStream || id >= entries_.size() || seen[id]) continue;
        seen[id] = true;
        const Entry& e = entries_[id];
        // Only stream entries match; the children of storages are not searched.
        if (e.type == kStreamEntry && e.name.compare(name, Qt::CaseInsensitive) == 0) return int(id);
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return -1;
}

QByteArray CompoundFileReader::stream(const QString& name) const {
    const int id = findStream(name);
    // A missing stream is reported as a file that is not a workbook rather than as damage.
    if (id < 0) throw OfficeError::notAWorkbook(path_);
    const Entry& e = entries_[size_t(id)];
    // Size 0 yields an empty, non-null array without touching any chain.
    if (e.size == 0) return QByteArray("");
    // The cut-off between short and regular streams is fixed by the format.
    if (e.size < CompoundFileWriter::kMiniStreamCutoff) return readMiniChain(e.start, e.size);
    return readChain(e.start, e.size);
}

}  // namespace qv
