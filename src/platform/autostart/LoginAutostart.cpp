#include "platform/autostart/LoginAutostart.h"

#include "config.h"
#include "platform/files/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <variant>

namespace LoginAutostart {

namespace {

const QString entryName = QStringLiteral(DYX_PROGRAM_NAME ".desktop");
const QString autostartFolder = QStringLiteral("/autostart/");
const QByteArray mainGroup = "[Desktop Entry]";

// GNOME starts the entry a little after the session so its status area is up; KDE after its panel;
// LXQt only once a tray is there.
const QList<std::pair<QByteArray, QByteArray>> autostartKeys{{"X-GNOME-Autostart-enabled", "true"},
                                                             {"X-GNOME-Autostart-Delay", "5"},
                                                             {"X-KDE-autostart-after", "panel"},
                                                             {"X-LXQt-Need-Tray", "true"}};

QByteArray keyOf(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

QByteArray valueOf(const QByteArray &line)
{
    return line.mid(line.indexOf('=') + 1).trimmed();
}

bool isGroupHeader(const QByteArray &line)
{
    return line.trimmed().startsWith('[');
}

// The lines of the [Desktop Entry] group, or none.
QList<QByteArray> mainGroupLines(const QByteArray &entry)
{
    QList<QByteArray> lines;
    bool inMain = false;
    for (const QByteArray &line : entry.split('\n')) {
        if (isGroupHeader(line))
            inMain = line.trimmed() == mainGroup;
        else if (inMain)
            lines << line;
    }
    return lines;
}

// Empty when it is no small regular file: a FIFO in its place must not hang the program.
QByteArray readFile(const QString &path)
{
    const std::variant<QByteArray, FileRefusal> read = readSmallFile(path);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    return bytes ? *bytes : QByteArray();
}

// The installed desktop entry with its command, or the program's own copy started by its full path.
QByteArray autostartEntryForThisProgram(bool starts)
{
    const QString installed = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryName);
    if (!installed.isEmpty()) {
        const QByteArray entry = autostartEntry(readFile(installed), {}, starts);
        if (!entry.isEmpty())
            return entry;
    }
    const std::optional<QString> command = autostartCommand(
        QCoreApplication::applicationFilePath(), QStandardPaths::findExecutable(QStringLiteral(DYX_PROGRAM_NAME)));
    if (!command)
        return {};
    QFile own(QStringLiteral(":/") + entryName); // built into the program
    return autostartEntry(own.open(QIODevice::ReadOnly) ? own.readAll() : QByteArray(), *command, starts);
}

bool writeEntry(const QByteArray &entry)
{
    const QString path = entryPath();
    if (entry.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    return writeWholeFile(path, entry);
}

} // namespace

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + autostartFolder + entryName;
}

QString systemEntryPath()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString path = folder + autostartFolder + entryName;
        if (folder != configHome && QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool isEnabled()
{
    const QString own = entryPath();
    return startsProgram(readFile(QFileInfo::exists(own) ? own : systemEntryPath()));
}

bool enable()
{
    return writeEntry(autostartEntryForThisProgram(true));
}

bool disable()
{
    // Beside a system entry only a hidden one of the user's keeps the program from starting, also once
    // an administrator turns the system one on.
    if (!systemEntryPath().isEmpty())
        return writeEntry(autostartEntryForThisProgram(false));
    QFile file(entryPath());
    return !file.exists() || file.remove();
}

QByteArray autostartEntry(const QByteArray &entry, const QString &exec, bool starts)
{
    QList<QByteArray> lines = entry.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray result;
    bool inMain = false;
    bool sawMain = false;
    const auto appendKeys = [&] {
        if (!exec.isEmpty())
            result += "Exec=" + exec.toUtf8() + '\n';
        for (const auto &[key, value] : autostartKeys)
            result += key + '=' + value + '\n';
        if (!starts)
            result += "Hidden=true\n";
    };
    for (const QByteArray &line : std::as_const(lines)) {
        if (isGroupHeader(line)) {
            if (inMain) {
                appendKeys();
                result += '\n';
            }
            inMain = line.trimmed() == mainGroup && !sawMain;
            sawMain = sawMain || inMain;
        } else if (inMain) {
            const QByteArray key = keyOf(line);
            const bool replaced = key == "Hidden" || (key == "Exec" && !exec.isEmpty()) ||
                                  std::any_of(autostartKeys.begin(), autostartKeys.end(),
                                              [&](const auto &pair) { return pair.first == key; });
            if (replaced || line.trimmed().isEmpty())
                continue;
        }
        result += line + '\n';
    }
    if (inMain)
        appendKeys();
    return sawMain ? result : QByteArray();
}

bool startsProgram(const QByteArray &entry)
{
    const QList<QByteArray> lines = mainGroupLines(entry);
    if (lines.isEmpty())
        return false;
    return std::none_of(lines.begin(), lines.end(), [](const QByteArray &line) {
        const QByteArray key = keyOf(line);
        return (key == "Hidden" && valueOf(line) == "true") ||
               (key == "X-GNOME-Autostart-enabled" && valueOf(line) == "false");
    });
}

std::optional<QString> autostartCommand(const QString &program, const QString &commandOnPath)
{
    if (program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return std::nullopt; // no command line can name it
    // GLib looks the command up with its "%%" still in it, finds no such file and drops the entry.
    if (program.contains(QLatin1Char('%'))) {
        if (commandOnPath.isEmpty() || commandOnPath.contains(QLatin1Char('%')))
            return std::nullopt;
        return QStringLiteral(DYX_PROGRAM_NAME);
    }
    return execCommand(program);
}

QString execCommand(const QString &program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString command = program;
    command.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); })) {
        QString quoted;
        for (QChar c : std::as_const(command)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        command = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value of a key escapes its backslashes once more.
    return command.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace LoginAutostart
