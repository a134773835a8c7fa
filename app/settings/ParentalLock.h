#pragma once

#include "catalog/Catalog.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PinPrompt;
class PreferencesStore;
class QQmlEngine;
class QJSEngine;

/// Adult content behind a four-digit PIN. A category is adult when its name matches one of ten
/// patterns; while the lock is closed those categories are hidden from lists and choosing one asks
/// for the PIN. The open state is never stored; the PIN in force is kept only as a salted digest
/// under "pin_adulto" (digits stored by older versions are still read). One per process, UI thread.
class ParentalLock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class MessageKind { Success, Error };
    Q_ENUM(MessageKind)

    struct Outcome
    {
        QString message;
        MessageKind kind = MessageKind::Error;
        bool succeeded() const { return kind == MessageKind::Success; }
    };

    static constexpr QStringView preferencesKey = u"pin_adulto";

    static ParentalLock &instance();
    static ParentalLock *create(QQmlEngine *, QJSEngine *);

    /// Any of the ten adult patterns matches somewhere in the name (as the provider sent it).
    static bool isAdultName(const QString &name);

    bool isUnlocked() const { return m_unlocked; }

    /// False while unlocked; otherwise whether the category is adult in that catalog.
    bool isHiddenCategory(const Catalog &catalog, const QString &categoryId) const;
    /// The items whose category is not hidden (the list itself while unlocked or without adult categories).
    QList<CatalogItem> filterHidden(const Catalog &catalog, const QList<CatalogItem> &items) const;

    void unlock();
    void relock();

    /// Run by a category list before it switches to a chosen category (`alreadySelected`: it is the one
    /// shown now). An adult category asks the screen for the PIN through `prompt` unless it is the open
    /// one already shown, and a correct PIN opens the lock; any other category closes an open lock. True
    /// when the screen may switch; false when no correct PIN was given or the prompt went away during
    /// the wait, and then the selection stays as it was.
    QCoro::Task<bool> chooseCategory(PinPrompt *prompt, QString categoryName, bool alreadySelected);

    Q_INVOKABLE bool isPinCorrect(const QString &entry) const;
    bool isDefaultPin() const;

    /// Takes the value start-up read from "pin_adulto": the trimmed text when not blank. A value no PIN
    /// could match (neither a digest record nor four digits) leaves the default in force.
    void loadPin(const QString &stored);
    Outcome changePin(const QString &current, const QString &newPin, const QString &confirm, PreferencesStore &store);
    Outcome resetPin(const QString &current, PreferencesStore &store);

    /// The stored form of the PIN in force (digest record, or digits read in clear; empty: default).
    QString storedPinForm() const { return m_stored; }
    /// Back to the state of a fresh start (tests).
    void resetForTests();

    /// A salted digest record for `pin` ("pbkdf2-sha256$<rounds>$<salt>$<digest>", Base64 parts).
    static QString digestRecord(const QString &pin);
    static bool matchesRecord(const QString &entry, const QString &record);

Q_SIGNALS:
    void changed();
    void pinChanged();

private:
    ParentalLock() = default;
    void setStored(const QString &stored);
    /// A fresh digest of `pin` in force and stored; leaving adult content closed.
    /// False when it could not be saved: the old PIN then stays.
    bool takePin(const QString &pin, PreferencesStore &store);

    bool m_unlocked = false;
    QString m_stored; // empty: the configured default is in force
    mutable std::optional<bool> m_isDefaultCache;
};
