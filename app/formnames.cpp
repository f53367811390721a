#include "app/formnames.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "composer/markdownpreview.h"
#include "composer/replacedialog.h"
#include "listmanager/listmanagerwindow.h"
#include "listmanager/suppressedwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Taking the member function's address is what ties a row to it.
template <auto Handler> HandlerName handler(const char* window, const char* name, const char* formHandler)
{
    return {window, name, formHandler};
}

} // namespace

// NOLINTBEGIN(bugprone-macro-parentheses): Window names a type and member a member, which parentheses would break
#define WINDOW(Window, formName, caption)                                                                              \
    ControlName<Window>                                                                                                \
    {                                                                                                                  \
#Window, formName, caption, [](Window & w) -> QObject* { return &w; }                                          \
    }
#define CONTROL(Window, member, formName, caption)                                                                     \
    ControlName<Window>                                                                                                \
    {                                                                                                                  \
#member, formName, caption, [](Window & w) -> QObject* { return w.member; }                                    \
    }
// A control of the list manager's Suppressed window, named by its path from
// the list manager: its members' names are the list manager's own too.
#define SUPPRESSED_CONTROL(member, formName, caption)                                                                  \
    ControlName<ListManagerWindow>                                                                                     \
    {                                                                                                                  \
        "m_suppressedWindow->" #member, formName, caption,                                                             \
            [](ListManagerWindow& w) -> QObject* { return w.m_suppressedWindow->member; }                              \
    }
// NOLINTEND(bugprone-macro-parentheses)
#define HANDLER(Window, member, formHandler) handler<&Window::member>(#Window, #member, formHandler)

