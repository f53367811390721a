#pragma once

#include "app/attachmentlist.h"
#include "lists/addresslist.h"
#include "lists/mailboxreader.h"
#include "lists/subscriberextraction.h"
#include "mailbox/mbxhandler.h"
#include "mailing/activitylog.h"
#include "mailing/sendrun.h"
#include "platform/prompts.h"
#include "platform/textcodec.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DisplayArea;
class DoubleClickEdit;
class FileDropTree;
class MemoRows;
class SplitterBar;
class ListManagerWindow;
class ComposerWindow;
class SetupWindow;
class MessagePreview;
class PreviewWindow;
class TSyncSmtpCli;
class QAction;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

// The main window. It owns the user's working state for the whole run of
// the program (the address list, the message area, the sender fields, the
// display area, the activity log), and its commands are its handlers, in
// one file per group of operations; the two long runs, the send run
// (SendRun) and the extraction (runExtraction), work over a small view of
// the window.
// Every control keeps its form name as its object name (app/formnames.h).
class MainWindow : public QMainWindow {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    // Builds the window and runs onCreate; the window stays hidden.
    MainWindow();
    ~MainWindow() override;

    // The other windows (mainwindow_otherwindows.cpp). The setup window,
    // created right after this one: onShow fills its edits, onClose saves
    // them, and its sender check looks at the From edit. The composer and
    // the list manager, created after it: this window's buttons show them.
    void setSetupWindow(SetupWindow* setup);
    void setOtherWindows(ComposerWindow* composer, ListManagerWindow* listManager);

    // The window's state as the tests and benchmarks reach it; the controls
    // they reach through the form-name table (formControl in app/formnames.h).
    SetupWindow* setup() const { return setupWindow; }
    TAddressList& addresses() { return addressList; }
    const TMbxHandler& mailboxReader() const { return mbxHandler; }
    TSyncSmtpCli* sessionClient() const { return smtpClient; }
    const FileDialogOptions& openDialogOptions() const { return openDialog; }

    // Shows the open dialog; a chosen file's full path goes into the edit and is
    // recorded with recordRecentFile. False when the dialog was cancelled.
    bool chooseFileInto(QLineEdit* edit);

    // Start, first show and close (mainwindow.cpp).
    void onCreate();
    void onShow();
    void onClose();
    // The splitter dragged to y in the window's client area: the display area's
    // height follows it.
    void onSplitterDragged(int clientY);

    // Settings (mainwindow_settings.cpp).
    void readSettings();
    void writeSettings();

    // Activity log (mainwindow_log.cpp).
    void openLog();
    void closeLog();
    void writeLog(const QString& text);

    // Address list and address files (mainwindow_addressfiles.cpp).
    void clearAddressList();
    void loadAddressFile(const QString& fileName);
    void onLoadAddressFile();
    void onSaveAddressFile();
    void onChooseAddressFile();

    // Message area and message files (mainwindow_messagearea.cpp). A load that fails
    // leaves the area empty and says why in the log.
    enum class MessageLoad {
        Loaded,
        NotRead, // no file, or one that cannot be read
        Refused, // its text cannot go in the area: a NUL, or more than it holds
    };
    MessageLoad loadMessageFile(const QString& fileName);
    void loadWorkingMessage();
    void saveMessageFile(const QString& fileName);
    void onLoadMessageFile();
    void onSaveMessageFile();
    void onChooseMessageFile();
    // The body lines as the memo shows them (see memoRows).
    QStringList bodyLines() const;
    // How the message is meant, as the format control beside it says.
    MessageFormat messageFormat() const;
    void setMessageFormat(MessageFormat format);

    // The attachment list beside the message (mainwindow_attachments.cpp):
    // "Add…" chooses a file, "Remove" drops the selected one; files dropped
    // on the list are added, and a name typed over may hold merge fields.
    void onAddAttachment();
    void onRemoveAttachment();
    const AttachmentList& attachments() const { return m_attachments; }

    // Records a file at the top of the recent-files list.
    void recordRecentFile(const QString& fileName);

    // Shows the setup window.
    void onShowSetup();

