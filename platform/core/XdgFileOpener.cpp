/*
 * Opens a file by starting the configured program detached, with the path as its only argument and
 * the stored environment.
 */
#include "platform/core/XdgFileOpener.h"

#include <QProcess>

#include <utility>

XdgFileOpener::XdgFileOpener(QString program, QProcessEnvironment environment)
    : m_program(std::move(program)), m_environment(std::move(environment))
{
}

bool XdgFileOpener::open(const QString& path)
{
    QProcess process;
    process.setProgram(m_program);
    process.setArguments({path});
    process.setProcessEnvironment(m_environment);
    return process.startDetached();
}
