#pragma once

#include "CredentialSaves.h"
#include "storage/PreferencesStore.h"

#include <QTemporaryDir>
#include <QtTest>

/// Points XDG_DATA_HOME at a fresh temporary folder and resets the process-wide preferences, so each
/// test starts from "no files at all".
class TempDataHome
{
public:
    TempDataHome()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        waitForCredentialSaves();
        PreferencesStore::resetInstanceForTests();
    }
    ~TempDataHome()
    {
        waitForCredentialSaves();
        PreferencesStore::resetInstanceForTests();
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