    // The "Recent Files" submenu (mainwindow_recentfiles.cpp): onOpenFileMenu
    // rebuilds it whenever "&File" or "Recent Files" opens, dropping missing
    // files from the list; item k runs onOpenRecentFile(k), which opens the
    // file of slot k (an address or a message file) and records it again,
    // and offers to drop it from the list when it could not be read.
    void onOpenFileMenu();
    void clearRecentFilesMenu();
    void onOpenRecentFile(int slot);
    // Opens a list (".ema", ".csv", ".tsv") or a message file (".ems"), its path
    // going into the list or the message-file edit, and records it; anything
    // else opens nothing. The files named on the command line
    // and the recent-files entries open this way.
    void openFile(const QString& fileName);

    // Small commands of the menu (mainwindow_utility.cpp).
    void onCheckIp();      // "IP: " and the computer's own IPv4 address
    void onPrintMessage(); // the body lines, on the default printer
    void onShowHelp();
    void onShowAbout();
    void onExit(); // closes the window once the user says Yes

    // The composer and the list manager, each shown without blocking by its
    // button ("Message Composer", "List Manager").
    void onShowComposer();
    void onShowListManager();

    // Subscriber extraction (mainwindow_extract.cpp).
    void onExtractSubscribers();
    // The run over the open mailbox.
    void extractSubscribers(MailboxReader& mailbox);

    // The way out of the list (mainwindow_unsubscribe.cpp). Reads the
    // UNSUBSCRIBE requests of the mailbox that Extract reads (chosen the
    // same way) and keeps every address they name in the suppression file,
    // saying how many named none; nothing when no mailbox is named.
    std::optional<QStringList> takeUnsubscribeRequests();
    // "Remove Unsubscribed": those addresses leave the address list.
    void onRemoveUnsubscribed();
    // "Remove Bounced": the delivery reports of the same mailbox (or a
    // single message file); the addresses suppressed for them leave the
    // address list, soft bounces are counted (lists/bouncedaddresses.h).
    void onRemoveBounced();

    // Whether a send run is in progress, from its start to its end (also
    // while a cancelled run finishes its transaction).
    bool sending() const;

    // Send run (mainwindow_sendrun.cpp): "Send Emails" runs the whole list,
    // waiting for the server in the client's synchronous calls, so the
    // window's other commands (this one included) run nested inside it.
    void onSendEmails();   // the whole list, or a cancel of the run in progress
    void onAbortSending(); // abort the transaction in progress
    // After a run: why nothing was sent, or where the report of the failed
    // ones is, under the counts.
    void tellRunEnding();

    // Preview and Send Test (mainwindow_preview.cpp). The preview window
    // shows the final message of a row of the list (the first, or the
    // address's row); Send Test sends the message of a row to one address,
    // asked for in a box, in a session of its own.
    void onPreview();
    void previewAddress(const QString& address);
    void onSendTest();
    void sendTest(qsizetype row);
    PreviewWindow* previewWindow();

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class SendRunView;    // the send run's view of the window (mainwindow_sendrun.cpp)
    class ExtractionView; // the extraction's (mainwindow_extract.cpp)

