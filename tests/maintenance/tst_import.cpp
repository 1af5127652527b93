/*
 * Exercises the spreadsheet import of customers and products against a workstation database.
 * proposeMapping picks a sheet header for each mapping row, and readMapping and writeMapping keep
 * those picks in the database. ImportRun checks a mapping against the sheet and the table, then
 * writes rows, and runImportCommand drives the same path from the command line. Sheets are built
 * in memory by sheet() and mapping rows by rows(), and each test reads the tables back to see
 * which rows arrived. The Outcome counts are compared with what the tables hold, so every row is
 * counted once, as imported or as failed.
 */
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "Database.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "ImportCli.h"
#include "ImportMapping.h"
#include "ImportRun.h"
#include "SheetReader.h"
#include "WindowTest.h"

using namespace qv;
using namespace qv::import;

namespace {

// Builds an in-memory sheet whose first row is the header row; columnCount is the widest row, so
// rows of 4, 2 and 5 cells give 5.
SheetTable sheet(const QList<QStringList>& rows) {
    SheetTable t;
    t.rows = rows;
    for (const QStringList& r : rows) t.columnCount = std::max(t.columnCount, int(r.size()));
    return t;
}

// Makes mapping rows numbered 1, 2, 3 in the given order; the column name also fills the slot that
// proposal() fills from its captions, and the second string is the sheet header mapped to that
// column.
QList<MappingRow> rows(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QList<MappingRow> out;
    qint64 id = 0;
    for (const auto& [column, header] : pairs)
        out << MappingRow{++id, QString::fromUtf8(column), QString::fromUtf8(column),
                          QString::fromUtf8(header)};
    return out;
}

}  // namespace

class TestImport : public test::WindowTest {
    Q_OBJECT

    Database& db() { return ws->db(); }
    // Reads the single value of a query as a number, for the count(*) checks.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Customer codes in CustID order, which follows insertion and so the sheet's row order in
    // these tests.
    QStringList codes() {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("select CustCode from custom order by CustID"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    // Prints a refusal so that a failing test shows why, then runs anyway; a refused run writes
    // nothing, as refusedMapping checks.
    Outcome import(const SheetTable& s, const QList<MappingRow>& m, Kind kind = Kind::Customers) {
        ImportRun run(db(), kind, s, m);
        if (!run.refusal().isEmpty()) qWarning() << run.refusal();
        return run.run();
    }
    // Makes the server refuse every customer whose code is BAD.
    void refuseBadCodes() {
        // SQLite aborts inside the trigger body itself; PostgreSQL needs a trigger function first
        // and then a row trigger that calls it.
        if (db().isSqlite()) {
            db().execute(
                QStringLiteral("create trigger refuse_bad before insert on custom "
                               "when new.CustCode='BAD' begin select raise(abort, 'refused'); end"));
        } else {
            // The function must exist before the trigger below names it, so these two statements
            // cannot swap.
            db().execute(QStringLiteral(
                "create function refuse_bad() returns trigger language plpgsql as $$ "
                "begin if new.CustCode='BAD' then raise exception 'refused'; end if; return new; end $$"));
            db().execute(
                QStringLiteral("create trigger refuse_bad before insert on custom "
                               "for each row execute function refuse_bad()"));
        }
    }

    // Every slot but proposal gets a workstation with a database; proposal only calls
    // proposeMapping on rows built in memory.
    bool needsWorkstation(const char* f) const override { return qstrcmp(f, "proposal") != 0; }

private slots:
    // The default mapping: a stored correction the sheet still has, else the caption, else the position.
    void proposal_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("proposed");
        const QStringList captions = {QStringLiteral("客户编号"), QStringLiteral("公司名称"),
                                      QStringLiteral("电话")};
        // A stored single space counts as unmapped, and none of A, B, C matches a caption, so each
        // row takes the header at its own position.
        QTest::newRow("positional") << QStringList{"A", "B", "C"} << QStringList{" ", " ", " "}
                                    << QStringList{"A", "B", "C"};
        // Only three mapping rows exist, so D and E are proposed for nothing.
        QTest::newRow("more headers than mapping rows: the rest unmapped")
            << QStringList{"A", "B", "C", "D", "E"} << QStringList{" ", " ", " "}
            << QStringList{"A", "B", "C"};
        // Row 0 takes A by position; rows 1 and 2 lie past the last header and keep what was
        // stored, even old, which the sheet lacks.
        QTest::newRow("fewer headers keep the rest")
            << QStringList{"A"} << QStringList{" ", "old", " "} << QStringList{"A", "old", " "};
        // 名称 and 编号 are still in the sheet, so rows 0 and 1 keep them crossed over; row 2 was
        // blank and takes 电话号码 by position.
        QTest::newRow("stored correction kept")
            << QStringList{"编号", "名称", "电话号码"} << QStringList{"名称", "编号", " "}
            << QStringList{"名称", "编号", "电话号码"};
        // Row 0's caption 客户编号 is absent, so it takes x by position; row 1's caption 公司名称 is the
        // third header; row 2's stored gone is absent, and its caption 电话 matches " 电话 " once
        // blanks are ignored, proposed in the sheet's own spelling.
        QTest::newRow("caption, ignoring case and blanks")
            << QStringList{"x", " 电话 ", "公司名称"} << QStringList{" ", " ", "gone"}
            << QStringList{"x", "公司名称", " 电话 "};
        // The stored name and code match NAME and Code regardless of case and come back in the
        // sheet's spelling; row 2 lies past the two headers and keeps its blank.
        QTest::newRow("stored header in other case")
            << QStringList{"Code", "NAME"} << QStringList{"name", "code", " "}
            << QStringList{"NAME", "Code", " "};
        Q_UNUSED(captions)
    }
    void proposal() {
        QFETCH(QStringList, headers);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, proposed);
        const QStringList captions = {QStringLiteral("客户编号"), QStringLiteral("公司名称"),
                                      QStringLiteral("电话")};
        QList<MappingRow> m;
        // Three rows with ids 1 to 3, columns c0 to c2, the captions above and the stored headers
        // of the current data row.
        for (int i = 0; i < 3; ++i)
            m << MappingRow{i + 1, QStringLiteral("c%1").arg(i), captions.at(i), stored.at(i)};
        QStringList got;
        for (const MappingRow& r : proposeMapping(m, headers)) got << r.header;
        QCOMPARE(got, proposed);
    }