QList<ControlName<MainWindow>> FormNames::mainWindow()
{
    return {
        WINDOW(MainWindow, "DozoRodForm", "Skyvane Bulk Message Mailer V 1.01"),
        CONTROL(MainWindow, filesToolbar, "Toolbar971", "Files"),
        CONTROL(MainWindow, setupButton, "ToolbarButton979", "Set&Up"),
        CONTROL(MainWindow, addressFileLabel, "LstFileLabel", "List"),
        CONTROL(MainWindow, addressFileEdit, "LstFileEdit97", "Email list file"),
        CONTROL(MainWindow, loadAddressesButton, "ToolbarButton974", "Load Email List"),
        CONTROL(MainWindow, saveAddressesButton, "ToolbarButton973", "Save Email List"),
        CONTROL(MainWindow, mailboxEdit, "MbxFileEdit97", "MBX file"),
        CONTROL(MainWindow, extractButton, "ToolbarButton972", "E&xtract"),
        // New command, no form name: its own object name.
        CONTROL(MainWindow, removeUnsubscribedButton, "RemoveUnsubscribedButton", "Remove Unsubscribed"),
        CONTROL(MainWindow, removeBouncedButton, "RemoveBouncedButton", "Remove Bounced"),
        CONTROL(MainWindow, statusLabel, "InfoLabel97", "Status"),
        CONTROL(MainWindow, messagesToolbar, "Toolbar972", "Messages"),
        CONTROL(MainWindow, listManagerButton, "ToolbarButton9710", "List &Manager"),
        CONTROL(MainWindow, loadMessageButton, "ToolbarButton971", "&Load Message File"),
        CONTROL(MainWindow, saveMessageButton, "ToolbarButton975", "Sa&ve Message File"),
        CONTROL(MainWindow, sendButton, "ToolbarButton976", "&Send Emails"),
        CONTROL(MainWindow, abortButton, "ToolbarButton977", "Abort Sending"),
        // New commands, no form names: their own object names.
        CONTROL(MainWindow, previewButton, "PreviewButton", "Previe&w"),
        CONTROL(MainWindow, sendTestButton, "SendTestButton", "Send &Test"),
        CONTROL(MainWindow, clientArea, "ClientArea", ""),
        CONTROL(MainWindow, displayArea, "DisplayMemo", "Display Status"),
        CONTROL(MainWindow, splitter, "Panel1", "Splitter"),
        CONTROL(MainWindow, middlePanel, "MiddlePanel", ""),
        CONTROL(MainWindow, composerButton, "ToolbarButton9711", "Message &Composer"),
        CONTROL(MainWindow, messageFileEdit, "MsgFileEdit", "Message Text File"),
        CONTROL(MainWindow, messageFileButton, "ToolbarButton978", "Message File"),
        CONTROL(MainWindow, fromEdit, "FromEdit", "Your From Email Address"),
        CONTROL(MainWindow, signOnEdit, "SignOnEdit", "Your Sign On Name"),
        CONTROL(MainWindow, subjectEdit, "SubjectEdit", "Subject"),
        CONTROL(MainWindow, messageFileLabel, "MsgFileLabel", "Message file"),
        CONTROL(MainWindow, fromLabel, "FromLabel", "From"),
        CONTROL(MainWindow, signOnLabel, "SignOnLabel", "Sign on"),
        CONTROL(MainWindow, subjectLabel, "SubjectLabel", "Subject"),
        // New control, no form name: its own object name.
        CONTROL(MainWindow, formatBox, "MessageFormatBox", "Message format"),
        CONTROL(MainWindow, messageBody, "EMailMemo", "EMail Message"),
        CONTROL(MainWindow, attachmentView, "AttachmentList", "Attachments"),
        CONTROL(MainWindow, addAttachmentButton, "AddAttachmentButton", "Add…"),
        CONTROL(MainWindow, removeAttachmentButton, "RemoveAttachmentButton", "Remove"),
        CONTROL(MainWindow, dateStatusBar, "StatusBar1", ""),
        CONTROL(MainWindow, dateLabel, "StatusPanel", "Date"),
        CONTROL(MainWindow, hiddenPanel, "TopPanel", ""),
        CONTROL(MainWindow, hiddenExtractButton, "GetFromMbxButton", "&Get List from MBX"),
        CONTROL(MainWindow, hiddenSaveAddressesButton, "SaveToListButton", "&Save List to file"),
        CONTROL(MainWindow, hiddenLoadAddressesButton, "LoadFromListButton", "&Load From File"),
        CONTROL(MainWindow, hiddenAddressFileEdit, "LstFileEdit", "Email list file"),
        CONTROL(MainWindow, hiddenMailboxEdit, "MbxFileEdit", "MBX file"),
        CONTROL(MainWindow, hiddenStatusLabel, "InfoLabel", "Status"),
        CONTROL(MainWindow, fileMenu, "File1", "&File"),
        CONTROL(MainWindow, recentFilesMenu, "recentfiles1", "Recent Files"),
        CONTROL(MainWindow, recentFilesPlaceholder, "Click1", "Click"),
        CONTROL(MainWindow, openMessageAction, "Open1", "&Open Message..."),
        CONTROL(MainWindow, openAddressListAction, "OpenEmailList1", "&Open Email List"),
        CONTROL(MainWindow, printAction, "Print1", "&Print Message"),
        CONTROL(MainWindow, ipCheckAction, "IPchk1", "IP &Check"),
        CONTROL(MainWindow, exitAction, "Exit1", "E&xit"),
        CONTROL(MainWindow, helpAction, "Help1", "&Help"),
        CONTROL(MainWindow, aboutAction, "About1", "&About"),
    };
}

