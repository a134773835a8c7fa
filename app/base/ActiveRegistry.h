#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

/// The signal of every `ActiveRegistry`: a class template cannot declare signals itself.
class ActiveRegistryBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    /// The newest active object is another one (or none).
    void currentChanged();
};

/// The objects of one kind that are active now, newest last, for what follows them from outside (the
/// desktop's media controls). An object joins when it becomes active and leaves when it stops; one
/// destroyed without leaving drops out by itself. `T` needs to be complete where the members are used.
template <typename T>
class ActiveRegistry : public ActiveRegistryBase
{
public:
    /// The newest active object, or null.
    T *current() const
    {
        for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
            if (*it)
                return *it;
        }
        return nullptr;
    }

    void add(T *entry)
    {
        if (!entry || m_entries.contains(entry))
            return;
        m_entries.append(entry);
        Q_EMIT currentChanged();
    }

    void remove(T *entry)
    {
        T *before = current();
        m_entries.removeIf([entry](const QPointer<T> &shown) { return !shown || shown == entry; });
        if (current() != before)
            Q_EMIT currentChanged();
    }

private:
    QList<QPointer<T>> m_entries;
};
