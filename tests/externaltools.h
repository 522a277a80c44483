#pragma once

// The programs besides Dimvaro's own code that the tests make and read image
// files with: exiftool and ImageMagick. A test that needs one that is not
// installed is skipped, with the program and its Debian package named; under
// CI (the environment variable CI set) every one must be there, and a missing
// one fails the test instead.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QString>
#include <QTest>

struct ExternalTool
{
    const char *name;
    const char *program; // looked for on the PATH
    const char *package;
};

inline constexpr ExternalTool exiftoolProgram{"exiftool", "exiftool", "libimage-exiftool-perl"};
inline constexpr ExternalTool imageMagickProgram{"ImageMagick", "convert", "imagemagick"};
inline constexpr ExternalTool jpegtranProgram{"jpegtran", "jpegtran", "libjpeg-turbo-progs"};
inline constexpr ExternalTool heifEncProgram{"heif-enc", "heif-enc", "libheif-examples"};
inline constexpr ExternalTool straceProgram{"strace", "strace", "strace"};
inline constexpr ExternalTool cjxlProgram{"cjxl", "cjxl", "libjxl-tools"};

// Why a test cannot run without `tool`; empty when it is installed.
inline QString whyNotInstalled(const ExternalTool &tool)
{
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool.program)).isEmpty())
        return {};
    return QStringLiteral("%1 is not installed, no %2 on the PATH (Debian package %3, which tools/setup.sh installs)")
        .arg(QString::fromLatin1(tool.name), QString::fromLatin1(tool.program), QString::fromLatin1(tool.package));
}

// Runs `program`, found on the PATH, to its end: true when it exited with
// status 0. Its standard output goes to `output` where one is given.
inline bool runTool(const char *program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QString::fromLatin1(program)), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

inline bool runningUnderCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

// In a test function: skips it, or fails it under CI, when `tool` is missing.
#define REQUIRE_TOOL(tool)                                                                                       \
    do {                                                                                                         \
        const QString whyNot = whyNotInstalled(tool);                                                            \
        if (!whyNot.isEmpty()) {                                                                                 \
            if (runningUnderCi())                                                                                \
                QFAIL(qPrintable(whyNot + QStringLiteral(": under CI every tool the tests use must be there"))); \
            QSKIP(qPrintable(whyNot));                                                                           \
        }                                                                                                        \
    } while (false)
