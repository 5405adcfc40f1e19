/*
 * Window-free rules of the communication settings: port box contents, port name checks, the page
 * chosen for a controller model, and a report's effect on the window.
 */
#include "comm/control/CommSettingRules.h"

#include "document/NCardType.h"

#include <QFile>

#include <sys/stat.h>

namespace control {

PortChoice ChoosePort(const QStringList& listed, const QString& current)
{
    PortChoice c;
    c.items = listed;
    // For example, with ttyS0 and ttyUSB0 listed and current ttyACM0, the box offers ttyACM0,
    // ttyS0, ttyUSB0 and selects index 0. With current ttyUSB0 it keeps the listing and selects 1.
    if (!current.isEmpty() && !c.items.contains(current))
        c.items.prepend(current);
    c.index = current.isEmpty() ? -1 : int(c.items.indexOf(current));
    return c;
}

QString PortDevicePath(const QString& name)
{
    // For example, "ttyUSB0" gives "/dev/ttyUSB0", and "/tmp/pty1" stays as it is.
    return name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

PortProblem CheckPortName(const QString& name)
{
    // A name of only spaces counts as no name.
    if (name.trimmed().isEmpty())
        return PortProblem::NoName;
    struct stat st {};
    const QByteArray path = QFile::encodeName(PortDevicePath(name));
    // stat follows symlinks. A missing path, or any file that is not a character device, is
    // refused.
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return PortProblem::NotADevice;
    return PortProblem::None;
}

int PageFor(const std::uint8_t* flags, int lastPage)
{
    if (!flags)
        return SerialPage;
    if (*flags & CardCommEthernet)
        return EthernetPage;
    if (*flags & CardCommSerial)
        return SerialPage;
    return lastPage;
}

int RateOfItemText(const QString& text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    // For example, "abc" or an empty text gives 57600.
    return ok ? rate : 57600;
}

ReportEffect ClassifyReport(const QString& text, const std::function<QString(const QString&)>& getParam)
{
    ReportEffect e;
    e.text = text;
    if (text == QLatin1String("baudrate")) {
        e.detectionDone = true;
        e.text = getParam(QStringLiteral("DetectSuccess"));
    }
    // Each check compares the report's own text, not the substituted one, so "baudrate" sets only
    // detectionDone.
    if (text == getParam(QStringLiteral("DetectFail")))
        e.detectionFailed = true;
    if (text == getParam(QStringLiteral("SetTheBaudrateSuccessfully")))
        e.followDeviceRate = true;
    return e;
}

} // namespace control
