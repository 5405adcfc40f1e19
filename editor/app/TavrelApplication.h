// The application object: an exception that escapes an event handler is
// shown in a message box instead of ending the program, so a failing
// command does not take the open screens down with it. Message boxes are
// given room for their titles. Every window shows its focus from the start.
#pragma once

#include <QApplication>

#include <functional>

class TavrelApplication : public QApplication {
public:
    TavrelApplication(int& argc, char** argv);
    // Waits for Qt's pooled threads to end, so none is still on its way out
    // when the process ends.
    ~TavrelApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an escaped exception's text; a message box unless replaced.
    std::function<void(const QString& text)> showException;
    static void ShowExceptionBox(const QString& text);
};
