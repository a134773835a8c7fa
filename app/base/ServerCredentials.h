#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

/// One address of a provider server: url (host, optionally with scheme, port and path) and port,
/// both trimmed; the port may be empty.
struct ServerAddress
{
    QString url;
    QString port;

    bool operator==(const ServerAddress &) const = default;
};

/// Same server when the addresses agree after dropping the scheme and trailing slashes, ignoring
/// letter case; ports are compared as texts (empty and "80" differ).
bool sameServer(const ServerAddress &a, const ServerAddress &b);

/// The signed-in account: a wrapper of the JSON object the service backend delivered, kept with all
/// its members in their order. Immutable; an address change makes a new object.
class ServerCredentials
{
public:
    ServerCredentials() = default;
    explicit ServerCredentials(nlohmann::ordered_json object);

    const nlohmann::ordered_json &object() const { return m_object; }

    QString username() const;
    QString password() const;

    /// "http://host:port" of the address in use, or empty when there is no "server_url".
    QString baseUrl() const;

    /// The address in use (letter case ignored) and the user name: what tells one account's cached
    /// answers from another's, including the same user's on another server.
    QString accountKey() const;

    /// Main address first, then the reserve addresses of "dns_list", then the address in use when it
    /// is none of these; duplicates (by sameServer) are listed once.
    QList<ServerAddress> addresses() const;
    ServerAddress currentAddress() const;
    int currentIndex() const;
    /// "Principal" or "Reserva N".
    QString currentLabel() const;
    /// The label of the address at `index` of addresses().
    static QString labelOf(qsizetype index);

    /// A copy that uses `address`, recording the address the backend first delivered as the main one.
    /// The caller saves it (see CredentialsStore).
    ServerCredentials withAddress(const ServerAddress &address) const;

    /// The same object with "password" set (restoring from the secret store) or removed.
    ServerCredentials withPassword(const QString &password) const;
    nlohmann::ordered_json objectWithoutPassword() const;
    bool hasPasswordMember() const;

private:
    nlohmann::ordered_json m_object = nlohmann::ordered_json::object();
};
