// The store's sign-in: the password and web sign-ins, signing out, and the token in the keychain.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/settings/Settings.h"
#include "service/AttendanceAPI.h"
#include "store/DayFetcher.h"
#include "store/SignInText.h"
#include "websignin/FeishuLoginController.h"

#include <QPointer>

using TokenKeeping::Event;
using TokenKeeping::Step;

// Carries out what the keeper decided; handle() has already stored the new state. Deliver needs
// nothing here because TokenKeeper::read() acts on it itself.
void AttendanceStore::follow(const Step &step)
{
    switch (step.effect) {
    case Step::Effect::None:
    case Step::Effect::Deliver:
        return;
    case Step::Effect::Read:
        // The callers are plain functions that cannot await. The reading comes back through
        // restoreToken() and applyStoredToken(), which calls follow() again with Accept or Report,
        // so one read does not start another.
        startDetached(this,
                      [prompting = step.prompting](AttendanceStore &store) { return store.restoreToken(prompting); });
        return;
    // Accept publishes an empty text, which removes the report of an earlier failed read.
    case Step::Effect::Accept:
    case Step::Effect::Report:
        // Said while the keychain may be waiting for the user in a dialog of its own.
        publishMessage(step.effect == Step::Effect::Accept
                           ? QString()
                           : QStringLiteral("未能读取保存的登录（%1）%2")
                                 .arg(Keychain::describe(step.failure),
                                      step.readsAgain ? QStringLiteral("，稍后自动重试") : QString()));
        return;
    }
}

void AttendanceStore::applyStoredToken(const Keychain::Reading &reading)
{
    const Step step =
        m_keeper->handle({.kind = Event::Kind::Applied, .outcome = reading.outcome, .failure = reading.failure});
    follow(step);
    // Accept also covers a keychain that answered but holds no token, so a token is published only
    // if one was found.
    if (step.effect == Step::Effect::Accept && reading.isFound())
        publish(m_token, reading.token());
}

// From then on signOut() leaves the stored token where it is; no later event turns the keeper's
// writes back on.
void AttendanceStore::leaveKeychainAlone()
{
    m_keeper->handle({.kind = Event::Kind::LeftAlone});
}

QCoro::Task<> AttendanceStore::restoreToken(Keychain::Prompting prompting)
{
    const QPointer<AttendanceStore> self(this);
    const std::optional<Keychain::Reading> reading = co_await m_keeper->read(prompting);
    // An empty reading means that the keeper dropped the answer: a sign-in or sign-out came during
    // the wait, or another read had already settled the matter.
    if (!self || !reading)
        co_return;
    // Claimed before the token is published, and only when there is one; without the claim this
    // call starts no fetch.
    const bool fetches = reading->isFound() && claimFetchForNewToken();
    applyStoredToken(*reading);
    if (fetches)
        co_await fetchToday();
}

// A failed save does not undo the sign-in: the token stays in m_token for this run, and the user
// is only told about the next start.
QCoro::Task<> AttendanceStore::saveToken(QString token)
{
    const QPointer<AttendanceStore> self(this);
    const std::optional<Keychain::Failure> failure = co_await m_keeper->save(token);
    // After a sign-out meanwhile, the sign-out's own delete (queued behind this save) removes the item.
    if (!self || !failure || m_token != token)
        co_return;
    publishMessage(QStringLiteral("登录未能保存到钥匙串（%1），下次启动需重新登录").arg(Keychain::describe(*failure)));
}

// The keeper passes on a failure only if the user signed out on their own, there was a token, and
// no sign-in or sign-out followed. Past the first check, `token` therefore holds a value.
QCoro::Task<> AttendanceStore::deleteToken(std::optional<QString> token, bool refused)
{
    const QPointer<AttendanceStore> self(this);
    const std::optional<Keychain::Failure> failure = co_await m_keeper->remove(token, refused);
    if (!self || !failure)
        co_return;
    // Without a keychain service the user stays signed out; the other failures sign them back in
    // below.
    if (*failure == Keychain::Failure::NoService) {
        publishMessage(QStringLiteral("已退出登录，但钥匙串中的登录未能删除（%1）").arg(Keychain::describe(*failure)));
        co_return;
    }
    // The keychain still holds the token and would sign the user in at the next start: show that.
    setSignedInToken(token);
    co_await refresh();
    if (!self || m_token != token)
        co_return;
    // Published after the refresh, so that no message of the refresh replaces it. The token is
    // compared again because the sign-in may have changed during that wait.
    publishMessage(QStringLiteral("未能退出登录：%1，请稍后再试").arg(Keychain::describe(*failure)));
}