QList<ControlName<SetupWindow>> FormNames::setupWindow()
{
    return {
        WINDOW(SetupWindow, "SetupFrom", "Setup"),
        CONTROL(SetupWindow, serverGroup, "GroupBox1", " Mail Server Set Up "),
        CONTROL(SetupWindow, hostLabel, "Label1", "SMTP Host"),
        CONTROL(SetupWindow, hostEdit, "HostEdit", "SMTP Host"),
        CONTROL(SetupWindow, hostExamplesHeading, "Label2", "Examples For SMTP"),
        CONTROL(SetupWindow, hostExampleComLabel, "Label3", "smtp.example.com"),
        CONTROL(SetupWindow, hostExampleNetLabel, "Label5", "mail.example.net"),
        CONTROL(SetupWindow, hostExampleOrgLabel, "Label6", "smtp.example.org"),
        CONTROL(SetupWindow, portLabel, "Label4", "Port"),
        CONTROL(SetupWindow, portEdit, "PortEdit", "Port"),
        CONTROL(SetupWindow, portExampleHeading, "Label7", "Port Example"),
        CONTROL(SetupWindow, portExampleLabel, "Label8", "smpt"),
        CONTROL(SetupWindow, portExampleNoteLabel, "Label9", "(default for most)"),
        CONTROL(SetupWindow, securityLabel, "SecurityLabel", "Security"),
        CONTROL(SetupWindow, securityCombo, "SecurityCombo", "Security"),
        CONTROL(SetupWindow, userLabel, "UserLabel", "User name"),
        CONTROL(SetupWindow, userEdit, "UserEdit", "User name"),
        CONTROL(SetupWindow, passwordLabel, "PasswordLabel", "Password"),
        CONTROL(SetupWindow, passwordEdit, "PasswordEdit", "Password"),
        CONTROL(SetupWindow, testButton, "TestButton", "&Test"),
        CONTROL(SetupWindow, authenticationLabel, "AuthenticationLabel", "Authentication"),
        CONTROL(SetupWindow, authenticationCombo, "AuthenticationCombo", "Authentication"),
        CONTROL(SetupWindow, oauthGroup, "OAuthGroup", " OAuth 2.0 "),
        CONTROL(SetupWindow, providerLabel, "ProviderLabel", "Provider"),
        CONTROL(SetupWindow, providerCombo, "ProviderCombo", "Provider"),
        CONTROL(SetupWindow, clientIdLabel, "ClientIdLabel", "Client ID"),
        CONTROL(SetupWindow, clientIdEdit, "ClientIdEdit", "Client ID"),
        CONTROL(SetupWindow, clientSecretLabel, "ClientSecretLabel", "Client secret"),
        CONTROL(SetupWindow, clientSecretEdit, "ClientSecretEdit", "Client secret"),
        CONTROL(SetupWindow, tenantLabel, "TenantLabel", "Tenant"),
        CONTROL(SetupWindow, tenantEdit, "TenantEdit", "Tenant"),
        CONTROL(SetupWindow, authorizationUrlLabel, "AuthorizationUrlLabel", "Authorization URL"),
        CONTROL(SetupWindow, authorizationUrlEdit, "AuthorizationUrlEdit", "Authorization URL"),
        CONTROL(SetupWindow, tokenUrlLabel, "TokenUrlLabel", "Token URL"),
        CONTROL(SetupWindow, tokenUrlEdit, "TokenUrlEdit", "Token URL"),
        CONTROL(SetupWindow, scopesLabel, "ScopesLabel", "Scopes"),
        CONTROL(SetupWindow, scopesEdit, "ScopesEdit", "Scopes"),
        CONTROL(SetupWindow, signInButton, "SignInButton", "Si&gn in"),
        CONTROL(SetupWindow, signInStatusLabel, "SignInStatusLabel", "Sign-in status"),
        CONTROL(SetupWindow, listUnsubscribeBox, "ListUnsubscribeBox", "Add List-Unsu&bscribe header"),
        CONTROL(SetupWindow, unsubscribeUrlLabel, "UnsubscribeUrlLabel", "Unsubscribe URL"),
        CONTROL(SetupWindow, unsubscribeUrlEdit, "UnsubscribeUrlEdit", "Unsubscribe URL"),
        CONTROL(SetupWindow, paceGroup, "PaceGroup", " Sending "),
        CONTROL(SetupWindow, perMinuteLabel, "PerMinuteLabel", "Messages per minute"),
        CONTROL(SetupWindow, perMinuteSpin, "PerMinuteSpin", "Messages per minute"),
        CONTROL(SetupWindow, perDayLabel, "PerDayLabel", "Messages per day"),
        CONTROL(SetupWindow, perDaySpin, "PerDaySpin", "Messages per day"),
        CONTROL(SetupWindow, retriesLabel, "RetriesLabel", "Retries"),
        CONTROL(SetupWindow, retriesSpin, "RetriesSpin", "Retries"),
        CONTROL(SetupWindow, saveButton, "ToolbarButton971", "Sa&ve"),
        CONTROL(SetupWindow, cancelButton, "ToolbarButton972", "Canc&el"),
    };
}

