/*
 * Lays out the find-and-replace form and turns its buttons into signals; it does no searching
 * itself. Whoever receives a signal reads the texts and options through the getters, so they are
 * those of the moment of the click. Cancel only hides the dialog, which keeps its fields for the
 * next showing.
 */
#include "composer/replacedialog.h"

#include "platform/widgets/buttons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    // Typed or pasted text beyond 255 characters is cut off.
    edit->setMaxLength(255);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = captionButton<QPushButton>(parent, name, caption);
    // In a QDialog an auto-default button takes over the Enter key while it has the focus. Turning
    // this off leaves Enter in the text fields to the one default button, Find Next.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Replace"));
    // The editor stays usable while the dialog is open, so the user can edit or move the caret
    // between steps.
    setModal(false);

    m_findEdit = makeEdit(this, "FindEdit", QStringLiteral("Find what"));
    m_replaceEdit = makeEdit(this, "ReplaceEdit", QStringLiteral("Replace with"));
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    // The buddy makes Alt+N move the focus to the field. The shortcut letters N, P, W, C, F, R and
    // A must stay distinct.
    findLabel->setBuddy(m_findEdit);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    replaceLabel->setBuddy(m_replaceEdit);
    m_wholeWordBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_wholeWordBox->setObjectName(QStringLiteral("WholeWordBox"));
    m_matchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCaseBox->setObjectName(QStringLiteral("MatchCaseBox"));

    m_findNextButton = makeButton(this, "FindNextButton", QStringLiteral("&Find Next"));
    m_findNextButton->setDefault(true);
    m_replaceButton = makeButton(this, "ReplaceButton", QStringLiteral("&Replace"));
    m_replaceAllButton = makeButton(this, "ReplaceAllButton", QStringLiteral("Replace &All"));
    m_cancelButton = makeButton(this, "CancelButton", QStringLiteral("Cancel"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_findNextButton, m_replaceButton, m_replaceAllButton, m_cancelButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(m_findEdit, 0, 1);
    layout->addWidget(replaceLabel, 1, 0);
    layout->addWidget(m_replaceEdit, 1, 1);
    layout->addWidget(m_wholeWordBox, 2, 0, 1, 2);
    layout->addWidget(m_matchCaseBox, 3, 0, 1, 2);
    // Row 4 holds no field and takes the spare height, which keeps the fields together at the top.
    layout->setRowStretch(4, 1);
    // The button column spans rows 0 to 4, the stretching row included.
    layout->addLayout(buttons, 0, 2, 5, 1);
    layout->setColumnMinimumWidth(1, 180);

    connect(m_findNextButton, &QPushButton::clicked, this, &ReplaceDialog::findNextClicked);
    // Both replace buttons share one signal, and the action tells them apart.
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { emit replaceClicked(Action::Replace); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { emit replaceClicked(Action::ReplaceAll); });
    connect(m_cancelButton, &QPushButton::clicked, this, &ReplaceDialog::reject);
}

QString ReplaceDialog::findText() const
{
    return m_findEdit->text();
}

QString ReplaceDialog::replaceText() const
{
    return m_replaceEdit->text();
}

bool ReplaceDialog::matchCase() const
{
    return m_matchCaseBox->isChecked();
}

bool ReplaceDialog::wholeWord() const
{
    return m_wholeWordBox->isChecked();
}

void ReplaceDialog::present()
{
    bringToFront(*this);
}
