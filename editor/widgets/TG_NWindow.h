// The screen window: one MDI child per open screen, imitating the LED panel.
// A grid of unlit dots at zoom 1, 2 or 3 fills the LED area; the current
// program's canvas is hosted on it with the border ring drawn. A tool bar
// below carries zoom, the four region moves and page buttons with a page
// counter. The window knows nothing of the model: it fires closures that the
// model binds, and the model calls its drawing operations.
#pragma once

#include "editor/widgets/PicturePanel.h"
#include "editor/core/LedPictures.h"
#include "platform/Messages.h"
#include "platform/qt/QtWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMdiSubWindow;
class QToolBar;
class QToolButton;

// Posted by region panels to their screen window when a page is drawn:
// wParam the page count, lParam the shown page from 0 (or -1).
inline constexpr platform::UINT WM_PAGE_CHANGED = platform::WM_USER + 100;
inline constexpr platform::UINT WM_SETFOCUS = 0x0007;

class TG_NWindow : public QWidget {
    Q_OBJECT
public:
    explicit TG_NWindow(QWidget* owner = nullptr);
    ~TG_NWindow() override;

    std::function<void(int)> OnZoom;
    std::function<void()> OnActivate;
    std::function<void()> OnMoveLeft, OnMoveRight, OnMoveUp, OnMoveDown, OnPrevPage, OnNextPage;
    int zoom = 1;
    int ledWidth = 0;
    int ledHeight = 0;
    QPointer<PicturePanel> hostedCanvas;

    QToolBar* toolBar = nullptr;
    QToolButton* zoomIn = nullptr;
    QToolButton* zoomOut = nullptr;
    QToolButton* leftBtn = nullptr;
    QToolButton* rightBtn = nullptr;
    QToolButton* upBtn = nullptr;
    QToolButton* downBtn = nullptr;
    QToolButton* previewPrev = nullptr;
    QToolButton* previewNext = nullptr;
    QLabel* PagePanel = nullptr;
    QWidget* clientPanel = nullptr;
    QWidget* bkPanel = nullptr;
    PicturePanel* panel = nullptr;

    void SetScreen(int z, int width, int height);
    // Grid with the border ring, as the hosted canvas's picture.
    void DrawBorder(const QByteArray& planes, int length, bool twoColor, int borderWidth);
    void ClearBorder();
    void SetProgramPanel(PicturePanel* canvas);
    // Empties the page counter: no region's pages are being stepped through.
    void ClearPageCounter();
    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void FormResize();

    void zoomInClick();
    void zoomOutClick();
    void leftBtnClick() { Fire(OnMoveLeft); }
    void rightBtnClick() { Fire(OnMoveRight); }
    void upBtnClick() { Fire(OnMoveUp); }
    void downBtnClick() { Fire(OnMoveDown); }
    void previewPrevClick() { Fire(OnPrevPage); }
    void previewNextClick() { Fire(OnNextPage); }

    // The window's handle for posted messages (WM_PAGE_CHANGED).
    platform::HWND Handle() const;
    // Clears the move and page closures.
    void ClearRegionClosures();
    // Who bound the move and page closures (so that a program going away can
    // clear them).
    const void* closureOwner = nullptr;
    // Brings the window to the front without firing OnActivate: the model
    // asked for it and has already made the screen current.
    void BringToFront();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void Fire(const std::function<void()>& f)
    {
        if (f)
            f();
    }
    // Puts the window, sized to its screen, inside the visible part of the
    // work area: the first time at the next step of the cascade, later (a
    // new zoom) as near to where it is as fits.
    void PlaceInArea(QMdiSubWindow& sub);

    std::unique_ptr<platform::QtWindow> handle_;
    bool bringingToFront_ = false;
    bool placed_ = false;
};

// Creates a screen window with the screen's file name as caption.
TG_NWindow* CreateScreenWindow(const QString& caption);
