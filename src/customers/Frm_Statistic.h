#pragma once
#include <QDialog>
#include <QVector>
#include <functional>

class QChart;
class QChartView;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPieSeries;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

struct Context;

// "客户统计分析": how the customers divide by customer type, source, province, country or operator, as
// a pie chart. The chart of the first option (客户类型) is drawn on opening; another option draws its own.
// "保存统计图片" saves the chart as a picture (.bmp, or .png when chosen).
class Frm_Statistic : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Statistic(Context& ctx, QWidget* parent = nullptr);
    ~Frm_Statistic() override;

    // Draws the chart of dimension `index` of statisticDimensions().
    void choose(int index);
    int chosen() const { return chosen_; }
    // "保存统计图片".
    void savePicture();
    QChart* chart() const;
    // The legend's entries as shown, in slice order.
    QStringList legendTexts() const;

private:
    bool guarded(const std::function<void()>& fn);
    void fillLegend(QPieSeries* series);

    Context& ctx_;
    int chosen_ = -1;

    QGroupBox* GroupBox1 = nullptr;
    QVector<QRadioButton*> options_;
    QTabWidget* PageControl1 = nullptr;
    QWidget* ChartPanel = nullptr;
    QLabel* Label_Title = nullptr;
    QWidget* Legend1 = nullptr;
    QGridLayout* legendGrid_ = nullptr;
    QChartView* Chart1 = nullptr;
    QPushButton* Btn_Save = nullptr;
};

}  // namespace qv
