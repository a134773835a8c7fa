#pragma once

#include "base/ServerCredentials.h"
#include "catalog/Catalog.h"

#include <QString>

#include <optional>

/// The play addresses of a provider server:
/// base + "/" + kind + "/" + user + "/" + password + "/" + id + "." + extension,
/// with user name and password percent-encoded as URI components ("%20" for a space, never "+").

/// A URI component: letters, digits and - _ . ! ~ * ' ( ) stay, every other UTF-8 byte becomes %XX.
QString encodeUriComponent(const QString &text);

/// The address of one catalog entry: live channels ("live", ".ts"), movies ("movie", their container
/// extension or "mp4"); the empty text for a series entry, which plays through its episodes.
QString streamUrl(const CatalogItem &item, const ServerCredentials &credentials);

/// The address of one episode of a series ("series", the episode's id and extension or "mp4").
QString episodeUrl(const QString &episodeId, const std::optional<QString> &extension,
                   const ServerCredentials &credentials);

/// The live address of a `stream_id` (what resolveLiveRedirect asks for).
QString liveUrl(const QString &streamId, const ServerCredentials &credentials);

/// A stored play address (with or without user name and password, from any account) re-targeted to
/// `credentials`: their server, user name and password, the kind and the "id.extension" kept.
/// Addresses of another form, or without a server to target, are returned unchanged.
QString addressForAccount(const QString &stored, const ServerCredentials &credentials);
