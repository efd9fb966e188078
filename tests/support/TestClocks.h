#pragma once

#include "store/AttendanceStore.h"

#include <QDateTime>

// A store's clocks, moved by hand: the wall clock, the one that stands still while the computer sleeps,
// and the one that runs on.
struct TestClocks
{
    QDateTime wall;
    qint64 awakeMs = 1'000'000;
    qint64 sinceBootMs = 1'000'000;

    void install(AttendanceStore &store)
    {
        store.setElapsedClocks([this] { return awakeMs; }, [this] { return sinceBootMs; });
        store.setClock([this] { return wall; });
    }
    // Time goes by, awake.
    void pass(qint64 ms)
    {
        wall = wall.addMSecs(ms);
        awakeMs += ms;
        sinceBootMs += ms;
    }
    void sleep(qint64 ms)
    {
        wall = wall.addMSecs(ms);
        sinceBootMs += ms;
    }
    // The wall clock is set, nothing else moves.
    void setWall(const QDateTime &to) { wall = to; }
};
