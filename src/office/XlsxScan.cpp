/*
 * Reads worksheet and shared-string XML with a byte-level tokenizer that accepts only a narrow,
 * checked subset of XML and throws the internal Unsupported on anything outside it. The Scanner
 * constructor first validates the characters of the whole buffer and its prolog. next() then
 * yields start, end and text tokens while tracking open elements and the namespace prefixes in
 * scope, and elementText, skipElement and stringItem each consume a whole subtree from a start
 * token. The entry points sharedStrings and sheet catch Unsupported and report failure, so the
 * caller can reread the part with QXmlStreamReader. Names, attributes and text are views into the
 * caller's buffer, which must outlive the Scanner, and the mode and last-read flags are
 * process-wide atomics.
 */
#include "XlsxScan.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <atomic>
#include <cstring>
#include <vector>

namespace qv::xlsxscan {

namespace {

// Process-wide and read by readXlsx on every call; Fast unless setMode changes it.
std::atomic<Mode> g_mode{Mode::Fast};
std::atomic<bool> g_lastStrings{false}, g_lastCells{false};

// Thrown inside the scanner when the markup is outside what it reads; caught at the entry points.
struct Unsupported {};

// Unwinds the whole scan; only the entry points catch it, so partial results are discarded.
[[noreturn]] void refuse() { throw Unsupported{}; }

// Only space, tab and line feed count, since checkCharacters has already refused carriage returns.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// ASCII only, so any name with other characters is refused and left to the XML reader.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The whole part must be valid UTF-8 of XML characters, without carriage returns (which XML
// folds into line feeds) and without U+FFFE/U+FFFF.
void checkCharacters(const unsigned char* p, const unsigned char* end) {
    // Each quint64 holds eight input bytes; kHighBits selects bit 7 of every byte, and kSpaces has
    // 0x20 in every byte.
    constexpr quint64 kHighBits = 0x8080808080808080ull, kSpaces = 0x2020202020202020ull;
    while (p < end) {
        // Eight bytes at once while they are printable ASCII: no high bit, and no byte below 0x20
        // (subtracting 0x20 from each would borrow and set its high bit).
        if (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            // Bytes from 0x20 to 0x7F never borrow, so a block passes only when all eight bytes
            // lie in that range. Example: a line feed, 0x0A, minus 0x20 borrows and sets the high
            // bit, so the block falls to the byte-by-byte path below.
            if ((x & kHighBits) == 0 && ((x - kSpaces) & kHighBits) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            // Tab and line feed are the only control characters allowed.
            if (c < 0x20 && c != '\t' && c != '\n') refuse();
            ++p;
            continue;
        }
        char32_t cp;
        int extra;
        // Lead bytes C2 to DF exclude the overlong C0 and C1 forms; a continuation byte or F5 to
        // FF in the lead position reaches refuse.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
        } else {
            refuse();
        }
        // The lead byte and its continuation bytes must fit, so a three-byte lead with only two
        // bytes left is refused.
        if (end - p <= extra) refuse();
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) refuse();
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong three- and four-byte forms are refused, as are code points above 0x10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) refuse();
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) refuse();
        p += extra + 1;
    }
}

// Encodes one code point, which appendDecoded has already limited to XML characters. Example:
// U+00E9 gives the bytes C3 A9.
void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6))).append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)))
            .append(char(0x80 | ((cp >> 6) & 0x3F)))
            .append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)))
            .append(char(0x80 | ((cp >> 12) & 0x3F)))
            .append(char(0x80 | ((cp >> 6) & 0x3F)))
            .append(char(0x80 | (cp & 0x3F)));
    }
}

