// One copy of a build at a time, over a local socket named after the shared mutex name.
//
// The first copy listens. A copy started without a file connects and sends its own
// window title; a running copy whose main window has that title brings the window
// forward and answers yes, and the new copy ends with status 1. A copy of the other
// build answers no (its title differs), and so does nobody at all: then the new copy
// starts normally. A running copy that does not answer in time (a program running with
// yielding off) counts as no answer, so a second start never hangs. The socket name is
// per user, so that one user's copy never answers for another's.
#pragma once

#include <QLocalServer>
#include <QString>

#include <functional>

namespace kestrel {

class SingleInstance final {
  public:
    static constexpr int kAnswerTimeoutMs = 2000;

    explicit SingleInstance(QString name);
    ~SingleInstance();

    // True when a running copy took the request and came forward.
    bool handedToRunningCopy(const QString& title) const;
    // Starts answering later copies; bringForward says whether the title was ours.
    void listen(std::function<bool(const QString& title)> bringForward);

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

// The socket name for the mutex name and this user.
QString singleInstanceName();

} // namespace kestrel
