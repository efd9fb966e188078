/*
 * Turns the program's arguments into a mode with two flags, or into an error text for the user,
 * and composes the help and version texts. Both parse() overloads end in the one taking a list,
 * which checks for malformed input first, then help and version, and last whether the remaining
 * options fit together. The parser and usage() draw on the same option list, so an option added
 * there is both accepted and documented. Nothing is printed and the process is not ended here;
 * that is left to the caller.
 */
#include "app/CommandLine.h"

#include "config.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助并退出"));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("显示版本并退出"));
const QCommandLineOption statusOption(QStringLiteral("status"),
                                      QStringLiteral("打印一行今日考勤状态后退出，供桌面状态栏模块使用；"
                                                     "有托盘程序在运行时取它的状态，否则自行查询一次"));
const QCommandLineOption jsonOption(QStringLiteral("json"),
                                    QStringLiteral("与 --status 同用：打印 JSON 对象（text、tooltip、class、worked、"
                                                   "next、departures、message）"));
const QCommandLineOption
    followOption(QStringLiteral("follow"),
                 QStringLiteral("与 --status 同用：跟随运行中的托盘程序，启动时、每次变化时和每分钟"
                                "各打印一行，直到读取方关闭"));

// Built on the first call and kept for the life of the process; its order is the order of the help
// text.
const QList<QCommandLineOption> &options()
{
    static const QList<QCommandLineOption> list{helpOption, versionOption, statusOption, jsonOption, followOption};
    return list;
}

// One letter gets one dash, longer names two: h becomes -h, help becomes --help.
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString dashed(const QStringList &names, const QString &separator)
{
    QStringList shown;
    for (const QString &name : names)
        shown << dashed(name);
    return shown.join(separator);
}

CommandLine invalid(const QString &error)
{
    return {CommandLine::Mode::Invalid, false, false, error};
}

} // namespace

// Works before any QCoreApplication exists, as the command's main() needs. argv[0] is skipped.
CommandLine CommandLine::parse(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOptions(options());
    // parse() reports failure where process() would print and exit. It takes the first entry for
    // the program's name and skips it, so without the one put in front the first real argument
    // would be lost.
    if (!parser.parse(QStringList{QStringLiteral(DYX_PROGRAM_NAME)} + arguments)) {
        // No unknown names despite a failure means another mistake, such as a value given to a
        // flag (--json=1); the whole line is then quoted back.
        const QStringList unknown = parser.unknownOptionNames();
        return invalid(unknown.isEmpty() ? QStringLiteral("参数有误：") + arguments.join(QLatin1Char(' '))
                                         : QStringLiteral("未知选项：") + dashed(unknown, QStringLiteral("、")));
    }
    if (!parser.positionalArguments().isEmpty())
        return invalid(QStringLiteral("多余的参数：") + parser.positionalArguments().join(QLatin1Char(' ')));
    // Help wins over version, and both return before the check below, so --help --json still shows
    // the help. A stray positional argument has already been refused by then.
    if (parser.isSet(helpOption))
        return {Mode::Help};
    if (parser.isSet(versionOption))
        return {Mode::Version};
    const bool status = parser.isSet(statusOption);
    if (!status && (parser.isSet(jsonOption) || parser.isSet(followOption)))
        return invalid(QStringLiteral("--json 和 --follow 只能与 --status 同用"));
    return {status ? Mode::Status : Mode::Tray, parser.isSet(jsonOption), parser.isSet(followOption)};
}

QString CommandLine::usage()
{
    QString text = QStringLiteral("用法：%1 [选项]\n"
                                  "蓝杉杉考勤：在桌面状态栏显示今日考勤，并在下班前提醒打卡。"
                                  "不带选项时启动托盘程序；已在运行时打开它的面板。\n\n选项：\n")
                       .arg(QStringLiteral(DYX_PROGRAM_NAME));
    // Two lines for each option, for example "-h, --help" and below it the description, indented
    // further. Passing both to one arg() call keeps a percent sign in the first from being taken
    // for a placeholder.
    for (const QCommandLineOption &option : options())
        text +=
            QStringLiteral("  %1\n      %2\n").arg(dashed(option.names(), QStringLiteral(", ")), option.description());
    return text;
}

QString CommandLine::version()
{
    const QString host = QStringLiteral(DYX_SERVICE_HOST);
    // qVersion() gives the Qt library loaded at run time, which can differ from the one built
    // against. The last line has no newline; the caller adds it.
    return QStringLiteral(DYX_PROGRAM_NAME " " DYX_VERSION "\n") +
           QStringLiteral("内置服务主机：%1\n").arg(host.isEmpty() ? QStringLiteral("无") : host) +
           QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
}
