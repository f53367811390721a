#pragma once

#include "listmanager/listmanagerwindow.h"
#include "platform/application.h"
#include "tests/support/testsupport.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

// A list manager with its files in a fresh folder and its dialogs scripted.
class ListManagerFixture : public ::testing::Test {
protected:
    ListManagerFixture() { Application::setExecutablePath(dir.path("skyvane-mailer")); }
    ~ListManagerFixture() override { Application::setExecutablePath(QString()); }

    void click(const char* button)
    {
        auto* b = form.findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    QTableView* table() { return form.findChild<QTableView*>(QStringLiteral("ListBox1")); }
    QLineEdit* edit() { return form.findChild<QLineEdit*>(QStringLiteral("Edit1")); }
    // Open List on a file with these bytes.
    void open(const QByteArray& bytes, const QString& name = QStringLiteral("list.ema"))
    {
        prompts.files << dir.write(name, bytes);
        click("ToolbarButton971");
    }

    testsupport::TempFolder dir;
    testsupport::ScopedPrompts prompts;
    ListManagerWindow form;
};
