#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// `text` with the user name and password taken out of every address in it (Xtream paths
/// /live|movie|series|timeshift/<user>/<password>/, user info before "@", username= and password=
/// query values), and every one of `secrets` wherever it appears, as it is and percent-encoded.
/// Secrets shorter than three characters are left alone: they would blank out ordinary words, and the
/// address patterns already cover them where they matter.
QString redactSecrets(QStringView text, const QStringList &secrets = {});
