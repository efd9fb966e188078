#pragma once

#include "platform/secrets/SecretService.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The sign-in token between runs: one item in the desktop's Secret Service keychain, found by its
// "service" and "account" attributes. Operations run one at a time, in the order they were asked, so a
// save and a later delete never cross; none of them blocks the event loop. Copies are the same
// keychain, one queue of operations; an operation under way keeps it alive after the last copy goes.
class Keychain
{
public:
    static inline const QString tokenService = QStringLiteral("cn.ferrolake.dyx.attendance-menubar");
    static inline const QString tokenAccount = QStringLiteral("auth-token");

    using Failure = SecretService::Failure;
    using Prompting = SecretService::Prompting;

    // What a read found. A keychain that cannot be read is not an empty one.
    struct Reading
    {
        enum class Outcome { Found, NotFound, Unavailable };
        Outcome outcome = Outcome::NotFound;
        QString text;                       // when found: exactly as saved (an empty text stays empty)
        Failure failure = Failure::Refused; // when unavailable

        bool isFound() const { return outcome == Outcome::Found; }
        std::optional<QString> token() const { return isFound() ? std::optional(text) : std::nullopt; }
    };

    // Whether a save or a delete was done, and why not.
    struct Change
    {
        std::optional<Failure> failure;

        bool ok() const { return !failure; }
    };

    explicit Keychain(SecretService::Limits limits = {});

    // The newest item of the pair; bytes that are not UTF-8 read as no item.
    QCoro::Task<Reading> read(QString service, QString account, Prompting prompting = Prompting::Allowed) const;
    // Stores the text's UTF-8 bytes; afterwards the pair has exactly this one item, whatever the
    // collection.
    QCoro::Task<Change> save(QString text, QString service, QString account) const;
    // Deletes every item of the pair; with `onlyHolding`, only those that still hold that text. Nothing
    // there is no failure.
    QCoro::Task<Change> deleteItem(QString service, QString account,
                                   std::optional<QString> onlyHolding = std::nullopt) const;

    // Why, in a few words for the user.
    static QString describe(Failure failure);

private:
    struct Line;
    std::shared_ptr<Line> m_line;
};