    // Toolbar, row 1.
    QToolButton* setupButton;              // "SetUp"
    QLabel* addressFileLabel;              // "List"
    DoubleClickEdit* addressFileEdit;      // path of the address file
    QToolButton* loadAddressesButton;      // Load (picture only)
    QToolButton* saveAddressesButton;      // Save (picture only)
    QLineEdit* mailboxEdit;                // path of the MBX mailbox
    QToolButton* extractButton;            // "Extract"
    QToolButton* removeUnsubscribedButton; // "Remove Unsubscribed" (picture only)
    QToolButton* removeBouncedButton;      // "Remove Bounced" (picture only)
    QLabel* statusLabel;                   // one-line status
    // Toolbar, row 2.
    QToolButton* listManagerButton; // "List Manager"
    QToolButton* loadMessageButton; // "Load Message File"
    QToolButton* saveMessageButton; // "Save Message File"
    QToolButton* sendButton;        // "Send Emails"
    QToolButton* abortButton;       // abort (picture only), disabled at start
    QToolButton* previewButton;     // "Preview"
    QToolButton* sendTestButton;    // "Send Test"
    QToolBar* filesToolbar;         // row 1
    QToolBar* messagesToolbar;      // row 2
    // Client area, top to bottom.
    QWidget* clientArea;
    DisplayArea* displayArea;
    SplitterBar* splitter;
    QWidget* middlePanel;
    QToolButton* composerButton;      // "Message Composer"
    DoubleClickEdit* messageFileEdit; // path of the message file
    QToolButton* messageFileButton;   // "Message File", hidden
    QLineEdit* fromEdit;
    QLineEdit* signOnEdit;
    QLineEdit* subjectEdit;
    QComboBox* formatBox; // "Plain text" or "Markdown"
    // The labels before the fields.
    QLabel* messageFileLabel;
    QLabel* fromLabel;
    QLabel* signOnLabel;
    QLabel* subjectLabel;
    QPlainTextEdit* messageBody;
    FileDropTree* attachmentView;        // beside the message
    QPushButton* addAttachmentButton;    // "Add…"
    QPushButton* removeAttachmentButton; // "Remove"
    QStatusBar* dateStatusBar;
    QLabel* dateLabel; // its one simple panel: a blank and the date
    // Never visible; their handlers are those of their visible twins.
    QWidget* hiddenPanel;
    QPushButton* hiddenExtractButton;
    QPushButton* hiddenSaveAddressesButton;
    QPushButton* hiddenLoadAddressesButton;
    DoubleClickEdit* hiddenAddressFileEdit;
    QLineEdit* hiddenMailboxEdit;
    QLabel* hiddenStatusLabel;
    // Menu.
    QMenu* fileMenu;
    QMenu* recentFilesMenu;
    QAction* recentFilesPlaceholder; // placeholder item of "Recent Files"
    QAction* openMessageAction;      // "&Open Message..."
    QAction* openAddressListAction;
    QAction* printAction;
    QAction* ipCheckAction;
    QAction* exitAction;
    QAction* helpAction;
    QAction* aboutAction;

    // The other windows.
    SetupWindow* setupWindow = nullptr;

    // The shared open dialog: each command prepares it before showing it.
    FileDialogOptions openDialog;

    QString settingsFileName;
    QString workingMessageFileName;
    QString logFileName;
    bool settingsLoaded = false;

    // The recipients.
    TAddressList addressList;
    // The files sent with the message.
    AttachmentList m_attachments;

    // The composer and the list manager.
    ComposerWindow* composerWindow = nullptr;
    ListManagerWindow* listManagerWindow = nullptr;

    // The MBX reader, inactive but while the Extract command reads an MBX
    // file (other formats have readers of their own, MailboxReader).
    TMbxHandler mbxHandler;

    // The client of the send run.
    TSyncSmtpCli* smtpClient = nullptr;

    void createToolbars();
    void createClientArea();
    QWidget* createAttachmentPanel(QWidget* parent);
    void showAttachments();
    void createHiddenControls();
    void createMenu();
    void connectHandlers();
    int clientTop() const;

    // Fills the list and the display area from an address file.
    void readAddressFile(const QString& fileName);
    void prepareAddressFileDialog(const QString& title);
    void prepareMessageFileDialog();

    // Both buttons of the Extract command, and "Remove Unsubscribed", are
    // available unless an extraction is in progress. A send run leaves them
    // available: an extraction meanwhile replaces the list the run walks by
    // index.
    void updateExtractCommand();
    // The Extract command's dialog into the mailbox edit; false, after a
    // warning, when the edit names no mailbox.
    bool chooseMailbox();

    ActivityLog m_log;
    bool m_extracting = false;
    // The encoding of the message file last loaded into the message area;
    // its saves keep it while the text fits.
    textcodec::TextEncoding m_messageEncoding = textcodec::TextEncoding::Utf8;

    // Send run (mainwindow_sendrun.cpp): the client, the run over it and the
    // run's view of this window.
    void createSmtpClient();
    std::unique_ptr<SendRunWindow> m_sendRunWindow;
    std::unique_ptr<SendRun> m_sendRun;
    bool m_closeAfterRun = false; // the window was closed during the run
    void createPreview();
    std::unique_ptr<MessagePreview> m_preview;
    std::unique_ptr<PreviewWindow> m_previewWindow; // made when first shown
    bool m_sendingTest = false;                     // Send Test waits for the server
    MemoRows* m_bodyRows = nullptr;                 // the memo's rows, read again only after they may have changed
};
