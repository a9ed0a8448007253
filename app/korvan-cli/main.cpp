/*
 * Runs the command-line tool. It sets the Qt application names, registers the simulated backend
 * and fixes the default locale, then passes the arguments to TCliApp with UTF-8 output and error
 * streams and returns its status.
 */
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

#include "cli/cliapp.h"
#include "sim/simbackend.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Oskora"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvan"));
    korvan::sim::RegisterSimBackend();
    // Values read as the window's pages show them: with the Russian decimal comma.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    korvan::TCliApp cli(out, err);
    // mid(1) drops the program name, so TCliApp sees only the user's arguments.
    const int status = cli.Run(app.arguments().mid(1));
    out.flush();
    err.flush();
    return status;
}
