// An engine on a QSerialPort whose far end is the simulated controller, with
// the reports and progress values it produced.
#pragma once

#include "tests/support/EventLoopWait.h"
#include "comm/NCommBox.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "lanpost/FirmwareHead.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Provides a test fixture that runs an NCommBox engine on a QSerialPort aimed at the simulated
// controller's slave path, plus builders for the images and firmware files the tests send. SetUp
// routes the engine's main report, progress and message-box callbacks into the reports, progress
// and messageBoxes vectors. Tests read those vectors directly or pump the event loop with
// WaitReport until a text appears. ReportLine pairs a text with its colour so that whole report
// sequences compare in one EXPECT_EQ. Open activates the port at 57600, and TearDown destroys the
// engine, then the port, then the simulator.
struct ReportLine {
    QString text;
    TColor color;
    bool operator==(const ReportLine&) const = default;
};

// Lets gtest print a mismatching report as its quoted text followed by its colour in hex, and not
// as raw bytes.
inline void PrintTo(const ReportLine& r, std::ostream* os)
{
    *os << '"' << r.text.toStdString() << "\" #" << std::hex << r.color << std::dec;
}

inline ReportLine Green(const QString& t) { return {t, clReportGreen}; }
inline ReportLine Red(const QString& t) { return {t, clReportRed}; }
inline ReportLine Orange(const QString& t) { return {t, clReportOrange}; }

// An image of `size` bytes whose head carries the image id `id`.
inline QByteArray MakeImage(int size, std::uint16_t id)
{
    // Each byte follows (i * 31 + 7) mod 256, so neighbouring bytes differ and a shifted or
    // dropped packet changes the image. Needs size of at least 18, because bytes 16 and 17 are
    // overwritten.
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 31 + 7) & 0xFF);
    // The id is stored big-endian, so 0xA102 puts 0xA1 at offset 16 and 0x02 at offset 17.
    image[16] = char(id >> 8);
    image[17] = char(id & 0xFF);
    return image;
}

// A firmware file: its 20-byte head and a body of `bodySize` bytes.
inline QByteArray MakeFirmware(int bodySize, std::uint8_t module, std::uint8_t cpu)
{
    // The encoded head carries the module and cpu types that the update request later reports, and
    // the body is appended byte by byte as (i * 13) mod 256.
    const auto head = lanpost::FirmwareHead::Make("V3.00", "2012/05/12", module, cpu).Encode();
    QByteArray file(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()));
    for (int i = 0; i < bodySize; ++i)
        file.append(char((i * 13) & 0xFF));
    return file;
}

using testsupport::RunFor;
using testsupport::RunUntil;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failure inside SetUp ends the test before any test body runs against a missing
        // pseudo-terminal.
        sim = std::make_unique<SerialControllerSim>();
        ASSERT_TRUE(sim->Ok());
        port = std::make_unique<QSerialPort>();
        // The engine keeps only the raw port pointer, so the port must outlive it; TearDown keeps
        // that order.
        box = std::make_unique<NCommBox>(port.get());
        box->SetPort(sim->SlavePath());
        box->SetBaudrate(57600);
        // A marker path that cannot exist keeps maker mode off unless a test points it at a real
        // file.
        box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
        box->OnMainReport = [this](const QString& t, TColor c) { reports.push_back({t, c}); };
        box->OnMainProgress = [this](std::int32_t v) { progress.push_back(v); };
        box->OnMessageBox = [this](const QString& t) { messageBoxes.push_back(t); };
    }

    void TearDown() override
    {
        box.reset();
        port.reset();
        sim.reset();
    }

    bool Open() { return box->SetActive(true); }

    bool HasReport(const QString& text) const
    {
        for (const auto& r : reports)
            if (r.text == text)
                return true;
        return false;
    }
    // Succeeds as soon as the text appears anywhere in reports, not only as the last line.
    bool WaitReport(const QString& text, int timeoutMs = 10000)
    {
        return RunUntil([&] { return HasReport(text); }, timeoutMs);
    }
    // Lists the command numbers of every request the simulator received, in order of arrival.
    std::vector<int> Commands() const
    {
        std::vector<int> c;
        for (const auto& r : sim->Requests())
            c.push_back(r.command);
        return c;
    }

    std::unique_ptr<SerialControllerSim> sim;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<NCommBox> box;
    std::vector<ReportLine> reports;
    std::vector<std::int32_t> progress;
    std::vector<QString> messageBoxes;
};
