#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CSettings;
class CUtilFuncs;

// The line chart of one series of up to 501 amounts: a symmetric value
// axis with seven currency labels, dashed grid rows, a red curve with a
// drop shadow, a cursor line that follows the mouse with a marker on the
// curve, and a band at the bottom with the date and amount of the slot
// under the cursor. The owner fills the public members, then calls
// DataChanged and InitFonts.
class CGChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlots = 501;
    // The drawing is laid out for a client area of this size.
    static constexpr int kLayoutWidth = 585;
    static constexpr int kLayoutHeight = 224;

    explicit CGChart(QWidget* parent = nullptr, CSettings* pSettings = nullptr);
    ~CGChart() override;

    // Keeps the settings and makes the text font from their font.
    void InitFonts(CSettings* pSettings);
    // With a value in slot 0 the cursor may move over the whole plot.
    void DataChanged();
    // The owner forwards its own mouse moves: the position comes from the
    // cursor provider when one is set, else from the last mouse event the
    // chart has seen.
    void OnMouseMove();
    // The same with the position given, in global coordinates.
    void OnMouseMove(const QPoint& globalPos);
    // Where the mouse is, in global coordinates; for tests and owners that
    // know better than the last event.
    void SetCursorProvider(std::function<QPoint()> provider);
    // The slot under the cursor, always within the used slots.
    int GetCursorSlot() const;
    // The highest slot holding a value; -1 when none does.
    int GetLastUsedSlot() const;
    // The value axis's labels as drawn: each text with its distance below
    // the zero line (above it when negative). The rows are thirds of the
    // largest magnitude; they show as many decimals as they need to differ
    // from each other, at most the currency's, and a value that still
    // shows as another row's is labelled once, at the row nearest to it.
    struct CAxisLabel
    {
        int nOffset;
        QString text;
    };
    std::vector<CAxisLabel> AxisLabels() const;

    double m_dValues[kSlots];
    double m_dValues2[kSlots];
    QString m_strLabels[kSlots];
    QString m_strLabels2[kSlots];
    int m_nCursorX = 70;
    int m_nMaxIndex = 0;
    double m_dScale = 1.0;
    CSettings* m_pSettings = nullptr;
    QString m_strCurrency;
    CUtilFuncs* m_pUtil = nullptr;
    int m_nCursorLimit = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void MoveCursorTo(int x);
    void Draw(QPainter& painter) const;
    double Step(int lastUsed) const;

    // The button face darkened by 14, 28, 42 and 56, white, the button face,
    // black, red, grey and light grey.
    QColor m_colors[10];
    std::unique_ptr<QFont> m_font;
    std::function<QPoint()> m_cursorProvider;
    QPoint m_lastMousePos{70, 0};
};
