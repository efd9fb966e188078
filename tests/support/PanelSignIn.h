#pragma once

#include "store/AttendanceStore.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QtTest>

// Signs in through the panel's form as a user does, with its button, the stand-in answering with the
// sample employee at work; true once today's record is there.
inline bool signInThroughTheForm(QWidget &panel, AttendanceStore &store, StandinProcess &standin)
{
    standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    store.setUsername(QStringLiteral("zhang"));
    store.setPassword(QStringLiteral("pw"));
    // The form shows the store's fields once it announces them.
    auto *button = panel.findChild<QPushButton *>("loginButton");
    if (!button || !QTest::qWaitFor([button] { return button->isEnabled(); }))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([&store] { return store.day().has_value(); });
}
