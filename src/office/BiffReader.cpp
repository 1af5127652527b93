/*
 * Reads BIFF records from a workbook stream. RecordStream splits the stream into records,
 * gathering a record and each Continue record after it into pieces_. PieceReader reads
 * little-endian numbers and texts across those pieces as if they were one buffer. A text broken
 * over pieces restarts with its own option byte in the next piece, which characters handles.
 * Running out of bytes, or a record overstepping the stream, throws OfficeError::damaged with the
 * file path.
 */
#include "BiffReader.h"

#include <QtEndian>
#include <cstring>

#include "BiffRecords.h"
#include "OfficeError.h"

namespace qv::biff {

namespace {
// Option bits of a text: characters in two bytes, phonetic data follows, formatting runs follow.
constexpr quint8 kHighByte = 0x01, kExtended = 0x04, kRich = 0x08;
}  // namespace

void RecordStream::seek(qint64 pos) {
    // A position at or past the end is refused, so a record offset read from the file must point
    // inside the stream.
    if (pos < 0 || pos >= stream_.size()) throw OfficeError::damaged(path_, QStringLiteral("工作表位置无效"));
    pos_ = pos;
}

bool RecordStream::next() {
    pieces_.clear();
    // Fewer than the four header bytes left ends the stream quietly, not as damage.
    if (pos_ + 4 > stream_.size()) return false;
    auto header = [&](qint64 at, quint16* type, quint16* length) {
        *type = qFromLittleEndian<quint16>(stream_.data() + at);
        *length = qFromLittleEndian<quint16>(stream_.data() + at + 2);
        // The length is checked against the stream before slicing, so a truncated last record
        // throws instead of reading past the data.
        if (at + 4 + *length > stream_.size())
            throw OfficeError::damaged(path_, QStringLiteral("记录不完整"));
    };
    quint16 length = 0;
    header(pos_, &type_, &length);
    pieces_.push_back(stream_.sliced(pos_ + 4, length));
    pos_ += 4 + length;
    // Continue records are merged into the same record: a record of 10 bytes followed by a
    // Continue of 6 yields two pieces, read as 16 bytes.
    while (pos_ + 4 <= stream_.size() && qFromLittleEndian<quint16>(stream_.data() + pos_) == rec::Continue) {
        quint16 type = 0;
        header(pos_, &type, &length);
        pieces_.push_back(stream_.sliced(pos_ + 4, length));
        pos_ += 4 + length;
    }
    return true;
}

PieceReader::PieceReader(const std::vector<QByteArrayView>& pieces, const QString& path)
    : pieces_(pieces), path_(path) {
    if (!pieces_.empty()) {
        at_ = pieces_.front().data();
        end_ = at_ + pieces_.front().size();
    }
}

void PieceReader::damaged() const { throw OfficeError::damaged(path_, QStringLiteral("记录内容不完整")); }

bool PieceReader::nextPiece() {
    if (piece_ + 1 >= pieces_.size()) return false;
    ++piece_;
    at_ = pieces_[piece_].data();
    end_ = at_ + pieces_[piece_].size();
    return true;
}

bool PieceReader::atEnd() {
    // Empty pieces are skipped, so atEnd is true only when no later piece has any byte left.
    while (at_ == end_)
        if (!nextPiece()) return true;
    return false;
}

void PieceReader::bytes(char* out, qint64 n) {
    while (n > 0) {
        // A read may span pieces; running out of all pieces partway through a value throws.
        if (at_ == end_ && !nextPiece()) damaged();
        const qint64 k = qMin<qint64>(n, end_ - at_);
        std::memcpy(out, at_, size_t(k));
        out += k;
        at_ += k;
        n -= k;
    }
}

void PieceReader::skip(qint64 n) {
    while (n > 0) {
        if (at_ == end_ && !nextPiece()) damaged();
        const qint64 k = qMin<qint64>(n, end_ - at_);
        at_ += k;
        n -= k;
    }
}

quint8 PieceReader::u8() {
    char b;
    bytes(&b, 1);
    return quint8(b);
}

quint16 PieceReader::u16() {
    char b[2];
    bytes(b, 2);
    return qFromLittleEndian<quint16>(b);
}

quint32 PieceReader::u32() {
    char b[4];
    bytes(b, 4);
    return qFromLittleEndian<quint32>(b);
}

QString PieceReader::characters(quint32 count, quint8 options) {
    QString text(qsizetype(count), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    bool wide = options & kHighByte;
    for (quint32 done = 0; done < count;) {
        if (at_ == end_) {
            // The text goes on in the next piece, which starts with its own option byte.
            if (!nextPiece() || at_ == end_) damaged();
            wide = quint8(*at_++) & kHighByte;
            continue;
        }
        // Example: 5 bytes left with wide characters give 2 whole characters; 1 byte left with
        // wide characters gives 0, which is damage.
        const quint32 available = quint32(end_ - at_) / (wide ? 2 : 1);
        if (available == 0) damaged();  // half a character at the end of a piece
        const quint32 n = qMin(count - done, available);
        if (wide) {
            qFromLittleEndian<quint16>(at_, n, out + done);
            at_ += n * 2;
        } else {
            for (quint32 i = 0; i < n; ++i) out[done + i] = char16_t(quint8(at_[i]));
            at_ += n;
        }
        done += n;
    }
    return text;
}

QString PieceReader::string(bool shortLength) {
    // Short strings give their character count in one byte, others in two; the count is in
    // characters, not bytes.
    const quint32 count = shortLength ? u8() : u16();
    const quint8 options = u8();
    return characters(count, options);
}

QString PieceReader::richString() {
    const quint32 count = u16();
    const quint8 options = u8();
    // The run count comes before the phonetic size. Both blocks are skipped after the characters,
    // at 4 bytes per formatting run plus the phonetic bytes, so 2 runs and 10 phonetic bytes skip
    // 18.
    const quint32 runs = options & kRich ? u16() : 0;
    const quint32 extended = options & kExtended ? u32() : 0;
    QString text = characters(count, options);
    skip(qint64(runs) * 4 + extended);
    return text;
}

}  // namespace qv::biff
