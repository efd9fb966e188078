#pragma once

#include <QString>

// Trimming of the sign-in form's account, with the two white-space sets the form uses.
namespace SignInText {

// The setting that remembers the account of the last password sign-in, as it was trimmed.
inline const QString usernameKey = QStringLiteral("dyx.menubar.username");

// Space separators (Unicode Zs) and tab.
QString trimmedOfWhiteSpace(const QString &text);
// The above, all other separators (Unicode Z), U+000A to U+000D and U+0085.
QString trimmedOfWhiteSpaceAndLineBreaks(const QString &text);

} // namespace SignInText
