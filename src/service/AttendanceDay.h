#pragma once

#include <QString>

#include <optional>

// One employee's record of one day as the service sends it. Absent members stay absent: later logic
// tells an absent value from 0 and from false.
struct AttendanceDay
{
    QString date;
    std::optional<QString> first;
    std::optional<QString> last;
    std::optional<double> effectiveMinutes;
    double totalMinutes = 0;
    std::optional<double> annualMinutes;
    std::optional<double> personalMinutes;
    std::optional<double> sickMinutes;
    std::optional<double> compensatoryMinutes;
    std::optional<bool> approvedHome;
    std::optional<bool> approvedOut;

    friend bool operator==(const AttendanceDay &, const AttendanceDay &) = default;
};
