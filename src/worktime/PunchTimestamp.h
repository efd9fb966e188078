#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The instant of a punch timestamp of the service: an RFC 3339 date-time such as
// 2024-05-06T09:01:30+08:00 or 2024-05-06T01:01:30.250Z, with a mandatory zone. Anything else is
// absent: no trimming, no space for the T, no zone-less or date-only forms.
//
// Beyond that form: a lower-case t or z is accepted (RFC 3339 allows it); a zone offset without its
// colon is not; a fraction may have any number of digits and is cut to milliseconds.
std::optional<QDateTime> parseAttendanceTimestamp(const QString &text);

// A punch of a record as an instant, when it is there and readable.
std::optional<QDateTime> punchInstant(const std::optional<QString> &text);

// The clock time of an instant in Shanghai, in minutes since midnight, seconds as a fraction and any
// fraction of a second dropped: 09:30:45.9 gives 570.75. Always in [0, 1440).
double minuteOfDay(const QDateTime &instant);
