#pragma once

#include <QString>

// Trimming of the sign-in form's account, with the two white-space sets the form uses.
namespace SignInText {

// Space separators (Unicode Zs) and tab.
QString trimmedOfWhiteSpace(const QString &text);
// The above, all other separators (Unicode Z), U+000A to U+000D and U+0085.
QString trimmedOfWhiteSpaceAndLineBreaks(const QString &text);

} // namespace SignInText
