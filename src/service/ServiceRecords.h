#pragma once

#include "service/AttendanceDay.h"

#include <QList>
#include <QString>

#include <optional>

struct Profile
{
    QString name;
};

// Payload of the sign-in call.
struct LoginResult
{
    Profile user;
    QString token;
    QString expiresAt;
};

struct Employee
{
    std::optional<QString> userId;
    std::optional<QString> name;
    QList<AttendanceDay> days;
};

struct Board
{
    QList<Employee> employeeList;
};

// Payload of the personal-attendance call.
struct AttendanceResponse
{
    Board board;
};
