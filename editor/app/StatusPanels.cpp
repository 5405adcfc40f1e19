/*
 * Works out what the communication panel and the report line show, as plain values the status bar
 * code can put into its widgets. ComputeCommStatus reads the screen's communication flags and the
 * serial port's state, with every caption passed through the supplied `text` lookup.
 * ReportLineHtml builds one coloured HTML line stamped with the given time.
 */
#include "editor/app/StatusPanels.h"

#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <QLocale>
#include <QRegularExpression>

std::optional<CommStatus> ComputeCommStatus(const NkqFile* file, const SerialState& serial,
                                            const std::function<QString(const QString&)>& text)
{
    // With no current screen the panel shows the serial-open image and the literal text NULL; it
    // does not keep what it showed before.
    if (!file)
        return CommStatus{kImageSerialOpen, QStringLiteral("NULL")};
    const std::uint8_t flags = file->GetCommFlags();
    std::optional<CommStatus> status;
    // The serial check comes before the Ethernet one, so when a model has both bits, the Ethernet
    // status overwrites this one and is what the panel shows.
    if (flags & CardCommSerial) {
        // The port's state, not the caption of the button that changes it.
        const QString state = text(serial.open ? QStringLiteral("PortOpen") : QStringLiteral("PortClosed"));
        // For example, port "COM3" at 9600 while open gives "COM3  9600  " followed by the
        // PortOpen text, with `elidable` 4, so only the port name may be shortened.
        status = CommStatus{serial.open ? kImageSerialOpen : kImageSerialClosed,
                            serial.port + QStringLiteral("  ") + QString::number(serial.baudrate) +
                                QStringLiteral("  ") + state,
                            serial.port.size()};
    }
    if (flags & CardCommEthernet) {
        // A nonzero Ethernet mode shows the host address; mode 0 shows the Simplify text instead.
        // `elidable` stays 0 here, so none of this text is shortened.
        status = CommStatus{kImageEthernet, text(QStringLiteral("Ethernet")) + QStringLiteral(" : ") +
                                                (file->ethernet.mode != 0 ? file->ethernet.hostAddr
                                                                          : text(QStringLiteral("Simplify")))};
    }
    // This is empty when neither bit is set.
    return status;
}

QString ReportLineHtml(const QString& text, const QTime& time, bool failure)
{
    // The locale's long time format without its time-zone part.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Strips the trailing time-zone letters and the spaces before them, so "h:mm:ss AP t" becomes
    // "h:mm:ss AP".
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    // Only the message is HTML-escaped, so a report holding "<" or "&" shows as typed and cannot
    // break the FONT markup around it.
    return QStringLiteral("<FONT color=\"") + (failure ? QStringLiteral("#FF0000") : QStringLiteral("#008000"))
           + QStringLiteral("\"> >>> ") + QLocale().toString(time, format) +
           QStringLiteral(" : ") + text.toHtmlEscaped() + QStringLiteral("</FONT>");
}
