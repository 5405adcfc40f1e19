// The one main of the test programs (tests/support/TestMain.cpp), which a
// program gets by naming its application object in tavrel_add_gtest (APP
// Core, Gui, Widgets or Tavrel, the program's own). It keeps lanpost's
// broadcasts on loopback, runs Qt on the offscreen platform unless one is
// chosen (test discovery runs the program outside CTest's environment),
// makes the one application object of the program, runs the tests, and
// lets Qt's pooled threads end before the application does.
//
// What one program needs besides is a step it registers from one of its
// files with a namespace-scope object:
//   const testsupport::TestProgramStep kStep{testsupport::TestProgramStep::BeforeTests, [] { ... }};
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

class TestProgramStep {
public:
    enum When {
        BeforeApplication,  // what the platform reads as it starts (its environment)
        BeforeTests,        // after the application and GoogleTest are set up
    };

    TestProgramStep(When when, std::function<void()> step) { Steps().push_back({when, std::move(step)}); }

    // Runs the registered steps of `when`, in the order they were registered.
    static void RunAll(When when)
    {
        for (const auto& [at, step] : Steps())
            if (at == when)
                step();
    }

private:
    static std::vector<std::pair<When, std::function<void()>>>& Steps()
    {
        static std::vector<std::pair<When, std::function<void()>>> steps;
        return steps;
    }
};

}  // namespace testsupport
