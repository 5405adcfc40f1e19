// Every path that sets or shows the controller's clock takes the same second
// for a moment: the second begun, as a clock shows it. A table of moments
// across a second's boundary runs through the Ethernet clock setting of the
// main window and of the network window, the USB clock file and the field
// that shows its time, and the count-down of the image and of the preview.
#include "editor/app/ControllerCommands.h"

#include "comm/network/NetworkCodec.h"
#include "comm/send/UsbExport.h"
#include "display/dials/CountDown.h"
#include "display/dials/DialCommon.h"
#include "display/preview/LiveRegions.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

std::uint32_t BigEndian(const std::uint8_t* b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

TEST(ClockSecond, EveryPathTakesTheSecondBegunAcrossTheBoundary)
{
    const QDate day(2024, 3, 1);
    // 18:10:51 on the wall clock, as the controller counts it.
    const std::uint32_t at51 = std::uint32_t(QDateTime(day, QTime(18, 10, 51), QTimeZone::utc()).toSecsSinceEpoch());
    const struct {
        QTime time;
        std::uint32_t second;
    } cases[] = {
        {QTime(18, 10, 50, 999), at51 - 1}, {QTime(18, 10, 51, 0), at51},   {QTime(18, 10, 51, 1), at51},
        {QTime(18, 10, 51, 499), at51},     {QTime(18, 10, 51, 500), at51}, {QTime(18, 10, 51, 501), at51},
        {QTime(18, 10, 51, 999), at51},     {QTime(18, 10, 52, 0), at51 + 1},
    };
    const std::uint32_t target = at51 + 100;
    const dials::AttributeReader countDown = [target](const QString& name) {
        return name == QLatin1String("TargetTime") ? std::int32_t(target) : 0;
    };
    preview::CountHead head;
    head.target = target;
    for (const auto& c : cases) {
        const QDateTime local(day, c.time, Qt::LocalTime);
        SCOPED_TRACE(local.toString(Qt::ISODateWithMs).toStdString());
        const QByteArray lan = ClockRequestData(local, false);
        ASSERT_EQ(lan.size(), 4);
        EXPECT_EQ(BigEndian(reinterpret_cast<const std::uint8_t*>(lan.constData())), c.second) << "main window, Ethernet";
        EXPECT_EQ(network::ClockValue(local), c.second) << "network window";
        const auto file = sending::TimeFileBytes(local);
        EXPECT_EQ(BigEndian(file.data() + 2), c.second) << "USB clock file";
        EXPECT_EQ(local.toString(QStringLiteral("HH:mm:ss")),
                  QDateTime::fromSecsSinceEpoch(BigEndian(file.data() + 2), QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss")))
            << "the export window's field and the file it writes";
        EXPECT_EQ(dials::LayOutCount(countDown, dials::LocalSeconds(local)).seconds, target - c.second)
            << "count-down of the image";
        EXPECT_EQ(preview::CountValue(head, preview::LocalSeconds(local)), target - c.second)
            << "count-down of the preview";
    }
}

} // namespace