QList<ControlName<ListManagerWindow>> FormNames::listManagerWindow()
{
    return {
        WINDOW(ListManagerWindow, "ListmanagerForm", "Emal List Manager"),
        CONTROL(ListManagerWindow, m_addressesList, "ListBox1", "Addresses"),
        CONTROL(ListManagerWindow, m_logList, "ListBox2", "Log"),
        CONTROL(ListManagerWindow, m_findEdit, "Edit1", "Email address"),
        CONTROL(ListManagerWindow, m_countLabel, "Label1", "Count"),
        CONTROL(ListManagerWindow, m_addButton, "ToolbarButton975", "Add"),
        CONTROL(ListManagerWindow, m_deleteButton, "ToolbarButton974", "Delete"),
        CONTROL(ListManagerWindow, m_sortButton, "ToolbarButton976", "Sort"),
        CONTROL(ListManagerWindow, m_dupesButton, "ToolbarButton978", "Dupes"),
        CONTROL(ListManagerWindow, m_testButton, "ToolbarButton977", "Test"),
        CONTROL(ListManagerWindow, m_addColumnButton, "AddColumnButton", "Add Column"),
        CONTROL(ListManagerWindow, m_removeColumnButton, "RemoveColumnButton", "Remove Column"),
        // New commands, no form names: their own object names.
        CONTROL(ListManagerWindow, m_removeUnsubscribedButton, "RemoveUnsubscribedButton", "Remove Unsubscribed"),
        CONTROL(ListManagerWindow, m_suppressedButton, "SuppressedButton", "Suppressed"),
        CONTROL(ListManagerWindow, m_fromReportButton, "FromReportButton", "From Report"),
        CONTROL(ListManagerWindow, m_reportOutcomes, "ReportOutcomesMenu", "Outcomes"),
        CONTROL(ListManagerWindow, m_suppressedWindow, "SuppressedForm", "Suppressed"),
        SUPPRESSED_CONTROL(m_table, "SuppressedTable", "Suppressed addresses"),
        SUPPRESSED_CONTROL(m_addressEdit, "SuppressedAddressEdit", "Address to suppress"),
        SUPPRESSED_CONTROL(m_addButton, "SuppressedAddButton", "Add"),
        SUPPRESSED_CONTROL(m_removeButton, "SuppressedRemoveButton", "Remove"),
        SUPPRESSED_CONTROL(m_closeButton, "SuppressedCloseButton", "Close"),
        CONTROL(ListManagerWindow, m_previewButton, "PreviewButton", "Preview"),
        CONTROL(ListManagerWindow, m_openListButton, "ToolbarButton971", "Open List"),
        CONTROL(ListManagerWindow, m_saveListButton, "ToolbarButton972", "Save List"),
        CONTROL(ListManagerWindow, m_viewLogButton, "ToolbarButton979", "View Log"),
        CONTROL(ListManagerWindow, m_closeButton, "ToolbarButton973", "Close"),
    };
}

