#include "store/TokenKeeper.h"

#include <QPointer>

namespace TokenKeeping {

namespace {

Step apply(State next, const Event &event)
{
    next.unread = event.outcome == Keychain::Reading::Outcome::Unavailable;
    if (!next.unread)
        return {.next = next, .effect = Step::Effect::Accept};
    next.declined = next.declined || event.failure == Keychain::Failure::Declined;
    // The quiet reads after a "no" find the item held back: that is still the user's "no".
    const Keychain::Failure failure =
        next.declined && event.failure == Keychain::Failure::Locked ? Keychain::Failure::Declined : event.failure;
    return {
        .next = next, .effect = Step::Effect::Report, .failure = failure, .readsAgain = next.polls && !next.declined};
}

Step read(const State &state, Keychain::Prompting prompting)
{
    return {.next = state, .effect = Step::Effect::Read, .prompting = prompting};
}

} // namespace

Step step(const State &state, const Event &event)
{
    State next = state;
    switch (event.kind) {
    case Event::Kind::Started:
        next.polls = true;
        next.unread = true;
        return read(next, Keychain::Prompting::Allowed);
    case Event::Kind::ServiceAppeared:
        return state.unread ? read(state, Keychain::Prompting::Allowed) : Step{.next = state};
    case Event::Kind::Ticked:
        // A keychain that was locked or did not answer may have been opened since: ask it again, without
        // its unlock dialog, which the user has already answered or left once, and without any dialog
        // once the user has said no in one.
        if (!state.unread || state.reading)
            return {.next = state};
        return read(state, state.declined ? Keychain::Prompting::Never : Keychain::Prompting::AccessOnly);
    case Event::Kind::ReadBegan:
        next.reading = true;
        return {.next = next};
    case Event::Kind::Answered:
        next.reading = false;
        // A sign-in or sign-out while the keychain was asked is newer than what it held; an earlier read
        // may have answered already.
        if (event.since != state.signInChanges || !state.unread)
            return {.next = next};
        return {.next = next, .effect = Step::Effect::Deliver};
    case Event::Kind::Applied:
        return apply(next, event);
    case Event::Kind::SignInChanged:
        ++next.signInChanges;
        next.unread = false;
        return {.next = next};
    case Event::Kind::LeftAlone:
        next.writes = false;
        return {.next = next};
    }
    return {.next = state};
}

} // namespace TokenKeeping

using TokenKeeping::Event;

TokenKeeping::Step TokenKeeper::handle(const Event &event)
{
    const TokenKeeping::Step step = TokenKeeping::step(m_state, event);
    m_state = step.next;
    return step;
}

QCoro::Task<std::optional<Keychain::Reading>> TokenKeeper::read(Keychain::Prompting prompting)
{
    const quint64 since = m_state.signInChanges;
    const QPointer<TokenKeeper> self(this);
    handle({.kind = Event::Kind::ReadBegan});
    const Keychain::Reading reading =
        co_await m_keychain.read(Keychain::tokenService, Keychain::tokenAccount, prompting);
    if (!self)
        co_return std::nullopt;
    if (handle({.kind = Event::Kind::Answered, .since = since}).effect != TokenKeeping::Step::Effect::Deliver)
        co_return std::nullopt;
    co_return reading;
}

QCoro::Task<std::optional<Keychain::Failure>> TokenKeeper::save(QString token)
{
    const Keychain::Change saved = co_await m_keychain.save(token, Keychain::tokenService, Keychain::tokenAccount);
    co_return saved.failure;
}

QCoro::Task<std::optional<Keychain::Failure>> TokenKeeper::remove(std::optional<QString> token, bool refused)
{
    const quint64 since = m_state.signInChanges;
    const QPointer<TokenKeeper> self(this);
    // Built before the co_await: g++ 12 destroys a temporary of a conditional inside one twice.
    const std::optional<QString> onlyHolding = refused ? token : std::nullopt;
    const Keychain::Change deleted =
        co_await m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount, onlyHolding);
    // A refused token is no sign-in to go back to; the service's own text stays in the message line.
    if (!self || deleted.ok() || refused || !token || since != m_state.signInChanges)
        co_return std::nullopt;
    co_return deleted.failure;
}
