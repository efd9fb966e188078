/*
 * Trims both ends of a text with one shared loop that takes the character test as a parameter;
 * characters inside the text stay.
 */
#include "store/SignInText.h"

namespace {

bool isWhiteSpace(QChar c)
{
    return c.category() == QChar::Separator_Space || c == u'\t';
}

bool isWhiteSpaceOrLineBreak(QChar c)
{
    const QChar::Category category = c.category();
    return isWhiteSpace(c) || category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
           (c >= u'\n' && c <= u'\r') || c == u'\u0085';
}

template <typename Belongs>
QString trimmed(const QString &text, Belongs belongs)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // In an all-blank text begin reaches end, the second loop never runs and the result is empty.
    while (begin < end && belongs(text[begin]))
        ++begin;
    while (end > begin && belongs(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString SignInText::trimmedOfWhiteSpace(const QString &text)
{
    // Stops at a line break: " ab \n" becomes "ab \n".
    return trimmed(text, isWhiteSpace);
}

QString SignInText::trimmedOfWhiteSpaceAndLineBreaks(const QString &text)
{
    return trimmed(text, isWhiteSpaceOrLineBreak);
}
