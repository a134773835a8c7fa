#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcBrowse, "titulos")
Q_LOGGING_CATEGORY(lcCatalog, "catalogo")
Q_LOGGING_CATEGORY(lcCovers, "capas")
Q_LOGGING_CATEGORY(lcDetails, "detalhes")
Q_LOGGING_CATEGORY(lcDialog, "dialogo")
Q_LOGGING_CATEGORY(lcFavourites, "favoritos")
Q_LOGGING_CATEGORY(lcGuide, "guia")
Q_LOGGING_CATEGORY(lcLive, "canais")
Q_LOGGING_CATEGORY(lcLogin, "login")
Q_LOGGING_CATEGORY(lcMeta, "meta")
Q_LOGGING_CATEGORY(lcNetwork, "rede")
Q_LOGGING_CATEGORY(lcPin, "pin")
Q_LOGGING_CATEGORY(lcPlayer, "player")
Q_LOGGING_CATEGORY(lcPreferences, "preferencias")
Q_LOGGING_CATEGORY(lcPreview, "previa")
Q_LOGGING_CATEGORY(lcProgress, "progresso")
Q_LOGGING_CATEGORY(lcSecret, "segredo")
Q_LOGGING_CATEGORY(lcSettings, "configuracoes")
Q_LOGGING_CATEGORY(lcShell, "shell")
Q_LOGGING_CATEGORY(lcSpeed, "velocidade")
Q_LOGGING_CATEGORY(lcStartup, "startup")
Q_LOGGING_CATEGORY(lcText, "texto")

namespace {

void installConsoleMessagePattern()
{
    qSetMessagePattern(QString::fromLatin1(consoleMessagePattern));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(installConsoleMessagePattern)