    // The mapping is stored and read back, so that a correction is proposed again next time.
    void mappingStored() {
        // At least 20 customer mapping rows are shipped, the first for CustCode, while the product
        // rows start with Product_Code.
        QList<MappingRow> m = readMapping(db(), Kind::Customers);
        QVERIFY(m.size() >= 20);
        QCOMPARE(m.first().column, QStringLiteral("CustCode"));
        QCOMPARE(readMapping(db(), Kind::Products).first().column, QStringLiteral("Product_Code"));
        m[0].header = QStringLiteral("编号");
        // An empty header is written here and must read back as unmapped.
        m[1].header = QString();
        writeMapping(db(), m);
        const QList<MappingRow> again = readMapping(db(), Kind::Customers);
        QCOMPARE(again.at(0).header, QStringLiteral("编号"));
        QVERIFY(!isMapped(again.at(1).header));
        // The stored 编号 is among the new headers, so row 0 keeps it rather than taking 公司名称 by
        // position.
        QCOMPARE(proposeMapping(again, {QStringLiteral("公司名称"), QStringLiteral("编号")}).at(0).header,
                 QStringLiteral("编号"));
    }

    void headerOnlySheet() {
        const SheetTable s = sheet({{"编号", "公司"}});
        ImportRun run(db(), Kind::Customers, s, rows({{"CustCode", "编号"}, {"Company", "公司"}}));
        // rowCount leaves out the header row, so a header-only sheet has 0 rows and the run counts
        // nothing either way.
        QCOMPARE(run.rowCount(), 0);
        const Outcome o = run.run();
        QCOMPARE(o.imported, 0);
        QCOMPARE(o.failed, 0);
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 0);
    }

    // Headers in another order than the mapping rows, a blank mapping, no operator mapped, rows with
    // fewer and more cells than headers.
    void mappedColumns() {
        const SheetTable s = sheet({{"电话", "公司", "编号", "备注"},
                                    {"010-1", "星河", "K1", "x"},
                                    {"", "远山"},
                                    {"020-3", "长风", "K3", "y", "extra"}});
        // Memo2 is mapped to a blank header, which leaves it unmapped; the 备注 column and the fifth
        // cell of the last row are mapped to nothing and dropped.
        const Outcome o =
            import(s, rows({{"CustCode", "编号"}, {"Company", "公司"}, {"Tel", "电话"}, {"Memo2", " "}}));
        QCOMPARE(o.imported, 3);
        QCOMPARE(o.failed, 0);
        QSqlQuery q = db().exec(
            QStringLiteral("select CustCode, Company, Tel, Memo2, F_User from custom order by CustID"));
        QStringList got;
        while (q.next())
            got << QStringList{q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString(),
                               q.value(1).toString(),
                               q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString(),
                               q.value(3).isNull() ? QStringLiteral("NULL") : q.value(3).toString(),
                               q.value(4).isNull() ? QStringLiteral("NULL") : q.value(4).toString()}
                       .join(u'|');
        // A cell missing from a short row and an empty cell both arrive as NULL: 远山's row has no
        // code cell and an empty phone; F_User, mapped by no row, stays NULL everywhere.
        QCOMPARE(got, (QStringList{"K1|星河|010-1|NULL|NULL", "NULL|远山|NULL|NULL|NULL",
                                   "K3|长风|020-3|NULL|NULL"}));
    }

    // Each row succeeds or fails alone: a repeated code of the file or of the table, a bad number or
    // date, a text too long and a row the server refuses fail; their neighbours are imported.
    void rowsFailAlone() {
        // OLD is already in the table, so the sheet's old collides with it despite the difference
        // in case.
        db().execute(QStringLiteral("insert into custom (CustCode, Company) values ('OLD', '老客户')"));
        refuseBadCodes();
        QList<QStringList> data = {{"编号", "公司", "时间"}};
        // Eight data rows: A1; A1 again; old, a repeat of OLD; 2024-02-30, no date; a company of
        // 201 characters, too long; BAD, refused by the trigger; A4 with a date in slash form that
        // parses; and a row with a blank code.
        data << QStringList{"A1", "一", "2024-05-31"} << QStringList{"A1", "重复", ""}
             << QStringList{"old", "表中已有", ""} << QStringList{"A2", "坏日期", "2024-02-30"}
             << QStringList{"A3", QString(201, QChar(0x4E00)), ""} << QStringList{"BAD", "服务器拒绝", ""}
             << QStringList{"A4", "四", "2024/6/1 8:30"} << QStringList{"", "无编号", ""};
        const Outcome o =
            import(sheet(data), rows({{"CustCode", "编号"}, {"Company", "公司"}, {"Adddate", "时间"}}));
        // 3 imported (A1, A4 and the blank code) plus 5 failed make all 8 rows; OLD leads the
        // codes because it was inserted first.
        QCOMPARE(o.imported, 3);
        QCOMPARE(o.failed, 5);
        QCOMPARE(codes(), (QStringList{"OLD", "A1", "A4", ""}));
        QCOMPARE(db().scalar(QStringLiteral("select Adddate from custom where CustCode='A4'")).toDateTime(),
                 QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    }

    void productNumbers() {
        const SheetTable s =
            sheet({{"编码", "名称", "售价"}, {"P1", "笔", "3.5"}, {"P2", "纸", "abc"}, {"P3", "墨", ""}});
        // P2's price abc is no number and fails alone; P3's empty price is written as NULL rather
        // than failing.
        const Outcome o = import(
            s, rows({{"Product_Code", "编码"}, {"Product", "名称"}, {"SalePrice", "售价"}}), Kind::Products);
        QCOMPARE(o.imported, 2);
        QCOMPARE(o.failed, 1);
        QCOMPARE(db().scalar(QStringLiteral("select SalePrice from T_Products where Product_Code='P1'"))
                     .toDouble(),
                 3.5);
        QVERIFY(
            db().scalar(QStringLiteral("select SalePrice from T_Products where Product_Code='P3'")).isNull());
    }

    // A mapped header the sheet lacks, or a column the table lacks, refuses the import before it starts.
    void refusedMapping() {
        const SheetTable s = sheet({{"编号"}, {"K1"}});
        // The sheet has only 编号, so mapping Company to 公司 is refused with the missing header
        // named, and run() writes nothing.
        ImportRun missing(db(), Kind::Customers, s, rows({{"CustCode", "编号"}, {"Company", "公司"}}));
        QVERIFY(missing.refusal().contains(QStringLiteral("公司")));
        QCOMPARE(missing.run().imported, 0);
        // Every header exists, but NoSuch is no column of custom, so the refusal names the column.
        ImportRun noColumn(db(), Kind::Customers, s, rows({{"CustCode", "编号"}, {"NoSuch", "编号"}}));
        QVERIFY(noColumn.refusal().contains(QStringLiteral("NoSuch")));
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 0);
    }

    // Many rows go in few transactions; when a transaction's commit fails its rows are written again
    // one by one, and the counts count what was committed.
    void lostTransactionRerun() {
        QList<QStringList> data = {{"编号", "公司"}};
        // 1000 rows span several transactions; data[500] is the row for C500, and overwriting it
        // with C1 makes exactly one row a repeat.
        for (int i = 1; i <= 1000; ++i)
            data << QStringList{QStringLiteral("C%1").arg(i), QStringLiteral("公司%1").arg(i)};
        data[500][0] = QStringLiteral("C1");  // a repeated code in the middle
        const SheetTable s = sheet(data);
        ImportRun run(db(), Kind::Customers, s, rows({{"CustCode", "编号"}, {"Company", "公司"}}));
        bool failed = false;
        // The hook throws on the first commit only: that transaction's rows are then written one
        // by one, and later commits go through.
        run.beforeCommit = [&failed](Database&) {
            if (!failed) {
                failed = true;
                throw DbError(QStringLiteral("commit refused"));
            }
        };
        const Outcome o = run.run();
        QVERIFY(failed);
        // 999 imported and 1 failed add up to the 1000 rows, and 999 distinct codes in 999 rows
        // show that the rerun doubled nothing.
        QCOMPARE(o.imported, 999);
        QCOMPARE(o.failed, 1);
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 999);
        QCOMPARE(count(QStringLiteral("select count(distinct CustCode) from custom")), 999);
    }

    // quorvan-admin import: the proposed mapping changed by --map; exit codes 0, 1 and 2.
    void commandLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("code,name,price\nP1,笔,2\nP2,纸,x\n");
        f.close();
        // Runs the products import as the command line would, collecting standard output and error
        // into one text and returning the exit code.
        auto run = [&](const QStringList& maps, const QString& file, QString* printed) {
            QString o, e;
            QTextStream out(&o), err(&e);
            const int rc =
                admin::runImportCommand(db().settings(), QStringLiteral("products"), file, maps, out, err);
            *printed = o + e;
            return rc;
        };
        QString printed;
        // Each item is header=column; the empty header before = unmaps Product_Specific, so it
        // stays NULL whatever the proposal gave it.
        const QStringList maps = {"code=Product_Code", "name=Product", "price=SalePrice",
                                  "=Product_Specific"};
        // P2's price x fails while P1 goes in, so the run ends with exit code 1 and the summary
        // counts 1 and 1.
        QCOMPARE(run(maps, path, &printed), 1);
        QVERIFY2(printed.contains(QStringLiteral("导入数据完成,导入成功 1 条,导入失败 1 条")),
                 qPrintable(printed));
        QCOMPARE(
            db().scalar(QStringLiteral("select Product from T_Products where Product_Code='P1'")).toString(),
            QStringLiteral("笔"));
        QVERIFY(db().scalar(QStringLiteral("select Product_Specific from T_Products")).isNull());
        // An unknown column, a header the file lacks and a missing file each end with 2 before any
        // row is written, so T_Products still holds only P1.
        QCOMPARE(run({"code=NoSuchColumn"}, path, &printed), 2);
        QCOMPARE(run({"missing=Product_Code"}, path, &printed), 2);
        QCOMPARE(run(maps, dir.filePath(QStringLiteral("none.csv")), &printed), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from T_Products")), 1);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
