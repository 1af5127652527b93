#include "Frm_Statistic.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "CustomerStatistics.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Prompter.h"

namespace qv {

namespace {

const QString kSaveCaption = QStringLiteral("保存统计图片");
const QString kSaveFailed = QStringLiteral("保存统计图片失败!");
const QString kWarning = QStringLiteral("警告");
const QString kBitmaps = QStringLiteral("Bitmaps (*.bmp)");
const QString kPng = QStringLiteral("PNG (*.png)");

}  // namespace

Frm_Statistic::Frm_Statistic(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Statistic"));
    setWindowTitle(QStringLiteral("客户统计分析"));
    resize(760, 520);

    auto* row = new QHBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("客户统计方式"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* optionsBox = new QVBoxLayout(GroupBox1);
    const auto& dims = statisticDimensions();
    for (int i = 0; i < dims.size(); ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(dims[i].option), GroupBox1);
        rb->setObjectName(QLatin1String(dims[i].radioName));
        optionsBox->addWidget(rb);
        options_ << rb;
        connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) guarded([this, i] { choose(i); });
        });
    }
    optionsBox->addStretch(1);
    row->addWidget(GroupBox1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    auto* pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(2, 2, 2, 2);

    // A flat pie: no axes, no frame, no zooming or panning, the legend on top.
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setVisible(true);
    Chart1 = new QChartView(chart, page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setFrameShape(QFrame::NoFrame);
    Chart1->setRubberBand(QChartView::NoRubberBand);
    Chart1->setInteractive(false);
    Chart1->setRenderHint(QPainter::Antialiasing);
    pageBox->addWidget(Chart1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Save = new QPushButton(kSaveCaption, page);
    Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
    Btn_Save->setAutoDefault(false);
    buttons->addWidget(Btn_Save);
    pageBox->addLayout(buttons);
    PageControl1->addTab(page, QStringLiteral("图解式"));
    row->addWidget(PageControl1, 1);

    connect(Btn_Save, &QPushButton::clicked, this, [this] { guarded([this] { savePicture(); }); });

    // The first option is drawn on opening.
    options_.first()->setChecked(true);
}

Frm_Statistic::~Frm_Statistic() = default;

QChart* Frm_Statistic::chart() const { return Chart1->chart(); }

void Frm_Statistic::choose(int index) {
    const StatisticDimension& dim = statisticDimensions().at(index);
    QChart* c = chart();
    c->setTitle(QString::fromUtf8(dim.title));
    c->removeAllSeries();
    chosen_ = index;
    if (!options_[index]->isChecked()) {
        const QSignalBlocker quiet(options_[index]);
        options_[index]->setChecked(true);
    }

    const QVector<StatisticSlice> slices = countCustomers(ctx_.data.db(), QLatin1String(dim.column));
    int total = 0;
    for (const StatisticSlice& s : slices) total += s.count;
    auto* series = new QPieSeries;
    series->setObjectName(QStringLiteral("Series1"));
    for (const StatisticSlice& s : slices) {
        // The label and its share, on the slice and in the legend alike.
        QPieSlice* slice = series->append(s.label + QLatin1Char(' ') + percentText(s.count, total), s.count);
        slice->setLabelVisible(true);
    }
    c->addSeries(series);
}

void Frm_Statistic::savePicture() {
    QString filter;
    QString file = ctx_.prompter.saveFileName(kSaveCaption, QString(), kBitmaps + QStringLiteral(";;") + kPng,
                                              this, &filter);
    if (file.isEmpty()) return;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png"))
        file += filter == kPng ? QStringLiteral(".png") : QStringLiteral(".bmp");
    const char* format = file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
    if (!Chart1->grab().save(file, format))
        ctx_.prompter.message(kSaveFailed, kWarning, QMessageBox::Warning, QMessageBox::Ok, this);
}

bool Frm_Statistic::guarded(const std::function<void()>& fn) {
    if (ctx_.main) return ctx_.main->guarded(fn);
    return runGuarded(ctx_.prompter, this, fn);
}

}  // namespace qv