// A window of its own, without form names: the object names are its own.
QList<ControlName<PreviewWindow>> FormNames::previewWindow()
{
    return {
        WINDOW(PreviewWindow, "PreviewForm", "Preview"),
        CONTROL(PreviewWindow, m_previousButton, "PreviewPreviousButton", "\u25C0"),
        CONTROL(PreviewWindow, m_addressEdit, "PreviewAddressEdit", "Recipient"),
        CONTROL(PreviewWindow, m_nextButton, "PreviewNextButton", "\u25B6"),
        CONTROL(PreviewWindow, m_positionLabel, "PreviewPositionLabel", "Position"),
        CONTROL(PreviewWindow, m_sendTestButton, "PreviewSendTestButton", "Send &Test"),
        CONTROL(PreviewWindow, m_refusalLabel, "PreviewRefusalLabel", "Refusal"),
        CONTROL(PreviewWindow, m_tabs, "PreviewTabs", "Message and Source"),
        CONTROL(PreviewWindow, m_fromEdit, "PreviewFromEdit", "From"),
        CONTROL(PreviewWindow, m_toEdit, "PreviewToEdit", "To"),
        CONTROL(PreviewWindow, m_subjectEdit, "PreviewSubjectEdit", "Subject"),
        CONTROL(PreviewWindow, m_textView, "PreviewTextView", "Text"),
        CONTROL(PreviewWindow, m_attachmentView, "PreviewAttachmentView", "Attachments"),
        CONTROL(PreviewWindow, m_htmlView, "PreviewHtmlView", "HTML"),
        CONTROL(PreviewWindow, m_sourceView, "PreviewSourceView", "Source"),
    };
}

QList<ControlName<ComposerWindow>> FormNames::composerWindow()
{
    return {
        WINDOW(ComposerWindow, "MessageComposerForm", "Message Composer"),
        CONTROL(ComposerWindow, m_editor, "richedit", "Message"),
        CONTROL(ComposerWindow, m_openButton, "ToolbarButton973", "Open"),
        CONTROL(ComposerWindow, m_saveButton, "ToolbarButton971", "Save"),
        CONTROL(ComposerWindow, m_replaceButton, "ToolbarButton974", "Replace"),
        CONTROL(ComposerWindow, m_closeButton, "ToolbarButton972", "Close"),
        // New controls, no form names: their own object names.
        CONTROL(ComposerWindow, m_previewButton, "PreviewButton", "Markdown Preview"),
        CONTROL(ComposerWindow, m_preview, "MarkdownPreview", "Markdown preview"),
        CONTROL(ComposerWindow, m_replaceDialog, "ReplaceDialog1", "Replace"),
    };
}

// Each form name below the window's row is the member's name without m_ and with a capital first
// letter, so m_findNextButton gives FindNextButton. The ampersands in the captions are Qt's marks
// for keyboard mnemonics and are not displayed as such; a comparison with the visible text has to
// allow for them.
QList<ControlName<ReplaceDialog>> FormNames::replaceDialog()
{
    return {
        WINDOW(ReplaceDialog, "ReplaceDialog1", "Replace"),
        CONTROL(ReplaceDialog, m_findEdit, "FindEdit", "Find what"),
        CONTROL(ReplaceDialog, m_replaceEdit, "ReplaceEdit", "Replace with"),
        CONTROL(ReplaceDialog, m_wholeWordBox, "WholeWordBox", "Match &whole word only"),
        CONTROL(ReplaceDialog, m_matchCaseBox, "MatchCaseBox", "Match &case"),
        CONTROL(ReplaceDialog, m_findNextButton, "FindNextButton", "&Find Next"),
        CONTROL(ReplaceDialog, m_replaceButton, "ReplaceButton", "&Replace"),
        CONTROL(ReplaceDialog, m_replaceAllButton, "ReplaceAllButton", "Replace &All"),
        CONTROL(ReplaceDialog, m_cancelButton, "CancelButton", "Cancel"),
    };
}

