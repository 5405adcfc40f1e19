// An exception escaping an event handler is shown and the program goes on.
#include "editor/app/TavrelApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Throwing : public QObject {
public:
    // Chooses what the next User event throws: a std::runtime_error while true, a plain int once
    // false.
    bool standard = true;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (standard)
            throw std::runtime_error("disk full");
        throw 42;
    }
};

} // namespace

TEST(ApplicationTest, EscapedExceptionsAreShownAndTheLoopGoesOn)
{
    auto* app = static_cast<TavrelApplication*>(QCoreApplication::instance());
    // Restored below, so later tests get back the handler from main that turns any shown exception
    // into a test failure.
    const auto saved = app->showException;
    QStringList shown;
    app->showException = [&](const QString& text) { shown << text; };
    Throwing target;
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&target, &first);
    target.standard = false;
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&target, &second);
    // Delivered only by processEvents below, so this throw escapes from the event loop rather than
    // from sendEvent.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    app->showException = saved;
    // The std::runtime_error shows its message; both int throws show an empty text.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("disk full"), QString(), QString()}));
}
