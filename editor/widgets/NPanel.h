// The on-screen rectangle of one region on its program's canvas: shows the
// region's rendered pages as LED dots at the screen's zoom, moves and resizes
// the region with the mouse inside the program border, and reports the shown
// page to the screen window's counter.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class NRegion;
class NStream;

class NPanel : public QWidget {
    Q_OBJECT
public:
    NPanel(NRegion* region, QWidget* canvas);
    ~NPanel() override;

    QPoint downPos;
    QRect startRect;
    int hitZone = -1;
    NRegion* region = nullptr;
    QByteArray pages;
    QImage pageBitmap;
    int margin = 3;
    int page = 0;
    int pageCount = 0;

    void UpdateBounds();
    void SetHighlight(bool hovered);
    // Pages are decoded at the LED rectangle they were rendered for, which
    // stays theirs until the next render: a region whose rectangle changed
    // before that shows its old pages at their old size.
    void LoadPages(const NStream& stream);
    // Some of the region's pages: `stream` holds pages first .. of `total`,
    // and `shown` is shown. A page asked for outside them is fetched
    // (fetch is handed its number); the counter shows it at once, its
    // picture when LoadPageWindow brings it.
    void LoadPageWindow(const NStream& stream, int first, int total, int shown,
                        std::function<void(NRegion&, int)> fetch);
    // The page a newly rendered text shows: 0, or -1 for the last when the
    // settings say so.
    int FirstShown() const;
    // Pages held: from FirstHeld(), as many as HeldCount().
    int FirstHeld() const { return pagesFirst_; }
    int HeldCount() const;
    // The region cannot be rendered: its pages are dropped and `text`
    // shows in their place until the next LoadPages.
    void ShowFault(const QString& text);
    const QString& Fault() const { return fault_; }
    int GetPageSize() const;
    void PrevPage();
    void NextPage();
    void DrawPage(int n);
    // Posts the page counter message to the screen window, when the region
    // is the current one of the program shown.
    void ReportPage(int n) const;
    int GetZoom() const;
    int GetLedX() const;
    int GetLedY() const;
    int GetLedWidth() const;
    int GetLedHeight() const;

    void MouseDown(QPoint local, QPoint global);
    void MouseMove(QPoint local, QPoint global);
    void MouseUp();

    QColor BorderColor() const { return borderColor_; }
    QColor Color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct PageShape {
        int x = 0;
        int width = 0;
        int height = 0;
        bool twoColor = false;
    };
    PageShape CurrentShape() const;
    static qint64 SizeOf(const PageShape& shape);

    void TakePages(const NStream& stream);

    PageShape pagesShape_;
    // Index of the first page `pages` holds; fetches a page not held.
    int pagesFirst_ = 0;
    std::function<void(NRegion&, int)> fetch_;
    // The page turned to whose picture is on its way, or -1.
    int fetching_ = -1;
    QString fault_;
    void SetBorderColor(const QColor& c);
    void SetColor(const QColor& c);
    QColor borderColor_{102, 102, 102};
    QColor color_{34, 34, 34};
};
