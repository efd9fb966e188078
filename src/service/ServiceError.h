#pragma once

#include <QString>

// A failed service call, with the text the user is shown. The kind only tells tests and callers where
// it came from; the store looks at the description alone.
struct ServiceError
{
    enum class Kind {
        Setup,           // no usable service host or token; nothing was sent
        Serialisation,   // the request body could not be written; nothing was sent
        Transport,       // the transfer failed (network, TLS, timeout)
        InvalidResponse, // the reply's HTTP status is outside 200 to 299, or the reply is too large
        Decoding,        // the reply body is not a valid envelope
        Request,         // the service refused, or sent no payload
    };

    Kind kind;
    QString description;
};

// The client's own refusals.
namespace APIErrorType {
ServiceError request(const QString &message);
ServiceError invalidResponse();
} // namespace APIErrorType