// Appends raw character data with its entity and character references decoded.
void appendDecoded(QByteArray& out, QByteArrayView raw) {
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        // memchr finds each reference, so the plain run before it is copied in a single append.
        const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
        if (!amp) {
            out.append(p, end - p);
            return;
        }
        out.append(p, amp - p);
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(end - amp)));
        // An ampersand with no semicolon after it is refused.
        if (!semi) refuse();
        // The reference runs to the first semicolon after the ampersand, so "&lt x;" gives "lt x",
        // which matches nothing and is refused.
        const QByteArrayView ref(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out.append('<');
        else if (ref == "gt")
            out.append('>');
        else if (ref == "amp")
            out.append('&');
        else if (ref == "quot")
            out.append('"');
        else if (ref == "apos")
            out.append('\'');
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
            // With at most eight digits, cp cannot overflow char32_t: eight hex digits reach at
            // most 0xFFFFFFFF. "&#x;" has no digits and is refused.
            if (digits.isEmpty() || digits.size() > 8) refuse();
            char32_t cp = 0;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    refuse();
                cp = cp * (hex ? 16 : 10) + char32_t(v);
            }
            // Tab and line feed pass; other controls, surrogates and non-characters are left to the
            // XML reader, which knows how to treat them.
            const bool ok = cp == 0x9 || cp == 0xA || (cp >= 0x20 && cp <= 0xD7FF) ||
                            (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            if (!ok) refuse();
            appendUtf8(out, cp);
        } else {
            // Any other named entity, such as one a DTD would define, is refused.
            refuse();
        }
        p = semi + 1;
    }
}

// Text without an ampersand is converted straight from UTF-8, with no byte-array copy in between.
QString decodedText(QByteArrayView raw) {
    if (!raw.contains('&')) return QString::fromUtf8(raw);
    QByteArray bytes;
    bytes.reserve(raw.size());
    appendDecoded(bytes, raw);
    return QString::fromUtf8(bytes);
}

// Decodes into out, reusing its storage (for the short attributes read once per cell).
void decodeInto(QString& out, QByteArrayView raw) {
    // ascii holds when no byte needs decoding, meaning no reference and no multibyte UTF-8.
    bool ascii = true;
    for (char c : raw)
        if (c == '&' || (c & 0x80)) {
            ascii = false;
            break;
        }
    if (!ascii) {
        out = decodedText(raw);
        return;
    }
    // Pure ASCII widens byte for byte, so "B7" becomes the two UTF-16 units 'B' and '7'. An absent
    // attribute is an empty view and leaves out empty.
    out.resize(raw.size());
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < raw.size(); ++i) d[i] = char16_t(uchar(raw[i]));
}

// A pull tokenizer over the restricted markup; each token is a start tag, an end tag, a run of
// text or the end of the document. A self-closing tag yields a start and then an end token.
class Scanner {
public:
    enum Token { Start, End, Text, Eof };
    struct Attribute {
        QByteArrayView name, raw;
    };

    // Before any token is read, the constructor refuses a part whose characters or prolog fall
    // outside the subset.
    explicit Scanner(QByteArrayView xml) : p_(xml.data()), end_(xml.data() + xml.size()) {
        checkCharacters(reinterpret_cast<const unsigned char*>(p_),
                        reinterpret_cast<const unsigned char*>(end_));
        prolog();
    }

    Token next() {
        // Second half of a self-closing tag: this End token pops the element that startTag pushed.
        if (pendingEnd_) {
            pendingEnd_ = false;
            popElement();
            return End;
        }
        if (p_ >= end_) {
            // Input that ends inside an element, or that has no root at all, is refused.
            if (!stack_.empty() || !sawRoot_) refuse();
            return Eof;
        }
        if (*p_ != '<') return text();
        if (end_ - p_ < 2) refuse();
        if (p_[1] == '/') return endTag();
        // "<!" begins comments, CDATA and DOCTYPE, and "<?" begins processing instructions; none
        // of these is read here.
        if (p_[1] == '!' || p_[1] == '?') refuse();
        return startTag();
    }

    // Local name of the current start or end tag.
    QByteArrayView name() const { return name_; }
    // Matches the qualified name as written, and an absent attribute gives an empty view. The
    // result is valid only until the next start tag replaces attributes_.
    QByteArrayView attribute(QByteArrayView qualified) const {
        for (const Attribute& a : attributes_)
            if (a.name == qualified) return a.raw;
        return {};
    }

