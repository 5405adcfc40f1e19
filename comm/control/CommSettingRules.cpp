#include "CommSettingRules.h"

#include "NCardType.h"

namespace control {

int PickPort(const QStringList& ports, const QString& stored)
{
    if (ports.size() == 1)
        return 0;
    return int(ports.indexOf(stored));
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
    if (text == getParam(QStringLiteral("DetectFail")))
        e.detectionFailed = true;
    if (text == getParam(QStringLiteral("SetTheBaudrateSuccessfully")))
        e.followDeviceRate = true;
    return e;
}

} // namespace control
