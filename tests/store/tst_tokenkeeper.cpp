// The sign-in flags around the keychain: every event in the states it meets, and what it calls for.

#include "store/TokenKeeper.h"

#include <QtTest>

using namespace TokenKeeping;
using Kind = Event::Kind;
using Effect = Step::Effect;
using Outcome = Keychain::Reading::Outcome;
using Failure = Keychain::Failure;
using Prompting = Keychain::Prompting;

// A QVariant carries these types through the test table, which needs them declared as metatypes,
// at global scope and ahead of their first use in addColumn() and QFETCH.
Q_DECLARE_METATYPE(TokenKeeping::State)
Q_DECLARE_METATYPE(TokenKeeping::Event)
Q_DECLARE_METATYPE(TokenKeeping::Step)

namespace TokenKeeping {

// For a failure's message.
char *toString(const Step &step)
{
    const State &s = step.next;
    // Qt Test frees this text with delete[], hence the qstrdup copy. Each arg() call fills the
    // lowest marker left, so the calls must keep the order of the markers; %10 is read as ten, not
    // as %1 and a zero.
    return qstrdup(QStringLiteral("polls %1 unread %2 reading %3 declined %4 writes %5 changes %6 · effect %7 "
                                  "prompting %8 failure %9 readsAgain %10")
                       .arg(s.polls)
                       .arg(s.unread)
                       .arg(s.reading)
                       .arg(s.declined)
                       .arg(s.writes)
                       .arg(s.signInChanges)
                       .arg(int(step.effect))
                       .arg(int(step.prompting))
                       .arg(int(step.failure))
                       .arg(step.readsAgain)
                       .toUtf8()
                       .constData());
}

} // namespace TokenKeeping

// Qt Test calls step_data() once to fill the table and then step() once for each row.
class TokenKeeperTest : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
};

void TokenKeeperTest::step_data()
{
    // The names must match those in QFETCH, and each row must stream its values in this order and
    // with these types.
    QTest::addColumn<State>("state");
    QTest::addColumn<Event>("event");
    QTest::addColumn<Step>("expected");

    // The starting points of most rows. Fields left out keep their defaults, so a row names just
    // what differs.
    const State waiting{.polls = true, .unread = true};
    const State asking{.polls = true, .unread = true, .reading = true};
    const State refused{.polls = true, .unread = true, .declined = true};
    const State read{.polls = true};
    // The default failure merely fills the field for Found and NotFound, whose rows expect no
    // report.
    const auto reading = [](Outcome outcome, Failure failure = Failure::Refused) {
        return Event{.kind = Kind::Applied, .outcome = outcome, .failure = failure};
    };

    // Prompting stays at its default here, while the tick rows below name a narrower one.
    QTest::newRow("polling starts with a read that may ask")
        << State{} << Event{.kind = Kind::Started} << Step{.next = waiting, .effect = Effect::Read};
    QTest::newRow("a service appears while unread")
        << waiting << Event{.kind = Kind::ServiceAppeared} << Step{.next = waiting, .effect = Effect::Read};
    QTest::newRow("a service appears once read") << read << Event{.kind = Kind::ServiceAppeared} << Step{.next = read};
    QTest::newRow("a tick while unread asks without the unlock dialog")
        << waiting << Event{.kind = Kind::Ticked}
        << Step{.next = waiting, .effect = Effect::Read, .prompting = Prompting::AccessOnly};
    // A remembered no narrows the prompting of the same tick from AccessOnly to Never.
    QTest::newRow("a tick after a no asks without any dialog")
        << refused << Event{.kind = Kind::Ticked}
        << Step{.next = refused, .effect = Effect::Read, .prompting = Prompting::Never};
    QTest::newRow("a tick while a read is under way") << asking << Event{.kind = Kind::Ticked} << Step{.next = asking};
    QTest::newRow("a tick once read") << read << Event{.kind = Kind::Ticked} << Step{.next = read};
    // The reading flag comes from this event: the rows above that call for a read leave it off in
    // their next state.
    QTest::newRow("a read begins") << waiting << Event{.kind = Kind::ReadBegan} << Step{.next = asking};

    // With signInChanges at 2, an answer with since 2 is delivered and one with since 1 is
    // dropped; both clear reading.
    State askingLater = asking;
    askingLater.signInChanges = 2;
    State waitingLater = waiting;
    waitingLater.signInChanges = 2;
    QTest::newRow("an answer that counts") << askingLater << Event{.kind = Kind::Answered, .since = 2}
                                           << Step{.next = waitingLater, .effect = Effect::Deliver};
    QTest::newRow("an answer from before a sign-in")
        << askingLater << Event{.kind = Kind::Answered, .since = 1} << Step{.next = waitingLater};
    QTest::newRow("an answer after an earlier one")
        << State{.polls = true, .reading = true} << Event{.kind = Kind::Answered} << Step{.next = read};

    QTest::newRow("a token found") << waiting << reading(Outcome::Found)
                                   << Step{.next = read, .effect = Effect::Accept};
    QTest::newRow("an empty keychain") << waiting << reading(Outcome::NotFound)
                                       << Step{.next = read, .effect = Effect::Accept};
    // Finding a token clears unread but leaves declined set.
    QTest::newRow("a token found after a no")
        << refused << reading(Outcome::Found)
        << Step{.next = {.polls = true, .declined = true}, .effect = Effect::Accept};
    QTest::newRow("locked while polling is read again")
        << waiting << reading(Outcome::Unavailable, Failure::Locked)
        << Step{.next = waiting, .effect = Effect::Report, .failure = Failure::Locked, .readsAgain = true};
    // Unread is set even from the empty state, but without polls the step does not ask for another
    // read.
    QTest::newRow("locked without polling is not")
        << State{} << reading(Outcome::Unavailable, Failure::Locked)
        << Step{.next = {.unread = true}, .effect = Effect::Report, .failure = Failure::Locked};
    QTest::newRow("the user says no") << waiting << reading(Outcome::Unavailable, Failure::Declined)
                                      << Step{.next = refused, .effect = Effect::Report, .failure = Failure::Declined};
    // The event says Locked, yet the report says Declined and readsAgain stays off; NoService in
    // the next row is reported as itself.
    QTest::newRow("locked after a no is still the no")
        << refused << reading(Outcome::Unavailable, Failure::Locked)
        << Step{.next = refused, .effect = Effect::Report, .failure = Failure::Declined};
    QTest::newRow("no service after a no")
        << refused << reading(Outcome::Unavailable, Failure::NoService)
        << Step{.next = refused, .effect = Effect::Report, .failure = Failure::NoService};

    // The count goes from 2 to 3 while reading stays on, since the read is still under way.
    QTest::newRow("a sign-in while unread ends the waiting")
        << askingLater << Event{.kind = Kind::SignInChanged}
        << Step{.next = {.polls = true, .reading = true, .signInChanges = 3}};
    QTest::newRow("a reader beside the tray program")
        << read << Event{.kind = Kind::LeftAlone} << Step{.next = {.polls = true, .writes = false}};
}

void TokenKeeperTest::step()
{
    QFETCH(State, state);
    QFETCH(Event, event);
    QFETCH(Step, expected);
    // The qualified name is needed: inside this class a plain step would find the test slot
    // instead of the function under test.
    QCOMPARE(TokenKeeping::step(state, event), expected);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TokenKeeperTest)
#include "tst_tokenkeeper.moc"
