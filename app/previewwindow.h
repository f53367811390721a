#pragma once

#include "mailing/messagepreview.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

// The preview: the final message of one recipient of the main window's
// list, as a run started now would send it. ◀ and ▶ step through the list,
// an address typed and confirmed jumps to its row; "Source" shows the exact
// bytes the client sends after DATA, "HTML" a Markdown message's HTML part
// rendered, nothing remote loaded and no link followed. Send Test sends the shown message.
class PreviewWindow : public QWidget {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    explicit PreviewWindow(MessagePreview& preview, QWidget* parent = nullptr);

    // Send Test for the row shown; set by the main window, which holds the
    // server's settings.
    void setSendTest(std::function<void(qsizetype)> sendTest) { m_sendTest = std::move(sendTest); }

    // Takes the window's message anew and shows row index (clamped to the
    // list), or the address's row; an address the list has not is said so.
    void showRow(qsizetype index);
    void showAddress(const QString& address);
    qsizetype shownRow() const { return m_row; }
    // The bytes shown in Source.
    const QByteArray& shownSource() const { return m_source; }
    // The HTML part shown in HTML; empty for a plain-text message.
    const QByteArray& shownHtml() const { return m_html; }

private:
    void showShown(const MessagePreview::Shown& shown);
    void showNothing(const QString& why);
    void showHtml(const QByteArray& html);
    void updateButtons();

    MessagePreview& m_preview;
    std::function<void(qsizetype)> m_sendTest;
    qsizetype m_row = -1;
    QByteArray m_source;
    QByteArray m_html;

    QToolButton* m_previousButton;
    QLineEdit* m_addressEdit;
    QToolButton* m_nextButton;
    QLabel* m_positionLabel;
    QPushButton* m_sendTestButton;
    QLabel* m_refusalLabel;
    QTabWidget* m_tabs;
    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QLineEdit* m_subjectEdit;
    QPlainTextEdit* m_textView;
    QTreeWidget* m_attachmentView;
    QTextBrowser* m_htmlView;
    QPlainTextEdit* m_sourceView;
};
