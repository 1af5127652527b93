#pragma once
#include <QByteArrayView>
#include <QString>
#include <vector>

// Reading the Excel 97-2003 (BIFF8) workbook stream back: records with their CONTINUE records, and
// the values and texts inside them. Every length is checked against the data: damaged data throws
// OfficeError (damaged) naming the file.
namespace qv::biff {

// Walks the records of a workbook stream from a given position.
class RecordStream {
public:
    RecordStream(QByteArrayView stream, const QString& path) : stream_(stream), path_(path) {}

    // Moves to the record starting at `pos` (damage when it lies outside the stream).
    void seek(qint64 pos);
    // Reads the next record and the CONTINUE records after it; false at the end of the stream.
    bool next();

    quint16 type() const { return type_; }
    // The record's own data.
    QByteArrayView data() const { return pieces_.front(); }
    // The record's data, then the data of each CONTINUE record that follows it.
    const std::vector<QByteArrayView>& pieces() const { return pieces_; }
    const QString& path() const { return path_; }

private:
    QByteArrayView stream_;
    const QString& path_;
    qint64 pos_ = 0;
    quint16 type_ = 0;
    std::vector<QByteArrayView> pieces_;
};

// Reads little-endian values and texts from a record and its continuations in order. Numbers run on
// from one piece into the next; the characters of a text that goes on in the next piece are preceded
// there by a fresh option byte saying whether they are stored in one byte or two.
class PieceReader {
public:
    PieceReader(const std::vector<QByteArrayView>& pieces, const QString& path);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 n);
    // Whether everything has been read.
    bool atEnd();

    // A text with a two-byte (or, when `shortLength`, one-byte) character count and an option byte.
    QString string(bool shortLength = false);
    // A shared-string-table text: like string(), with formatting runs and phonetic data skipped.
    QString richString();

private:
    void bytes(char* out, qint64 n);
    QString characters(quint32 count, quint8 options);
    bool nextPiece();
    [[noreturn]] void damaged() const;

    const std::vector<QByteArrayView>& pieces_;
    const QString& path_;
    size_t piece_ = 0;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace qv::biff
