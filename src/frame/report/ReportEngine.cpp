/*
 * Turns a report template and its registered data sources into prepared pages. The Engine first
 * compiles every band's text objects into tokens (literals, fields, sums, page, date and line
 * marks), so an unknown source or field throws before any page exists. It then reads the master
 * source's rows by index, prints the master band once per row and places each printing on the
 * pages, splitting bands that do not fit; a new page gets the previous page's footer and its own
 * title, page header and column header, and the summary follows the last row. The page total is
 * written as a mark and replaced once all pages exist. With labels enabled, the master band fills
 * a grid of cells instead.
 */
#include "ReportEngine.h"

#include <QRegularExpression>
#include <algorithm>

#include "Dataset.h"
#include "DbError.h"
#include "Money.h"
#include "Report.h"
#include "ReportText.h"

namespace qv {

namespace {

// Pages kept as they are; later ones are packed once finished.
constexpr size_t kUnpackedPages = 50;

// One piece of a text object's compiled text; only the members its kind reads are set, and a Sum
// token keeps its field in sumFields_ under the index `sum`.
struct Token {
    enum class Kind { Literal, Field, Sum, Page, TotalPages, Date, Line };
    Kind kind = Kind::Literal;
    QString literal;
    Dataset* dataset = nullptr;
    // Stays -1 when the source's dataset is not open at compile time, and such a field then prints
    // nothing.
    int column = -1;
    bool bandRow = false;  // read from the row the master band is printing
    // Index into sumFields_ and sums_; -1 for tokens that are not sums.
    int sum = -1;
    // midLength -1 means the whole value; [MID(Code, 3, 2)] gives midStart 2 and midLength 2, so
    // "AB1234" prints "12".
    int midStart = 0, midLength = -1;  // [MID(Field, start, length)]: characters from 1-based start
    const QVariant* given = nullptr;   // PrepareOptions::fields' value for this field, if any
};

// A report object with its tokens; the object's format applies to every field and sum token in it.
struct CompiledObject {
    const ReportObject* object = nullptr;
    std::vector<Token> tokens;
    QString format;
};

struct CompiledBand {
    const ReportBand* band = nullptr;
    std::vector<CompiledObject> objects;
};

// A band printing being placed: its items relative to the band's top and its height.
struct BandPrint {
    std::vector<PreparedItem> items;
    double height = 0;
};

// The field one SUM token adds up row by row in run; its index is also that of its running total
// in sums_.
struct SumField {
    Dataset* dataset = nullptr;
    int column = -1;
    bool bandRow = false;
};

// Decimals a number format asks for: "0.00" two, "0" none; money sums without a format print two.
int decimalsOf(const QString& format) {
    if (format.isEmpty()) return 2;
    const int dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

// Any of these letters makes a format a date format, so a number format must not contain them.
bool isDateFormat(const QString& f) {
    static const QRegularExpression re(QStringLiteral("[yMdHhms]"));
    return re.match(f).hasMatch();
}

// Null or invalid values print empty. Under a date format, date types are used directly and text
// is tried as "yyyy-MM-dd HH:mm:ss", then ISO, then a bare date at midnight; text that parses as
// none prints as it is. Under other formats only values whose text is a number go through Money.
QString formatted(const QVariant& v, const QString& format) {
    if (v.isNull() || !v.isValid()) return {};
    if (format.isEmpty()) return Dataset::formatValue(v, {});
    if (isDateFormat(format)) {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
            dt = v.toDateTime();
        } else {
            const QString s = v.toString().trimmed();
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        return dt.isValid() ? dt.toString(format) : v.toString();
    }
    bool ok = false;
    // The parse only tests that the text is numeric; the amount itself is read by Money.
    v.toString().toDouble(&ok);
    if (!ok) return v.toString();
    return Money::fromVariant(v).toString(decimalsOf(format));
}

// One preparation; it holds references to the report and the options, which must outlive it.
class Engine {
public:
    // The master band's source must be registered; compiling all bands here makes a template error
    // throw before any output is built.
    Engine(const Report& report, const PrepareOptions& options) : report_(report), options_(options) {
        const ReportTemplate& t = report.reportTemplate();
        page_ = t.page;
        master_ = t.band(ReportBand::Kind::MasterData);
        if (master_) {
            // A source registered without a dataset passes this check; masterData_ is then null
            // and the master band prints once.
            if (!report.hasSource(master_->source))
                throw DbError(QStringLiteral(u"报表模板 %1 的主数据带引用了未知的数据源“%2”。")
                                  .arg(report.displayPath(), master_->source));
            masterData_ = report.source(master_->source);
        }
        for (const ReportBand& b : t.bands) compiled_.push_back(compile(b));
    }

    PreparedReport run();

private:
    CompiledBand compile(const ReportBand& band);
    Token compileToken(const QString& expr, const ReportObject& obj);
    // The message names the template file and the object, with a placeholder for an unnamed
    // object.
    [[noreturn]] void unknown(const ReportObject& obj, const QString& what) const {
        throw DbError(QStringLiteral(u"报表模板 %1 的对象 %2 引用了未知的%3。")
                          .arg(report_.displayPath(),
                               obj.name.isEmpty() ? QStringLiteral(u"（未命名）") : obj.name, what));
    }
    // The first compiled band of that kind, or null when the template has none.
    const CompiledBand* compiledBand(ReportBand::Kind kind) const {
        for (const CompiledBand& b : compiled_)
            if (b.band->kind == kind) return &b;
        return nullptr;
    }
    QString evaluate(const CompiledObject& o) const;
    BandPrint print(const CompiledBand& b, int row);
    void place(BandPrint p);
    void put(std::vector<PreparedItem>& items, double dx, double dy);
    void newPage();
    void finishPage();
    double bodyTop() const { return page_.top; }
    // Example: page height 297, bottom margin 10 and a footer of 15 end the body at 272.
    double bodyBottom() const {
        const CompiledBand* f = compiledBand(ReportBand::Kind::PageFooter);
        return page_.pageHeight() - page_.bottom - (f ? f->band->height : 0);
    }
    bool forEachRow(const std::function<void(int row)>& fn);
    void runLabels();

    const Report& report_;
    const PrepareOptions& options_;
    PageSetup page_;
    const ReportBand* master_ = nullptr;
    Dataset* masterData_ = nullptr;
    std::vector<CompiledBand> compiled_;
    std::vector<SumField> sumFields_;
    std::vector<Money> sums_;
    PreparedReport out_;
    double y_ = 0;
    // Whether a band besides the headers is on the current page; place uses it to choose between
    // moving a band to a fresh page and splitting it.
    bool pageHasBands_ = false;
    int bandRow_ = -1;  // master row printed now (or last)
    int lineNo_ = 0;    // master rows printed so far
    int printing_ = 0;  // band printings so far
};

// The four special words are matched without case first. SUM(...) and MID(ref, start, length)
// unwrap to a field reference, which is Source."Field" or a bare field of the master band's
// source.
Token Engine::compileToken(const QString& expr, const ReportObject& obj) {
    Token t;
    const QString e = expr.trimmed();
    const QString upper = e.toUpper();
    if (upper == QLatin1String("PAGE#")) return t.kind = Token::Kind::Page, t;
    if (upper == QLatin1String("TOTALPAGES")) return t.kind = Token::Kind::TotalPages, t;
    if (upper == QLatin1String("DATE")) return t.kind = Token::Kind::Date, t;
    if (upper == QLatin1String("LINE#")) return t.kind = Token::Kind::Line, t;
    static const QRegularExpression sumRe(QStringLiteral("^SUM\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression midRe(QStringLiteral("^MID\\s*\\((.*),\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto sm = sumRe.match(e);
    const auto mm = midRe.match(e);
    if (mm.hasMatch()) {
        // MID's start is 1-based; a start of 0 is clamped to the first character.
        t.midStart = std::max(0, mm.captured(2).toInt() - 1);
        t.midLength = mm.captured(3).toInt();
    }
    // SUM takes precedence: when it matches, the reference is everything inside its parentheses.
    const QString ref = sm.hasMatch()   ? sm.captured(1).trimmed()
                        : mm.hasMatch() ? mm.captured(1).trimmed()
                                        : e;
    // [Source."Field"] or [Field] of the master band's source.
    static const QRegularExpression qualified(QStringLiteral("^([^.\"]+)\\.\"([^\"]+)\"$"));
    const auto qm = qualified.match(ref);
    QString source = master_ ? master_->source : QString();
    QString field = ref;
    if (qm.hasMatch()) {
        source = qm.captured(1).trimmed();
        field = qm.captured(2);
    }
    if (!report_.hasSource(source)) unknown(obj, QStringLiteral(u"数据源“%1”").arg(source));
    t.dataset = report_.source(source);
    // Fields of the master source read the row the band is printing rather than the dataset's
    // current row.
    t.bandRow = master_ && source.compare(master_->source, Qt::CaseInsensitive) == 0;
    // The field name is checked only against an open dataset; a closed one keeps column -1.
    if (t.dataset && t.dataset->isOpen()) {
        t.column = t.dataset->fieldIndex(field);
        if (t.column < 0) unknown(obj, QStringLiteral(u"字段“%1.%2”").arg(source, field));
    } else if (!t.dataset) {
        unknown(obj, QStringLiteral(u"字段“%1.%2”").arg(source, field));
    }
    t.kind = Token::Kind::Field;
    // Given values are looked up only for other sources, keyed "source.field" in lower case, so
    // "Head.BillNo" matches head."billno"; keys differing only in case leave the pick to hash
    // order.
    if (!t.bandRow && !options_.fields.isEmpty()) {
        const QString key = (source + QLatin1Char('.') + field).toLower();
        for (auto it = options_.fields.constBegin(); it != options_.fields.constEnd(); ++it)
            if (it.key().toLower() == key) t.given = &it.value();
    }
    // Each SUM token gets its own slot and total, even when two tokens sum the same field.
    if (sm.hasMatch()) {
        t.kind = Token::Kind::Sum;
        t.sum = int(sumFields_.size());
        sumFields_.push_back({t.dataset, t.column, t.bandRow});
        sums_.push_back({});
    }
    return t;
}

// A text object whose name matches a key of options.texts becomes one literal holding that text,
// with no expressions compiled; other text objects are cut into literals and bracketed
// expressions; non-text objects get no tokens.
CompiledBand Engine::compile(const ReportBand& band) {
    CompiledBand cb{&band, {}};
    // Brackets do not nest: "Total: [SUM(Amount)] yuan" gives the literal "Total: ", a Sum token
    // and the literal " yuan".
    static const QRegularExpression exprRe(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    for (const ReportObject& o : band.objects) {
        CompiledObject co{&o, {}, o.format};
        if (o.kind == ReportObject::Kind::Text && !o.name.isEmpty() && !options_.texts.isEmpty()) {
            const auto given = std::find_if(
                options_.texts.keyValueBegin(), options_.texts.keyValueEnd(),
                [&o](const auto& kv) { return kv.first.compare(o.name, Qt::CaseInsensitive) == 0; });
            if (given != options_.texts.keyValueEnd()) {
                co.tokens.push_back({.literal = (*given).second});
                cb.objects.push_back(std::move(co));
                continue;
            }
        }
        if (o.kind == ReportObject::Kind::Text) {
            int at = 0;
            for (auto it = exprRe.globalMatch(o.text); it.hasNext();) {
                const auto m = it.next();
                if (m.capturedStart() > at)
                    co.tokens.push_back({.literal = o.text.mid(at, m.capturedStart() - at)});
                co.tokens.push_back(compileToken(m.captured(1), o));
                at = int(m.capturedEnd());
            }
            if (at < o.text.size()) co.tokens.push_back({.literal = o.text.mid(at)});
        }
        cb.objects.push_back(std::move(co));
    }
    return cb;
}

// A given value wins over the dataset, and MID is applied after formatting, so it cuts the
// formatted text.
QString Engine::evaluate(const CompiledObject& o) const {
    QString s;
    for (const Token& t : o.tokens) {
        switch (t.kind) {
            case Token::Kind::Literal:
                s += t.literal;
                break;
            case Token::Kind::Field:
                if (t.given) {
                    const QString v = formatted(*t.given, o.format);
                    s += t.midLength >= 0 ? v.mid(t.midStart, t.midLength) : v;
                } else if (t.dataset && t.column >= 0) {
                    // bandRow_ is -1 for a master band without a dataset and before any row; the
                    // dataset's current row is read then.
                    const int row = t.bandRow && bandRow_ >= 0 ? bandRow_ : t.dataset->currentRow();
                    const QString v = formatted(t.dataset->value(row, t.column), o.format);
                    s += t.midLength >= 0 ? v.mid(t.midStart, t.midLength) : v;
                }
                break;
            case Token::Kind::Sum:
                // The running total at the time of printing: in the master band it includes the
                // row being printed, in a page footer the rows so far, in the summary all rows.
                s += sums_[t.sum].toString(decimalsOf(o.format));
                break;
            case Token::Kind::Page:
                // newPage has already appended the current page, so the count is its number.
                s += QString::number(out_.pages.size());
                break;
            case Token::Kind::TotalPages:
                // The total is unknown yet; run replaces the mark once all pages exist.
                s += kTotalPagesMark;
                break;
            case Token::Kind::Date:
                // options.today when valid, else the system date; a format that is not a date
                // format falls back to yyyy-MM-dd.
                s += (options_.today.isValid() ? options_.today : QDate::currentDate())
                         .toString(isDateFormat(o.format) ? o.format : QStringLiteral("yyyy-MM-dd"));
                break;
            case Token::Kind::Line:
                s += QString::number(lineNo_);
                break;
        }
    }
    return s;
}

// Items keep their positions relative to the band's top. Text is broken into lines within the
// object's width less padding on both sides; a growing object is made as tall as its lines need,
// and the band grows to that object's bottom. Example: three lines of height 5 need 15 plus twice
// the padding.
BandPrint Engine::print(const CompiledBand& b, int row) {
    bandRow_ = row;
    BandPrint p;
    p.height = b.band->height;
    for (const CompiledObject& co : b.objects) {
        const ReportObject& o = *co.object;
        PreparedItem it;
        it.kind = o.kind;
        it.rect = o.rect;
        it.align = o.align;
        it.frame = o.frame;
        it.lineWidth = o.lineWidth;
        it.picture = o.picture;
        // Tags each item with the band printing it came from.
        it.row = printing_;
        if (o.kind == ReportObject::Kind::Text) {
            it.fontFamily = printFamily(o.fontFamily);
            it.fontSize = o.fontSize;
            it.bold = o.bold;
            it.italic = o.italic;
            const TextLines tl = breakText(evaluate(co), it.fontFamily, o.fontSize, o.bold, o.italic,
                                           o.rect.width() - 2 * kTextPadding, o.wordWrap);
            it.lines = tl.lines;
            it.lineHeight = tl.lineHeight;
            if (o.grow) {
                const double need = it.lines.size() * it.lineHeight + 2 * kTextPadding;
                if (need > it.rect.height()) {
                    it.rect.setHeight(need);
                    p.height = std::max(p.height, it.rect.bottom());
                }
            }
        }
        p.items.push_back(std::move(it));
    }
    ++printing_;
    return p;
}

// Moves the items onto the last page, shifted by dx and dy, and leaves the vector empty.
void Engine::put(std::vector<PreparedItem>& items, double dx, double dy) {
    for (PreparedItem& it : items) {
        it.rect.translate(dx, dy);
        out_.pages.back().items.push_back(std::move(it));
    }
    items.clear();
}

// A band that fits goes at y_. One that does not, on a page already holding bands, moves whole to
// a new page when it fits an empty body; otherwise it is split at the space left and its rest
// placed again on the next page.
void Engine::place(BandPrint p) {
    for (;;) {
        const double avail = bodyBottom() - y_;
        // The small tolerance keeps an exactly fitting band from being pushed on by rounding.
        if (p.height <= avail + 1e-9) {
            put(p.items, 0, y_);
            y_ += p.height;
            pageHasBands_ = true;
            return;
        }
        if (pageHasBands_ && p.height <= bodyBottom() - bodyTop()) {
            newPage();
            continue;
        }
        // Taller than what is left: what fits stays on this page, the rest continues on the next.
        const double cut = std::max(avail, 1.0);
        std::vector<PreparedItem> here, rest;
        // Items wholly above the cut stay, those wholly below move up by the cut, text straddling
        // it is split between whole lines, and other straddling items are clipped at the cut.
        for (PreparedItem& it : p.items) {
            if (it.rect.bottom() <= cut + 1e-9) {
                here.push_back(std::move(it));
            } else if (it.rect.top() >= cut) {
                it.rect.translate(0, -cut);
                rest.push_back(std::move(it));
            } else if (it.kind == ReportObject::Kind::Text && it.lineHeight > 0) {
                // Example: cut 30, top 10, padding 1, line height 6 gives (30 − 10 − 1) / 6 =
                // 3.17, so three lines stay; the epsilon keeps 2.9999 from dropping a line.
                const int fit = std::max(0, int((cut - it.rect.top() - kTextPadding) / it.lineHeight + 1e-6));
                PreparedItem tail = it;
                it.lines = it.lines.mid(0, fit);
                it.rect.setBottom(cut);
                tail.lines = tail.lines.mid(fit);
                // The rest starts at the top of the next piece and keeps only the height below the
                // cut.
                tail.rect = QRectF(tail.rect.left(), 0, tail.rect.width(), tail.rect.bottom() - cut);
                here.push_back(std::move(it));
                // An empty rest is dropped unless it has a frame to draw.
                if (!tail.lines.isEmpty() || tail.frame) rest.push_back(std::move(tail));
            } else {
                it.rect.setBottom(cut);
                here.push_back(std::move(it));
            }
        }
        put(here, 0, y_);
        pageHasBands_ = true;
        p.items = std::move(rest);
        p.height -= cut;
        newPage();
    }
}

// The previous page gets its footer before packing so that the footer is stored with it. The new
// page's body starts at the top margin; the title prints on the first page only and the column
// header only with a master band. Headers print with the current master row, so their fields read
// the last row printed.
void Engine::newPage() {
    if (!out_.pages.empty()) {
        finishPage();
        // A finished page does not change any more (its page count is filled in when it is unpacked):
        // beyond the first pages it is kept compressed.
        if (out_.pages.size() > kUnpackedPages) out_.pages.back().pack();
    }
    out_.pages.push_back({page_.pageWidth(), page_.pageHeight(), page_.landscape, {}, {}, 0});
    y_ = bodyTop();
    pageHasBands_ = false;
    const int saved = bandRow_;
    auto header = [&](ReportBand::Kind kind) {
        if (const CompiledBand* b = compiledBand(kind)) {
            BandPrint p = print(*b, saved);
            put(p.items, 0, y_);
            // A header is never split; y_ is only kept from passing the body's bottom.
            y_ += std::min(p.height, bodyBottom() - y_);
        }
    };
    if (out_.pages.size() == 1) header(ReportBand::Kind::ReportTitle);
    header(ReportBand::Kind::PageHeader);
    if (master_) header(ReportBand::Kind::ColumnHeader);
    bandRow_ = saved;
}

// The footer sits at a fixed place above the bottom margin, wherever y_ ended.
void Engine::finishPage() {
    if (const CompiledBand* f = compiledBand(ReportBand::Kind::PageFooter)) {
        BandPrint p = print(*f, bandRow_);
        put(p.items, 0, page_.pageHeight() - page_.bottom - f->band->height);
    }
}

// Calls fn for every row of the master band's source, read by index; false when cancelled.
bool Engine::forEachRow(const std::function<void(int)>& fn) {
    if (!masterData_) {
        if (master_) fn(-1);  // a source without a dataset prints its band once
        return true;
    }
    // A closed dataset yields no rows and counts as finished, not cancelled.
    if (!masterData_->isOpen()) return true;
    for (int r = 0;; ++r) {
        if (r >= masterData_->rowCount()) {
            // Rows are fetched as the index reaches them; the loop ends when nothing more can be
            // fetched or a fetch adds no row.
            if (!masterData_->canFetchMore()) break;
            masterData_->fetchMore();
            if (r >= masterData_->rowCount()) break;
        }
        // Progress is reported every 64 rows, starting with row 0, and its false stops the loop
        // before that row prints.
        if (options_.progress && r % 64 == 0 && !options_.progress(r, masterData_->rowCount())) return false;
        fn(r);
    }
    if (options_.progress) options_.progress(masterData_->rowCount(), masterData_->rowCount());
    return true;
}

// Each master row prints as one label; labels fill cells left to right, then top to bottom, with a
// new page every columns × rows labels. No headers, footers, summary or sums are printed, and item
// bottoms are clipped to the label's height.
void Engine::runLabels() {
    const LabelSheet& l = report_.reportTemplate().labels;
    const CompiledBand* b = nullptr;
    for (const CompiledBand& c : compiled_)
        if (c.band == master_) b = &c;
    const int perPage = std::max(1, l.columns * l.rows);
    int n = 0;
    const bool done = forEachRow([&](int row) {
        if (n % perPage == 0)
            out_.pages.push_back({page_.pageWidth(), page_.pageHeight(), page_.landscape, {}, {}, 0});
        const int cell = n % perPage;
        // Example with 3 columns: cell 4 lies in column 1 and row 1.
        const double x = page_.left + (cell % l.columns) * (l.labelWidth + l.hGap);
        const double y = page_.top + (cell / l.columns) * (l.labelHeight + l.vGap);
        ++lineNo_;
        BandPrint p = print(*b, row);
        for (PreparedItem& it : p.items)  // a label does not grow beyond its size
            if (it.rect.bottom() > l.labelHeight) it.rect.setBottom(std::max(it.rect.top(), l.labelHeight));
        put(p.items, x, y);
        ++n;
    });
    out_.cancelled = !done;
    // Without rows one blank page is still produced.
    if (out_.pages.empty())
        out_.pages.push_back({page_.pageWidth(), page_.pageHeight(), page_.landscape, {}, {}, 0});
}

PreparedReport Engine::run() {
    // An empty template yields a prepared report with no pages.
    if (report_.reportTemplate().isEmpty()) return {};
    if (master_ && report_.reportTemplate().labels.enabled) {
        runLabels();
    } else {
        // The first page and its headers exist before any row, so a source without rows still
        // shows them.
        newPage();
        // b stays null only without a master band, where forEachRow calls nothing.
        const CompiledBand* b = nullptr;
        for (const CompiledBand& c : compiled_)
            if (c.band == master_) b = &c;
        const bool done = forEachRow([&](int row) {
            ++lineNo_;
            // Sums are added before the band prints so that a SUM in the master band includes its
            // own row.
            for (size_t i = 0; i < sumFields_.size(); ++i) {
                const SumField& f = sumFields_[i];
                if (f.dataset && f.column >= 0)
                    sums_[i] += Money::fromVariant(
                        f.dataset->value(f.bandRow && row >= 0 ? row : f.dataset->currentRow(), f.column));
            }
            place(print(*b, row));
        });
        // A cancelled run returns the pages so far without summary, last footer or page total.
        if (!done) {
            out_.cancelled = true;
            return std::move(out_);
        }
        // The summary prints with the last master row and is placed like any band, so it can move
        // or split onto a new page.
        if (const CompiledBand* s = compiledBand(ReportBand::Kind::Summary)) place(print(*s, bandRow_));
        finishPage();
    }
    const QString total = QString::number(out_.pages.size());
    // Every page stores the total; the mark is replaced in the lines of the items held on each
    // page.
    for (PreparedPage& pg : out_.pages) {
        pg.totalPages = int(out_.pages.size());
        for (PreparedItem& it : pg.items)
            for (QString& line : it.lines) line.replace(kTotalPagesMark, total);
    }
    return std::move(out_);
}

}  // namespace

// The engine lives only for this call; its result is moved out.
PreparedReport prepareReport(const Report& report, const PrepareOptions& options) {
    Engine e(report, options);
    return e.run();
}

}  // namespace qv
