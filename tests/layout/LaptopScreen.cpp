// The layout tests measure the windows on a laptop screen of 1280 x 800 at
// 96 dpi, which the offscreen platform reads from a file as it starts.
#include "tests/support/TestMain.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

const testsupport::TestProgramStep kLaptopScreen{testsupport::TestProgramStep::BeforeApplication, [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // Kept until the program ends.
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}};

}  // namespace
