// Parameter frame of a time region: which of date, day of the week and time
// of day are shown, their styles and colours, the built-in font size, one
// line or several, the spacing and the date/week order, with a live preview
// of the region drawn beside.
#pragma once

#include "frames/family/NRegionFrame.h"

#include <QImage>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class TNTimeParams : public NRegionFrame {
public:
    explicit TNTimeParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;

    // Lists the sizes the screen's controller model offers, lowering a
    // stored size it no longer offers.
    void FillSizeList();
    // Draws the shown region into previewBitmap and centres it.
    void RefreshPreview();
    void SelectDisplayMode(int value);
    // line 0 date, 1 week, 2 time. Stores the flag even while loading.
    void SetLineShown(int line, bool shownFlag);

    // Handlers.
    void useSingleLineClick(int tag);
    void unitSizeClick(QWidget* sender);
    void showDateClick(int tag, bool checked);
    void unitSpaceChange();

    QImage previewBitmap;

    QGroupBox* AdvPanel2 = nullptr;
    QGroupBox* AdvPanel3 = nullptr;
    QRadioButton* useSingleLine = nullptr;
    QRadioButton* useMultiLine = nullptr;
    QComboBox* unitSize = nullptr;
    frames::NumberEdit* unitSpace = nullptr;
    QLabel* unitSpaceLabel = nullptr;
    QCheckBox* replaceLocation = nullptr;
    QCheckBox* showDate = nullptr;
    QCheckBox* showWeek = nullptr;
    QCheckBox* showTime = nullptr;
    QComboBox* dateStyle = nullptr;
    QComboBox* weekStyle = nullptr;
    QComboBox* timeStyle = nullptr;
    QComboBox* dateColor = nullptr;
    QComboBox* weekColor = nullptr;
    QComboBox* timeColor = nullptr;
    QWidget* previewPanel = nullptr;
    QLabel* previewImage = nullptr;

protected:
    void LoadRegion() override;
    void ReshowRegion() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectListsFromRegion();
    void AfterEdit();
};
