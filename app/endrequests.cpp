#include "endrequests.h"

#include "app/mainwindow.h"
#include "platform/guard.h"

std::unique_ptr<SignalWatch> closeOnEndRequests(MainWindow& window)
{
    return std::make_unique<SignalWatch>(SignalWatch::kEndRequests,
                                         [&window](int) { runGuarded([&] { window.close(); }); });
}
