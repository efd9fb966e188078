#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct CommandLine
{
    enum class Mode { Tray, Help, Version, Status, Invalid };

    Mode mode = Mode::Tray;
    bool json = false;
    bool follow = false;
    QString error; // why the line is invalid, for the user

    // Reads the arguments after the program's name.
    static CommandLine parse(const QStringList &arguments);
    // The process's own arguments, after the program's name.
    static CommandLine parse(int argc, char *argv[]);
    static QString usage();
    static QString version();

    // Exit status of a command line the program cannot follow, as other command-line tools use it.
    static constexpr int usageExitStatus = 2;
};