    // Called on a start token: the text of the element including nested elements' text,
    // as QXmlStreamReader::readElementText(IncludeChildElements) gives it; stops on its end.
    QString elementText() {
        // single keeps the first text run as an undecoded view, so the common element with one run
        // is decoded once, without an intermediate byte array.
        QByteArrayView single;
        QByteArray bytes;
        int pieces = 0;
        for (int depth = 1; depth > 0;) {
            switch (next()) {
                case Start:
                    ++depth;
                    break;
                case End:
                    --depth;
                    break;
                case Text:
                    if (pieces++ == 0) {
                        single = text_;
                    } else {
                        // On the second run, the first is decoded into bytes ahead of it to keep
                        // their order. Example: "a<b/>c" gives the runs "a" and "c" and the text
                        // "ac".
                        if (pieces == 2) appendDecoded(bytes, single);
                        appendDecoded(bytes, text_);
                    }
                    break;
                case Eof:
                    refuse();
            }
        }
        // An element with no text, such as <v/>, gives an empty string.
        if (pieces == 0) return {};
        return pieces == 1 ? decodedText(single) : QString::fromUtf8(bytes);
    }

    // Called on a start token: skips to the element's end.
    void skipElement() {
        for (int depth = 1; depth > 0;) {
            switch (next()) {
                case Start:
                    ++depth;
                    break;
                case End:
                    --depth;
                    break;
                case Text:
                    break;
                case Eof:
                    refuse();
            }
        }
    }

private:
    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }

    // An optional byte-order mark and XML declaration (version 1.0, UTF-8 if it names an encoding).
    void prolog() {
        // A UTF-8 byte-order mark is skipped.
        if (end_ - p_ >= 3 && uchar(p_[0]) == 0xEF && uchar(p_[1]) == 0xBB && uchar(p_[2]) == 0xBF) p_ += 3;
        const QByteArrayView rest(p_, end_ - p_);
        // A missing declaration is accepted, and the document then starts at once.
        if (!rest.startsWith("<?xml")) return;
        const qsizetype close = rest.indexOf("?>");
        if (close < 0) refuse();
        static const QRegularExpression declaration(
            QStringLiteral(R"(^<\?xml\s+version\s*=\s*(["'])1\.0\1(\s+encoding\s*=\s*(["'])utf-8\3)?)"
                           R"((\s+standalone\s*=\s*(["'])(yes|no)\5)?\s*\?>$)"),
            QRegularExpression::CaseInsensitiveOption);
        // Only version 1.0 passes, with an optional UTF-8 encoding and an optional standalone, in
        // that order; any other declaration is refused, so other encodings go to the XML reader.
        if (!declaration.match(QString::fromLatin1(rest.first(close + 2))).hasMatch()) refuse();
        p_ += close + 2;
    }

    Token text() {
        const char* start = p_;
        // A text run reaches up to the next '<' or to the end of input.
        const char* lt = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
        p_ = lt ? lt : end_;
        text_ = QByteArrayView(start, p_ - start);
        // Every '>' in the run is checked for two ']' before it, because character data may not
        // contain "]]>".
        for (const char* q = start; (q = static_cast<const char*>(std::memchr(q, '>', size_t(p_ - q)))); ++q)
            if (q - start >= 2 && q[-1] == ']' && q[-2] == ']') refuse();
        if (stack_.empty()) {  // outside the root element only white space may stand
            for (char c : text_)
                if (!isSpace(c)) refuse();
        } else if (text_.contains('&')) {
            QByteArray check;
            appendDecoded(check, text_);  // refuses unknown references
        }
        return Text;
    }

    QByteArrayView qualifiedName() {
        const char* start = p_;
        // Example: "x:row" is one name with one colon, while "a:b:c" stops after "a:b", and the
        // stray colon then fails the caller's next check.
        if (p_ >= end_ || !isNameStart(*p_)) refuse();
        ++p_;
        bool colon = false;
        while (p_ < end_) {
            if (isNameChar(*p_)) {
                ++p_;
            } else if (*p_ == ':' && !colon && p_ + 1 < end_ && isNameStart(p_[1])) {
                colon = true;
                p_ += 2;
            } else {
                break;
            }
        }
        return QByteArrayView(start, p_ - start);
    }

    static QByteArrayView prefixOf(QByteArrayView name) {
        const qsizetype colon = name.indexOf(':');
        return colon < 0 ? QByteArrayView() : name.first(colon);
    }
    static QByteArrayView localOf(QByteArrayView name) {
        const qsizetype colon = name.indexOf(':');
        return colon < 0 ? name : name.sliced(colon + 1);
    }

    bool declared(QByteArrayView prefix) const {
        for (const auto& d : namespaces_)
            if (d.first == prefix) return true;
        return false;
    }

    Token startTag() {
        // A start tag after the root has closed would be a second root.
        if (sawRoot_ && stack_.empty()) refuse();  // a second root
        ++p_;
        const QByteArrayView qname = qualifiedName();
        attributes_.clear();
        // The depth this element will have once pushed; namespace declarations on it carry that
        // depth so popElement can drop them.
        const int depth = int(stack_.size()) + 1;
        for (;;) {
            const char* before = p_;
            skipSpace();
            if (p_ >= end_) refuse();
            if (*p_ == '>' || *p_ == '/') break;
            // before is taken right after the element name, so the first attribute must also be
            // set off by white space.
            if (p_ == before) refuse();  // attributes are separated by white space
            const QByteArrayView aname = qualifiedName();
            skipSpace();
            if (p_ >= end_ || *p_ != '=') refuse();
            ++p_;
            skipSpace();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) refuse();
            const char quote = *p_++;
            const char* close = static_cast<const char*>(std::memchr(p_, quote, size_t(end_ - p_)));
            if (!close) refuse();
            const QByteArrayView raw(p_, close - p_);
            p_ = close + 1;
            // XML turns tab and line feed in attribute values into spaces; refusing them keeps the
            // results equal to the XML reader's without doing that normalization.
            for (char c : raw)
                if (c == '<' || c == '\t' || c == '\n') refuse();
            if (raw.contains('&')) {
                QByteArray check;
                appendDecoded(check, raw);
            }
            // Namespace URIs are not tracked, so two prefixed attributes with the same local name
            // are refused in case both prefixes name one namespace.
            for (const Attribute& a : attributes_)
                if (a.name == aname ||
                    (prefixOf(a.name).size() && prefixOf(aname).size() && localOf(a.name) == localOf(aname)))
                    refuse();
            attributes_.append({aname, raw});
            if (prefixOf(aname) == "xmlns") {
                const QByteArrayView prefix = localOf(aname);
                // Undeclaring a prefix with an empty value is refused, as is declaring xml or
                // xmlns.
                if (raw.isEmpty() || prefix == "xml" || prefix == "xmlns") refuse();
                namespaces_.push_back({prefix, depth});
            }
        }
        // Checked after all attributes are read, so a prefix declared later in the same tag still
        // counts.
        for (const Attribute& a : attributes_) {
            const QByteArrayView prefix = prefixOf(a.name);
            if (!prefix.isEmpty() && prefix != "xmlns" && prefix != "xml" && !declared(prefix)) refuse();
        }
        if (!prefixOf(qname).isEmpty() && !declared(prefixOf(qname))) refuse();
        // The attribute loop only exits with p_ on '>' or '/'.
        if (*p_ == '/') {
            if (end_ - p_ < 2 || p_[1] != '>') refuse();
            p_ += 2;
            pendingEnd_ = true;
        } else {
            ++p_;
        }
        sawRoot_ = true;
        // The stack keeps qualified names, so endTag can compare them exactly.
        stack_.push_back(qname);
        name_ = localOf(qname);
        return Start;
    }

    Token endTag() {
        p_ += 2;
        const QByteArrayView qname = qualifiedName();
        skipSpace();
        if (p_ >= end_ || *p_ != '>') refuse();
        ++p_;
        // An end tag must repeat the open element's qualified name exactly, prefix included.
        if (stack_.empty() || stack_.back() != qname) refuse();
        popElement();
        return End;
    }

    void popElement() {
        // Set before the pop, so End tokens report the local name of the closed element.
        name_ = localOf(stack_.back());
        const int depth = int(stack_.size());
        while (!namespaces_.empty() && namespaces_.back().second == depth) namespaces_.pop_back();
        stack_.pop_back();
    }

    const char* p_;
    const char* end_;
    bool pendingEnd_ = false, sawRoot_ = false;
    QByteArrayView name_, text_;
    QVarLengthArray<Attribute, 8> attributes_;
    std::vector<QByteArrayView> stack_;
    std::vector<std::pair<QByteArrayView, int>> namespaces_;
};

