// An engine on a QSerialPort whose far end is the simulated controller, with
// the reports and progress values it produced.
#pragma once

#include "EventLoopWait.h"
#include "NCommBox.h"
#include "SerialControllerSim.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

struct ReportLine {
    QString text;
    TColor color;
    bool operator==(const ReportLine&) const = default;
};

inline void PrintTo(const ReportLine& r, std::ostream* os)
{
    *os << '"' << r.text.toStdString() << "\" #" << std::hex << r.color << std::dec;
}

using testsupport::RunFor;
using testsupport::RunUntil;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<SerialControllerSim>();
        ASSERT_TRUE(sim->Ok());
        port = std::make_unique<QSerialPort>();
        box = std::make_unique<NCommBox>(port.get());
        box->SetPort(sim->SlavePath());
        box->SetBaudrate(57600);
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
    bool WaitReport(const QString& text, int timeoutMs = 10000)
    {
        return RunUntil([&] { return HasReport(text); }, timeoutMs);
    }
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
