/*
 * Parses punch timestamps strictly from left to right and gives clock times as minutes of the
 * Shanghai day. A Cursor holds the text and a position; each field must be consumed before the
 * next, and the first mismatch makes the whole result absent. Ranges of the date and time are
 * checked at the end by QDate and QTime.
 */
#include "worktime/PunchTimestamp.h"

#include "worktime/ChinaCalendar.h"

namespace {

// Reads fixed-width decimal fields off the front of a text.
class Cursor
{
public:
    // Holds a view, not a copy, so the text must outlive the cursor.
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }

    // Reads exactly `count` digits or nothing: the position moves after all of them have passed,
    // so a failed read consumes no input. Only ASCII digits are accepted.
    std::optional<int> digits(qsizetype count)
    {
        if (m_position + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = m_text[m_position + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_position += count;
        return value;
    }

    bool take(char16_t expected) { return takeAny({expected}); }

    bool takeAny(std::initializer_list<char16_t> accepted)
    {
        if (atEnd() || std::find(accepted.begin(), accepted.end(), m_text[m_position].unicode()) == accepted.end())
            return false;
        ++m_position;
        return true;
    }

    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_position].unicode(); }

    // Milliseconds of a fraction's digits, cut (not rounded); absent when there is no digit.
    std::optional<int> fractionMilliseconds()
    {
        int milliseconds = 0;
        qsizetype count = 0;
        // Digits after the third are consumed but ignored, so a long fraction neither overflows
        // the value nor blocks the zone that follows.
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            if (count < 3)
                milliseconds = milliseconds * 10 + (m_text[m_position].unicode() - u'0');
            ++count;
            ++m_position;
        }
        if (count == 0)
            return std::nullopt;
        // Pads short fractions to thousandths: ".5" is read as 5 and becomes 500.
        for (qsizetype i = count; i < 3; ++i)
            milliseconds *= 10;
        return milliseconds;
    }

private:
    QStringView m_text;
    qsizetype m_position = 0;
};

// Seconds east of UTC of "Z" or "±HH:MM".
std::optional<int> zoneOffsetSeconds(Cursor &cursor)
{
    if (cursor.takeAny({u'Z', u'z'}))
        return 0;
    // Remembered before takeAny moves past it, since the sign is applied after the digits are
    // read.
    const char16_t sign = cursor.peek();
    if (!cursor.takeAny({u'+', u'-'}))
        return std::nullopt;
    const std::optional<int> hours = cursor.digits(2);
    if (!hours || !cursor.take(u':'))
        return std::nullopt;
    const std::optional<int> minutes = cursor.digits(2);
    if (!minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // "-05:30" gives (5 * 60 + 30) * 60 = 19800, returned as -19800.
    const int seconds = (*hours * 60 + *minutes) * 60;
    return sign == u'-' ? -seconds : seconds;
}

} // namespace

std::optional<QDateTime> parseAttendanceTimestamp(const QString &text)
{
    Cursor cursor(text);
    const std::optional<int> year = cursor.digits(4);
    if (!year || !cursor.take(u'-'))
        return std::nullopt;
    const std::optional<int> month = cursor.digits(2);
    if (!month || !cursor.take(u'-'))
        return std::nullopt;
    const std::optional<int> day = cursor.digits(2);
    if (!day || !cursor.takeAny({u'T', u't'}))
        return std::nullopt;
    const std::optional<int> hour = cursor.digits(2);
    if (!hour || !cursor.take(u':'))
        return std::nullopt;
    const std::optional<int> minute = cursor.digits(2);
    if (!minute || !cursor.take(u':'))
        return std::nullopt;
    const std::optional<int> second = cursor.digits(2);
    if (!second)
        return std::nullopt;
    std::optional<int> milliseconds = 0;
    // Without a dot the milliseconds stay 0; a dot with no digit after it rejects the text.
    if (cursor.take(u'.') && !(milliseconds = cursor.fractionMilliseconds()))
        return std::nullopt;
    const std::optional<int> offset = zoneOffsetSeconds(cursor);
    // Anything left after the zone, even a space, rejects the text.
    if (!offset || !cursor.atEnd())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, *milliseconds);
    // Catches values that fit the digit pattern but do not exist, such as 30 February, hour 24 or
    // second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, *offset).toUTC();
}

std::optional<QDateTime> punchInstant(const std::optional<QString> &text)
{
    return text ? parseAttendanceTimestamp(*text) : std::nullopt;
}

double minuteOfDay(const QDateTime &instant)
{
    // Converted to Shanghai time first, so the offset written in the punch has no effect on the
    // minute.
    const QTime clock = chinaCalendar().local(instant).time();
    return clock.hour() * 60.0 + clock.minute() + clock.second() / 60.0;
}
