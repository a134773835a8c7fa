/*
 * Defines the logging categories and, when the library loads, installs the console format and a
 * message handler. Each message then passes through that handler, which shortens the category name
 * and forwards the message to the handler that was there before. Filter rules still match the full
 * names, because filtering happens before a handler is called.
 */
#include "base/Logging.h"

#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcBrowse, "pelmox.titulos")
Q_LOGGING_CATEGORY(lcCatalog, "pelmox.catalogo")
Q_LOGGING_CATEGORY(lcCovers, "pelmox.capas")
Q_LOGGING_CATEGORY(lcDetails, "pelmox.detalhes")
Q_LOGGING_CATEGORY(lcDialog, "pelmox.dialogo")
Q_LOGGING_CATEGORY(lcFavourites, "pelmox.favoritos")
Q_LOGGING_CATEGORY(lcGuide, "pelmox.guia")
Q_LOGGING_CATEGORY(lcHome, "pelmox.inicio")
Q_LOGGING_CATEGORY(lcLive, "pelmox.canais")
Q_LOGGING_CATEGORY(lcLogin, "pelmox.login")
Q_LOGGING_CATEGORY(lcMeta, "pelmox.meta")
Q_LOGGING_CATEGORY(lcNetwork, "pelmox.rede")
Q_LOGGING_CATEGORY(lcPin, "pelmox.pin")
Q_LOGGING_CATEGORY(lcPlayer, "pelmox.player")
Q_LOGGING_CATEGORY(lcPreferences, "pelmox.preferencias")
Q_LOGGING_CATEGORY(lcPreview, "pelmox.previa")
Q_LOGGING_CATEGORY(lcProgress, "pelmox.progresso")
Q_LOGGING_CATEGORY(lcSecret, "pelmox.segredo")
Q_LOGGING_CATEGORY(lcSettings, "pelmox.configuracoes")
Q_LOGGING_CATEGORY(lcShell, "pelmox.shell")
Q_LOGGING_CATEGORY(lcSpeed, "pelmox.velocidade")
Q_LOGGING_CATEGORY(lcStartup, "pelmox.startup")
Q_LOGGING_CATEGORY(lcText, "pelmox.texto")

const char *consoleCategoryName(const char *category)
{
    static constexpr char prefix[] = "pelmox.";
    constexpr std::size_t prefixLength = sizeof(prefix) - 1;
    // "pelmox.player" gives "player"; null, a foreign name and a bare "pelmox." come back
    // unchanged, so the shown name is never cut to nothing.
    if (category && std::strncmp(category, prefix, prefixLength) == 0 && category[prefixLength] != '\0')
        return category + prefixLength;
    return category;
}

namespace {

// Null until the installation below has returned; the handler prints to stderr itself in that
// case.
QtMessageHandler qtMessageHandler = nullptr;

// Hands every message on to Qt's handler (or the one installed before), with the program's own
// categories shown by their area alone.
void consoleMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const char *shown = consoleCategoryName(context.category);
    const QMessageLogContext shortened(context.file, context.line, context.function, shown);
    // An unchanged pointer means nothing was shortened, so the original context goes on. The
    // shortened one is a named local because this reference must outlive the forwarding call.
    const QMessageLogContext &passed = shown == context.category ? context : shortened;
    if (qtMessageHandler) {
        qtMessageHandler(type, passed, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, passed, message)));
        std::fflush(stderr);
    }
}

void installConsoleFormat()
{
    qSetMessagePattern(QString::fromLatin1(consoleMessagePattern));
    qtMessageHandler = qInstallMessageHandler(consoleMessageHandler);
}

} // namespace

// Runs at load time, before main(), so no caller has to set up the format.
Q_CONSTRUCTOR_FUNCTION(installConsoleFormat)