// A row is identified by its class and form handler together: ToolbarButton971Click occurs for
// three windows, each time with another slot. The reverse lookup is not unique, since
// onOpenRecentFile has nine rows. Do not derive a handler's name from its button either:
// sendButton is ToolbarButton976, yet its slot onSendEmails is listed as SendButtonClick. The find
// and replace handlers of the dialog belong to ComposerWindow, so ReplaceDialog has no rows. A
// slot left out of this list causes no compile error.
QList<HandlerName> FormNames::handlers()
{
    return {
        HANDLER(MainWindow, onCreate, "FormCreate"),
        HANDLER(MainWindow, onShow, "FormShow"),
        HANDLER(MainWindow, onClose, "FormClose"),
        HANDLER(MainWindow, onSplitterDragged, "DisplayMemoDragOver"),
        HANDLER(MainWindow, onShowSetup, "ToolbarButton979Click"),
        HANDLER(MainWindow, onLoadAddressFile, "LoadFromListButtonClick"),
        HANDLER(MainWindow, onSaveAddressFile, "SaveToListButtonClick"),
        HANDLER(MainWindow, onChooseAddressFile, "LstFileEditDblClick"),
        HANDLER(MainWindow, onExtractSubscribers, "GetFromMbxButtonClick"),
        HANDLER(MainWindow, onShowListManager, "Listmanager"),
        HANDLER(MainWindow, onLoadMessageFile, "MsgFileLoadButtonClick"),
        HANDLER(MainWindow, onSaveMessageFile, "SaveMsgFileButtonClick"),
        HANDLER(MainWindow, onChooseMessageFile, "MsgFileEditDblClick"),
        HANDLER(MainWindow, onShowComposer, "ToolbarButton9710Click"),
        HANDLER(MainWindow, onSendEmails, "SendButtonClick"),
        HANDLER(MainWindow, onAbortSending, "ToolbarButton977Click"),
        HANDLER(MainWindow, onOpenFileMenu, "File1Click"),
        // One handler with the slot for the nine of the form.
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile1Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile2Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile3Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile4Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile5Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile6Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile7Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile8Click"),
        HANDLER(MainWindow, onOpenRecentFile, "RecentFile9Click"),
        HANDLER(MainWindow, onPrintMessage, "Print1Click"),
        HANDLER(MainWindow, onCheckIp, "IPchk1Click"),
        HANDLER(MainWindow, onExit, "Exit1Click"),
        HANDLER(MainWindow, onShowHelp, "Help1Click"),
        HANDLER(MainWindow, onShowAbout, "About"),
        HANDLER(SetupWindow, onSave, "ToolbarButton971Click"),
        HANDLER(SetupWindow, onCancel, "ToolbarButton972Click"),
        HANDLER(SetupWindow, onTestSession, "TestButtonClick"),
        HANDLER(ListManagerWindow, onFindTyped, "Edit1Change"),
        HANDLER(ListManagerWindow, onOpenList, "ToolbarButton971Click"),
        HANDLER(ListManagerWindow, onSaveList, "ToolbarButton972Click"),
        HANDLER(ListManagerWindow, onCloseWindow, "ToolbarButton973Click"),
        HANDLER(ListManagerWindow, onDeleteEntry, "ToolbarButton974Click"),
        HANDLER(ListManagerWindow, onAddEntry, "ToolbarButton975Click"),
        HANDLER(ListManagerWindow, onSortList, "ToolbarButton976Click"),
        HANDLER(ListManagerWindow, onTestList, "ToolbarButton977Click"),
        HANDLER(ListManagerWindow, onRemoveDuplicates, "ToolbarButton978Click"),
        HANDLER(ListManagerWindow, onViewLog, "ToolbarButton979Click"),
        HANDLER(ComposerWindow, onOpenMessage, "ToolbarButton973Click"),
        HANDLER(ComposerWindow, onSaveMessage, "ToolbarButton971Click"),
        HANDLER(ComposerWindow, onShowReplace, "ToolbarButton974Click"),
        HANDLER(ComposerWindow, onCloseWindow, "ToolbarButton972Click"),
        HANDLER(ComposerWindow, onFindNext, "ReplaceDialog1Find"),
        HANDLER(ComposerWindow, onReplace, "ReplaceDialog1Replace"),
    };
}
