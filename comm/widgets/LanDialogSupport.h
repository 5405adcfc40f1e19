// What the controller dialogs share: report colours on labels and the
// platform window through which lanpost's answers reach a dialog as report
// lines.
#pragma once

#include "comm/ReportColors.h"
#include "comm/TranslateLanReply.h"

#include "platform/qt/QtWindow.h"

#include <QColor>
#include <QLabel>

#include <memory>

namespace commui {

inline QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

inline void SetLabelColor(QLabel* label, TColor c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ToQColor(c));
    label->setPalette(p);
}

inline TColor LabelColor(const QLabel* label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

// A platform window on `context`'s thread whose every message goes through
// TranslateLanReply to `onReport` (no progress).
class LanReplyWindow {
public:
    LanReplyWindow(QObject* context, TLanReportEvent onReport)
        : onReport_(std::move(onReport)),
          window_(std::make_unique<platform::QtWindow>(
              context, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) {
                  TranslateLanReply(platform::Message{Handle(), msg, w, l}, onReport_, {});
                  return platform::LRESULT(0);
              }))
    {
    }
    platform::HWND Handle() const { return window_ ? window_->Handle() : 0; }

private:
    TLanReportEvent onReport_;
    std::unique_ptr<platform::QtWindow> window_;
};

} // namespace commui
