#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace testsupport {

// Answers the next modal window of type Dialog from within the event loop
// it runs (a modal window's exec() returns only once it is answered):
// answer runs once, as soon as such a window is the active modal one.
template <class Dialog> class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog&)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_poll.stop();
            m_seen = true;
            m_answer(*dialog);
        });
        m_poll.start(10);
    }

    // Whether a window was answered.
    bool seen() const { return m_seen; }

private:
    std::function<void(Dialog&)> m_answer;
    QTimer m_poll;
    bool m_seen = false;
};

} // namespace testsupport