void AttendanceStore::setSignedInToken(std::optional<QString> token)
{
    // Raises the keeper's change count, so an older read cannot bring back its token: one begun at
    // count 3 is dropped when it answers at count 4.
    m_keeper->handle({.kind = Event::Kind::SignInChanged});
    publish(m_token, std::move(token));
}

bool AttendanceStore::canLogin() const
{
    // The password is not trimmed, so one made of spaces counts as filled in.
    return !SignInText::trimmedOfWhiteSpaceAndLineBreaks(m_username).isEmpty() && !m_password.isEmpty() && !m_isBusy;
}

QCoro::Task<> AttendanceStore::login()
{
    if (!canLogin())
        co_return;
    // Set before the first wait, so that a second login() meanwhile stops at canLogin().
    publish(m_isBusy, true);
    publishMessage(QString());

    const QPointer<AttendanceStore> self(this);
    const Result<LoginResult> result = co_await m_api->login(SignInText::trimmedOfWhiteSpace(m_username), m_password);
    if (!self)
        co_return;
    // The password is kept after a failure, so the user can try again without retyping it.
    if (!result.ok()) {
        publishMessage(result.error().description);
        publish(m_isBusy, false);
        co_return;
    }
    setSignedInToken(result.value().token);
    publish(m_userName, result.value().user.name);
    publish(m_password, QString());
    // The field may have been edited while waiting; what is remembered is its text now.
    settings().setUsername(SignInText::trimmedOfWhiteSpace(m_username));
    // QCoro tasks start at once and run on after their Task object is gone, so the save proceeds
    // beside the fetch and a keychain dialog does not hold the record up.
    [[maybe_unused]] const QCoro::Task<> saving = saveToken(*m_token);
    // Still busy: a signed-in title with no record yet would read "no data" until the fetch begins.
    co_await fetchToday();
}

void AttendanceStore::loginWithFeishu()
{
    publishMessage(QString());
    // Closes a sign-in still open, so the store holds one controller at a time.
    closeFeishuLogin();
    const QPointer<AttendanceStore> self(this);
    m_feishuLogin = new FeishuLoginController(
        settings(), m_shared.webProfile,
        [self](const QString &token) {
            if (!self)
                return;
            self->closeFeishuLogin();
            self->acceptFeishuToken(token);
        },
        [self] {
            if (self)
                self->closeFeishuLogin();
        },
        [self](const QString &failure) {
            if (!self)
                return;
            self->closeFeishuLogin();
            self->publishMessage(failure);
        },
        this);
    m_feishuLogin->useHelperProgram(m_shared.webSignInHelper);
    m_feishuLogin->show();
}

void AttendanceStore::closeFeishuLogin()
{
    if (!m_feishuLogin)
        return;
    m_feishuLogin->close(); // silent: no callback reaches the store
    // Later, since this may run inside one of the controller's own callbacks.
    std::exchange(m_feishuLogin, nullptr)->deleteLater();
}

void AttendanceStore::acceptFeishuToken(const QString &token)
{
    const bool fetches = claimFetchForNewToken();
    setSignedInToken(token);
    publish(m_password, QString());
    [[maybe_unused]] const QCoro::Task<> saving = saveToken(token);
    // Runs detached, since the controller's callback cannot await it.
    if (fetches)
        startDetached(this, [](AttendanceStore &store) { return store.fetchToday(); });
}

void AttendanceStore::logout()
{
    // Not refused by the service but wished by the user, so a failed delete may restore the
    // sign-in.
    signOut(false);
}

void AttendanceStore::signOut(bool refused)
{
    closeFeishuLogin();
    // Copied before the next line clears it: deleteToken() needs it to limit the delete to this
    // token when it was refused, or to sign back in when the delete fails.
    const std::optional<QString> token = m_token;
    // Has to precede deleteToken(), whose remove() notes the change count as it starts; a later
    // change would make it drop the failure.
    setSignedInToken(std::nullopt);
    publish(m_day, std::optional<AttendanceDay>());
    publish(m_userName, QString());
    m_reminderUserId.clear();
    publishMessage(QString());
    clearPassingNotice();
    m_fetcher->forget();
    if (m_keeper->state().writes) {
        [[maybe_unused]] const QCoro::Task<> deleting = deleteToken(token, refused);
    }
}
