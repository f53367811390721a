#include "app/mainwindow.h"

// The main window's log operations.

void MainWindow::openLog()
{
    m_log.open();
}

void MainWindow::closeLog()
{
    m_log.close();
}

void MainWindow::writeLog(const QString& text)
{
    m_log.write(text);
}
