#include "setupcontrols.h"

#include "platform/widgets/buttons.h"

#include <QLabel>
#include <QLineEdit>

QLabel* setupLabel(const char* name, const QString& text, QWidget* parent, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(spokenCaption(text));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLineEdit* setupEdit(const char* name, const QString& accessibleName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    return e;
}
