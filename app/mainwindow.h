#pragma once

#include "app/activitylog.h"
#include "app/addresslist.h"
#include "app/subscriberextraction.h"
#include "mailbox/mbxhandler.h"
#include "platform/prompts.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

class DisplayArea;
class DoubleClickEdit;
class MemoRows;
class SplitterBar;
class ListManagerWindow;
class ComposerWindow;
class SetupWindow;
class TCustomSmtpClient;
class TSyncSmtpCli;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

// The main window. It owns the user's working state for the whole run of
// the program (the address list, the message area, the sender fields, the
// display area, the activity log), and every command of the program is one
// of its handlers. The handlers live in one file per group of operations;
// the controls carry the names the program's documentation uses, as object
// names too.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate; the window stays hidden.
    MainWindow();
    ~MainWindow() override;

    // The setup window, created right after this one. FormShow fills its
    // edits, FormClose saves them.
    void setSetupWindow(SetupWindow* setup) { SetupForm = setup; }

    // Toolbar, row 1.
    QToolButton* ToolbarButton979;  // "SetUp"
    DoubleClickEdit* LstFileEdit97; // path of the address file
    QToolButton* ToolbarButton974;  // Load (picture only)
    QToolButton* ToolbarButton973;  // Save (picture only)
    QLineEdit* MbxFileEdit97;       // path of the MBX mailbox
    QToolButton* ToolbarButton972;  // "Extract"
    QLabel* InfoLabel97;            // one-line status
    // Toolbar, row 2.
    QToolButton* ToolbarButton9710; // "List Manager"
    QToolButton* ToolbarButton971;  // "Load Message File"
    QToolButton* ToolbarButton975;  // "Save Message File"
    QToolButton* ToolbarButton976;  // "Send Emails"
    QToolButton* ToolbarButton977;  // abort (picture only), disabled at start
    // Client area, top to bottom.
    DisplayArea* DisplayMemo;
    SplitterBar* Panel1;
    QWidget* MiddlePanel;
    QToolButton* ToolbarButton9711; // "Message Composer"
    DoubleClickEdit* MsgFileEdit;   // path of the message file
    QToolButton* ToolbarButton978;  // "Message File", hidden
    QLineEdit* FromEdit;
    QLineEdit* SignOnEdit;
    QLineEdit* SubjectEdit;
    QPlainTextEdit* EMailMemo;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel; // its one simple panel: a blank and the date
    // Never visible; their handlers are those of their visible twins.
    QWidget* TopPanel;
    QPushButton* GetFromMbxButton;
    QPushButton* SaveToListButton;
    QPushButton* LoadFromListButton;
    DoubleClickEdit* LstFileEdit;
    QLineEdit* MbxFileEdit;
    QLabel* InfoLabel;
    // Menu.
    QMenu* File1;
    QMenu* recentfiles1;
    QAction* Click1; // placeholder item of "Recent Files"
    QAction* Open1;  // "&Open Message..."
    QAction* OpenEmailList1;
    QAction* Print1;
    QAction* IPchk1;
    QAction* Exit1;
    QAction* Help1;
    QAction* About1;

    // The other windows.
    SetupWindow* SetupForm = nullptr;

    // The shared open dialog: each command prepares it before showing it.
    FileDialogOptions OpenDialog1;
    // Shows OpenDialog1; a chosen file's full path goes into the edit and is
    // recorded with UpdateOldies. False when the dialog was cancelled.
    bool ChooseFileInto(QLineEdit* edit);

    QString SettingsFileName;
    QString WorkingMessageFileName;
    QString LogFileName;
    bool SettingsLoaded = false;

    // The recipients.
    TAddressList AddressList;

    // Start, first show and close (mainwindow.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    // Panel1 dragged to y in the window's client area: the display area's
    // height follows it.
    void DisplayMemoDragOver(int clientY);

    // Settings (settings.cpp).
    void ReadSettings();
    void WriteSettings();

    // Activity log (activitylog.cpp).
    void OpenLog();
    void CloseLog();
    void WriteLog(const QString& text);

    // Address list and address files (addressfiles.cpp).
    void ClearAddressList();
    void LoadAddressFile(const QString& fileName);
    void LoadFromListButtonClick();
    void SaveToListButtonClick();
    void LstFileEditDblClick();

    // Message area and message files (messagearea.cpp).
    void LoadEMailMessage(const QString& fileName);
    void SaveEMailMessage(const QString& fileName);
    void MsgFileLoadButtonClick();
    void SaveMsgFileButtonClick();
    void MsgFileEditDblClick();
    // The body lines as the memo shows them (see memoRows).
    QStringList BodyLines() const;

    // Records a file at the top of the recent-files list (recentfiles.cpp).
    void UpdateOldies(const QString& fileName);

    // Shows the setup window.
    void ToolbarButton979Click();

    // The "Recent Files" submenu (mainwindow_recentfiles.cpp): File1Click
    // rebuilds it whenever "&File" or "Recent Files" opens, dropping missing
    // files from the list; item k runs RecentFilekClick, which opens the file
    // of slot k (an address or a message file) and records it again.
    void File1Click();
    void WipeThatMenu();
    void RecentFile1Click() { RecentFileClick(1); }
    void RecentFile2Click() { RecentFileClick(2); }
    void RecentFile3Click() { RecentFileClick(3); }
    void RecentFile4Click() { RecentFileClick(4); }
    void RecentFile5Click() { RecentFileClick(5); }
    void RecentFile6Click() { RecentFileClick(6); }
    void RecentFile7Click() { RecentFileClick(7); }
    void RecentFile8Click() { RecentFileClick(8); }
    void RecentFile9Click() { RecentFileClick(9); }
    // Opens an address file (".ema") or a message file (".ems") and records
    // it; anything else opens nothing. The files named on the command line
    // and the recent-files entries open this way.
    void OpenFile(const QString& fileName);

    // Small commands of the menu (mainwindow_utility.cpp).
    void IPchk1Click(); // "IP: " and the computer's own IPv4 address
    void Print1Click(); // the body lines, on the default printer
    void Help1Click();
    void About();
    void Exit1Click(); // closes the window once the user says Yes

    // The composer and the list manager (secondarywindows.cpp), each shown
    // without blocking by its button ("Message Composer", "List Manager").
    ComposerWindow* MessageComposerForm = nullptr;
    ListManagerWindow* ListmanagerForm = nullptr;
    void ToolbarButton9710Click(); // shows the composer
    void Listmanager();            // shows the list manager

    // Subscriber extraction (mainwindow_extract.cpp): the mailbox reader,
    // inactive but while the Extract command runs, and its work list.
    TMbxHandler MbxHandler;
    MessageLineList MessageLines;
    void GetFromMbxButtonClick();
    // The run over the open mailbox.
    void ExtractSubscribers();

    // Whether a send run is in progress, from its start to its end (also
    // while a cancelled run finishes its transaction); the send run sets it.
    bool Sending() const { return m_sending; }
    void SetSending(bool sending) { m_sending = sending; }

    // Send run (mainwindow_sendrun.cpp). SendButtonClick runs the whole
    // run, waiting for the server in the client's synchronous calls, so the
    // window's other commands (this one included) run nested inside it.
    TSyncSmtpCli* SmtpClient = nullptr;
    void SendButtonClick();
    void ToolbarButton977Click(); // abort the transaction in progress
    void SmtpClientGetData(TCustomSmtpClient* Sender, int LineNum, char* MsgLine, int MaxLen, bool& More);
    void SmtpClientCommand(TCustomSmtpClient* Sender, const QString& Msg);
    void SmtpClientResponse(TCustomSmtpClient* Sender, const QString& Msg);

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createToolbars();
    void createClientArea();
    void createHiddenControls();
    void createMenu();
    void connectHandlers();
    void RecentFileClick(int slot);
    int clientTop() const;

    // Fills the list and the display area from an address file.
    void readAddressFile(const QString& fileName);
    void prepareAddressFileDialog(const QString& title);
    void prepareMessageFileDialog();

    // Both buttons of the Extract command are available unless an
    // extraction is in progress. A send run leaves them available: an
    // extraction meanwhile replaces the list the run walks by index.
    void updateExtractCommand();

    ActivityLog m_log;
    bool m_sending = false;
    bool m_extracting = false;

    // Send run (mainwindow_sendrun.cpp).
    void createSmtpClient();
    bool sendRunChecks();
    bool openSession();
    bool sendTo(const QString& address);
    bool recoverAfterFailure(const QString& address);
    void endSendRun(int sent, int failed);
    bool m_cancelRequested = false; // a second click on "Send Emails" asked the run to stop
    MemoRows* m_bodyRows = nullptr; // the memo's rows, read again only after they may have changed
    QStringList m_sentRows;         // the rows m_bodyLines were made from
    QList<QByteArray> m_bodyLines;  // the lines of the message being sent, as they go out
};
