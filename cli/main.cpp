#include "cli/commandline.h"
#include "platform/application.h"
#include "platform/heap.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    heap::keepLargeBlocksOutOfTheHeap();
    QCoreApplication app(argc, argv);
    // The window's name, so that an installed copy shares its folder.
    QCoreApplication::setApplicationName(Application::title());
    return runCommandLine(QCoreApplication::arguments());
}
