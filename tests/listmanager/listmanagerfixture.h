#pragma once

#include "app/formnames.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/application.h"
#include "tests/support/testsupport.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string_view>

// A list manager with its files in a fresh folder and its dialogs scripted.
class ListManagerFixture : public ::testing::Test {
protected:
    ListManagerFixture() { Application::setExecutablePath(dir.path("skyvane-mailer")); }
    ~ListManagerFixture() override { Application::setExecutablePath(QString()); }

    // The button the window's member names, as a user clicks it.
    void click(std::string_view button) { formControl<QToolButton>(form, button)->click(); }
    QTableView* table() { return formControl<QTableView>(form, "m_addressesList"); }
    QLineEdit* edit() { return formControl<QLineEdit>(form, "m_findEdit"); }
    // Open List on a file with these bytes.
    void open(const QByteArray& bytes, const QString& name = QStringLiteral("list.ema"))
    {
        prompts.files << dir.write(name, bytes);
        click("m_openListButton");
    }

    testsupport::TempFolder dir;
    testsupport::ScopedPrompts prompts;
    ListManagerWindow form;
};
