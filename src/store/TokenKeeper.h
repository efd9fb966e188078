#pragma once

#include "platform/secrets/Keychain.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// The sign-in token between runs as the store sees it: when the keychain is read, whose answer still
// counts, and what a save or a delete that failed still means. The flags move only by step(), a pure
// function, so that every event in every state has one answer.
namespace TokenKeeping {

struct State
{
    bool polls = false;        // reads again on its own; otherwise read once, if at all
    bool unread = false;       // the keychain has not answered yet, or could not be read
    bool reading = false;      // a read is under way
    bool declined = false;     // the user said no in a dialog of the keychain while it was read
    bool writes = true;        // saves and deletes reach the keychain
    quint64 signInChanges = 0; // counts sign-ins and sign-outs, so late answers know their place

    bool operator==(const State &) const = default;
};

struct Event
{
    enum class Kind {
        Started,         // polling begins: the keychain is asked at once
        ServiceAppeared, // a keychain service came onto the bus
        Ticked,          // the store's ticker
        ReadBegan,
        Answered, // a read ended, begun when the count of sign-in changes was `since`
        Applied,  // a reading handed in directly
        SignInChanged,
        LeftAlone, // a reader beside the tray program: the keychain is never written
    };
    Kind kind;
    Keychain::Reading::Outcome outcome = Keychain::Reading::Outcome::NotFound;
    Keychain::Failure failure = Keychain::Failure::Refused;
    quint64 since = 0;
};

struct Step
{
    enum class Effect {
        None,
        Read,    // ask the keychain, with `prompting`
        Deliver, // the answer counts: apply it as a reading
        Accept,  // the reading stands: clear the message line, take the token if one was found
        Report,  // the keychain could not be read: say why (`failure`) and whether it is asked again
    };
    State next;
    Effect effect = Effect::None;
    Keychain::Prompting prompting = Keychain::Prompting::Allowed;
    Keychain::Failure failure = Keychain::Failure::Refused;
    bool readsAgain = false;

    bool operator==(const Step &) const = default;
};

Step step(const State &state, const Event &event);

} // namespace TokenKeeping

// Runs the keychain's reads, saves and deletes for the store and keeps their state.
class TokenKeeper : public QObject
{
public:
    TokenKeeper(Keychain keychain, QObject *parent) : QObject(parent), m_keychain(std::move(keychain)) {}

    const TokenKeeping::State &state() const { return m_state; }
    // Applies the event and returns what to do about it.
    TokenKeeping::Step handle(const TokenKeeping::Event &event);
    // Reads the token; absent when the answer no longer counts.
    QCoro::Task<std::optional<Keychain::Reading>> read(Keychain::Prompting prompting);
    // Started at once, not from the event loop, so that keychain operations queue in the order the
    // user acted: a sign-out's delete always follows the save of the sign-in before it.
    QCoro::Task<std::optional<Keychain::Failure>> save(QString token);
    // Removes the token after a sign-out; a refused one only if it is still the one there. The failure
    // only while it still matters: no sign-in or sign-out since, and a token the user gave up.
    QCoro::Task<std::optional<Keychain::Failure>> remove(std::optional<QString> token, bool refused);

private:
    Keychain m_keychain;
    TokenKeeping::State m_state;
};
