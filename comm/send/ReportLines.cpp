/*
 * Turns a report colour and a text into one escaped HTML line for the send dialogs' report label.
 */
#include "comm/send/ReportLines.h"

namespace sending {

QString HtmlColour(TColor color)
{
    // The channels are packed red-high, so red 255, green 0 and blue 16 give 0xFF0010, printed
    // zero-padded as #FF0010.
    const std::uint32_t rgb = std::uint32_t(ColorRed(color)) << 16 | std::uint32_t(ColorGreen(color)) << 8 |
                              std::uint32_t(ColorBlue(color));
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString ReportLine(const QString& text, TColor color)
{
    return QStringLiteral("<font color = \"") + HtmlColour(color) + QStringLiteral("\">") + text.toHtmlEscaped() +
           QStringLiteral("</font><br>");
}

} // namespace sending
