#include "SaleBillPrint.h"

#include "AmountInWords.h"
#include "Clock.h"
#include "Context.h"
#include "DataModuleReports.h"
#include "Dataset.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "Money.h"
#include "Prompter.h"
#include "ReportCommands.h"
#include "SaleBillSave.h"
#include "SaleBillSave.h"

namespace qv {

namespace {

const QString kBigMoney = QStringLiteral("Memo_BigMoney");

Report* layoutReport(Context& ctx, SaleBillLayout layout) {
    if (!ctx.reports) return nullptr;
    return layout == SaleBillLayout::WithPrices ? &ctx.reports->fr_bills : &ctx.reports->frReport1;
}

// The company information the templates print (our name, sender) is read when a bill is printed, so
// that it shows what was last saved.
void readCompanyInfo(Frm_Data& data) {
    if (data.Qry_Custom->isOpen())
        data.Qry_Custom->refresh();
    else
        data.Qry_Custom->open();
}

// Lines being edited (cached updates) carry the amount their save will store: price × quantity ×
// discount. A line added or changed since the last save would otherwise print no amount or its old one,
// while the editor's grid shows the new one. Stored lines whose amount is right are left alone.
void bringAmountsUpToDate(Dataset& lines) {
    if (!lines.isOpen() || !lines.cachedUpdates() || lines.isReadOnly()) return;
    if (lines.state() == Dataset::State::Edit || lines.state() == Dataset::State::Insert) lines.post();
    lines.fetchAll();
    const int current = lines.currentRow();
    for (int row = 0; row < lines.rowCount(); ++row) {
        const QVariant amount = Frm_Data::lineAmount(lines.value(row, QStringLiteral("SalePrice")),
                                                     lines.value(row, QStringLiteral("Number")),
                                                     lines.value(row, QStringLiteral("DisCount")));
        const QVariant stored = lines.value(row, QStringLiteral("SaleMoney"));
        if (!stored.isNull() && Money::fromVariant(stored) == Money::fromVariant(amount)) continue;
        lines.setCurrentRow(row);
        lines.edit();
        lines.setValue(QStringLiteral("SaleMoney"), amount);
        lines.post();
    }
    if (current >= 0 && current < lines.rowCount()) lines.setCurrentRow(current);
}

// The total of the lines as the band prints them.
Money printedTotal(Dataset& lines) {
    Money total;
    if (!lines.isOpen()) return total;
    lines.fetchAll();
    for (int row = 0; row < lines.rowCount(); ++row)
        total += Money::fromVariant(lines.value(row, QStringLiteral("SaleMoney")));
    return total;
}

// The amount in words as the bill prints it: a negative total is written by its absolute value after "-".
QString bigMoney(Money total) {
    if (total < Money()) return QStringLiteral("-") + amountInWords(Money() - total);
    return amountInWords(total);
}

// Positions the customer dataset the templates read on the bill's customer: by the bill's customer
// code, since company names can repeat; a bill stored without a code is matched by its company name.
void positionCustomer(Frm_Data& data, const QString& custCode, const QString& company) {
    const QString code = custCode.trimmed();
    if (!code.isEmpty()) {
        data.OpenQuery(*data.Custom, QStringLiteral("select * from Custom where CustCode=:CustCode"),
                       {{QStringLiteral("CustCode"), code}});
        return;
    }
    data.OpenQuery(*data.Custom, QStringLiteral("select * from Custom where Company=:Company"),
                   {{QStringLiteral("Company"), company}});
}

// The Qry_Sale fields of the templates, as the editor shows them.
QHash<QString, QVariant> headerFields(const SaleBillHeader& h) {
    QHash<QString, QVariant> f{
        {QStringLiteral("Qry_Sale.BillCode"), h.billCode}, {QStringLiteral("Qry_Sale.SaleDate"), h.saleDate},
        {QStringLiteral("Qry_Sale.OldBill"), h.oldBill},   {QStringLiteral("Qry_Sale.CustCode"), h.custCode},
        {QStringLiteral("Qry_Sale.Custname"), h.custName}, {QStringLiteral("Qry_Sale.Note"), h.note},
        {QStringLiteral("Qry_Sale.F_User"), h.user},       {QStringLiteral("Qry_Sale.people"), h.salesman}};
    for (int i = 0; i < 20; ++i)
        f.insert(QStringLiteral("Qry_Sale.Bill%1").arg(i + 1), h.freeFields.value(i));
    return f;
}

void print(Context& ctx, QWidget* parent, SaleBillLayout layout, const SaleBillHeader* header) {
    Report* report = layoutReport(ctx, layout);
    if (!report) return;
    Frm_Data& data = ctx.data;
    QHash<QString, QString> texts;
    try {
        bringAmountsUpToDate(*data.Qry_SaleDetail);
        // The words go to this print only: the loaded template keeps its own text, so that a designer
        // save later on never stores one bill's amount in the file.
        if (report->findObject(kBigMoney))
            texts.insert(kBigMoney, bigMoney(printedTotal(*data.Qry_SaleDetail)));
        if (header) {
            positionCustomer(data, header->custCode, header->custName);
        } else {
            Dataset& bill = *data.Qry_Sale;
            positionCustomer(data, bill.isOpen() ? bill.text(QStringLiteral("CustCode")) : QString(),
                             bill.isOpen() ? bill.text(QStringLiteral("Custname")) : QString());
        }
        readCompanyInfo(data);
    } catch (const DbError& e) {
        ctx.prompter.error(e.text(), parent);
        return;
    }
    showReport(
        *report, ctx.prompter, parent, [&ctx](QDialog& d) { return ctx.runModal(d); }, ctx.clock.today(),
        texts, header ? headerFields(*header) : QHash<QString, QVariant>());
}

}  // namespace

void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout) {
    print(ctx, parent, layout, nullptr);
}

void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout, const SaleBillHeader& header) {
    print(ctx, parent, layout, &header);
}

void designSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout) {
    Report* report = layoutReport(ctx, layout);
    if (!report) return;
    try {
        readCompanyInfo(ctx.data);
    } catch (const DbError& e) {
        ctx.prompter.error(e.text(), parent);
        return;
    }
    designReport(
        *report, ctx.prompter, parent, [&ctx](QDialog& d) { return ctx.runModal(d); }, ctx.clock.today());
}

}  // namespace qv
