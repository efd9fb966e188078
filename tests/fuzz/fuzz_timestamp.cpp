// Punch timestamps: only the accepted form is read, and what is read formats and parses back to the
// same instant.

#include "FuzzSupport.h"

#include "worktime/PunchTimestamp.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QRegularExpression accepted(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}[Tt][0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?([Zz]|[+-][0-9]{"
                       "2}:[0-9]{2})$"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QDateTime> instant = parseAttendanceTimestamp(text);
    if (!instant)
        return 0;
    FUZZ_CHECK(accepted.match(text).hasMatch());
    FUZZ_CHECK(instant->isValid() && instant->timeSpec() == Qt::UTC);
    const double minute = minuteOfDay(*instant);
    FUZZ_CHECK(minute >= 0 && minute < 1440);

    // Written back in the same form, in UTC when its year has four digits there.
    if (instant->date().year() >= 1 && instant->date().year() <= 9999) {
        const QString written = instant->toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
        const std::optional<QDateTime> again = parseAttendanceTimestamp(written);
        FUZZ_CHECK(again && *again == *instant);
    }
    return 0;
}
