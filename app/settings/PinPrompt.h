#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// How the parental lock asks a screen for the PIN without holding a view: the lock awaits `ask()`,
/// the screen's QML opens the PIN dialog on `requested` (PinAnswering.qml does) and hands the outcome
/// to `answer`. A screen's controller owns one and gives it to the lock.
class PinPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PinPrompt(QObject *parent = nullptr);

    /// True once the PIN was entered correctly; false when the dialog was closed any other way, when
    /// no view listens to `requested` (there is nowhere to show the dialog), or when the prompt goes
    /// away during the wait. Resumes from the event loop, never from inside the answer.
    QCoro::Task<bool> ask();

    /// The PIN dialog's outcome for every ask waiting now.
    Q_INVOKABLE void answer(bool correct);

Q_SIGNALS:
    void requested();
    void answered(bool correct);
};
