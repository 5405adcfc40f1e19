// The serial engine needs a Qt event loop on the test's thread: one
// QCoreApplication for the whole program.
#include "platform/qt/PooledThreads.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
