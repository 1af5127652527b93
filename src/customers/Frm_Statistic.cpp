/*
 * Draws a pie chart of how the customers divide by one of the dimensions of statisticDimensions(),
 * with one radio button for each dimension. Turning a button on runs choose() through the guard:
 * it counts the customers by the dimension's column, replaces the chart's series with a new pie
 * whose labels carry each share, and rebuilds the legend grid by hand. The title label, the legend
 * and the chart view share the white ChartPanel, and savePicture grabs that whole panel, not just
 * the chart. chosen_ holds the index of the dimension drawn last.
 */
#include "Frm_Statistic.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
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
// Legend entries per row: a province chart has more than thirty, which one row could only cut short.
constexpr int kLegendColumns = 4;

}  // namespace

Frm_Statistic::Frm_Statistic(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Statistic"));
    setWindowTitle(QStringLiteral("客户统计分析"));
    resize(900, 620);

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
        // toggled fires for the button turned off as well as for the one turned on, so a switch of
        // option draws only once.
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

    // A flat pie: no axes, no frame, no zooming or panning. The title and the legend stand above the
    // pie on one white panel (saved as the picture): the chart's own legend keeps to one row and cuts
    // every entry short once there are more than a few, so the legend is laid out here in rows, each
    // entry its colour and its label with the share on its right.
    ChartPanel = new QWidget(page);
    ChartPanel->setObjectName(QStringLiteral("ChartPanel"));
    // Without auto-fill the palette's Window colour is never painted, and the panel and its saved
    // picture would take the dialog's background.
    ChartPanel->setAutoFillBackground(true);
    QPalette white = ChartPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    ChartPanel->setPalette(white);
    auto* panelBox = new QVBoxLayout(ChartPanel);
    panelBox->setContentsMargins(8, 8, 8, 0);
    panelBox->setSpacing(4);
    Label_Title = new QLabel(ChartPanel);
    Label_Title->setObjectName(QStringLiteral("Label_Title"));
    Label_Title->setAlignment(Qt::AlignCenter);
    QFont bold = Label_Title->font();
    bold.setBold(true);
    // A 9-point font, for example, becomes 10.8 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    Label_Title->setFont(bold);
    panelBox->addWidget(Label_Title);
    Legend1 = new QWidget(ChartPanel);
    Legend1->setObjectName(QStringLiteral("Legend1"));
    legendGrid_ = new QGridLayout(Legend1);
    legendGrid_->setContentsMargins(0, 0, 0, 0);
    legendGrid_->setHorizontalSpacing(4);
    legendGrid_->setVerticalSpacing(2);
    // Centred and not stretched, so the grid keeps its columns together under the title.
    panelBox->addWidget(Legend1, 0, Qt::AlignHCenter);

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    // Hidden because Legend1 takes its place.
    chart->legend()->setVisible(false);
    Chart1 = new QChartView(chart, ChartPanel);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setFrameShape(QFrame::NoFrame);
    Chart1->setRubberBand(QChartView::NoRubberBand);
    Chart1->setInteractive(false);
    Chart1->setRenderHint(QPainter::Antialiasing);
    panelBox->addWidget(Chart1, 1);
    pageBox->addWidget(ChartPanel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Save = new QPushButton(kSaveCaption, page);
    Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
    // Keeps Enter in the dialog from saving a picture.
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
    // The chart keeps its title for whoever reads it; the panel shows it above the legend.
    c->setTitle(QString::fromUtf8(dim.title));
    // A transparent brush keeps the chart from drawing the title a second time, while title()
    // still returns it for Label_Title and for readers of chart().
    c->setTitleBrush(Qt::transparent);
    Label_Title->setText(c->title());
    // Removes the previous option's pie; each call starts from an empty chart.
    c->removeAllSeries();
    chosen_ = index;
    // A direct call checks the matching button itself. The blocker stops that button's toggled
    // signal from calling choose() again. The button that loses its check emits toggled(false),
    // which the connection ignores.
    if (!options_[index]->isChecked()) {
        const QSignalBlocker quiet(options_[index]);
        options_[index]->setChecked(true);
    }

    const QVector<StatisticSlice> slices = countCustomers(ctx_.data.db(), QLatin1String(dim.column));
    // The sum of all counts; each slice's share is taken against it.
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
    // Called after addSeries, because the chart gives the slices their colours when the series is
    // added, and the swatches copy those colours.
    fillLegend(series);
}

// The grid holds a swatch label with no text and a text label for each slice, added in that order.
// Skipping the empty texts leaves one entry per slice.
QStringList Frm_Statistic::legendTexts() const {
    QStringList texts;
    for (int i = 0; i < legendGrid_->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(legendGrid_->itemAt(i)->widget()); l && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

void Frm_Statistic::fillLegend(QPieSeries* series) {
    // Empties the grid of the previous chart's entries, deleting both the labels and their layout
    // items.
    while (QLayoutItem* item = legendGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<QPieSlice*> slices = series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(slices[i]->brush().color());
        auto* mark = new QLabel(Legend1);
        mark->setPixmap(swatch);
        auto* text = new QLabel(slices[i]->label(), Legend1);
        // The right margin keeps this text apart from the next entry's swatch.
        text->setContentsMargins(0, 0, 12, 0);
        // Each entry takes two grid columns. Entry 5 with four entries per row, for example, goes
        // to row 1, columns 2 and 3.
        const int row = i / kLegendColumns, column = (i % kLegendColumns) * 2;
        legendGrid_->addWidget(mark, row, column);
        legendGrid_->addWidget(text, row, column + 1);
    }
}

void Frm_Statistic::savePicture() {
    // Receives the filter the operator picked in the save dialog.
    QString filter;
    QString file = ctx_.prompter.saveFileName(kSaveCaption, QString(), kBitmaps + QStringLiteral(";;") + kPng,
                                              this, &filter);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A name without .bmp or .png gets the extension of the chosen filter. "chart" with the PNG
    // filter becomes "chart.png", and "chart.jpg" with Bitmaps becomes "chart.jpg.bmp".
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png"))
        file += filter == kPng ? QStringLiteral(".png") : QStringLiteral(".bmp");
    // The format follows the final extension, so a name typed as ".PNG" is saved as PNG whatever
    // the filter.
    const char* format = file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
    // grab() renders the whole panel, so the picture holds the title and legend as well as the
    // pie.
    if (!ChartPanel->grab().save(file, format))
        ctx_.prompter.message(kSaveFailed, kWarning, QMessageBox::Warning, QMessageBox::Ok, this);
}

// Runs the action under the main window's guard when there is a main window, and otherwise under
// runGuarded with this dialog as parent.
bool Frm_Statistic::guarded(const std::function<void()>& fn) {
    if (ctx_.main) return ctx_.main->guarded(fn);
    return runGuarded(ctx_.prompter, this, fn);
}

}  // namespace qv
