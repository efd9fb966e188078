#pragma once

#include <QString>

#include <optional>

// The sign-in token between runs: one item in the desktop's Secret Service keychain, found by its
// "service" and "account" attributes. Every failure is silent: a keychain that cannot be read looks
// empty, a failed save or delete leaves what was there.
namespace Keychain {

inline const QString tokenService = QStringLiteral("cn.ferrolake.dyx.attendance-menubar");
inline const QString tokenAccount = QStringLiteral("auth-token");

// The stored text exactly as saved (an empty text stays empty); absent when there is no item, the
// keychain is unavailable, or the bytes are not UTF-8.
std::optional<QString> read(const QString &service, const QString &account);
// Stores the text's UTF-8 bytes, replacing any earlier item of the pair.
void save(const QString &text, const QString &service, const QString &account);
void deleteItem(const QString &service, const QString &account);

} // namespace Keychain
