#pragma once

#include <QString>

#include <stdexcept>

/// Failure of a request to a provider server or the service backend. The message is technical (for
/// the console) and never carries the request's address, which holds the account's password.
class RequestError : public std::runtime_error
{
public:
    enum class Kind {
        Connection,  ///< no answer: refused, reset, name not resolved, TLS failure
        Timeout,     ///< the time limit passed before the whole answer arrived
        HttpStatus,  ///< an answer with a status other than 200; message "HTTP <status>"
        InvalidJson, ///< the body is not valid JSON
        InvalidData, ///< valid JSON of an unexpected shape
    };

    RequestError(Kind kind, const QString &message, int status = 0)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_status(status)
    {
    }

    static RequestError httpStatus(int status)
    {
        return RequestError(Kind::HttpStatus, QStringLiteral("HTTP ") + QString::number(status), status);
    }

    Kind kind() const { return m_kind; }
    /// The HTTP status for Kind::HttpStatus, else 0.
    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
    int m_status;
};
