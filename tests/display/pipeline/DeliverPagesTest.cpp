#include "display/pipeline/ScreenCompiler.h"

#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Pages compiled on the build thread reach the panel on its own thread.
TEST(DeliverPagesOn, PagesFromAnotherThreadArriveOnTheOwnersThread)
{
    auto ui = std::make_shared<platform::MessageQueue>();   // this thread owns it
    NkqFile doc;
    NkqProgram& program = *doc.AddProgram();
    NkqRegion region(&program, RegionText);

    std::thread::id ranOn;
    QByteArray received;
    NkqRegion* receivedFor = nullptr;
    const pipeline::PagesSink sink = pipeline::DeliverPagesOn(ui, [&](NkqRegion& r, const QByteArray& pages) {
        ranOn = std::this_thread::get_id();
        receivedFor = &r;
        received = pages;
    });

    std::thread build([&] {
        QByteArray pages("frames");
        sink(region, pages);
        pages.fill('x');   // the delivery keeps its own copy
    });
    build.join();
    EXPECT_TRUE(received.isEmpty());   // not yet: it waits for the owner

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (received.isEmpty() && std::chrono::steady_clock::now() < deadline) {
        platform::Message m;
        ui->GetMessageFor(m, 20ms);
    }
    EXPECT_EQ(received, QByteArray("frames"));
    EXPECT_EQ(receivedFor, &region);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // On the owner's thread the panel is updated at once.
    sink(region, QByteArray("direct"));
    EXPECT_EQ(received, QByteArray("direct"));
}

} // namespace
