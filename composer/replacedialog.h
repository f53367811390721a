#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The composer's find-and-replace dialog: modeless, searching from the caret
// toward the end of the text. Its texts and options stay from one showing to
// the next.
class ReplaceDialog : public QDialog {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    enum class Action { Replace, ReplaceAll };

    explicit ReplaceDialog(QWidget* parent = nullptr);

    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;
    bool wholeWord() const;

    // Shows the dialog without blocking, or brings it to the front.
    void present();

signals:
    void findNextClicked();
    void replaceClicked(ReplaceDialog::Action action);

private:
    QLineEdit* m_findEdit;
    QLineEdit* m_replaceEdit;
    QCheckBox* m_wholeWordBox;
    QCheckBox* m_matchCaseBox;
    QPushButton* m_findNextButton;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
    QPushButton* m_cancelButton;
};