// The text of a shared or inline string: its <t> elements outside phonetic runs.
// Called on the start element (<si> or <is>); returns after its end element.
QString stringItem(Scanner& s) {
    // Mirrors the QXmlStreamReader version in XlsxReader.cpp, so both paths give the same text for
    // the same item.
    QString text;
    int depth = 1, phonetic = 0;
    while (depth > 0) {
        switch (s.next()) {
            case Scanner::Start:
                ++depth;
                if (s.name() == "rPh") {
                    ++phonetic;
                } else if (s.name() == "t" && phonetic == 0) {
                    // elementText also consumes the closing t tag, so the depth just added is
                    // taken back.
                    text += s.elementText();
                    --depth;
                }
                break;
            case Scanner::End:
                --depth;
                if (s.name() == "rPh") --phonetic;
                break;
            case Scanner::Text:
                break;
            case Scanner::Eof:
                refuse();
        }
    }
    return text;
}

}  // namespace

// A refusal anywhere discards the items already read and returns nullopt.
std::optional<QStringList> sharedStrings(QByteArrayView xml) {
    try {
        Scanner s(xml);
        QStringList out;
        for (Scanner::Token t; (t = s.next()) != Scanner::Eof;)
            if (t == Scanner::Start && s.name() == "si") out.append(stringItem(s));
        return out;
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}

bool sheet(QByteArrayView xml, SheetSink& sink) {
    try {
        Scanner s(xml);
        // Reused for every cell, and decodeInto overwrites them in place, so the views the sink
        // receives are valid only during its call; CellCollector parses them at once.
        QString r, type, style;
        for (Scanner::Token t; (t = s.next()) != Scanner::Eof;) {
            if (t != Scanner::Start) continue;
            if (s.name() == "row") {
                // A row with no r attribute passes an empty view, and CellCollector then continues
                // from the previous row.
                decodeInto(r, s.attribute("r"));
                sink.row(r);
            } else if (s.name() == "c") {
                decodeInto(r, s.attribute("r"));
                decodeInto(type, s.attribute("t"));
                decodeInto(style, s.attribute("s"));
                QString value, inlineText;
                for (;;) {
                    const Scanner::Token inner = s.next();
                    if (inner == Scanner::Eof) refuse();
                    // Nested elements are consumed whole by elementText, stringItem or
                    // skipElement, so the next End token named c closes this cell.
                    if (inner == Scanner::End && s.name() == "c") break;
                    if (inner != Scanner::Start) continue;
                    if (s.name() == "v")
                        value = s.elementText();
                    else if (s.name() == "is")
                        inlineText = stringItem(s);
                    else
                        s.skipElement();  // formulas and extensions
                }
                // A refused cell ends the scan with false, and readXlsx then drops the cells
                // already added.
                if (!sink.cell(r, type, style, value, inlineText)) return false;
            }
        }
        return true;
    } catch (const Unsupported&) {
        return false;
    }
}

// Atomic, so another thread may switch the mode while a read is running; each readXlsx reads the
// mode once, at its start.
void setMode(Mode m) { g_mode = m; }
Mode mode() { return g_mode; }
// Returns whatever setLastRead stored most recently, whichever thread called it.
LastRead lastRead() { return {g_lastStrings, g_lastCells}; }
void setLastRead(LastRead read) {
    g_lastStrings = read.strings;
    g_lastCells = read.cells;
}

}  // namespace qv::xlsxscan
